// The shared helper object: field splitter, guards, bearings, the road
// search in the sections file, file copy and the open-state convention.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Shared by the tests below. champ_suivant remembers where it stopped from one call to the next,
// so each test has to begin its split with a text and not with a null pointer.
t_fonctions_procedures fp;

// ---- champ_suivant ---------------------------------------------------------

TEST(ChampSuivant, SplitsInPlaceWithoutSkippingOrTrimming) {
    // champs lists the fields expected in order. A separator at either end gives an empty field
    // there, and an empty text still gives one empty field.
    struct Cas { std::string texte; char sep; std::vector<std::string> champs; };
    const Cas cas[] = {
        {"a,,c", ',', {"a", "", "c"}},
        {"sans separateur", ',', {"sans separateur"}},
        {";x;", ';', {"", "x", ""}},
        {"", ',', {""}},
        {" 12 , 3.5", ',', {" 12 ", " 3.5"}},
        {"a,b;c", ';', {"a,b", "c"}},
    };
    for (const auto& c : cas) {
        // The split writes into the text, ending each field where its separator stood, so it needs
        // a writable copy with its own final zero and not the bytes of the std::string.
        std::vector<char> tampon(c.texte.begin(), c.texte.end());
        tampon.push_back('\0');
        std::vector<std::string> lus;
        for (size_t i = 0; i < c.champs.size(); ++i) {
            // The text is passed only for the first field; a null pointer afterwards means going
            // on from where the last call stopped.
            char* champ = fp.champ_suivant(i == 0 ? tampon.data() : nullptr, c.sep);
            ASSERT_GE(champ, tampon.data()) << c.texte;
            // Every field must point into the buffer itself, not into a copy. The bound includes
            // the final zero: in ";x;" the buffer has 4 bytes, and the empty last field can point
            // at index 3.
            ASSERT_LT(champ, tampon.data() + tampon.size()) << c.texte;
            lus.emplace_back(champ);
        }
        EXPECT_EQ(lus, c.champs) << c.texte;
        // Going on past the last field gives an empty field.
        EXPECT_STREQ(fp.champ_suivant(nullptr, c.sep), "") << c.texte;
    }
}

TEST(ChampSuivant, ANewTextRestartsTheSplit) {
    char premier[] = "1,2,3";
    char second[] = "x,y";
    EXPECT_STREQ(fp.champ_suivant(premier, ','), "1");
    // The first text still has "2,3" to give. Passing a new text must drop that remainder, so the
    // next null call returns "y" and not "2".
    EXPECT_STREQ(fp.champ_suivant(second, ','), "x");
    EXPECT_STREQ(fp.champ_suivant(nullptr, ','), "y");
}

// ---- verifie_resultat, execute_dialogue_impression -------------------------

TEST(VerifieResultat, WarnsOnlyOnNegativeCodes) {
    // Zero and positive codes count as success and show nothing; only a code below zero warns and
    // returns false.
    msg::Scripted script;
    EXPECT_TRUE(fp.verifie_resultat(0, "ODOMETRE : ", "Ouverture port"));
    EXPECT_TRUE(fp.verifie_resultat(7, "ODOMETRE : ", "Ouverture port"));
    EXPECT_TRUE(script.shown.empty());
    EXPECT_FALSE(fp.verifie_resultat(-1, "GPS : ", "Ouverture port"));
    ASSERT_EQ(script.shown.size(), 1u);
    // The message is "ERREUR " followed by the two texts just as given. The separator " : "
    // belongs to the first argument.
    EXPECT_EQ(script.shown[0].text, "ERREUR GPS : Ouverture port");
    EXPECT_EQ(script.shown[0].icon, msg::Icon::Warning);
    EXPECT_EQ(script.shown[0].buttons, msg::Buttons::Ok);
}

