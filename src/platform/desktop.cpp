/*
 * Sends each URL to the installed opener, or to QDesktopServices when there is none, and returns
 * that call's result.
 */
#include "platform/desktop.h"

#include <QDesktopServices>

namespace desktop {
namespace {
Opener& current() {
    static Opener o;
    return o;
}
} // namespace

bool openUrl(const QUrl& url) {
    if (current()) return current()(url);
    return QDesktopServices::openUrl(url);
}

Opener install(Opener o) {
    Opener previous = current();
    current() = std::move(o);
    return previous;
}

} // namespace desktop
