#pragma once
// The stop of the program on a fault it cannot go on from (a disk error in
// the middle of a rewrite). The default shows the message through the
// message service and ends the process; tests replace the handler.
#include <QString>
#include <functional>
#include <stdexcept>

namespace fatal {

using Handler = std::function<void(const QString& message)>;

// Shows the message and ends the program. Never returns.
[[noreturn]] void stop(const QString& message);
// Installs a handler (it must not return: end the process or throw);
// returns the previous one. An empty handler restores the default.
Handler install(Handler h);

// Thrown by the test handler installed by Catch.
struct Stopped : std::runtime_error {
    explicit Stopped(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

// Test helper: for its lifetime, a fatal stop throws Stopped instead of exiting.
class Catch {
public:
    Catch();
    ~Catch();
private:
    Handler previous_;
};

} // namespace fatal
