// Files replaced whole: the temporary files a killed program leaves beside
// its target are cleared by the next writer of that target, and only they.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
