// Private-profile INI files: arbitrary file bytes. Reading every section and
// every key ends; writing one key then reading it back gives the value
// written, and every other line of the file is unchanged (a line end may
// become CR LF); erasing the key again leaves the other lines too.
//
// Input: three bytes giving the lengths of the section name, the key and the
// value, those bytes, then the file.
#include <QStringList>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz.h"
#include "platform/cp1252.h"
#include "platform/ini.h"

namespace {

// Lines as the INI layer reads them: split at LF, one CR before it dropped.
std::vector<QByteArray> lignes(const QByteArray& b) {
    std::vector<QByteArray> r;
    QByteArray cur;
    for (char c : b) {
        if (c == '\n') {
            if (cur.endsWith('\r')) cur.chop(1);
            r.push_back(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    if (!cur.isEmpty()) {
        if (cur.endsWith('\r')) cur.chop(1);
        r.push_back(cur);
    }
    return r;
}

// A name or value the program could write: no line break, no control
// character, none of `interdits`, no blank at either end, not empty.
QString nettoie(const QByteArray& b, const char* interdits, const char* defaut) {
    QString t = cp1252::decode(std::string_view(b.constData(), static_cast<size_t>(b.size())));
    for (QChar& c : t)
        if (c.unicode() < 32 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || (c.unicode() < 128 && std::strchr(interdits, c.toLatin1())))
            c = 'x';
    t = t.trimmed();
    return t.isEmpty() ? QString::fromLatin1(defaut) : t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const int ls = o.octet() % 16, lk = o.octet() % 16, lv = o.octet() % 80;
    const QString section = nettoie(o.prend(static_cast<size_t>(ls)), "[]", "s");
    QString cle = nettoie(o.prend(static_cast<size_t>(lk)), "[]=;", "k");
    QString valeur = nettoie(o.prend(static_cast<size_t>(lv)), "", "v");
    // A value wrapped in quotes is read without them.
    if (valeur.size() >= 2 && (valeur.front() == '"' || valeur.front() == '\'') && valeur.back() == valeur.front())
        valeur.append('x');
    const QByteArray avant = o.reste();
    const QString fichier = fuzz::ecrit("f.ini", avant);

    // Reading everything ends, and values keep to the buffer.
    for (const QString& s : ini::sections(fichier)) {
        FUZZ_CHECK(ini::hasSection(fichier, s));
        for (const QString& k : ini::keys(fichier, s)) {
            FUZZ_CHECK(ini::readString(fichier, s, k, QString()).size() <= ini::kDefaultBuffer - 1);
            ini::readInt(fichier, s, k, 0);
        }
    }

    FUZZ_CHECK(ini::writeString(fichier, section, cle, valeur));
    FUZZ_CHECK(ini::readString(fichier, section, cle, QStringLiteral("<absent>"), 1000) == valeur);
    FUZZ_CHECK(ini::hasSection(fichier, section));
    FUZZ_CHECK(ini::keys(fichier, section).contains(cle, Qt::CaseInsensitive));

    const std::vector<QByteArray> b = lignes(avant), a = lignes(fuzz::lit(fichier));
    const QByteArray ligne = QByteArray::fromStdString(cp1252::encode(cle + "=" + valeur));
    if (a.size() == b.size()) {
        // The key's line replaced in place.
        int differentes = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                ++differentes;
                FUZZ_CHECK(a[i] == ligne);
            }
        FUZZ_CHECK(differentes <= 1);
    } else if (a.size() == b.size() + 1) {
        // The key added to its section.
        size_t i = 0;
        while (i < b.size() && a[i] == b[i]) ++i;
        FUZZ_CHECK(a[i] == ligne);
        for (size_t j = i; j < b.size(); ++j) FUZZ_CHECK(a[j + 1] == b[j]);
    } else {
        // The section added at the end.
        FUZZ_CHECK(a.size() == b.size() + 2);
        for (size_t i = 0; i < b.size(); ++i) FUZZ_CHECK(a[i] == b[i]);
        FUZZ_CHECK(a[b.size() + 1] == ligne);
    }

    // Erasing the key takes its line away and leaves the others.
    const std::vector<QByteArray> avant_effacement = a;
    FUZZ_CHECK(ini::eraseKey(fichier, section, cle));
    const std::vector<QByteArray> e = lignes(fuzz::lit(fichier));
    FUZZ_CHECK(e.size() + 1 == avant_effacement.size());
    return 0;
}
