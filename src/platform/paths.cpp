/*
 * Puts paths together as text with "/" and checks names before they become part of one.
 * findNoCase() looks at the disk and currentFolder() at the process; the rest work on the strings
 * alone.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace paths {

QString join(const QString& a, const QString& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    const bool aSep = a.endsWith('/');
    const bool bSep = b.startsWith('/');
    if (aSep && bSep) return a + b.mid(1);
    if (aSep || bSep) return a + b;
    return a + '/' + b;
}

QString join(const QString& a, const QString& b, const QString& c) { return join(join(a, b), c); }

QString withSeparator(const QString& folder) {
    // An empty folder stays empty: adding "/" would turn it into the root.
    if (folder.isEmpty() || folder.endsWith('/')) return folder;
    return folder + '/';
}

QString findNoCase(const QString& folder, const QString& name) {
    const QString exact = join(folder, name);
    if (QFileInfo::exists(exact)) return exact;
    const QDir dir(folder);
    if (dir.exists()) {
        // Entries are single names, so a name with a "/" in it can match only by the exact test
        // above.
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0) return join(folder, e);
    }
    return exact;
}

NameCheck checkName(const QString& name) {
    if (name.isEmpty()) return {NameFault::Empty, {}};
    for (QChar c : name)
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control) return {NameFault::Character, c};
    // Refused anywhere in the name, "a..b" included; "../x" has already been reported for its "/".
    if (name.contains("..")) return {NameFault::DotDot, {}};
    if (name == ".") return {NameFault::Dot, {}};
    return {};
}

QString currentFolder() { return QDir::currentPath(); }

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace paths
