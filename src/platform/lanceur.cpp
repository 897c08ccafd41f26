#include "platform/lanceur.h"

#include <QProcess>

namespace lanceur {
namespace {
Starter& courant() {
    static Starter s;
    return s;
}
} // namespace

bool demarre(const QString& programme, const QStringList& arguments) {
    if (courant()) return courant()(programme, arguments);
    if (programme.isEmpty()) return false;
    return QProcess::startDetached(programme, arguments);
}

Starter install(Starter s) {
    Starter precedent = courant();
    courant() = std::move(s);
    return precedent;
}

} // namespace lanceur
