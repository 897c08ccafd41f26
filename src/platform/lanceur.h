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

// Called when a watched program did not do its work, with a short French
// reason ("s'est arrêté aussitôt (code de sortie 1)").
using Echec = std::function<void(const QString& raison)>;

// Starts the program like demarre() and keeps an eye on it for `delai_ms`:
// a program that ends within that time with a non-zero status or killed
// by a signal reports `echec` from the event loop. A program that runs
// longer, or ends with status 0 (it handed the file to a copy already
// running, or the user closed it), is left alone. The watch is long since
// a large program may take many seconds to start and then fail (an office
// suite creating its user profile on its first start). The program
// outlives Orvel. False, with `raison` set, when it could not be started at
// all. With a test starter installed, that starter is called and nothing
// is watched.
bool demarre_surveille(const QString& programme, const QStringList& arguments, Echec echec, QString* raison = nullptr,
                       int delai_ms = 60000);

} // namespace lanceur
