#include "platform/textfile.h"

#include <QFile>
#include <QSaveFile>

#include "platform/cp1252.h"

namespace textfile {

QStringList readLines(const QString& path, bool* ok) {
    QStringList out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return out;
    }
    const QByteArray data = f.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        const bool last = end < 0;
        if (last) end = data.size();
        qsizetype stop = end;
        if (stop > start && data[stop - 1] == '\r') --stop;
        out << cp1252::decode(std::string_view(data.constData() + start, static_cast<size_t>(stop - start)));
        start = end + 1;
    }
    if (ok) *ok = true;
    return out;
}

bool writeLines(const QString& path, const QStringList& lines) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (const QString& l : lines) {
        const std::string b = cp1252::encode(l);
        f.write(b.data(), static_cast<qint64>(b.size()));
        f.write("\r\n", 2);
    }
    return f.commit();
}

} // namespace textfile
