// The sections file of the opened year: the sheet buffer, the road list
// rebuilt from the file, and the repair of impossible widths.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <QDir>
#include <QRegularExpression>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cmath>
#include <sys/resource.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "platform/binio.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Lays the records end to end with no header or separator, so record i starts at byte i *
// Tsection::kSize. The width repair test relies on that to find the bytes it expects to change.
QByteArray enregistrements(const std::vector<Tsection>& sections) {
    QByteArray octets;
    for (const auto& s : sections) {
        const auto b = s.bytes();
        octets.append(reinterpret_cast<const char*>(b.data()), Tsection::kSize);
    }
    return octets;
}

// Starts from Tsection::nouvelle() and sets only the road, the sheet number and the width, so two
// calls with the same arguments give records of one road and one sheet. The default width of 6 is
// one the repair leaves alone.
Tsection section(const std::string& voie, const char* feuille = "01", double largeur = 6) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign(voie);
    s.numero_feuille.assign(feuille);
    s.largeur = largeur;
    return s;
}

// ---- sheet buffer ----------------------------------------------------------

class TamponFeuille : public ::testing::Test {
protected:
    // The sheet buffer, feuille_chargee and nb_sections are global. Without this release a test
    // would start with the sheet loaded by the one before it.
    void TearDown() override { purge_tampon(); }
};

TEST_F(TamponFeuille, AllocationGivesZeroedRecordsAndMarksTheSheetLoaded) {
    ASSERT_TRUE(alloue_feuille_sections(30));
    EXPECT_TRUE(feuille_chargee);
    EXPECT_EQ(nb_sections, 30);
    section_feuille(1).voie.assign("RD1");
    // Record 3500 can be reached although only 30 sections were asked for: the index is checked
    // against the capacity of the buffer, not against nb_sections. Writing to the first and the
    // last record leaves non-zero bytes at both ends for the next allocation to clear.
    section_feuille(3500).largeur = 7;
    // A new allocation releases the loaded sheet and starts from zero again.
    ASSERT_TRUE(alloue_feuille_sections(3500));
    EXPECT_EQ(nb_sections, 3500);
    // Compares the serialised bytes rather than the fields, so a leftover in a byte that no named
    // field shows would be caught too. Records 1 and 3500 are the two written above.
    for (int i : {1, 2, 1750, 3500}) {
        const auto b = section_feuille(i).bytes();
        for (int k = 0; k < Tsection::kSize; ++k) ASSERT_EQ(b[k], 0) << "record " << i << " offset " << k;
    }
    // Records are numbered from 1, so 0 is as invalid as 3501.
    EXPECT_THROW(section_feuille(0), std::out_of_range);
    EXPECT_THROW(section_feuille(3501), std::out_of_range);
}

TEST_F(TamponFeuille, CountsPastTheCapacityAreRefusedWithAMessage) {
    ASSERT_TRUE(alloue_feuille_sections(12));
    section_feuille(1).voie.assign("RD1");
    msg::Scripted script;
    // One past the capacity, far past it, and negative. The count has to be checked before the
    // loaded sheet is released, otherwise a refusal would lose the 12 sections already there.
    for (std::int32_t n : {3501, 100000, -1}) {
        EXPECT_FALSE(alloue_feuille_sections(n)) << n;
        // The sheet loaded before is kept as it was.
        EXPECT_TRUE(feuille_chargee);
        EXPECT_EQ(nb_sections, 12);
        EXPECT_EQ(section_feuille(1).voie.str(), "RD1");
    }
    // One message for each of the three refused counts; the successful allocation came before the
    // script was set up and is not counted.
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[0].text, "Feuille trop longue : 3501 sections, 3500 au plus.");
}

TEST_F(TamponFeuille, PurgeReleasesTheBuffer) {
    ASSERT_TRUE(alloue_feuille_sections(30));
    purge_tampon();
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(nb_sections, 0);
    // Record 1 was valid before the purge. Afterwards no index is, and the access throws instead
    // of reading released memory.
    EXPECT_THROW(section_feuille(1), std::out_of_range);
}

// ---- opening, fichvoie.dat -------------------------------------------------

