// The sheets dialog's logic: sheet lines read back by position, the next
// free number, the overlap check, road names, the proposal after the last
// record, loading a sheet, and the join to the previous sheet.
#include <gtest/gtest.h>

#include <QFile>

#include <QFileInfo>

#include "aide_feuilles.h"
#include "core/u_feuilles.h"
#include "core/u_fonpro.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "core/u_sauvegarde.h"
#include "platform/paths.h"

using namespace aide;
using testsupport::Scratch;

namespace {

// Builds the list the dialog would show for road R. Each tuple is a number, a start and an end in
// km. Two records of zero length stand for the sheet's first and last record, because
// ligne_feuille takes the start from the first and the end from the second.
QStringList lignes(std::initializer_list<std::tuple<const char*, double, double>> feuilles) {
    QStringList l;
    for (const auto& [n, d, f] : feuilles) l << ligne_feuille(n, rec("R", n, d, d), rec("R", n, f, f));
    return l;
}

TEST(LigneFeuille, FixedColumnsReadBack) {
    auto debut = rec("R", "07", 12.345, 13.0);
    debut.pr = 7;
    debut.abscisse_pr = -25;
    auto fin = rec("R", "07", 13.0, 14.5);
    fin.pr = 8;
    fin.abscisse_pr = 100;
    const QString l = ligne_feuille("07", debut, fin);
    // The end PR is the last record's own offset plus its length: 100 m + (14.5 - 13.0) km gives
    // 8+1600. A negative offset brings its own sign, so 7-25 has no plus.
    EXPECT_EQ(l, "Feuille N°: 07 - Km:  12.345 à  14.500 ( PR 7-25 à PR 8+1600 )");
    EXPECT_EQ(numero_de_ligne(l), 7);
    double s = 0, e = 0;
    ASSERT_TRUE(bornes_de_ligne(l, s, e));
    EXPECT_DOUBLE_EQ(s, 12.345);
    EXPECT_DOUBLE_EQ(e, 14.5);
    EXPECT_EQ(ligne_projet("08", 2, 32, "3", -40), "Feuille N°: 08 - Km:   2.000 à  32.000 ( PR 3-40 à PR ?? )");
    EXPECT_EQ(ligne_projet("08", 2, 32, "3", 0), "Feuille N°: 08 - Km:   2.000 à  32.000 ( PR 3+0 à PR ?? )");
}

// The next number is the highest plus one and gaps stay open: 01, 02, 05 gives 06, not 03. Numbers
// have two digits, so after 99 there is none and the result is nullopt.
TEST(ProchainNumero, AfterTheHighestListed) {
    struct Cas { QStringList l; std::optional<std::string> attendu; };
    const std::vector<Cas> cas = {
        {lignes({{"01", 0, 1}, {"02", 1, 2}, {"05", 2, 3}}), "06"},
        {{}, "01"},
        {lignes({{"09", 0, 1}}), "10"},
        {lignes({{"98", 0, 1}}), "99"},
        {lignes({{"99", 0, 1}}), std::nullopt},
    };
    for (const auto& c : cas) EXPECT_EQ(prochain_numero(c.l), c.attendu) << c.l.join('|').toStdString();
}

TEST(VerifiePk, OverlapsOfTheProject) {
    struct Cas { float p1, p2; bool accepte; };
    const QStringList existantes = lignes({{"01", 0, 2}});
    // The listed sheet runs from 0 to 2 km. A project starting at 2 touches it and passes; one
    // from 1.5 shares half a kilometre, and the last two lie inside it.
    for (const Cas& c : {Cas{2, 32, true}, Cas{1.5f, 31.5f, false}, Cas{0, 0.5f, false}, Cas{0.5f, 1, false}}) {
        msg::Scripted m;
        QStringList l = existantes;
        // The project's own line is in the list too, at index 1, the value passed to VERIFIE_PK.
        // The accepted cases show that it is not taken as crossing itself.
        l << ligne_projet("02", c.p1, c.p2, "0", 0);
        EXPECT_EQ(VERIFIE_PK(l, 1, c.p1, c.p2, "R"), c.accepte) << c.p1;
        // The scripted messages are created anew for each case, so the count is that of this call:
        // one message for a refusal, none for an acceptance.
        EXPECT_EQ(m.shown.size(), c.accepte ? 0u : 1u);
        if (!c.accepte) {
            EXPECT_TRUE(m.shown[0].text.startsWith("IMPOSSIBLE - Croisement PROJET avec l'EXISTANT\rPROJET   \rVOIE: R Feuille N°: 02"));
        }
    }
    // Touching is not crossing, wherever the road's last sheet ends: the
    // project's start is a float (2.3 km is 2.29999995), the listed end is
    // read back in metres.
    struct Contact { double fin_existante; int debut_m; bool accepte; };
    // One metre decides: against an end at 2.3 km, a start at 2299 m crosses, 2300 m touches and
    // 2301 m leaves a gap.
    for (const Contact& c : {Contact{2.3, 2300, true}, Contact{2.3, 2299, false}, Contact{2.3, 2301, true},
                             Contact{12.345, 12345, true}, Contact{12.345, 12344, false}, Contact{0.1, 100, true}}) {
        SCOPED_TRACE(c.debut_m);
        msg::Scripted m;
        QStringList l = lignes({{"01", 0, c.fin_existante}});
        const float p1 = static_cast<float>(c.debut_m / 1000.0), p2 = static_cast<float>(c.debut_m / 1000.0 + 30);
        l << ligne_projet("02", p1, p2, "0", 0);
        EXPECT_EQ(VERIFIE_PK(l, 1, p1, p2, "R"), c.accepte);
        EXPECT_EQ(m.shown.size(), c.accepte ? 0u : 1u);
        // A project that ends where the sheet starts touches it too.
        QStringList avant = lignes({{"01", c.debut_m / 1000.0, 40}});
        // The sheet here starts at debut_m itself, so this project touches it in all six cases,
        // including those refused above. Rounding can go the other way at this end: 0.1 as a float
        // is about 0.1000000015, just past the sheet's start, and must still count as touching.
        const float q1 = static_cast<float>(c.debut_m / 1000.0 - 0.05), q2 = static_cast<float>(c.debut_m / 1000.0);
        avant << ligne_projet("02", q1, q2, "0", 0);
        EXPECT_TRUE(VERIFIE_PK(avant, 1, q1, q2, "R"));
    }
    // A project enclosing an existing sheet overlaps it.
    msg::Scripted m;
    // Neither end of the project (4 and 34) falls inside the sheet from 5 to 6, so a check that
    // looked at the project's ends alone would miss this overlap.
    QStringList l = lignes({{"01", 5, 6}});
    l << ligne_projet("02", 4, 34, "0", 0);
    EXPECT_FALSE(VERIFIE_PK(l, 1, 4, 34, "R"));
}

// Every typed whole number goes through one reader: "12a" used to become 0 km.
TEST(EntierSaisi, AcceptsSignedDigitsWithinBoundsAndRefusesTheRest) {
    struct Cas { QString texte; std::optional<std::int64_t> valeur; };
    const std::vector<Cas> cas = {
        {"12", 12}, {" 12 ", 12}, {"+7", 7}, {"-250", -250}, {"000", 0}, {"32767", 32767}, {"-32768", -32768},
        {"12a", std::nullopt}, {"a12", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt},
        {"1.5", std::nullopt}, {"1,5", std::nullopt}, {"1 000", std::nullopt}, {"--1", std::nullopt},
        {"0x10", std::nullopt}, {"1e3", std::nullopt}, {"32768", std::nullopt}, {"-32769", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Cas& c : cas) {
        QString refus;
        EXPECT_EQ(entier_saisi(c.texte, -32768, 32767, &refus), c.valeur) << c.texte.toStdString();
        // The refusal quotes the text as typed, blanks included, and has the same wording for a
        // number out of bounds such as 32768 as for text that is no number. On success refus stays
        // empty.
        EXPECT_EQ(refus, c.valeur ? QString() : "'" + c.texte + "' n'est pas un nombre entier") << c.texte.toStdString();
    }
    // The refusal pointer may be left out. The PK bounds are wider than the 16-bit ones used
    // above, since 123456 passes.
    EXPECT_EQ(entier_saisi("123456", kEntierSaisiPkMin, kEntierSaisiPkMax), 123456);
}

TEST(NomVoie, RefusedNames) {
    struct Cas { QString nom; QString refus; };
    const std::vector<Cas> cas = {
        {"RD 12-B", ""},
        {QStringLiteral("CHEMIN É"), ""},
        {"A\tB", "Nom de voie: le caractère '\t' est interdit"},
        {"", "Nom de voie vide interdit"},
        {"A/B", "Nom de voie: le caractère '/' est interdit"},
        {"A\\B", "Nom de voie: le caractère '\\' est interdit"},
        {"..", "Nom de voie: la suite '..' est interdite"},
        {QString("A") + QChar(0x4E2D), QString("Nom de voie: le caractère '") + QChar(0x4E2D) + "' est interdit"},
        // The rule of every name that becomes part of a path.
        {"D:12", "Nom de voie: le caractère ':' est interdit"},
        {QString("A") + QChar(0x7F), QString("Nom de voie: le caractère '") + QChar(0x7F) + "' est interdit"},
        {".", "Nom de voie: le nom '.' est interdit"},
        {"A..B", "Nom de voie: la suite '..' est interdite"},
        {"A.B", ""},
    };
    for (const auto& c : cas) {
        // An empty result means the name is accepted. A single dot inside a name is allowed (A.B),
        // while the name '.' alone and two dots in a row have refusals of their own.
        EXPECT_EQ(refus_nom_voie(c.nom), c.refus) << c.nom.toStdString();
        // A name the sheets accept is one the paths accept.
        if (c.refus.isEmpty()) {
            // Checked in one direction: what refus_nom_voie lets through must also pass
            // isSafeName, or a sheet could be created whose files have no valid path.
            EXPECT_TRUE(paths::isSafeName(c.nom)) << c.nom.toStdString();
        }
    }
}

// Trace paths are built from names read from sections.dat, which a damaged or
// foreign file may fill with anything.
TEST(CheminTrace, NamesThatWouldLeaveTheTracesFolderGiveNoPath) {
    const QString sections = "/donnees/2024/sections.dat";
    // The trace lies in levesGPS next to sections.dat and is named road_number.gps.
    EXPECT_EQ(chemin_trace(sections, "RD12", "01"), "/donnees/2024/levesGPS/RD12_01.gps");
    // One bad part, road or number, is enough to give an empty path. The last pair has a line feed
    // as its number.
    for (const auto& [voie, numero] : std::vector<std::pair<QString, QString>>{
             {"../../etc/x", "01"}, {"..", "01"}, {"R", "/a"}, {"", "01"}, {"R\\x", "01"}, {"R", QString(QChar(10))}})
        EXPECT_EQ(chemin_trace(sections, voie, numero), QString()) << voie.toStdString() << "_" << numero.toStdString();
}

// The proposal starts where the record ends: 12.345 km becomes 12345 m, and the PR offset moves on
// by the record's length, 300 + 45 = 345.
TEST(PropositionAutomatique, ContinuesTheRoadsLastRecord) {
    auto d = rec("R", "01", 12.3, 12.345);
    d.pr = 7;
    d.abscisse_pr = 300;
    d.longueur = 0.045;
    const Proposition p = proposition_automatique(&d);
    EXPECT_EQ(p.pk_metres, 12345);
    EXPECT_EQ(p.pr, 7);
    EXPECT_EQ(p.inter_pr, 345);
    d.sens = 1;
    // With sens at 1 the PR offset runs backwards, so the same 45 m are subtracted: 300 - 45 =
    // 255.
    EXPECT_EQ(proposition_automatique(&d).inter_pr, 255);
    // A road without records has no last record; the null pointer stands for that and the proposal
    // starts at 0.
    EXPECT_EQ(proposition_automatique(nullptr).pk_metres, 0);
}

TEST(PointCoupure, StrictlyInsideTheSheet) {
    // The sheet's first and last record, together covering 1 to 3 km. The bounds are the first's
    // start and the last's end; the joint at 2 km plays no part.
    const auto a = rec("R", "01", 1, 2), b = rec("R", "01", 2, 3);
    EXPECT_FALSE(coupure_dans_feuille(1.0, a, b));
    EXPECT_FALSE(coupure_dans_feuille(3.0, a, b));
    EXPECT_TRUE(coupure_dans_feuille(1.001, a, b));
    EXPECT_TRUE(coupure_dans_feuille(2.999, a, b));
    // Ends held as floats a hair below the metres typed.
    const auto c = rec("R", "01", 1.3, 2.3), d = rec("R", "01", 2.3, 3.3);
    // 1.3 held as a float is about 1.29999995, so a plain comparison would put 1.3 strictly inside
    // and allow a cut that leaves an empty first part.
    EXPECT_FALSE(coupure_dans_feuille(1300 / 1000.0, c, d));
    EXPECT_FALSE(coupure_dans_feuille(3300 / 1000.0, c, d));
    EXPECT_TRUE(coupure_dans_feuille(1301 / 1000.0, c, d));
    EXPECT_TRUE(coupure_dans_feuille(3299 / 1000.0, c, d));
}

// Gives each test its own folder, clock and message recorder. The loaded sheet, however, is held
// in globals such as nb_sections and feuille_sections, which outlive the fixture.
class FichierFeuilles : public ::testing::Test {
protected:
    void SetUp() override { horloge.setDate(QDateTime(QDate(2024, 6, 1), QTime(8, 0))); }
    // Runs before the members are destroyed, so the file is closed while the scratch folder still
    // exists, and the buffer is emptied so that no sheet is carried into the next test.
    void TearDown() override {
        fichier_sections.close();
        purge_tampon();
    }
    // The order matters: annee has to write the sections file before it is opened, and
    // ouvre_fichier_sections is given no path. The path is kept in chemin for tests that read the
    // bytes directly.
    void ouvre(const std::vector<Tsection>& contenu) {
        chemin = annee(scratch, encode_sections(contenu));
        ouvre_fichier_sections(fichier_sections);
    }
    Scratch scratch;
    RecordFile fichier_sections{Tsection::kSize}; // the sheet window's
    clk::Fake horloge;
    msg::Scripted messages;
    QString chemin;
};

TEST_F(FichierFeuilles, ListsAndLoadsTheSheetsOfARoad) {
    ouvre(concat({feuille("A", "01", 0, 2), feuille("R", "01", 0, 2), feuille("R", "02", 2, 3), feuille("S", "01", 0, 1)}));
    t_fonctions_procedures{}.recherche_voie(fichier_sections, std::string_view("R"));
    // The search leaves the file one record past the road's first one, hence the minus one. Both
    // lit_le_fichier and charge_feuille take this index as their starting point.
    const std::int64_t indice = fichier_sections.position() - 1;
    const ListeVoie l = lit_le_fichier(fichier_sections, "R", indice);
    // Records of road R alone: two of sheet 01 and three of sheet 02. Those of A before and S
    // after are not counted.
    EXPECT_EQ(l.nb_enregistrements, 5);
    ASSERT_EQ(l.lignes.size(), 2);
    EXPECT_EQ(l.lignes[1], "Feuille N°: 02 - Km:   2.000 à   5.000 ( PR 0+0 à PR 0+1000 )");
    ASSERT_TRUE(charge_feuille(fichier_sections, "R", "02", indice));
    EXPECT_EQ(nb_sections, 3);
    // The buffer is filled from index 1, so feuille_sections[3] holds the sheet's third record,
    // which is [2] in the vector.
    EXPECT_EQ(feuille_sections[3].bytes(), feuille("R", "02", 2, 3)[2].bytes());
    EXPECT_DOUBLE_EQ(donnees_feuilles.longueur_feuille, 3.0);
}

TEST_F(FichierFeuilles, SheetLongerThanTheBufferIsNotLoaded) {
    // One record more than the buffer holds, with a 1 m step. The load must refuse the whole sheet
    // rather than keep a truncated one.
    ouvre(feuille("R", "01", 0, kCapaciteFeuille + 1, 0.001));
    EXPECT_FALSE(charge_feuille(fichier_sections, "R", "01", 0));
    EXPECT_FALSE(feuille_chargee);
    EXPECT_TRUE(messages.saw("chargement refusé"));
}

struct CasCollage {
    const char* nom;
    std::int32_t ecart_y; // metres between the previous end and the sheet start
    bool ecart_pk;
    bool accepte;
};

class Collage : public FichierFeuilles, public ::testing::WithParamInterface<CasCollage> {};

TEST_P(Collage, JoinsOrRefuses) {
    const auto& c = GetParam();
    auto f1 = feuille("R", "01", 0, 2);
    // Sheet 01 ends at 2 km. Starting sheet 02 at 2.5 instead opens a 500 m gap in PK while the
    // coordinates still meet.
    auto f2 = feuille("R", "02", c.ecart_pk ? 2.5 : 2, 2);
    f1[1].y_fin = 0;
    // With equal x and the previous y at 0, the distance between the two sheets is exactly
    // ecart_y.
    f2[0].x_debut = f1[1].x_fin;
    f2[0].y_debut = c.ecart_y;
    // Continues the PR: the previous record starts at offset 0 and is 1000 m long.
    f2[0].abscisse_pr = 1000;
    ouvre(concat({f1, f2, feuille("S", "01", 0, 1)}));
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 1, 1, '1', 10));
    scratch.write("2024/levesGPS/R_02.gps", octets_point(2, 2, 1, '1', 2010));
    const QByteArray avant = testsupport::readAll(chemin);

