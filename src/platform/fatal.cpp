/*
 * Ends the program on a fatal fault, after giving an installed handler the chance to leave first.
 */
#include "platform/fatal.h"

#include <cstdlib>

#include "platform/messages.h"

namespace fatal {
namespace {

Handler& handler() {
    static Handler h;
    return h;
}

} // namespace

void stop(const QString& message) {
    // Calls a copy, so a handler may install another while it runs. One that returns falls through
    // to the message and the exit.
    if (Handler h = handler()) h(message);
    msg::show(msg::Icon::Error, message);
    std::exit(EXIT_FAILURE);
}

Handler install(Handler h) {
    Handler previous = handler();
    handler() = std::move(h);
    return previous;
}

Catch::Catch() {
    previous_ = install([](const QString& m) { throw Stopped(m); });
}
Catch::~Catch() { install(previous_); }

} // namespace fatal