TEST(ExecuteDialogueImpression, RefusesWhilePrintingAndOtherwiseRunsTheDialog) {
    msg::Scripted script;
    int lances = 0;
    {
        // Printing counts as busy for as long as this object lives. The inner block ends its life,
        // which is why busy() is false further down.
        printing::Job travail;
        // The refusal must come before the dialog is run, so the callback's counter stays at 0.
        EXPECT_FALSE(fp.execute_dialogue_impression([&] { ++lances; return true; }));
    }
    EXPECT_EQ(lances, 0);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].text, "Commande impossible, impression en cours");
    EXPECT_EQ(script.shown[0].icon, msg::Icon::Error);
    EXPECT_EQ(script.shown[0].position, QPoint(50, 50));

    EXPECT_FALSE(printing::busy());
    EXPECT_TRUE(fp.execute_dialogue_impression([&] { ++lances; return true; }));
    // Once the dialog runs, the result is whatever it returned. This false is a dialog that was
    // cancelled or failed, not a refusal, and no second message appears.
    EXPECT_FALSE(fp.execute_dialogue_impression([&] { ++lances; return false; }));
    EXPECT_EQ(lances, 2);
    EXPECT_EQ(script.shown.size(), 1u);
}

// ---- gisement, point_polaire, distance_points ------------------------------

TEST(Gisement, AxesAndQuadrants) {
    // Bearings are in gons, 400 to a turn, clockwise from the y axis: east is 100, south 200, west
    // 300. Two identical points have no direction and give 0.
    struct Cas { double x2, y2, g; };
    const Cas cas[] = {
        {0, 0, 0}, {0, 5, 0}, {1, 0, 100}, {0, -1, 200}, {-1, 0, 300},
        {1, 1, 50}, {1, -1, 150}, {-1, -1, 250}, {-1, 1, 350},
    };
    for (const auto& c : cas)
        EXPECT_NEAR(fp.gisement(0, 0, c.x2, c.y2), c.g, 1e-12) << c.x2 << "," << c.y2;
    // Only the differences count: from (10, 20) to (11, 21) is one step on each axis, hence 50.
    EXPECT_NEAR(fp.gisement(10, 20, 11, 21), 50, 1e-12);
}

TEST(Gisement, AgreesWithAtan2AllAroundAndStaysBelowAFullTurn) {
    for (int i = 0; i < 72; ++i) {
        // Steps of a 72nd of a turn, shifted by 0.01 radian so that no point falls exactly on an
        // axis; the axes have their own test.
        const double a = i * 2 * M_PI / 72 + 0.01;
        const double x = 1000 * std::sin(a), y = 1000 * std::cos(a);
        // atan2 receives x first, which measures the angle from the y axis and clockwise. A
        // negative result is brought back by a full turn: due west gives -100, then 300.
        double attendu = std::atan2(x, y) * 200 / M_PI;
        if (attendu < 0) attendu += 400;
        EXPECT_NEAR(fp.gisement(0, 0, x, y), attendu, 1e-9) << i;
    }
    // The true bearing is a hair below 400. In double precision, 400 minus so small an angle
    // rounds to 400.0 itself, which falls outside the range from 0 up to but not including 400.
    const double presque_nord = fp.gisement(0, 0, -1e-300, 1);
    EXPECT_GE(presque_nord, 0.0);
    EXPECT_LT(presque_nord, 400.0);
}

TEST(PointPolaire, BearingsAndTurns) {
    struct Cas { double g; std::int32_t x, y; };
    // The coordinates are rounded, not cut: at 50 gons each is 100 * 0.7071 = 70.71, giving 71.
    const Cas cas[] = {
        {0, 0, 100}, {100, 100, 0}, {200, 0, -100}, {300, -100, 0}, {400, 0, 100},
        {50, 71, 71}, {150, 71, -71}, {250, -71, -71}, {350, -71, 71},
        {450, 71, 71},   // one turn taken off
        {-50, -71, 71},  // one turn added
    };
    for (const auto& c : cas) {
        // 7 and 8 match none of the expected results, so a call that left the point alone would be
        // noticed.
        std::int32_t x = 7, y = 8;
        fp.point_polaire(100, c.g, x, y);
        EXPECT_EQ(x, c.x) << c.g;
        EXPECT_EQ(y, c.y) << c.g;
    }
}

