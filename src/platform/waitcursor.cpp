/*
 * Pushes an override cursor on Qt's stack for a scope's life, so that nested scopes give back the
 * outer shape.
 */
#include "platform/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace waitcursor {

Scope::Scope() : Scope(Qt::WaitCursor) {}

Scope::Scope(Qt::CursorShape forme) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(forme));
        active_ = true;
    }
}

void Scope::change(Qt::CursorShape forme) {
    // Replaces the top cursor without pushing, so the destructor's single restore still balances.
    if (active_) QGuiApplication::changeOverrideCursor(QCursor(forme));
}

Scope::~Scope() {
    if (active_) QGuiApplication::restoreOverrideCursor();
}

} // namespace waitcursor