class FichierSections : public ::testing::Test {
protected:
    // The opening function receives only the file variable, so the folder to look in comes from
    // these two globals: here the subfolder 2024 of the scratch folder, which must exist before a
    // test writes its files.
    void SetUp() override {
        repertoire_application = scratch_.path() + "/";
        annee_ouverte = "2024";
        QDir().mkpath(scratch_.file("2024"));
    }
    // Closes the file while the scratch folder still exists, then empties the globals so that no
    // later test works in a folder that is gone.
    void TearDown() override {
        fichier_sections.close();
        repertoire_application.clear();
        annee_ouverte.clear();
    }
    Scratch scratch_;
    RecordFile fichier_sections{Tsection::kSize};
};

TEST_F(FichierSections, OpensTheYearFileWhateverTheCaseOfItsName) {
    // The name is in capitals on purpose. On a case-sensitive file system a plain open of
    // "sections.dat" would not find it, and the path kept in the variable must be that of the real
    // file.
    scratch_.write("2024/SECTIONS.DAT", enregistrements({section("RD1"), section("RD2")}));
    msg::Scripted script;
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    EXPECT_EQ(fichier_sections.size(), 2);
    EXPECT_EQ(QFileInfo(fichier_sections.path()).fileName(), "SECTIONS.DAT");
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(FichierSections, OpeningAFileLeftOpenWarnsAndOpensAllTheSame) {
    scratch_.write("2024/sections.dat", enregistrements({section("RD1")}));
    msg::Scripted script;
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    // The second call finds the variable already open. It shows the numbered message, then opens
    // the file again and still returns true, so the message is a warning and not a refusal.
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, "erreur 88 d_FEUILL");
    EXPECT_EQ(fichier_sections.state(), RecordFile::Input);
    EXPECT_EQ(fichier_sections.size(), 1);
}

// Every change of sections.dat rewrites it whole beside it; the file
// variable that stays open while the sheet window lives only reads, so the
// system holds no descriptor that could write the file in place.
TEST_F(FichierSections, TheSectionsFileIsOnlyOpenedForReading) {
    const QString chemin = scratch_.write("2024/sections.dat", enregistrements({section("RD1")}));
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    EXPECT_EQ(fichier_sections.state(), RecordFile::Input);
    int vus = 0;
    // The links under /proc/self/fd show resolved paths. If the scratch folder were reached
    // through a symbolic link, comparing with the plain path would match nothing.
    const QString cible = QFileInfo(chemin).canonicalFilePath();
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (fd.symLinkTarget() != cible) continue;
        ++vus;
        const QByteArray info = testsupport::readAll("/proc/self/fdinfo/" + fd.fileName());
        const qsizetype debut = info.indexOf("flags:");
        ASSERT_GE(debut, 0);
        bool ok = false;
        // The line reads "flags:", a tab, then an octal number. Adding 6 skips the six characters
        // of "flags:", the length stops before the line end, and trimmed() drops the tab. With
        // "flags:\t0100000" the text left is "0100000", read in base 8.
        const int drapeaux = info.mid(debut + 6, info.indexOf('\n', debut) - debut - 6).trimmed().toInt(&ok, 8);
        ASSERT_TRUE(ok);
        // The mask keeps only the access mode, since the flags also hold bits such as O_CLOEXEC
        // that say nothing about writing.
        EXPECT_EQ(drapeaux & O_ACCMODE, O_RDONLY);
    }
    // Exactly one descriptor must have been examined. With none, the loop would have checked
    // nothing and the test would pass without proving anything.
    EXPECT_EQ(vus, 1);
}

TEST_F(FichierSections, EmptySectionsFileGivesAnEmptyRoadList) {
    scratch_.write("2024/sections.dat", QByteArray());
    scratch_.write("2024/fichvoie.dat", "ANCIENNE\r\n");
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    // Closing is what rebuilds fichvoie.dat from the records. With no record the list becomes an
    // empty file: the old line "ANCIENNE" goes, but the file itself stays.
    ferme_fichier_sections(fichier_sections);
    EXPECT_EQ(fichier_sections.state(), RecordFile::Closed);
    EXPECT_TRUE(QFileInfo::exists(scratch_.file("2024/fichvoie.dat")));
    EXPECT_EQ(testsupport::readAll(scratch_.file("2024/fichvoie.dat")), QByteArray());
}