TEST(PointPolaire, LeavesThePointAloneAboveTwoTurnsOrOnNaN) {
    // Taking one turn off 900 leaves 500, still more than a full turn. For such bearings, and for
    // NaN, the outputs keep the values they had, so a caller must set them beforehand.
    for (double g : {900.0, 800.5, std::numeric_limits<double>::quiet_NaN()}) {
        std::int32_t x = 7, y = 8;
        fp.point_polaire(100, g, x, y);
        EXPECT_EQ(x, 7) << g;
        EXPECT_EQ(y, 8) << g;
    }
}

TEST(PointPolaire, IsTheInverseOfGisement) {
    for (double g = 3; g < 400; g += 37) {
        std::int32_t x = 0, y = 0;
        fp.point_polaire(100000, g, x, y);
        // Rounding moves each coordinate by at most 0.5, so the point by at most about 0.71. Seen
        // from 100000 away that is some 0.0005 gon, well inside the tolerance, and the distance
        // changes by less than 1.
        EXPECT_NEAR(fp.gisement(0, 0, x, y), g, 0.01) << g;
        EXPECT_NEAR(fp.distance_points(0, x, 0, y), 100000, 1) << g;
    }
}

TEST(DistancePoints, EdgeCases) {
    // Here x1 equals x2 and y1 equals y2, so the points coincide, yet the result is 1 and not 0. A
    // caller cannot tell this from points truly 1 apart, as in the case with 0, 1, 0, 0 below.
    EXPECT_EQ(fp.distance_points(5, 5, -3, -3), 1.0);
    EXPECT_EQ(fp.distance_points(0, 3, 0, 4), 5.0);   // arguments x1, x2, y1, y2
    EXPECT_EQ(fp.distance_points(3, 0, 4, 0), 5.0);
    EXPECT_EQ(fp.distance_points(0, 1, 0, 0), 1.0);
    // Far points: neither the differences nor their squares may wrap.
    EXPECT_EQ(fp.distance_points(-2000000000, 2000000000, 0, 0), 4e9);
    // The square of 100000 is 10000000000, too large for 32 bits, although the coordinates
    // themselves fit easily.
    EXPECT_EQ(fp.distance_points(0, 0, 0, 100000), 100000.0);
}

// ---- recherche_voie --------------------------------------------------------

// Writes a sections file whose record i has road noms[i] and x_debut i, and
// opens the fixture's file on it.
class RechercheVoie : public ::testing::Test {
protected:
    // The names must come in the byte order used by compare_bytes: the search and attendu() both
    // count on a sorted file. Storing the index in x_debut lets a test tell which record was read
    // even when several share a road.
    void ouvre(const std::vector<std::string>& noms) {
        QByteArray octets;
        for (size_t i = 0; i < noms.size(); ++i) {
            Tsection s = Tsection::nouvelle();
            s.voie.assign(noms[i]);
            s.numero_feuille.assign("01");
            s.x_debut = static_cast<std::int32_t>(i);
            const auto b = s.bytes();
            octets.append(reinterpret_cast<const char*>(b.data()), Tsection::kSize);
        }
        noms_ = noms;
        const QString chemin = scratch_.write("sections.dat", octets);
        fichier_sections.assign(chemin);
        ASSERT_TRUE(fichier_sections.resetReadOnly(Tsection::kSize));
    }
    void TearDown() override { fichier_sections.close(); }
    RecordFile fichier_sections{Tsection::kSize};

