#include "platform/volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace volumes {

namespace {

Fixe* installe = nullptr;

// The mount table writes a space, a tab, a line break and a backslash as a
// backslash and three octal digits.
QString decode_montage(const QByteArray& champ) {
    QByteArray out;
    for (qsizetype i = 0; i < champ.size(); ++i) {
        if (champ[i] == '\\' && i + 3 < champ.size()) {
            bool ok = false;
            const int c = champ.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && c < 256) {
                out.append(static_cast<char>(c));
                i += 3;
                continue;
            }
        }
        out.append(champ[i]);
    }
    return QFile::decodeName(out);
}

// Labels in /dev/disk/by-label write unsafe bytes as "\x" and two hex digits.
QString decode_etiquette(const QString& nom) {
    QByteArray in = QFile::encodeName(nom), out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int c = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(c));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// Device name ("sdb1") of a mount's device; a link (/dev/disk/by-uuid/...)
// is followed when it exists.
QString nom_peripherique(const QString& dev) {
    if (!dev.startsWith('/')) return {};
    const QFileInfo fi(dev);
    if (fi.isSymLink()) return QFileInfo(fi.symLinkTarget()).fileName();
    return fi.fileName();
}

// The disk holding a device: the device itself when it is a disk, else the
// disk that has a sub-folder named like the partition.
QString disque_de(const QString& blocs, const QString& nom) {
    if (nom.isEmpty()) return {};
    if (QFileInfo(blocs + "/" + nom).isDir()) return nom;
    const QStringList disques = QDir(blocs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& d : disques)
        if (QFileInfo(blocs + "/" + d + "/" + nom).isDir()) return d;
    return {};
}

bool disque_amovible(const QString& blocs, const QString& disque) {
    if (disque.isEmpty()) return false;
    QFile f(blocs + "/" + disque + "/removable");
    if (f.open(QIODevice::ReadOnly) && f.readLine(16).trimmed() == "1") return true;
    // A USB disk often says it is fixed; its place on the bus tells.
    const QFileInfo lien(blocs + "/" + disque);
    const QString cible = lien.isSymLink() ? lien.symLinkTarget() : lien.canonicalFilePath();
    return cible.contains(QStringLiteral("/usb"));
}

QHash<QString, QString> etiquettes(const QString& dossier) {
    QHash<QString, QString> out;
    const QFileInfoList liens = QDir(dossier).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& l : liens)
        if (l.isSymLink()) out.insert(QFileInfo(l.symLinkTarget()).fileName(), decode_etiquette(l.fileName()));
    return out;
}

} // namespace

bool type_virtuel(const QString& type) {
    static const QStringList virtuels = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                         "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "autofs",
                                         "configfs", "fusectl", "binfmt_misc", "overlay", "squashfs", "nsfs",
                                         "efivarfs", "rpc_pipefs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal"};
    return virtuels.contains(type, Qt::CaseInsensitive);
}

QList<Volume> lit(const Sources& s) {
    QList<Volume> out;
    QFile f(s.montages);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QHash<QString, QString> labels = etiquettes(s.etiquettes);
    // The kernel's tables report a size of 0: read until the end, not by size.
    const QList<QByteArray> lignes = f.readAll().split('\n');
    for (const QByteArray& ligne : lignes) {
        const QList<QByteArray> champs = ligne.simplified().split(' ');
        if (champs.size() < 3) continue;
        Volume v;
        v.peripherique = decode_montage(champs[0]);
        v.racine = decode_montage(champs[1]);
        v.type = decode_montage(champs[2]);
        if (type_virtuel(v.type) || !v.racine.startsWith('/')) continue;
        if (v.racine.size() > 1 && v.racine.endsWith('/')) v.racine.chop(1);
        const QString nom = nom_peripherique(v.peripherique);
        v.amovible = disque_amovible(s.blocs, disque_de(s.blocs, nom));
        v.etiquette = labels.value(nom);
        for (qsizetype i = 0; i < out.size(); ++i)
            if (out[i].racine == v.racine) out.removeAt(i--);
        out.append(v);
    }
    return out;
}

QString libelle(const Volume& v) {
    return v.etiquette.isEmpty() ? v.racine : v.racine + " " + v.etiquette;
}

QList<Volume> montes() {
    if (installe) return installe->liste;
    QList<Volume> out;
    // Bind mounts of single files (containers) are no volumes.
    for (const Volume& v : lit())
        if (QFileInfo(v.racine).isDir()) out.append(v);
    return out;
}

QList<Volume> amovibles() {
    QList<Volume> out;
    for (const Volume& v : montes())
        if (v.amovible) out.append(v);
    return out;
}

bool type_memoire(const QString& type) {
    static const QStringList memoire = {"tmpfs", "ramfs"};
    return memoire.contains(type, Qt::CaseInsensitive);
}

bool dossier_systeme(const QString& racine) {
    // Some systems mount the keys the user plugs in below /run/media.
    if (racine.startsWith(QStringLiteral("/run/media/"))) return false;
    for (const char* d : {"/proc", "/sys", "/dev", "/run"}) {
        const QString systeme = QString::fromLatin1(d);
        if (racine == systeme || racine.startsWith(systeme + '/')) return true;
    }
    return false;
}

QList<Volume> avec_fichiers() {
    QList<Volume> out;
    for (const Volume& v : montes())
        if (v.racine != QStringLiteral("/") && !type_virtuel(v.type) && !type_memoire(v.type) &&
            !dossier_systeme(v.racine))
            out.append(v);
    return out;
}

QList<Volume> fixes() {
    QList<Volume> out;
    for (const Volume& v : montes())
        if (!v.amovible && !type_virtuel(v.type) && !type_memoire(v.type)) out.append(v);
    return out;
}

Fixe::Fixe(QList<Volume> l) : liste(std::move(l)), precedent_(installe) { installe = this; }
Fixe::~Fixe() { installe = precedent_; }

} // namespace volumes
