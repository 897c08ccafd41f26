/*
 * Finds the device path behind a COM name. resolve() takes the number from comNumber(), looks for
 * a path in the INI file, and otherwise uses the number as a position in the list from
 * serialDevices(). That list is built anew at each call, so positions may shift when devices come
 * or go.
 */
#include "platform/port_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "platform/ini.h"

namespace portnames {

int comNumber(const QString& name) {
    // One to three digits, so "COM1234" is refused and "COM03" gives 3.
    static const QRegularExpression re(QStringLiteral(R"(^(?:\\\\\.\\)?COM([0-9]{1,3})$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(name.trimmed());
    if (!m.hasMatch()) return 0;
    return m.captured(1).toInt();
}

namespace {

// ttyUSB10 after ttyUSB9: by the number that ends the name.
QStringList numbered(const QDir& dev, const QString& prefix) {
    // QDir::System is needed because device nodes are not regular files.
    QStringList names = dev.entryList({prefix + "*"}, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // The pattern ttyS* also brings in names such as ttySAC0; what follows the prefix must be
    // digits only.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& n) { return !digits.match(n.mid(prefix.size())).hasMatch(); }),
                names.end());
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return a.mid(prefix.size()).toInt() < b.mid(prefix.size()).toInt();
    });
    QStringList paths;
    for (const QString& n : names) paths << dev.filePath(n);
    return paths;
}

} // namespace

QStringList serialDevices(const QString& devRoot) {
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString& path) {
        const QFileInfo fi(path);
        // Links are followed, so a by-id link and the ttyUSB0 it points to share a key, and the
        // link, added first, is kept. A dangling link has no canonical path and goes by its
        // absolute one.
        QString key = fi.canonicalFilePath();
        if (key.isEmpty()) key = fi.absoluteFilePath();
        if (seen.contains(key)) return;
        seen.insert(key);
        out << path;
    };
    const QDir byId(devRoot + "/serial/by-id");
    if (byId.exists()) {
        QStringList links = byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& l : links) add(byId.filePath(l));
    }
    const QDir dev(devRoot);
    for (const QString& prefix : {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("ttyS")})
        for (const QString& p : numbered(dev, prefix)) add(p);
    return out;
}

QString resolve(const QString& name, const QString& iniFile, const QString& devRoot) {
    const int n = comNumber(name);
    if (n <= 0) return {};
    if (!iniFile.isEmpty()) {
        // The key is rebuilt from the number, so "COM03" finds COM3.
        const QString mapped = ini::readString(iniFile, QStringLiteral("PORTS"), QStringLiteral("COM%1").arg(n), QString());
        if (!mapped.isEmpty()) return mapped;
    }
    const QStringList devices = serialDevices(devRoot);
    // Positions start at 1: with two by-id links to other devices and then ttyS0, COM3 is at(2),
    // ttyS0.
    return n <= devices.size() ? devices.at(n - 1) : QString();
}

} // namespace portnames