    // Index of the first record whose road is not below the name, or the
    // last record when every road is below.
    std::int64_t attendu(const std::string& nom) const {
        // With the roads RD2 and RD4, "RD3" gives index 1, the first road not below it. "RD5" is
        // above both, so the search reaches the end and the last record, again 1, is expected.
        const auto it = std::lower_bound(noms_.begin(), noms_.end(), nom,
                                         [](const std::string& a, const std::string& b) {
                                             // Bytes are compared as unsigned values: 0xC9 sorts
                                             // after "D", and capitals sort before small letters.
                                             // A locale-aware order would disagree with the file.
                                             return compare_bytes(a, b) < 0;
                                         });
        return it == noms_.end() ? static_cast<std::int64_t>(noms_.size()) - 1 : it - noms_.begin();
    }
    void verifie(const std::string& nom) {
        // recherche_voie returns its record through the global enreg_section. No record has
        // x_debut -99, so that value still being there means nothing was read.
        enreg_section = Tsection{};
        enreg_section.x_debut = -99;
        fp.recherche_voie(fichier_sections, std::string_view(nom));
        const std::int64_t i = attendu(nom);
        EXPECT_EQ(enreg_section.x_debut, i) << "'" << nom << "'";
        // Reading record i leaves the file on i + 1, so a caller can go on reading the rest of the
        // road from there.
        EXPECT_EQ(fichier_sections.position(), i + 1) << "'" << nom << "'";
    }

    Scratch scratch_;
    std::vector<std::string> noms_;
};

TEST_F(RechercheVoie, EmptyFileLeavesBufferAndPositionAlone) {
    ouvre({});
    enreg_section = Tsection{};
    enreg_section.x_debut = -99;
    fp.recherche_voie(fichier_sections, std::string_view("RD1"));
    // With no record to read, the global buffer keeps its old content, so a caller has to check
    // for an empty file itself.
    EXPECT_EQ(enreg_section.x_debut, -99);
    EXPECT_EQ(fichier_sections.position(), 0);
}

TEST_F(RechercheVoie, OneRecordIsReadWhateverTheName) {
    // "A" is below the only road and "Z" above it, yet both read record 0. The search never
    // reports an absent name; the caller must compare the road it got.
    ouvre({"RD5"});
    for (const char* nom : {"A", "RD5", "Z"}) verifie(nom);
}

TEST_F(RechercheVoie, TwoRecords) {
    ouvre({"RD2", "RD4"});
    for (const char* nom : {"A", "RD2", "RD3", "RD4", "RD5"}) verifie(nom);
}

TEST_F(RechercheVoie, TwoRecordsOfOneRoad) {
    // "RD2" must land on index 0, the first of its run, while "RD5", above every road, lands on
    // the last record, index 1.
    ouvre({"RD2", "RD2"});
    for (const char* nom : {"A", "RD2", "RD5"}) verifie(nom);
}

TEST_F(RechercheVoie, ManyRecordsLandOnTheFirstOfTheRoad) {
    // Roads of varied lengths, with prefix and case neighbours.
    std::vector<std::string> noms;
    // Listed in byte order, as the search requires. A road added here has to go in its sorted
    // place.
    const char* routes[] = {"A1", "RD1", "RD10", "RD100", "RD2", "RD20", "R\xC9" "1", "VC1", "rd1", "rd2"};
    int n = 1;
    for (const char* r : routes) {
        for (int k = 0; k < n; ++k) noms.emplace_back(r);
        // Varies the length of the runs: 1, 3, 5, 7, 2, 4, 6, 8, 3, 5, or 44 records in all. The
        // first record of a road thus falls at uneven places in the file.
        n = n % 7 + 2;
    }
    ouvre(noms);
    for (const char* r : routes) verifie(r);
    // Absent between two roads, below all, above all, prefixes.
    for (const char* nom : {"", "0", "A", "A2", "RD", "RD0", "RD11", "RD3", "S", "rd", "rd15", "zz", "\xFF"})
        verifie(nom);
}

TEST_F(RechercheVoie, QStringNamesAreSearchedAsWindows1252Bytes) {
    ouvre({"RD1", "R\xC9" "1", "R\xC9" "1", "VC1"});
    fp.recherche_voie(fichier_sections, QStringLiteral("RÉ1"));
    // É is the single byte 0xC9 in Windows-1252, so the name matches records 1 and 2, and the
    // first of them is read.
    EXPECT_EQ(enreg_section.x_debut, 1);
}