    EXPECT_EQ(colle_feuille_precedente(chemin, "R", "02", &fichier_sections), c.accepte);
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(defauts(apres), "");
    if (!c.accepte) {
        // A refused join must not rewrite the file, and the user must be told why.
        EXPECT_EQ(apres, avant);
        EXPECT_FALSE(messages.shown.empty());
        return;
    }
    // The joined sheet keeps the earlier number and holds 2 + 2 records; the road after it is
    // untouched.
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"R/01:4", "S/01:1"}));
    const auto r = decode_sections(apres);
    // The first record of the second sheet is moved to the end of the first, so even the 100 m gap
    // that was accepted is closed in the file.
    EXPECT_EQ(r[2].x_debut, r[1].x_fin);
    EXPECT_EQ(r[2].y_debut, r[1].y_fin);
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/R_01.gps")),
              octets_point(1, 1, 1, '1', 10) + octets_point(2, 2, 1, '1', 2010));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/levesGPS/R_02.gps")));
    // The caller's file is open again, on the joined content.
    EXPECT_TRUE(fichier_sections.isOpen());
    EXPECT_EQ(fichier_sections.size(), 5);
}

INSTANTIATE_TEST_SUITE_P(Cas, Collage,
                         ::testing::Values(CasCollage{"a100m", 100, false, true}, CasCollage{"a101m", 101, false, false},
                                           CasCollage{"pkDifferent", 0, true, false}),
                         [](const auto& i) { return std::string(i.param.nom); });

