#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "platform/ini.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// A file as a Windows editor leaves it: CR LF, Windows-1252, comments,
// odd spacing and case, a blank line between sections.
QByteArray windowsFile() {
    QByteArray b;
    b += "; réglages\r\n";
    b += "[Application 1]\r\n";
    b += "titre=Divirer, test\r\n";
    b += "  Limite_X = 600000 \r\n";
    b += "D\xE9partement=76\r\n";
    b += "vide=\r\n";
    b += "quoted=\"  a b \"\r\n";
    b += "\r\n";
    b += "[COULEURS]\r\n";
    b += "0=1,2,3\r\n";
    b += "1=4,5,6\r\n";
    return b;
}

} // namespace

TEST(Ini, ReadsWithoutRegardToCaseAndGivesDefaults) {
    Scratch s;
    const QString f = s.write("configur.ini", windowsFile());
    struct Case { const char* section; QString key; QString def; QString expected; };
    const Case cases[] = {
        {"application 1", "TITRE", "x", "Divirer, test"},        // commas kept, case ignored
        {"Application 1", "limite_x", "", "600000"},            // blanks around key and value
        {"APPLICATION 1", QString::fromUtf8("DÉPARTEMENT"), "", "76"}, // accented key, Windows-1252
        {"Application 1", "vide", "def", ""},                    // present but empty: not the default
        {"Application 1", "absent", "def", "def"},
        {"Nowhere", "titre", "def", "def"},
        {"Application 1", "quoted", "", "  a b "},               // matching quotes unwrapped
        {"couleurs", "1", "", "4,5,6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini::readString(f, c.section, c.key, c.def), c.expected) << c.section << " " << c.key.toStdString();
    EXPECT_EQ(ini::readString(s.file("missing.ini"), "a", "b", "zz"), "zz");
}

TEST(Ini, CutsToTheBufferSize) {
    Scratch s;
    const QString f = s.write("a.ini", windowsFile());
    EXPECT_EQ(ini::readString(f, "Application 1", "titre", "", 5), "Divi");
    EXPECT_EQ(ini::readString(f, "Application 1", "titre", "", 1), "");
}

TEST(Ini, ReadsWholeNumbers) {
    Scratch s;
    const QString f = s.write("a.ini", "[s]\r\na= -12x\r\nb=abc\r\nc=+7\r\n");
    EXPECT_EQ(ini::readInt(f, "s", "a", 0), -12);
    EXPECT_EQ(ini::readInt(f, "s", "b", 5), 5);
    EXPECT_EQ(ini::readInt(f, "s", "c", 0), 7);
    EXPECT_EQ(ini::readInt(f, "s", "missing", 9), 9);
}

TEST(Ini, ListsKeysAndSectionsInFileOrder) {
    Scratch s;
    const QString f = s.write("a.ini", windowsFile());
    EXPECT_EQ(ini::keys(f, "application 1"),
              QStringList({"titre", "Limite_X", QString::fromUtf8("Département"), "vide", "quoted"}));
    EXPECT_EQ(ini::sections(f), QStringList({"Application 1", "COULEURS"}));
    EXPECT_TRUE(ini::keys(f, "none").isEmpty());
}

TEST(Ini, WriteChangesOneLineInPlace) {
    Scratch s;
    const QString f = s.write("a.ini", windowsFile());
    ASSERT_TRUE(ini::writeString(f, "APPLICATION 1", "limite_x", "650000"));
    QByteArray expected = windowsFile();
    expected.replace("  Limite_X = 600000 \r\n", "limite_x=650000\r\n");
    EXPECT_EQ(testsupport::readAll(f), expected);
}

TEST(Ini, WriteAddsKeysAndSections) {
    Scratch s;
    const QString f = s.write("a.ini", windowsFile());
    ASSERT_TRUE(ini::writeString(f, "Application 1", QString::fromUtf8("Département"), QString::fromUtf8("Sâone")));
    ASSERT_TRUE(ini::writeString(f, "Application 1", "nouveau", "1"));
    ASSERT_TRUE(ini::writeString(f, "LARGEURS", "VERIFICATION", "Oui"));
    QByteArray expected = windowsFile();
    expected.replace("D\xE9partement=76\r\n", "D\xE9partement=S\xE2one\r\n");
    expected.replace("quoted=\"  a b \"\r\n\r\n", "quoted=\"  a b \"\r\nnouveau=1\r\n\r\n");
    expected += "[LARGEURS]\r\nVERIFICATION=Oui\r\n";
    EXPECT_EQ(testsupport::readAll(f), expected);
    EXPECT_EQ(ini::readString(f, "application 1", QString::fromUtf8("département"), ""), QString::fromUtf8("Sâone"));
}

TEST(Ini, WriteCreatesAMissingFile) {
    Scratch s;
    ASSERT_TRUE(ini::writeString(s.file("new.ini"), "INITIALISATION", "1", "Titre,/data/app/"));
    EXPECT_EQ(testsupport::readAll(s.file("new.ini")), QByteArray("[INITIALISATION]\r\n1=Titre,/data/app/\r\n"));
}

TEST(Ini, ErasesKeysAndSections) {
    Scratch s;
    const QString f = s.write("a.ini", windowsFile());
    ASSERT_TRUE(ini::eraseKey(f, "couleurs", "0"));
    EXPECT_EQ(ini::keys(f, "COULEURS"), QStringList({"1"}));
    ASSERT_TRUE(ini::eraseSection(f, "application 1"));
    EXPECT_EQ(testsupport::readAll(f), QByteArray("; réglages\r\n[COULEURS]\r\n1=4,5,6\r\n"));
}

TEST(Ini, ReadsUnixLineEnds) {
    Scratch s;
    const QString f = s.write("a.ini", "[s]\nk=v\n");
    EXPECT_EQ(ini::readString(f, "S", "K", ""), "v");
}
