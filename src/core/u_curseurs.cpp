/*
 * Draws the two custom cursors once and hands them out by number. charge_curseurs must run first,
 * since until then each number gives the plain arrow.
 */
#include "core/u_curseurs.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <map>

namespace {

std::map<int, QCursor>& curseurs() {
    static std::map<int, QCursor> c;
    return c;
}

// Cursor 1: a small cross-hair for pointing at map features.
QCursor curseur_1() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    // The wide white stroke goes first, so the thin black one drawn over it keeps a white edge and
    // shows on dark backgrounds too.
    g.setPen(QPen(Qt::white, 3));
    g.drawLine(16, 2, 16, 30);
    g.drawLine(2, 16, 30, 16);
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(16, 2, 16, 30);
    g.drawLine(2, 16, 30, 16);
    return QCursor(p, 16, 16);
}

// Cursor 2: a pen nib for placing labels.
QCursor curseur_2() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    const QPoint pointe[] = {{1, 1}, {10, 4}, {28, 22}, {22, 28}, {4, 10}};
    g.drawPolygon(pointe, 5);
    return QCursor(p, 1, 1);
}

} // namespace

void charge_curseurs() {
    // A QPixmap needs a GUI application; without one the map stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    curseurs()[1] = curseur_1();
    curseurs()[2] = curseur_2();
}

QCursor curseur_ecran(int numero) {
    auto it = curseurs().find(numero);
    return it == curseurs().end() ? QCursor(Qt::ArrowCursor) : it->second;
}