// ---- copie_fichier ---------------------------------------------------------

TEST(CopieFichier, MissingSourceLeavesTheDestinationUntouched) {
    Scratch s;
    const QString dest = s.write("dest.bin", "ancien");
    // The source must be found readable before the destination is touched: an existing one keeps
    // its content, and a missing one is not created.
    EXPECT_FALSE(fp.copie_fichier(s.file("absent.bin"), dest));
    EXPECT_EQ(testsupport::readAll(dest), QByteArray("ancien"));
    EXPECT_FALSE(fp.copie_fichier(s.file("absent.bin"), s.file("nouveau.bin")));
    EXPECT_FALSE(QFileInfo::exists(s.file("nouveau.bin")));
}

TEST(CopieFichier, EmptySourceGivesAnEmptyDestination) {
    Scratch s;
    const QString src = s.write("vide.bin", QByteArray());
    const QString dest = s.write("dest.bin", "ancien contenu");
    EXPECT_TRUE(fp.copie_fichier(src, dest));
    EXPECT_TRUE(QFileInfo::exists(dest));
    EXPECT_EQ(QFileInfo(dest).size(), 0);
}

TEST(CopieFichier, CopiesSeveralBlocksExactly) {
    Scratch s;
    // 64001 is one byte past 64000, and 200003 is 3 * 64000 + 8003, so the sizes cover a single
    // byte, an exact multiple of 64000, one byte over, and several blocks with a remainder.
    for (int taille : {1, 64000, 64001, 200003}) {
        QByteArray octets(taille, '\0');
        // The pattern repeats every 2048 bytes, which does not divide 64000, so a block of that
        // size copied twice or out of order would show. The largest product, 200002 * 7919, still
        // fits in an int.
        for (int i = 0; i < taille; ++i) octets[i] = static_cast<char>((i * 7919) >> 3);
        const QString src = s.write("source.bin", octets);
        const QString dest = s.write("dest.bin", QByteArray(300000, 'x')); // longer: must be cut
        EXPECT_TRUE(fp.copie_fichier(src, dest)) << taille;
        EXPECT_EQ(testsupport::readAll(dest), octets) << taille;
    }
}

TEST(CopieFichier, UnwritableDestinationIsReported) {
    Scratch s;
    const QString src = s.write("source.bin", "donnees");
    EXPECT_FALSE(fp.copie_fichier(src, s.file("dossier_absent/dest.bin")));
    QDir().mkpath(s.file("un_dossier"));
    // The destination is an existing folder, which cannot be replaced by a file. The copy returns
    // false and the source stays whole.
    EXPECT_FALSE(fp.copie_fichier(src, s.file("un_dossier")));
    EXPECT_EQ(testsupport::readAll(src), QByteArray("donnees"));
}

TEST(CopieFichier, SourceThatIsAFolderIsReported) {
    Scratch s;
    QDir().mkpath(s.file("un_dossier"));
    EXPECT_FALSE(fp.copie_fichier(s.file("un_dossier"), s.file("dest.bin")));
    // A failed copy must not leave an empty file behind, which could be taken for the copy of an
    // empty source.
    EXPECT_FALSE(QFileInfo::exists(s.file("dest.bin")));
}

TEST(CopieFichier, CopyOntoItselfKeepsTheFile) {
    Scratch s;
    const QString src = s.write("source.bin", "donnees");
    // Opening the destination for writing before the source was read would empty the file, as both
    // names are the same one.
    EXPECT_TRUE(fp.copie_fichier(src, src));
    EXPECT_EQ(testsupport::readAll(src), QByteArray("donnees"));
}

// ---- etat_fichier and the "erreur N unit" convention -----------------------

