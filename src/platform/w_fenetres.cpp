#include "platform/w_fenetres.h"

#include <QScreen>

namespace fenetres {

void maximise(QWidget* w) {
    if (!(w->windowState() & Qt::WindowMaximized)) w->setWindowState(w->windowState() | Qt::WindowMaximized);
    if (QScreen* s = w->screen()) {
        const QRect zone = s->availableGeometry();
        if (w->geometry() != zone) w->setGeometry(zone);
    }
}

} // namespace fenetres