// Seven records give four lines, because a line is written only when the road differs from the one
// before. The change from sheet "01" to "02" within RD1 starts no new line. The literal is split
// after \xC9 because the digit 1 would otherwise be read as part of the hexadecimal escape.
TEST_F(FichierSections, RoadListHasOneLinePerRunInFileOrder) {
    // Names differing only in case are two roads; raw Windows-1252 bytes are kept.
    scratch_.write("2024/sections.dat",
                   enregistrements({section("RD1"), section("RD1"), section("RD1", "02"), section("RD10"),
                                    section("R\xC9" "1"), section("rd1"), section("rd1", "02")}));
    // The old list is longer than the new one, so a rewrite that did not cut the file would leave
    // the end of the old text behind.
    scratch_.write("2024/fichvoie.dat", "UNE LISTE PLUS LONGUE QUE LA NOUVELLE\r\nX\r\nY\r\nZ\r\n");
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    ferme_fichier_sections(fichier_sections);
    EXPECT_EQ(testsupport::readAll(scratch_.file("2024/fichvoie.dat")),
              QByteArray("RD1\r\nRD10\r\nR\xC9" "1\r\nrd1\r\n"));
}

TEST_F(FichierSections, BytesPastTheRoadNameDoNotSplitARun) {
    Tsection a = section("RD7"), b = section("RD7");
    // raw[6] lies past the three characters of "RD7". Both records name the same road although
    // their bytes differ, so roads must be compared as strings and not as raw fields.
    b.voie.raw[6] = 'Q';
    scratch_.write("2024/sections.dat", enregistrements({a, b}));
    ASSERT_TRUE(ouvre_fichier_sections(fichier_sections));
    ferme_fichier_sections(fichier_sections);
    EXPECT_EQ(testsupport::readAll(scratch_.file("2024/fichvoie.dat")), QByteArray("RD7\r\n"));
}

TEST_F(FichierSections, RebuildOnAClosedFileKeepsTheOldListAndSaysSo) {
    const QString liste = scratch_.write("2024/fichvoie.dat", "RD1\r\n");
    // The variable is given a name but never opened, and the file does not exist. The rebuild has
    // to fail before it touches the list, or the old roads would be lost with nothing to replace
    // them.
    fichier_sections.assign(scratch_.file("2024/absent.dat"));
    msg::Scripted script;
    EXPECT_FALSE(reconstruit_fichvoie(fichier_sections, liste));
    EXPECT_EQ(testsupport::readAll(liste), QByteArray("RD1\r\n"));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(script.shown[0].text.startsWith("Erreur de lecture du fichier "));
}

// From a file given by its path, opened on its own: a
// first road named "azerty" is listed, an unreadable file keeps the old list.
TEST_F(FichierSections, RebuildFromAGivenFile) {
    fichier_sections.close();
    const QString autre = scratch_.write("autre/sections.dat", enregistrements({section("azerty"), section("RD1"), section("RD1")}));
    const QString liste = scratch_.write("autre/fichvoie.dat", "VIEILLE\r\n");
    EXPECT_TRUE(reconstruit_fichvoie(autre, liste));
    EXPECT_EQ(testsupport::readAll(liste), QByteArray("azerty\r\nRD1\r\n"));
    // The overload that takes a path works through a file of its own: the fixture's variable,
    // closed above, must still be closed afterwards.
    EXPECT_FALSE(fichier_sections.isOpen());
    msg::Scripted script;
    EXPECT_FALSE(reconstruit_fichvoie(scratch_.file("autre/absent.dat"), liste));
    EXPECT_EQ(testsupport::readAll(liste), QByteArray("azerty\r\nRD1\r\n"));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(script.shown[0].text.startsWith("Erreur de lecture du fichier "));
}

// ---- efface_mauvaises_largeurs ---------------------------------------------

