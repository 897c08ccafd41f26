#include "platform/whole_file.h"
#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/cp1252.h"
#include "platform/messages.h"

namespace ini {
namespace {

// One file as its raw lines (bytes, line ends removed).
struct Lines {
    std::vector<std::string> raw;
};

Lines decoupe(const QByteArray& data) {
    Lines l;
    std::string cur;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            l.raw.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) {
        if (cur.back() == '\r') cur.pop_back();
        l.raw.push_back(cur);
    }
    return l;
}

// For a read: a file that is missing or cannot be read gives every default.
Lines load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return decoupe(f.readAll());
}

// A system error in words for the user: the program speaks French whatever
// the process locale.
QString texte_erreur(int erreur) {
    switch (erreur) {
    case EACCES:
    case EPERM: return QStringLiteral("accès refusé");
    case EISDIR: return QStringLiteral("c'est un dossier");
    case ENOTDIR: return QStringLiteral("un élément de son chemin n'est pas un dossier");
    case ELOOP: return QStringLiteral("trop de liens symboliques dans son chemin");
    case ENAMETOOLONG: return QStringLiteral("son chemin est trop long");
    case EIO: return QStringLiteral("erreur d'entrée-sortie du disque");
    case ENOMEM: return QStringLiteral("mémoire insuffisante");
    case EMFILE:
    case ENFILE: return QStringLiteral("trop de fichiers ouverts");
    default: return QStringLiteral("erreur système %1").arg(erreur);
    }
}

QString nom_utilisateur(uid_t uid) {
    struct passwd pw {};
    struct passwd* trouve = nullptr;
    std::vector<char> tampon(4096);
    if (::getpwuid_r(uid, &pw, tampon.data(), tampon.size(), &trouve) == 0 && trouve)
        return QString::fromLocal8Bit(pw.pw_name);
    return QString::number(uid);
}

// "rw-r-----": who may do what with a file, as ls shows it.
QString droits(mode_t mode) {
    QString t;
    const mode_t bits[] = {S_IRUSR, S_IWUSR, S_IXUSR, S_IRGRP, S_IWGRP, S_IXGRP, S_IROTH, S_IWOTH, S_IXOTH};
    for (int i = 0; i < 9; ++i) t += (mode & bits[i]) ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
    return t;
}

// The whole file, or nothing when it exists and cannot be read whole (no
// permission, a folder or a device in its place, a read error), with the
// reason in `raison`.
std::optional<Lines> lueEntiere(const QString& file, QString* raison) {
    const QByteArray nom = QFile::encodeName(file);
    struct stat st {};
    if (::stat(nom.constData(), &st) != 0) {
        if (errno == ENOENT) return Lines{};
        if (raison) *raison = texte_erreur(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        if (raison)
            *raison = S_ISDIR(st.st_mode) ? texte_erreur(EISDIR) : QStringLiteral("ce n'est pas un fichier ordinaire");
        return std::nullopt;
    }
    const int fd = ::open(nom.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int erreur = errno;
        if (raison) {
            *raison = texte_erreur(erreur);
            if (erreur == EACCES || erreur == EPERM)
                *raison += QStringLiteral(", il appartient à %1 (droits %2)").arg(nom_utilisateur(st.st_uid), droits(st.st_mode));
        }
        return std::nullopt;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (raison) *raison = QStringLiteral("erreur de lecture");
        return std::nullopt;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (raison) *raison = QStringLiteral("erreur de lecture");
        return std::nullopt;
    }
    return decoupe(data);
}

// One message per file that cannot be read, until a write to it goes
// through again: a caller writing several keys in a row is told once.
QMutex verrou_refus;
QString dernier_refus;

void signale_illisible(const QString& file, const QString& raison) {
    {
        QMutexLocker garde(&verrou_refus);
        if (dernier_refus == file) return;
        dernier_refus = file;
    }
    msg::error(QStringLiteral("Le fichier %1 existe mais ne peut pas être lu : %2.\nIl n'est pas réécrit, pour que "
                              "son contenu ne soit pas perdu ; le réglage n'est pas enregistré.")
                   .arg(QDir::toNativeSeparators(file), raison));
}

void oublie_refus(const QString& file) {
    QMutexLocker garde(&verrou_refus);
    if (dernier_refus == file) dernier_refus.clear();
}

// For a rewrite: the whole file, or nothing when it exists and cannot be
// read whole, which is then reported. Rewriting from what could not be read
// would put a file holding only the new key in place of the old one.
std::optional<Lines> loadForWrite(const QString& file) {
    QString raison;
    std::optional<Lines> l = lueEntiere(file, &raison);
    if (!l) signale_illisible(file, raison);
    return l;
}

bool coupe_ligne(const QString& t) { return t.contains('\r') || t.contains('\n'); }

bool save(const QString& file, const Lines& l) {
    QByteArray data;
    for (const std::string& line : l.raw) {
        data.append(line.data(), static_cast<qsizetype>(line.size()));
        data.append("\r\n", 2);
    }
    if (!wholefile::write(file, data)) return false;
    oublie_refus(file);
    return true;
}

// Section name of a header line, or nothing.
std::optional<QString> headerName(const std::string& line) {
    const QString t = cp1252::decode(line).trimmed();
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype close = t.indexOf(']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Key and value of a key line (nothing for comments, blanks and lines without "=").
bool splitKey(const std::string& line, QString& key, QString& value) {
    const QString t = cp1252::decode(line);
    const QString trimmed = t.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';')) return false;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0) return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    return true;
}

