/*
 * Makes the window system's beep the program's sound service, the same beep for every type.
 */
#include "platform/w_son.h"

#include <QApplication>

#include "platform/son.h"

namespace son {
namespace {
class SonWidgets : public Service {
public:
    void joue(Type) override { QApplication::beep(); }
};
} // namespace

void installe_service_widgets() {
    static SonWidgets s;
    install(&s);
}
} // namespace son
