#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252.h"
#include "platform/ini.h"
#include "platform/messages.h"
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
    const QString f = s.write("a.ini", "[s]\r\na= -12x\r\nb=abc\r\nc=+7\r\n"
                                       "max=2147483647\r\nmin=-2147483648\r\nplus=2147483648\r\n"
                                       "moins=-2147483649\r\ngrand=99999999999\r\ntour=4294967297\r\n"
                                       "long=123456789012345678901234567890x\r\n");
    struct Case { const char* key; int def; int expected; };
    const Case cases[] = {
        {"a", 0, -12}, {"b", 5, 5}, {"c", 0, 7}, {"missing", 9, 9},
        {"max", 0, INT_MAX}, {"min", 0, INT_MIN},
        // Out of range: the default, never a wrapped value.
        {"plus", 9, 9}, {"moins", 9, 9}, {"grand", 9, 9}, {"tour", 9, 9}, {"long", 9, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(ini::readInt(f, "s", c.key, c.def), c.expected) << c.key;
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

namespace {

QByteArray deuxApplications() {
    return "[INITIALISATION]\r\n1=Routes Nord,/data/nord/\r\n2=Routes Sud,/data/sud/\r\n";
}

} // namespace

// A settings file that exists but cannot be read is never rewritten from
// what could not be read: the write is refused, with a message naming the
// file, and the file keeps every byte.
TEST(Ini, AFileThatCannotBeReadIsNeverRewritten) {
    enum class Genre { AutreUtilisateur, Dossier };
    const Genre genres[] = {Genre::AutreUtilisateur, Genre::Dossier};
    for (const Genre g : genres) {
        Scratch s;
        // Anyone may create files in the folder, as in a shared program folder.
        ASSERT_EQ(::chmod(QFile::encodeName(s.path()).constData(), 0777), 0);
        const QString f = s.file("Orvel.ini");
        if (g == Genre::Dossier) ASSERT_TRUE(QDir().mkpath(f + "/sous"));
        else s.write("Orvel.ini", deuxApplications());
        msg::Scripted script;
        bool ecrit = true, efface = true, section = true, lu = false;
        auto essaie = [&] {
            // The folder itself is open to the writer: only the file is not.
            QFile essai(s.file("essai"));
            lu = essai.open(QIODevice::WriteOnly);
            essai.close();
            essai.remove();
            ecrit = ini::writeString(f, "INITIALISATION", "3", "Routes Est,/data/est/");
            efface = ini::eraseKey(f, "INITIALISATION", "1");
            section = ini::eraseSection(f, "INITIALISATION");
        };
        if (g == Genre::Dossier) essaie();
        else testsupport::commeAutreUtilisateur(f, essaie);
        ASSERT_TRUE(lu);
        EXPECT_FALSE(ecrit);
        EXPECT_FALSE(efface);
        EXPECT_FALSE(section);
        // Told once for the three refusals, naming the file and the reason.
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_TRUE(script.shown[0].text.contains(QDir::toNativeSeparators(f)));
        EXPECT_TRUE(script.shown[0].text.contains(g == Genre::Dossier ? QString("ne peut pas être lu : c'est un dossier.")
                                                                      : QString("ne peut pas être lu : accès refusé, il "
                                                                                "appartient à ")))
            << script.shown[0].text.toStdString();
        EXPECT_EQ(script.shown[0].icon, msg::Icon::Error);
        if (g == Genre::Dossier) {
            EXPECT_TRUE(QFileInfo(f).isDir());
        } else {
            EXPECT_EQ(testsupport::readAll(f), deuxApplications());
            // Readable again, the file takes the write and keeps its two applications.
            ASSERT_TRUE(ini::writeString(f, "INITIALISATION", "3", "Routes Est,/data/est/"));
            EXPECT_EQ(ini::keys(f, "INITIALISATION"), QStringList({"1", "2", "3"}));
        }
        EXPECT_EQ(QDir(s.path()).entryList(QDir::Files | QDir::Hidden).filter(".tmp"), QStringList());
    }
}

// Why a file cannot be read, in French whatever the process locale: empty
// for a file that can be read or does not exist.
TEST(Ini, TheReasonAFileCannotBeReadIsSaidInFrench) {
    Scratch s;
    ASSERT_EQ(::chmod(QFile::encodeName(s.path()).constData(), 0755), 0);
    const QString lisible = s.write("lisible.ini", deuxApplications());
    const QString prive = s.write("prive.ini", deuxApplications());
    ASSERT_TRUE(QDir().mkpath(s.file("dossier.ini")));
    EXPECT_EQ(ini::raisonIllisible(lisible), QString());
    EXPECT_EQ(ini::raisonIllisible(s.file("absent.ini")), QString());
    EXPECT_EQ(ini::raisonIllisible(s.file("dossier.ini")), QString("c'est un dossier"));
    QString raison;
    testsupport::commeAutreUtilisateur(prive, [&] { raison = ini::raisonIllisible(prive); });
    if (::geteuid() == 0) EXPECT_EQ(raison, QString("accès refusé, il appartient à root (droits rw-------)"));
    else EXPECT_TRUE(raison.startsWith("accès refusé, il appartient à ")) << raison.toStdString();
    EXPECT_EQ(testsupport::readAll(prive), deuxApplications());
}

// A line break in a section, key or value would end the line and start
// another (a second [INITIALISATION], a key of its own): refused, the file
// left as it was.
TEST(Ini, ALineBreakInWhatIsWrittenIsRefused) {
    struct Case { QString section, key, value; };
    const Case cases[] = {
        {"INITIALISATION", "3", "Titre,/data/\r\n[INITIALISATION]\r\n1=Pirate,/tmp/"},
        {"INITIALISATION", "3", "Titre\n"},
        {"INITIALISATION", "3", "Titre\r"},
        {"INITIALISATION", "3\r\n4", "x"},
        {"INITIALISATION]\r\n[AUTRE", "3", "x"},
    };
    for (const Case& c : cases) {
        Scratch s;
        const QString f = s.write("Orvel.ini", deuxApplications());
        msg::Scripted script;
        EXPECT_FALSE(ini::writeString(f, c.section, c.key, c.value)) << c.value.toStdString();
        EXPECT_EQ(testsupport::readAll(f), deuxApplications());
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_TRUE(script.shown[0].text.contains(f));
    }
}