// Range [first, end) of the lines of a section's body; first is the header line index.
struct Range { int header = -1; int end = -1; };

Range find(const Lines& l, const QString& section) {
    Range r;
    const int n = static_cast<int>(l.raw.size());
    for (int i = 0; i < n; ++i) {
        const auto h = headerName(l.raw[static_cast<size_t>(i)]);
        if (!h) continue;
        if (r.header >= 0) { r.end = i; return r; }
        if (same(*h, section)) r.header = i;
    }
    if (r.header >= 0) r.end = n;
    return r;
}

int findKey(const Lines& l, const Range& r, const QString& key, QString* value = nullptr) {
    if (r.header < 0) return -1;
    for (int i = r.header + 1; i < r.end; ++i) {
        QString k, v;
        if (splitKey(l.raw[static_cast<size_t>(i)], k, v) && same(k, key)) {
            if (value) *value = v;
            return i;
        }
    }
    return -1;
}

} // namespace

QString raisonIllisible(const QString& file) {
    QString raison;
    if (lueEntiere(file, &raison)) return {};
    return raison.isEmpty() ? QStringLiteral("erreur de lecture") : raison;
}

QString readString(const QString& file, const QString& section, const QString& key, const QString& def,
                   int bufferSize) {
    const Lines l = load(file);
    QString value;
    QString result = def;
    if (findKey(l, find(l, section), key, &value) >= 0) {
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        result = value;
    }
    if (bufferSize <= 0) return {};
    if (result.size() > bufferSize - 1) result.truncate(bufferSize - 1);
    return result;
}

int readInt(const QString& file, const QString& section, const QString& key, int def) {
    const QString v = readString(file, section, key, QString());
    qsizetype i = 0;
    while (i < v.size() && v[i].isSpace()) ++i;
    bool neg = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) { neg = v[i] == '-'; ++i; }
    const qsizetype start = i;
    // Up to one past INT_MAX, the magnitude of INT_MIN; anything longer is out of range.
    constexpr long long kMax = static_cast<long long>(INT_MAX) + 1;
    long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        n = n * 10 + (v[i++].unicode() - '0');
        if (n > kMax) return def;
    }
    if (i == start) return def;
    if (!neg && n > INT_MAX) return def;
    return static_cast<int>(neg ? -n : n);
}

QStringList keys(const QString& file, const QString& section) {
    const Lines l = load(file);
    const Range r = find(l, section);
    QStringList out;
    if (r.header < 0) return out;
    for (int i = r.header + 1; i < r.end; ++i) {
        QString k, v;
        if (splitKey(l.raw[static_cast<size_t>(i)], k, v)) out << k;
    }
    return out;
}

QStringList sections(const QString& file) {
    const Lines l = load(file);
    QStringList out;
    for (const std::string& line : l.raw)
        if (auto h = headerName(line)) out << *h;
    return out;
}

bool hasSection(const QString& file, const QString& section) {
    const Lines l = load(file);
    return find(l, section).header >= 0;
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value) {
    // A line break would end the line early and start another, or another section.
    if (coupe_ligne(section) || coupe_ligne(key) || coupe_ligne(value)) {
        msg::error(QStringLiteral("Écriture refusée dans %1 : le réglage %2 de [%3] contient un retour à la ligne.")
                       .arg(QDir::toNativeSeparators(file), key.simplified(), section.simplified()));
        return false;
    }
    std::optional<Lines> lu = loadForWrite(file);
    if (!lu) return false;
    Lines& l = *lu;
    const std::string line = cp1252::encode(key + "=" + value);
    const Range r = find(l, section);
    if (r.header < 0) {
        l.raw.push_back(cp1252::encode("[" + section + "]"));
        l.raw.push_back(line);
        return save(file, l);
    }
    const int at = findKey(l, r, key);
    if (at >= 0) {
        l.raw[static_cast<size_t>(at)] = line;
    } else {
        // After the section's last non-blank line, so that a blank line
        // separating it from the next section stays where it is.
        int pos = r.end;
        while (pos - 1 > r.header && cp1252::decode(l.raw[static_cast<size_t>(pos - 1)]).trimmed().isEmpty()) --pos;
        l.raw.insert(l.raw.begin() + pos, line);
    }
    return save(file, l);
}

bool eraseKey(const QString& file, const QString& section, const QString& key) {
    std::optional<Lines> lu = loadForWrite(file);
    if (!lu) return false;
    Lines& l = *lu;
    const int at = findKey(l, find(l, section), key);
    if (at < 0) return true;
    l.raw.erase(l.raw.begin() + at);
    return save(file, l);
}

bool eraseSection(const QString& file, const QString& section) {
    std::optional<Lines> lu = loadForWrite(file);
    if (!lu) return false;
    Lines& l = *lu;
    const Range r = find(l, section);
    if (r.header < 0) return true;
    l.raw.erase(l.raw.begin() + r.header, l.raw.begin() + r.end);
    return save(file, l);
}

} // namespace ini
