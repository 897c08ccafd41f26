/*
 * Searches folders for one file name by recursion and leaves the outcome in a found flag and a
 * path. scrute_dossier clears both, notes the device of the starting folder and hands over to
 * parcourt, which calls itself on the subfolders it may enter. scrute_lecteurs repeats that search
 * on the mounted volumes. The list decides the mode: with one the walk goes to its end, without
 * one the first copy stops it.
 */
#include "core/u_scruteur.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <sys/stat.h>

namespace {

bool peripherique_de(const QString& chemin, unsigned long long& dev) {
    struct stat st {};
    if (::lstat(QFile::encodeName(chemin).constData(), &st) != 0) return false;
    dev = static_cast<unsigned long long>(st.st_dev);
    return true;
}

} // namespace

void tscruteur_fichier::scrute_dossier(const QString& depart, QStringList* liste) {
    trouve_ = false;
    resultat_.clear();
    unsigned long long dev = 0;
    if (!peripherique_de(depart, dev)) return;
    parcourt(QDir(depart).absolutePath(), dev, liste);
}

// Returns true when the walk must stop (a copy found and no list to fill).
bool tscruteur_fichier::parcourt(const QString& dossier, unsigned long long peripherique, QStringList* liste) {
    if (progression) progression(dossier);
    QDir d(dossier);
    const QFileInfoList fichiers = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : fichiers) {
        if (f.isSymLink() || f.fileName().compare(nom_, Qt::CaseInsensitive) != 0) continue;
        resultat_ = f.absoluteFilePath();
        trouve_ = true;
        if (!liste) return true;
        liste->append(resultat_);
        break; // one name per folder: only case variants could match again
    }
    const QFileInfoList dossiers = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& s : dossiers) {
        if (s.isSymLink() || s.fileName().startsWith('.')) continue;
        unsigned long long dev = 0;
        // A different device number marks a mount point. A disk mounted below / is thus not walked
        // from / and then again from its own root.
        if (!peripherique_de(s.absoluteFilePath(), dev) || dev != peripherique) continue;
        if (!s.isReadable() || !s.isExecutable()) continue;
        // True comes back only when there is no list, and passes up through each level of the
        // recursion to end the whole walk.
        if (parcourt(s.absoluteFilePath(), peripherique, liste)) return true;
    }
    return false;
}

void tscruteur_fichier::scrute_lecteurs(QStringList* liste) {
    static const QStringList virtuels = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                         "debugfs", "tracefs", "pstore", "bpf", "mqueue", "hugetlbfs", "autofs",
                                         "configfs", "fusectl", "binfmt_misc", "overlay", "squashfs", "nsfs"};
    bool trouve_une_fois = false;
    QString premier;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        if (virtuels.contains(QString::fromLatin1(v.fileSystemType()), Qt::CaseInsensitive)) continue;
        scrute_dossier(v.rootPath(), liste);
        if (trouve_ && !trouve_une_fois) {
            trouve_une_fois = true;
            premier = resultat_;
        }
        if (trouve_une_fois && !liste) break;
    }
    // scrute_dossier clears the flag at each volume, so a copy found on the first one would be
    // forgotten after a second without any.
    trouve_ = trouve_une_fois;
    if (!liste) resultat_ = premier;
}
