#include "platform/w_fenetres.h"

#include <QHBoxLayout>
#include <QScreen>

namespace fenetres {

void maximise(QWidget* w) {
    if (!(w->windowState() & Qt::WindowMaximized)) w->setWindowState(w->windowState() | Qt::WindowMaximized);
    if (QScreen* s = w->screen()) {
        const QRect zone = s->availableGeometry();
        if (w->geometry() != zone) w->setGeometry(zone);
    }
}

QWidget* barre_outils_grise(QWidget* parent, int marge, int espacement) {
    auto* barre = new QWidget(parent);
    barre->setObjectName("barre_outils");
    barre->setFixedHeight(35);
    barre->setAutoFillBackground(true);
    QPalette gris = barre->palette();
    gris.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    barre->setPalette(gris);
    auto* rangee = new QHBoxLayout(barre);
    rangee->setContentsMargins(marge, marge, marge, marge);
    rangee->setSpacing(espacement);
    return barre;
}

} // namespace fenetres
