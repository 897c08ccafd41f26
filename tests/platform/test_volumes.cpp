#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/volumes.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// A system in miniature: a mount table, the block devices (one removable
// USB key, one USB disk that calls itself fixed, the internal disk) and the
// label links.
struct Systeme {
    Scratch s;
    volumes::Sources sources;
    Systeme() {
        const QByteArray table =
            "proc /proc proc rw,relatime 0 0\n"
            "/dev/vda1 / ext4 rw,relatime 0 0\n"
            "sysfs /sys sysfs rw 0 0\n"
            "tmpfs /run tmpfs rw,nosuid 0 0\n"
            "/dev/sdb1 /media/paul/MA\\040CLE vfat rw,uid=1000 0 0\n"
            "/dev/sdc1 /mnt/disque_usb/ ext4 rw 0 0\n"
            "/dev/vda2 /home ext4 rw 0 0\n"
            "/dev/vda2 /home ext4 rw,noatime 0 0\n"
            "overlay /var/lib/docker/x overlay rw 0 0\n"
            "bad-line\n";
        s.write("mounts", table);
        QDir().mkpath(s.file("devices/pci0/usb1/1-1/block/sdb/sdb1"));
        QDir().mkpath(s.file("devices/pci0/usb2/2-1/block/sdc/sdc1"));
        QDir().mkpath(s.file("devices/pci0/virtio/block/vda/vda1"));
        QDir().mkpath(s.file("devices/pci0/virtio/block/vda/vda2"));
        s.write("devices/pci0/usb1/1-1/block/sdb/removable", "1\n");
        s.write("devices/pci0/usb2/2-1/block/sdc/removable", "0\n");
        s.write("devices/pci0/virtio/block/vda/removable", "0\n");
        QDir().mkpath(s.file("block"));
        QFile::link("../devices/pci0/usb1/1-1/block/sdb", s.file("block/sdb"));
        QFile::link("../devices/pci0/usb2/2-1/block/sdc", s.file("block/sdc"));
        QFile::link("../devices/pci0/virtio/block/vda", s.file("block/vda"));
        QDir().mkpath(s.file("by-label"));
        QFile::link("../../sdb1", s.file("by-label/MA\\x20CLE"));
        QFile::link("../../vda2", s.file("by-label/maison"));
        sources = {s.file("mounts"), s.file("block"), s.file("by-label")};
    }
};

} // namespace

TEST(Volumes, ReadsMountsDisksAndLabels) {
    Systeme sys;
    const QList<volumes::Volume> v = volumes::lit(sys.sources);
    ASSERT_EQ(v.size(), 5);
    struct Attendu { const char* racine; const char* etiquette; bool amovible; const char* libelle; };
    const Attendu attendus[] = {
        {"/", "", false, "/"},
        {"/run", "", false, "/run"},
        {"/media/paul/MA CLE", "MA CLE", true, "/media/paul/MA CLE MA CLE"},
        {"/mnt/disque_usb", "", true, "/mnt/disque_usb"},   // on the USB bus though it says fixed
        {"/home", "maison", false, "/home maison"},          // mounted twice: listed once
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].racine, QString::fromUtf8(attendus[i].racine));
        EXPECT_EQ(v[i].etiquette, QString::fromUtf8(attendus[i].etiquette));
        EXPECT_EQ(v[i].amovible, attendus[i].amovible);
        EXPECT_EQ(volumes::libelle(v[i]), QString::fromUtf8(attendus[i].libelle));
    }
    EXPECT_EQ(v[2].type, "vfat");
    EXPECT_EQ(v[2].peripherique, "/dev/sdb1");
}

TEST(Volumes, MissingTableGivesNoVolume) {
    Scratch s;
    EXPECT_TRUE(volumes::lit({s.file("absent"), s.file("block"), s.file("labels")}).isEmpty());
}

TEST(Volumes, InstalledListsAndTheirFilters) {
    Scratch s;
    {
        volumes::Fixe fixe({{"/", "", "/dev/vda1", "ext4", false},
                            {s.file("cle"), "CLE", "/dev/sdb1", "vfat", true},
                            {s.file("disque"), "", "/dev/vda2", "ext4", false}});
        ASSERT_EQ(volumes::montes().size(), 3);
        ASSERT_EQ(volumes::amovibles().size(), 1);
        EXPECT_EQ(volumes::amovibles()[0].racine, s.file("cle"));
        const QList<volumes::Volume> tous = volumes::avec_fichiers();
        ASSERT_EQ(tous.size(), 2); // every volume but the root
        EXPECT_EQ(tous[0].racine, s.file("cle"));
        EXPECT_EQ(tous[1].racine, s.file("disque"));
        {
            // Fixed volumes: neither the key nor a file system held in memory.
            volumes::Fixe avec_memoire({{"/", "", "/dev/vda1", "ext4", false},
                                        {s.file("cle"), "CLE", "/dev/sdb1", "vfat", true},
                                        {s.file("shm"), "", "tmpfs", "tmpfs", false},
                                        {s.file("disque"), "", "/dev/vda2", "ext4", false}});
            const QList<volumes::Volume> f = volumes::fixes();
            ASSERT_EQ(f.size(), 2);
            EXPECT_EQ(f[0].racine, "/");
            EXPECT_EQ(f[1].racine, s.file("disque"));
        }
        {
            volumes::Fixe vide({});
            EXPECT_TRUE(volumes::montes().isEmpty());
        }
        EXPECT_EQ(volumes::montes().size(), 3); // the outer list is back
    }
    // The real system's table reads (the kernel gives it a size of 0), and
    // its root is never offered as a key.
    EXPECT_FALSE(volumes::montes().isEmpty());
    for (const volumes::Volume& v : volumes::avec_fichiers()) EXPECT_NE(v.racine, "/");
}

// When the user does not see the key, every volume that may be a disk is
// offered, never a file system of the kernel or of memory nor what is
// mounted in the system's own trees (as a sandbox or a container shows them).
TEST(Volumes, WhatIsOfferedWhenTheKeyIsNotSeen) {
    Scratch s;
    volumes::Fixe fixe({{"/", "", "/dev/vda1", "ext4", false},
                        {"/dev/shm", "", "tmpfs", "tmpfs", false},
                        {"/sys/fs/cgroup", "", "tmpfs", "tmpfs", false},
                        {"/sys/fs/cgroup/unified", "", "cgroup2", "cgroup2", false},
                        {"/mnt/sandboxing/outils", "", "outils", "tmpfs", false},
                        {"/run/user/1000", "", "tmpfs", "tmpfs", false},
                        {"/run/media/paul/CLE", "CLE", "/dev/sdb1", "vfat", true},
                        {"/dev/hugepages", "", "hugetlbfs", "hugetlbfs", false},
                        {s.file("disque"), "", "/dev/vda2", "ext4", false},
                        {s.file("cle"), "CLE", "/dev/sdc1", "vfat", true}});
    QStringList offerts;
    for (const volumes::Volume& v : volumes::avec_fichiers()) offerts << v.racine;
    EXPECT_EQ(offerts, QStringList({"/run/media/paul/CLE", s.file("disque"), s.file("cle")}));
}

TEST(Volumes, TheRealSystemOffersNoSystemVolume) {
    for (const volumes::Volume& v : volumes::avec_fichiers()) {
        EXPECT_FALSE(volumes::type_virtuel(v.type)) << v.racine.toStdString();
        EXPECT_FALSE(volumes::type_memoire(v.type)) << v.racine.toStdString();
        EXPECT_FALSE(volumes::dossier_systeme(v.racine)) << v.racine.toStdString();
    }
}