TEST(EffaceMauvaisesLargeurs, ImpossibleWidthsBecomeZeroAndNothingElseMoves) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // garde tells whether the width must survive. Both limits, 0 and 100, are accepted. NaN
    // compares false with everything, so a test written only as "below 0 or above 100" would let
    // it through.
    struct Cas { double largeur; bool garde; };
    const Cas cas[] = {
        {100, true}, {0, true}, {-0.0, true}, {6.5, true}, {99.999, true},
        {-0.01, false}, {100.01, false}, {nan, false}, {inf, false}, {-inf, false}, {-1e300, false},
    };
    std::vector<Tsection> sections;
    for (const auto& c : cas) {
        Tsection s = section("RD1", "01", c.largeur);
        // These bytes and the code set below must come through the repair unchanged, which would
        // fail if the records were rebuilt from a few known fields.
        s.libre_3.raw = {2, 'a', 'b', 0xEE}; // bytes no operation sets
        s.set_code(4, '3');
        sections.push_back(s);
    }
    QByteArray octets = enregistrements(sections);
    octets.append("\x01\x02\x03", 3); // a torn record at the end stays as it was
    Scratch scratch;
    const QString chemin = scratch.write("sections.dat", octets);

    QByteArray attendu = octets;
    int mauvaises = 0;
    for (size_t i = 0; i < std::size(cas); ++i) {
        if (cas[i].garde) continue;
        ++mauvaises;
        // The width is an eight-byte double at offset 54 of its record, so for the width -0.01, at
        // index 5, bytes 5 * kSize + 54 to 5 * kSize + 61 are cleared. Eight zero bytes read back
        // as +0.0.
        for (int k = 0; k < 8; ++k) attendu[static_cast<qsizetype>(i) * Tsection::kSize + 54 + k] = 0;
    }
    msg::Scripted script;
    EXPECT_EQ(efface_mauvaises_largeurs(chemin), mauvaises);
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(apres, attendu);
    for (size_t i = 0; i < std::size(cas); ++i) {
        const double l = binio::getF64(reinterpret_cast<const std::uint8_t*>(apres.constData()) +
                                       i * Tsection::kSize + 54);
        // -0.0 and 0.0 compare equal, so only the sign bit shows that an accepted -0.0 was left as
        // it was and not replaced by a plain zero.
        if (cas[i].garde) EXPECT_EQ(std::signbit(l), std::signbit(cas[i].largeur)) << i;
        else EXPECT_EQ(l, 0.0) << i;
    }
    EXPECT_TRUE(script.shown.empty());
    // The file from before the repair stays in one backup slot.
    const QStringList copies = QDir(scratch.path()).entryList({"temposec.ba*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // The glob above would also match a temporary file such as temposec.ba1.tmpAb3xYz. The
    // expression accepts only a finished slot, numbered 1 to 5.
    EXPECT_TRUE(QRegularExpression("^temposec\\.ba[1-5]$").match(copies[0]).hasMatch()) << copies[0].toStdString();
    EXPECT_EQ(testsupport::readAll(scratch.file(copies[0])), octets);
    // Nothing left to repair: a second pass changes nothing.
    EXPECT_EQ(efface_mauvaises_largeurs(chemin), 0);
    EXPECT_EQ(testsupport::readAll(chemin), attendu);
}

TEST(EffaceMauvaisesLargeurs, EmptyOrSoundFilesAreNotRewritten) {
    Scratch scratch;
    const QString vide = scratch.write("vide.dat", QByteArray());
    // The widths are exactly the two limits, so a strict comparison in the repair would wrongly
    // rewrite this file.
    const QString sain = scratch.write("sain.dat", enregistrements({section("RD1", "01", 100), section("RD2", "01", 0)}));
    const QByteArray sain_avant = testsupport::readAll(sain);
    const auto date_vide = QFileInfo(vide).lastModified();
    msg::Scripted script;
    EXPECT_EQ(efface_mauvaises_largeurs(vide), 0);
    EXPECT_EQ(efface_mauvaises_largeurs(sain), 0);
    EXPECT_TRUE(QFileInfo::exists(vide));
    EXPECT_TRUE(QDir(scratch.path()).entryList({"temposec.ba*"}, QDir::Files).isEmpty());
    EXPECT_EQ(testsupport::readAll(vide), QByteArray());
    // An empty file rewritten as empty has the same content, so only the modification time can
    // show that it was not touched.
    EXPECT_EQ(QFileInfo(vide).lastModified(), date_vide);
    EXPECT_EQ(testsupport::readAll(sain), sain_avant);
    EXPECT_TRUE(script.shown.empty());
}

TEST(EffaceMauvaisesLargeurs, MissingFileIsLeftAloneWithoutAMessage) {
    Scratch scratch;
    msg::Scripted script;
    // A missing file returns 0, the same as a file with nothing to repair, so the caller cannot
    // tell the two apart from the result. The call must not create the file either.
    EXPECT_EQ(efface_mauvaises_largeurs(scratch.file("sections.dat")), 0);
    EXPECT_FALSE(QFileInfo::exists(scratch.file("sections.dat")));
    EXPECT_TRUE(script.shown.empty());
}

} // namespace