// The sheet's trace is appended to the previous sheet's, then removed: a
// trace that cannot be read is left where it is and the user is told.
TEST_F(FichierFeuilles, JoinKeepsATraceThatCannotBeRead) {
    // Same layout as the accepted join, with no gap, so that the unreadable trace is the one thing
    // out of order.
    auto f1 = feuille("R", "01", 0, 2);
    auto f2 = feuille("R", "02", 2, 2);
    f1[1].y_fin = 0;
    f2[0].x_debut = f1[1].x_fin;
    f2[0].y_debut = 0;
    f2[0].abscisse_pr = 1000;
    ouvre(concat({f1, f2}));
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 1, 1, '1', 10));
    // A file whose every read fails with an I/O error.
    const QString source = scratch.file("2024/levesGPS/R_02.gps");
    // Linux only: the link opens, but reading this process's memory from address 0 fails because
    // nothing is mapped there. Writing R_01.gps first has already created the folder.
    ASSERT_TRUE(QFile::link("/proc/self/mem", source));

    // The join itself still succeeds, since the sections are merged; the trace problem is reported
    // by message, not by the return value.
    EXPECT_TRUE(colle_feuille_precedente(chemin, "R", "02"));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"R/01:4"}));
    // Tests the link itself, which would be gone if the source trace had been removed.
    EXPECT_TRUE(QFileInfo(source).isSymLink());
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/R_01.gps")), octets_point(1, 1, 1, '1', 10));
    EXPECT_TRUE(messages.saw("non reportée sur la feuille 01")) << messages.texts().join("|").toStdString();
}

