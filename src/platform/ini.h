#pragma once
// Private-profile INI files, as the Windows profile functions behave:
// sections and keys matched without regard to case, a missing file or key
// gives the caller's default, values are raw strings (no escaping, commas
// kept) cut to the caller's buffer size, and a write changes one line in
// place and leaves every other line, comment and order as it was. Files are
// Windows-1252 with CR LF line ends.
#include <QString>
#include <QStringList>

namespace ini {

// Default buffer of the program's reads (255 characters and the terminator).
constexpr int kDefaultBuffer = 256;

// Value of key in section, surrounding blanks removed and a value wrapped in
// matching quotes unwrapped, cut to bufferSize - 1 characters.
QString readString(const QString& file, const QString& section, const QString& key,
                   const QString& def, int bufferSize = kDefaultBuffer);
// Whole number at the start of the value (sign and digits), def when the key
// is missing, the value does not start with a number or the number does not
// fit in an int.
int readInt(const QString& file, const QString& section, const QString& key, int def);
// Key names of a section in file order (empty when the section is missing).
QStringList keys(const QString& file, const QString& section);
// Section names in file order.
QStringList sections(const QString& file);
bool hasSection(const QString& file, const QString& section);

// Empty when the file can be read whole, or does not exist (its reads then
// give their defaults). Otherwise why it cannot be read, in French words
// for the user, such as "accès refusé, il appartient à root (droits
// rw-------)": the same test a write makes before it rewrites a file.
QString raisonIllisible(const QString& file);

// Sets key = value, replacing the key's line in place, or adding the key at
// the end of its section, or adding the section at the end of the file.
// Creates the file when missing. Returns false when the file cannot be
// written. Refused, with a message naming the file, when the section, key
// or value holds a line break, or when the file exists but cannot be read
// whole (unreadable, or not a regular file): what could not be read is
// never replaced by a file holding only the new key. The message for an
// unreadable file is shown once until a write to that file goes through.
bool writeString(const QString& file, const QString& section, const QString& key, const QString& value);
// Removes one key line; other lines stay. Refused like writeString.
bool eraseKey(const QString& file, const QString& section, const QString& key);
// Removes a whole section, its header and its lines. Refused like writeString.
bool eraseSection(const QString& file, const QString& section);

} // namespace ini
