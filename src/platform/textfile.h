#pragma once
// Text files of the program: Windows-1252, lines ended by CR LF.
#include <QString>
#include <QStringList>

namespace textfile {

// Lines of a file without their ends (CR LF or LF); empty when unreadable.
QStringList readLines(const QString& path, bool* ok = nullptr);
// Writes the lines, each ended by CR LF, through a temporary file renamed
// over the old one; false when anything fails (the old file then stays).
bool writeLines(const QString& path, const QStringList& lines);

} // namespace textfile
