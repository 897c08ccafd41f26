/*
 * Converts between Windows-1252 text files and lists of lines, holding the whole file in memory
 * both ways.
 */
#include "platform/whole_file.h"
#include "platform/textfile.h"

#include <QFile>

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
        // A last line without a line feed still counts, and a final line feed adds no empty line:
        // "a\nb" and "a\nb\n" both give a and b.
        if (last) end = data.size();
        qsizetype stop = end;
        // Only one CR before the end is dropped; others stay in the text.
        if (stop > start && data[stop - 1] == '\r') --stop;
        out << cp1252::decode(std::string_view(data.constData() + start, static_cast<size_t>(stop - start)));
        start = end + 1;
    }
    if (ok) *ok = true;
    return out;
}

bool writeLines(const QString& path, const QStringList& lines) {
    QByteArray data;
    for (const QString& l : lines) {
        const std::string b = cp1252::encode(l);
        data.append(b.data(), static_cast<qsizetype>(b.size()));
        data.append("\r\n", 2);
    }
    return wholefile::write(path, data);
}

} // namespace textfile
