#pragma once
// The clock and the busy pauses of the program (between the steps of a file
// rewrite, after each odometer command). Tests install a fake clock so that
// pauses cost nothing and are recorded.
#include <QDateTime>

namespace clk {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double seconds() = 0;             // monotonic, seconds
    virtual void pause(double seconds) = 0;   // wait that long
    virtual QDateTime now() = 0;              // local date and time
};

Clock& clock();
Clock* install(Clock* c);   // nullptr restores the real clock

inline void pause(double s) { clock().pause(s); }
inline double seconds() { return clock().seconds(); }
inline QDateTime now() { return clock().now(); }

// A fake clock for tests: pause() only moves the time on and records it.
class Fake : public Clock {
public:
    Fake();
    ~Fake() override;
    double seconds() override { return t_; }
    void pause(double s) override { pauses.push_back(s); t_ += s; }
    QDateTime now() override { return date_.addMSecs(static_cast<qint64>(t_ * 1000)); }
    void advance(double s) { t_ += s; }
    void setDate(const QDateTime& d) { date_ = d; }
    std::vector<double> pauses;
private:
    Clock* previous_ = nullptr;
    double t_ = 0;
    QDateTime date_;
};

} // namespace clk