// 100.1 m lies between two whole-metre positions: the check is on the
// distance itself.
TEST(CollageDistance, HundredMetresAcceptedHundredPointOneRefused) {
    auto prec = rec("R", "01", 0, 2);
    auto premier = rec("R", "02", 2, 3);
    prec.x_fin = 0; prec.y_fin = 0;
    // The previous record is 2 km long from offset 0, so 2000 continues its PR and leaves the
    // distance as the one possible ground for refusal.
    premier.abscisse_pr = 2000;
    premier.x_debut = 60; premier.y_debut = 80; // 100.0 m
    EXPECT_TRUE(refus_collage(prec, premier, 0).isEmpty());
    premier.x_debut = 1001; premier.y_debut = 0; prec.x_fin = 901; // 100 m
    EXPECT_TRUE(refus_collage(prec, premier, 0).isEmpty());
    // The square root of 1 + 10000 is about 100.005. Rounded to the metre it would pass as 100,
    // which is also how the message prints it.
    premier.x_debut = 1; premier.y_debut = 100; prec.x_fin = 0; prec.y_fin = 0; // 100.005 m
    const QStringList refus = refus_collage(prec, premier, 0);
    ASSERT_EQ(refus.size(), 1);
    EXPECT_TRUE(refus[0].endsWith("\r\r\t100 m"));
}

} // namespace
