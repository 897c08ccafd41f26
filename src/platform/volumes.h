#pragma once
// Mounted volumes, the Linux stand-in for drive letters: where a backup can
// be written and read back. Read from the mount table and from the block
// devices' "removable" flags; both paths can be given, so that fixture trees
// stand for the system, and tests install folders of their own as volumes.
#include <QList>
#include <QString>

namespace volumes {

struct Volume {
    QString racine;        // mount point, without a trailing separator (except "/")
    QString etiquette;     // volume label, empty when the system has none
    QString peripherique;  // device as the mount table names it
    QString type;          // file system type
    bool amovible = false; // on a removable disk or on the USB bus
};

// Where the system tells about its mounts and disks.
struct Sources {
    QString montages = QStringLiteral("/proc/self/mounts");
    QString blocs = QStringLiteral("/sys/block");
    QString etiquettes = QStringLiteral("/dev/disk/by-label");
};

// Every mount of the table but the pseudo file systems, in table order, one
// per mount point (the last mount over a point wins). A partition counts as
// removable through its disk.
QList<Volume> lit(const Sources& s = {});

// File system types that hold no ordinary files (as the file scanner skips).
bool type_virtuel(const QString& type);
// File system types held in memory (tmpfs, ramfs): gone at a restart, and
// never a key.
bool type_memoire(const QString& type);
// The system's own trees (/proc, /sys, /dev, /run but /run/media, where some
// systems mount the keys) and what is mounted in them.
bool dossier_systeme(const QString& racine);

// The text of a volume in a list: its mount point followed by its label.
QString libelle(const Volume& v);

// The volumes of the running system, or those a test installed.
QList<Volume> montes();
// Removable volumes: the list the backup offers first.
QList<Volume> amovibles();
// Every volume that may be a disk the user plugged in: not the root file
// system, not a file system of the kernel or of memory, nothing mounted in
// the system's own trees. The list offered when the user does not see the
// key.
QList<Volume> avec_fichiers();
// Fixed volumes whose files outlive a restart (not removable, not held in
// memory): where new data folders are offered a place.
QList<Volume> fixes();

// Tests install a fixed list for their lifetime (like clk::Fake).
class Fixe {
public:
    explicit Fixe(QList<Volume> liste);
    ~Fixe();
    Fixe(const Fixe&) = delete;
    Fixe& operator=(const Fixe&) = delete;
    QList<Volume> liste;
private:
    Fixe* precedent_ = nullptr;
};

} // namespace volumes
