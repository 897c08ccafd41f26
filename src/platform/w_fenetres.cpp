#include "platform/w_fenetres.h"
#include "platform/w_fichiers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QWindow>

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

void devant(QWidget* w) {
    // The show event comes before the window is mapped: the native window is
    // changed as well, which a change of the widget's flags would instead
    // recreate, hidden.
    QWindow* natif = w->windowHandle();
    if (!(w->windowFlags() & Qt::WindowStaysOnTopHint)) {
        const Qt::WindowFlags f = w->windowFlags() | Qt::WindowStaysOnTopHint;
        w->overrideWindowFlags(f);
        if (natif) natif->setFlags(f);
    }
    // A window manager raises a modal window by raising the window it is
    // modal for, in that window's layer: a box over a plain window would stay
    // under the stay-on-top ones. Modal for the whole program instead, it is
    // raised in its own layer, over all of the program's windows.
    if (natif && w->windowModality() != Qt::NonModal) natif->setTransientParent(nullptr);
}

std::vector<QRect> boutons_montres(const QWidget* sauf) {
    std::vector<QRect> boutons;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A modal window is in front of every other: nothing covers its buttons.
        const Qt::WindowType type = w->windowType();
        if (w == sauf || !w->isVisible() || type == Qt::Popup || type == Qt::ToolTip ||
            w->windowModality() != Qt::NonModal)
            continue;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->window() == w && b->isVisibleTo(w)) boutons.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
    }
    return boutons;
}

namespace {

class Regles : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Polish) {
            if (auto* l = qobject_cast<QLabel*>(o)) l->setTextFormat(Qt::PlainText);
        } else if (e->type() == QEvent::Show && !e->spontaneous() && o->isWidgetType()) {
            // A file dialog's widgets and model exist once it is shown.
            if (auto* d = qobject_cast<QFileDialog*>(o)) textes_francais(*d);
            devant_si_modale(static_cast<QWidget*>(o));
        }
        return false;
    }

private:
    static void devant_si_modale(QWidget* w) {
        if (w->isWindow() && w->windowModality() != Qt::NonModal) devant(w);
    }
};

} // namespace

void installe_regles() {
    static Regles* regles = nullptr;
    if (regles || !qApp) return;
    regles = new Regles(qApp);
    qApp->installEventFilter(regles);
}

} // namespace fenetres