// A backup copy cut short by a kill leaves its temporary file beside the
// slot; the next copy clears those of every slot, not only of the slot it
// writes, so that they never pile up.
TEST(CopieSauvegarde, ClearsTheTemporaryFilesKilledCopiesLeftInEverySlot) {
    Scratch s;
    const QString sections = s.write("2024/sections.dat", QByteArray(131 * 3, 'a'));
    s.write("2024/temposec.ba4.tmpAb3xYz", "moitié de copie");
    s.write("2024/temposec.ba1.tmp0aZ9bY", "moitié de copie");
    // Only five characters follow ".tmp" here, against six in the two leftovers above. The
    // cleaning must recognise the exact form of a temporary name and leave other files alone, so
    // this one is still in the final listing.
    s.write("2024/temposec.ba2.tmpcourt", "pas un fichier temporaire de copie");
    const QString copie = copie_sauvegarde_sections(sections);
    // The leftovers do not count as taken slots: no finished copy exists, so the first slot is
    // used even though a temporary file for it was lying there.
    EXPECT_EQ(QFileInfo(copie).fileName(), QString("temposec.ba1"));
    EXPECT_EQ(testsupport::readAll(copie), QByteArray(131 * 3, 'a'));
    EXPECT_EQ(QDir(s.file("2024")).entryList(QDir::Files, QDir::Name),
              QStringList({"sections.dat", "temposec.ba1", "temposec.ba2.tmpcourt"}));
}

// Found by the kill test of the rewrites: the backup copy was written over
// the slot it replaces, so a copy cut short (a kill, a full disk) left a torn
// temposec.ba<c> and lost the older copy that slot held. The file-size limit
// of the process stands for the full disk here.
TEST(CopieSauvegarde, ACopyCutShortLeavesTheSlotItReplacesWhole) {
    Scratch scratch;
    QByteArray contenu;
    for (int i = 0; i < 400; ++i) contenu += enregistrements({section("D" + std::to_string(i))});
    const QString sections = scratch.write("2024/sections.dat", contenu);
    // Five slots taken: the copy replaces the oldest, temposec.ba1.
    for (char c = '1'; c <= '5'; ++c) {
        const QString b = scratch.write(QString("2024/temposec.ba") + c, QByteArray("ancienne ") + c);
        QFile f(b);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The times run from 100 seconds ago for slot 1 to 96 seconds ago for slot 5. They are set
        // by hand because files written one after the other could carry the same time, leaving the
        // choice of the oldest open.
        f.setFileTime(QDateTime::currentDateTime().addSecs(-100 + (c - '1')), QFileDevice::FileModificationTime);
    }
    ASSERT_EQ(QFileInfo(emplacement_sauvegarde(scratch.file("2024"))).fileName(), "temposec.ba1");

    struct rlimit avant {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &avant), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error instead, as it would on a full disk.
    const auto signal_avant = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = avant;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights. Half the content lets the copy begin but not
    // finish.
    limite.rlim_cur = static_cast<rlim_t>(contenu.size() / 2);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    const QString copie = copie_sauvegarde_sections(sections);
    ::setrlimit(RLIMIT_FSIZE, &avant);
    // The limit and the signal handler apply to the whole process, so both are put back before the
    // checks: a failing check may itself need to write.
    std::signal(SIGXFSZ, signal_avant);

    // An empty name is how the copy reports failure. The old slot must still hold its text, and no
    // partial temporary file may remain beside it.
    EXPECT_TRUE(copie.isEmpty());
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/temposec.ba1")), "ancienne 1");
    EXPECT_EQ(QDir(scratch.file("2024")).entryList({"*.tmp*"}, QDir::Files), QStringList());
    // Without the limit the copy is whole, in the same slot.
    const QString refaite = copie_sauvegarde_sections(sections);
    EXPECT_EQ(QFileInfo(refaite).fileName(), "temposec.ba1");
    EXPECT_EQ(testsupport::readAll(refaite), contenu);
}
