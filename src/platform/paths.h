#pragma once
// Paths. Settings hold native absolute paths; data folders often come from
// Windows machines, so file names inside an application folder are looked up
// without regard to case.
#include <QString>

namespace paths {

// Joins parts with one separator between each ("a/" + "b" and "a" + "/b" both give "a/b").
QString join(const QString& a, const QString& b);
QString join(const QString& a, const QString& b, const QString& c);
// A folder path ending with its separator, the form the program keeps
// application folders in.
QString withSeparator(const QString& folder);
// The entry of folder whose name equals name without regard to case; the
// exact name is preferred. When there is none, folder joined with name.
QString findNoCase(const QString& folder, const QString& name);
// The one rule for a name that becomes part of a path (typed by a user or
// read from a data file): not empty, not ".", no path separator ("/", "\\",
// ":"), no "..", no control character. checkName tells the first fault
// found, characters first, for the caller's message.
enum class NameFault { None, Empty, Dot, Character, DotDot };
struct NameCheck {
    NameFault fault = NameFault::None;
    QChar character; // the refused character (NameFault::Character)
};
NameCheck checkName(const QString& name);
inline bool isSafeName(const QString& name) { return checkName(name).fault == NameFault::None; }
// The current folder of the process.
QString currentFolder();
// A path as the messages show it to the user, with this system's separators.
QString native(const QString& path);

} // namespace paths
