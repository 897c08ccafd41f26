#include "platform/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace waitcursor {

Scope::Scope() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        active_ = true;
    }
}

Scope::~Scope() {
    if (active_) QGuiApplication::restoreOverrideCursor();
}

} // namespace waitcursor
