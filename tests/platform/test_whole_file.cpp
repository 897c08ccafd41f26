// Files replaced whole: the temporary files a killed program leaves beside
// its target are cleared by the next writer of that target, and only they.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/whole_file.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

QStringList fichiers(const QString& dossier) { return QDir(dossier).entryList(QDir::Files, QDir::Name); }

} // namespace

TEST(WholeFile, TheNextWriterClearsTheTemporaryFilesAKillLeft) {
    Scratch s;
    s.write("sections.dat", "ancien");
    // Left by rewrites killed before their rename.
    s.write("sections.dat.tmpAb3xYz", "moitié");
    s.write("sections.dat.tmp000000", "autre moitié");
    // Not temporary files of this target: left alone.
    for (const char* autre : {"sections.dat.tmp", "sections.dat.tmpAbcdefg", "sections.dat.tmpAb-xYz",
                              "fichvoie.dat.tmpAb3xYz", "xsections.dat.tmpAb3xYz"})
        s.write(autre, "garde");
    ASSERT_TRUE(wholefile::write(s.file("sections.dat"), "nouveau"));
    EXPECT_EQ(fichiers(s.path()), QStringList({"fichvoie.dat.tmpAb3xYz", "sections.dat", "sections.dat.tmp",
                                               "sections.dat.tmpAb-xYz", "sections.dat.tmpAbcdefg",
                                               "xsections.dat.tmpAb3xYz"}));
    EXPECT_EQ(testsupport::readAll(s.file("sections.dat")), QByteArray("nouveau"));
}

TEST(WholeFile, ALiveWritersTemporaryFileIsNotCleared) {
    Scratch s;
    wholefile::Writer premier(s.file("sections.dat"));
    ASSERT_TRUE(premier.write("premier"));
    // A second writer of the same target must not take the first one's file
    // for a leftover: the first one still commits.
    ASSERT_TRUE(wholefile::write(s.file("sections.dat"), "second"));
    EXPECT_EQ(fichiers(s.path()).size(), 2);
    EXPECT_TRUE(premier.commit());
    EXPECT_EQ(testsupport::readAll(s.file("sections.dat")), QByteArray("premier"));
    EXPECT_EQ(fichiers(s.path()), QStringList({"sections.dat"}));
}

// Writing through a symbolic link (a settings file kept elsewhere and linked
// into the program's folder) writes the file it points to; the link stays.
TEST(WholeFile, WritesTheTargetOfASymbolicLink) {
    struct Cas { const char* nom; QString lien; QString pointe; QString cible; };
    Scratch s;
    QDir().mkpath(s.file("ailleurs"));
    const Cas cas[] = {
        {"relatif", s.file("a.ini"), "ailleurs/a.ini", s.file("ailleurs/a.ini")},
        {"absolu", s.file("b.ini"), s.file("ailleurs/b.ini"), s.file("ailleurs/b.ini")},
        // A link to a link: the last file of the chain.
        {"chaine", s.file("c.ini"), "c2.ini", s.file("ailleurs/c.ini")},
        // A link that points nowhere yet: the file it names is created.
        {"pendant", s.file("d.ini"), "ailleurs/d.ini", s.file("ailleurs/d.ini")},
    };
    ASSERT_TRUE(QFile::link("ailleurs/c.ini", s.file("c2.ini")));
    for (const Cas& c : cas) {
        if (QString(c.nom) != "pendant") s.write(QDir(s.path()).relativeFilePath(c.cible), "ancien");
        ASSERT_TRUE(QFile::link(c.pointe, c.lien)) << c.nom;
        ASSERT_TRUE(wholefile::write(c.lien, "nouveau")) << c.nom;
        EXPECT_TRUE(QFileInfo(c.lien).isSymLink()) << c.nom;
        EXPECT_EQ(testsupport::readAll(c.cible), QByteArray("nouveau")) << c.nom;
    }
    EXPECT_TRUE(QFileInfo(s.file("c2.ini")).isSymLink());
    // No temporary file left on either side.
    EXPECT_EQ(QDir(s.path()).entryList(QDir::Files | QDir::System, QDir::Name),
              QStringList({"a.ini", "b.ini", "c.ini", "c2.ini", "d.ini"}));
    EXPECT_EQ(fichiers(s.file("ailleurs")), QStringList({"a.ini", "b.ini", "c.ini", "d.ini"}));

    // A loop of links names no file: nothing is written.
    ASSERT_TRUE(QFile::link("boucle2", s.file("boucle1")));
    ASSERT_TRUE(QFile::link("boucle1", s.file("boucle2")));
    EXPECT_FALSE(wholefile::write(s.file("boucle1"), "x"));
    EXPECT_TRUE(QFileInfo(s.file("boucle1")).isSymLink());
}
