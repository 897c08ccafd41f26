#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

Scratch::Scratch() { dir_.setAutoRemove(true); }

QString Scratch::write(const QString& name, const QByteArray& bytes) const {
    const QString p = file(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    writeAll(p, bytes);
    return p;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QString fixture(const QString& name) { return QStringLiteral(ORVEL_FIXTURES) + "/" + name; }
QString sharedData(const QString& name) { return QStringLiteral(ORVEL_SHARED_DATA) + "/" + name; }

} // namespace testsupport
