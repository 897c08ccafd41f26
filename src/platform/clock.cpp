/*
 * Keeps one current clock for the program: the installed one, or the real one while the pointer is
 * null.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace clk {
namespace {

class Real : public Clock {
public:
    double seconds() override {
        using namespace std::chrono;
        // A steady clock does not jump when the system time is changed, but its origin is
        // arbitrary: only differences between two readings mean something.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void pause(double s) override {
        if (s <= 0) return;
        std::this_thread::sleep_for(std::chrono::duration<double>(s));
    }
    QDateTime now() override { return QDateTime::currentDateTime(); }
};

Real& real() {
    static Real r;
    return r;
}

// Not owned: an installed clock must stay alive until it is replaced.
Clock* current = nullptr;

} // namespace

Clock& clock() { return current ? *current : real(); }

Clock* install(Clock* c) {
    Clock* previous = current;
    current = c;
    return previous;
}

// Fakes can nest, as each puts back the clock it replaced; they must be destroyed in the reverse
// order of their creation.
Fake::Fake() : date_(QDateTime(QDate(2026, 6, 15), QTime(9, 0))) { previous_ = install(this); }
Fake::~Fake() { install(previous_); }

} // namespace clk
