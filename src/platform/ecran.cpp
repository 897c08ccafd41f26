/*
 * Holds the current capture service, which is the real screen until another is installed, and
 * copies pictures to the clipboard.
 */
#include "platform/ecran.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace ecran {
namespace {
class Ecran : public Service {
public:
    QImage capture(const QRect& r) override {
        // The top-left corner alone picks the screen; a corner outside every screen falls back to
        // the primary one.
        QScreen* s = QGuiApplication::screenAt(r.topLeft());
        if (!s) s = QGuiApplication::primaryScreen();
        if (!s) return {};
        // grabWindow counts from the screen's own corner: on a screen that starts at x = 1920, an
        // r.x() of 2000 becomes 80.
        const QRect g = s->geometry();
        return s->grabWindow(0, r.x() - g.x(), r.y() - g.y(), r.width(), r.height()).toImage();
    }
};
Ecran ecran_reel;
Service* courant = &ecran_reel;
} // namespace

Service& service() { return *courant; }

Service* install(Service* s) {
    Service* avant = courant;
    courant = s ? s : &ecran_reel;
    return avant;
}

void vers_presse_papiers(const QImage& image) {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setImage(image);
}

} // namespace ecran
