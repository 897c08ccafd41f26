/*
 * Holds the program's one application object in a QPointer, which reads null once that object is
 * deleted.
 */
#include "app/application.h"

#include <QPointer>

namespace {
QPointer<ApplicationOrvel>& instance() {
    static QPointer<ApplicationOrvel> a;
    return a;
}
} // namespace

ApplicationOrvel* application_orvel() { return instance(); }

void installe_application_orvel(ApplicationOrvel* a) { instance() = a; }