TEST(EtatFichier, StatesOfFileObjects) {
    Scratch s;
    const QString chemin = s.write("f.txt", "x");
    QFile jamais_nomme;
    // The codes are 5 for a variable with no file name, 1 for named but closed, 2 for reading, 3
    // for writing and 4 for both. RecordFile follows the same numbers below.
    EXPECT_EQ(fp.etat_fichier(jamais_nomme), 5);
    QFile f(chemin);
    EXPECT_EQ(fp.etat_fichier(f), 1);
    // In Qt, WriteOnly alone empties the file on opening; Append keeps its content.
    const struct { QIODevice::OpenMode mode; int etat; } cas[] = {
        {QIODevice::ReadOnly, 2}, {QIODevice::WriteOnly | QIODevice::Append, 3}, {QIODevice::ReadWrite, 4}};
    for (const auto& c : cas) {
        ASSERT_TRUE(f.open(c.mode));
        EXPECT_EQ(fp.etat_fichier(f), c.etat);
        f.close();
    }
    EXPECT_EQ(fp.etat_fichier(f), 1);

    RecordFile r(Tsection::kSize);
    EXPECT_EQ(fp.etat_fichier(r), 5);
    r.assign(chemin);
    EXPECT_EQ(fp.etat_fichier(r), 1);
    // With records of one byte, the one-byte file holds exactly one whole record.
    ASSERT_TRUE(r.resetReadOnly(1));
    EXPECT_EQ(fp.etat_fichier(r), 2);
    r.close();
    EXPECT_EQ(fp.etat_fichier(r), 1);
}

TEST(EtatFichier, OpenVariableShowsTheNumberedErrorAndGoesOn) {
    msg::Scripted script;
    Scratch s;
    QFile f(s.write("f.txt", "x"));
    EXPECT_TRUE(verifie_fichier_ferme(f, 88, "d_FEUILL"));
    EXPECT_TRUE(script.shown.empty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(verifie_fichier_ferme(f, 88, "d_FEUILL"));
    RecordFile jamais_lie(Tsection::kSize);
    // A variable never given a file name is refused as well: its state is 5, and only state 1,
    // named and closed, passes.
    EXPECT_FALSE(verifie_fichier_ferme(jamais_lie, 719, "f_princi"));
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[0].text, "erreur 88 d_FEUILL");
    EXPECT_EQ(script.shown[0].icon, msg::Icon::None);
    EXPECT_EQ(script.shown[1].text, "erreur 719 f_princi");
}

} // namespace

// The backup copies of sections.dat are made with this copy: one cut short
// (a full disk, or the program killed in the middle) must leave the copy that
// was there whole, never half of the new one.
TEST(CopieFichier, ACopyCutShortLeavesTheOldDestinationWhole) {
    Scratch s;
    QByteArray grand(300000, '\0');
    for (qsizetype i = 0; i < grand.size(); ++i) grand[i] = static_cast<char>(i * 7);
    const QString src = s.write("sections.dat", grand);
    const QString dest = s.write("temposec.ba1", "ancienne copie");
    t_fonctions_procedures fp;
    rlimit ancienne{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    // Without this, going over the limit would end the test program by signal instead of making
    // the write fail.
    const auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = ancienne;
    limite.rlim_cur = 100000; // the disk fills up a third of the way
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const bool copie = fp.copie_fichier(src, dest);
    // Both settings belong to the whole process and are restored before any check, so that
    // reporting a failure, or a later test, is not held to the 100000-byte limit.
    setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, ancien_signal);
    EXPECT_FALSE(copie);
    EXPECT_EQ(testsupport::readAll(dest), QByteArray("ancienne copie"));
    // The listing must show the two files alone: the part already copied has to be removed on
    // failure, not left beside the destination.
    EXPECT_EQ(QDir(s.path()).entryList(QDir::Files), QStringList({"sections.dat", "temposec.ba1"}));
    // Without the limit the copy goes through and replaces the old one.
    EXPECT_TRUE(fp.copie_fichier(src, dest));
    EXPECT_EQ(testsupport::readAll(dest), grand);
}
