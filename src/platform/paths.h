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
// True for a name a user may give to something that becomes part of a path:
// not empty, no path separator, not "." or "..", no control character.
bool isSafeName(const QString& name);
// The current folder of the process.
QString currentFolder();

} // namespace paths
