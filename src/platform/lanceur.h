#pragma once
// Starting an outside program on a file. The program path and each argument
// go to the system as separate items, never through a shell, so blanks,
// quotes and other shell characters in a path reach the program as they
// are. Tests install a recorder in place of the real starter.
#include <QString>
#include <QStringList>
#include <functional>

namespace lanceur {

// True when the process was started; nothing is waited for.
using Starter = std::function<bool(const QString& programme, const QStringList& arguments)>;

bool demarre(const QString& programme, const QStringList& arguments);
Starter install(Starter s); // empty restores the real starter; returns the previous one

} // namespace lanceur
