// The sheet operations on the buffer and the file: new sheet, cut in two
// with its trace, rename with its trace, delete, and the PR grid.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <set>

#include "aide_feuilles.h"
#include "core/u_nom_voie.h"
#include "core/u_operations_feuille.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace aide;
using testsupport::Scratch;

namespace {

// The three expected values depend on the starting abscissa and position, while the other
// properties checked in the test are common to the cases.
struct CasNouvelle {
    std::int16_t abscisse;
    double debut;
    std::uint8_t point_pr_premier;
    float fin_premier;
    float fin_feuille;
};

class NouvelleFeuille : public ::testing::TestWithParam<CasNouvelle> {};

// When the abscissa is 0 the first record is a PR point that ends where it starts, so a sheet from
// 2.5 ends at 2.5 + 29 = 31.5. With abscissa 250 the first record already runs to 3.5, and the
// sheet ends at 2.5 + 30 = 32.5.
TEST_P(NouvelleFeuille, BuildsThirtyRecords) {
    const auto& c = GetParam();
    const auto f = construit_nouvelle_feuille("RD12", "03", 2, 0, 4, c.abscisse, c.debut);
    ASSERT_EQ(f.size(), 30u);
    EXPECT_EQ(f[0].point_pr, c.point_pr_premier);
    EXPECT_FLOAT_EQ(f[0].pk_fin, c.fin_premier);
    EXPECT_FLOAT_EQ(f[29].pk_fin, c.fin_feuille);
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].voie.str(), "RD12");
        EXPECT_EQ(f[i].numero_feuille.str(), "03");
        // The value 2 passed to the builder is stored as the character '3', that is the index plus
        // one. The rename test shows the same rule, with 1 stored as '2'.
        EXPECT_EQ(f[i].code(1), '3');
        EXPECT_EQ(f[i].marque_creation, 1);
        EXPECT_EQ(f[i].pr, 4);
        EXPECT_EQ(f[i].abscisse_pr, c.abscisse);
        // Two kinds of filler must not be mixed up: these fields hold the character '0', while
        // libre_3 holds bytes of value zero.
        EXPECT_EQ(f[i].reserve_zeros.raw[0], '0');
        EXPECT_EQ(f[i].codes.raw[0], '0');
        EXPECT_EQ(f[i].libre_3.raw, (std::array<std::uint8_t, 4>{}));
        if (i > 0) {
            // The comparison is exact, not approximate. Neighbouring records must share the very
            // same stored float, or the sheet would have a tiny gap or overlap.
            EXPECT_EQ(f[i].pk_debut, f[i - 1].pk_fin);
        }
    }
    EXPECT_EQ(defauts(encode_sections(f)), "");
}

// The start of 0.1234 checks rounding to the metre: it is stored as 0.123, and the end follows
// from the rounded value, 0.123 + 29 = 29.123.
INSTANTIATE_TEST_SUITE_P(Debuts, NouvelleFeuille,
                         ::testing::Values(CasNouvelle{0, 2.5, 1, 2.5f, 31.5f}, CasNouvelle{250, 2.5, 0, 3.5f, 32.5f},
                                           CasNouvelle{0, 0.1234, 1, 0.123f, 29.123f}));

// The first argument is the direction and the second the PR number. Only the pair of direction 1
// and PR 0 is refused, and an empty string means accepted.
TEST(NouvelleFeuilleRefus, PrZeroInDirectionMoins) {
    EXPECT_EQ(refus_nouvelle_feuille(1, 0), "Choix du PR 0 pour le début, interdit dans le sens moins");
    EXPECT_EQ(refus_nouvelle_feuille(1, 1), "");
    EXPECT_EQ(refus_nouvelle_feuille(0, 0), "");
}

class OperationsFichier : public ::testing::Test {
protected:
    void SetUp() override {
        horloge.setDate(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    }
    // The section file and the sheet buffer are globals shared by the tests. Without this cleanup
    // the next test would start with an open file and the records of the previous sheet.
    void TearDown() override {
        fichier_sections.close();
        purge_tampon();
    }
    // The file and the buffer are filled separately: contenu is the whole file, with neighbouring
    // sheets if needed, and tampon is the one sheet being edited. Tests that pass a different
    // sheet in each would start from an inconsistent state.
    void ouvre(const std::vector<Tsection>& contenu, const std::vector<Tsection>& tampon) {
        chemin = annee(scratch, encode_sections(contenu));
        ouvre_fichier_sections(fichier_sections);
        charge_tampon(tampon);
    }
    Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    QString chemin;
};

// The abscissa expected at the start of the second sheet depends on the direction, because the
// distance from the PR is added one way and subtracted the other.
struct CasCoupe {
    std::uint8_t sens;
    std::int16_t abscisse_seconde;
};

class CoupeEnDeux : public OperationsFichier, public ::testing::WithParamInterface<CasCoupe> {};

TEST_P(CoupeEnDeux, At300mSplitsTheSectionTheFileAndTheTrace) {
    auto f = feuille("R", "01", 0, 3);
    for (auto& s : f) { s.sens = GetParam().sens; s.abscisse_pr = 500; }
    // Only the middle record, from km 1 to km 2, gets distinct coordinates, since the cut falls
    // inside it. Each axis changes by a different amount, so mixed-up axes would show in the
    // results.
    f[1].x_debut = 1000; f[1].x_fin = 2000; f[1].y_debut = 0; f[1].y_fin = -1000; f[1].z_debut = 10; f[1].z_fin = 20;
    const auto autre = feuille("S", "01", 0, 1);
    ouvre(concat({f, autre}), f);
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 1, 1, '1', 200) + octets_point(2, 2, 1, '1', 1250) +
                                              octets_point(3, 3, 1, '1', 1400) + octets_point(4, 4, 1, '1', 2900));

    // The cut at 1.3 km lies 300 m into the second record. That record is split in two, so three
    // records become four, two in each sheet, and the sheet of road S must stay as it was.
    ASSERT_TRUE(coupe_feuille_en_deux(1.3, "02", chemin, avec_traces()));

    const auto r = decode_sections(testsupport::readAll(chemin));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"R/01:2", "R/02:2", "S/01:1"}));
    EXPECT_EQ(defauts(testsupport::readAll(chemin)), "");
    const Tsection& a = r[1];
    const Tsection& b = r[2];
    EXPECT_FLOAT_EQ(a.pk_fin, 1.3f);
    EXPECT_NEAR(a.longueur, 0.3, 1e-6);
    EXPECT_NEAR(b.longueur, 0.7, 1e-6);
    // The junction is interpolated at 0.3 of the record: x is 1000 + 0.3 * 1000 = 1300, y is -300
    // and z is 10 + 0.3 * 10 = 13. The second half has to start at this same point.
    EXPECT_EQ(a.x_fin, 1300);
    EXPECT_EQ(a.y_fin, -300);
    EXPECT_EQ(a.z_fin, 13);
    EXPECT_EQ(b.x_debut, 1300);
    EXPECT_EQ(b.y_debut, -300);
    EXPECT_FLOAT_EQ(b.pk_debut, 1.3f);
    EXPECT_EQ(b.abscisse_pr, GetParam().abscisse_seconde);
    // The junction point (moved to the second sheet's start) ends the first
    // trace and opens the second.
    const QByteArray jonction = octets_point(1300, -300, 1, '1', 1300);
    // The trace points at 200 and 1250 m lie before the cut, and those at 1400 and 2900 m after
    // it. The added junction point at 1300 m is written to both files so that the two traces meet.
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/R_01.gps")),
              octets_point(1, 1, 1, '1', 200) + octets_point(2, 2, 1, '1', 1250) + jonction);
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/R_02.gps")),
              jonction + octets_point(3, 3, 1, '1', 1400) + octets_point(4, 4, 1, '1', 2900));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/levesGPS/R_01.gpk")));
}

// The record starts at abscissa 500 and the cut lies 300 m further on, so the second sheet starts
// at 500 + 300 = 800 in direction 0 and at 500 - 300 = 200 in direction 1.
INSTANTIATE_TEST_SUITE_P(Sens, CoupeEnDeux, ::testing::Values(CasCoupe{0, 800}, CasCoupe{1, 200}));

// A cut typed in metres at a section end splits nothing, also where the
// stored end (a 32-bit float: 1.3 km is 1.29999995) lies a hair before the cut.
TEST_F(OperationsFichier, CutAtASectionEndSplitsNoRecord) {
    struct Cas {
        // The list has one more entry than the sheet has records, as each pair of neighbours gives
        // the start and end of one record. Four bounds therefore make three records.
        std::vector<double> bornes;
        int coupure_m;
        std::vector<std::string> feuilles;
    };
    const Cas cas[] = {
        {{0, 1, 2, 3}, 2000, {"R/01:2", "R/02:1"}},
        {{0, 1.3, 2.3, 3.3}, 1300, {"R/01:1", "R/02:2"}},
        {{0, 1.3, 2.3, 3.3}, 2300, {"R/01:2", "R/02:1"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.coupure_m);
        std::vector<Tsection> f;
        for (size_t i = 0; i + 1 < c.bornes.size(); ++i) f.push_back(rec("R", "01", c.bornes[i], c.bornes[i + 1]));
        ouvre(f, f);
        // As the strip passes it: the typed metres over 1000.
        ASSERT_TRUE(coupe_feuille_en_deux(c.coupure_m / 1000.0, "02", chemin, avec_traces()));
        const QByteArray apres = testsupport::readAll(chemin);
        EXPECT_EQ(feuilles_de(apres), c.feuilles);
        const auto r = decode_sections(apres);
        std::vector<double> bornes = {r.front().pk_debut};
        for (const Tsection& s : r) {
            // Comparing in whole metres catches a sliver: a stored end of 1.29999995 against a cut
            // at 1.3 differs as a float but covers no metre.
            EXPECT_GT(metres_pk(s.pk_fin), metres_pk(s.pk_debut));
            bornes.push_back(s.pk_fin);
        }
        EXPECT_EQ(bornes.size(), c.bornes.size());
        // The size check before this loop does not stop the test, so the smaller size keeps the
        // index within both lists when a record too many has been made.
        for (size_t i = 0; i < std::min(bornes.size(), c.bornes.size()); ++i)
            EXPECT_FLOAT_EQ(static_cast<float>(bornes[i]), static_cast<float>(c.bornes[i])) << i;
        // TearDown runs only once, after the last case. The file and the buffer have to be
        // released here so that the next case can open its own.
        fichier_sections.close();
        purge_tampon();
    }
}

TEST_F(OperationsFichier, CutOfAFullBufferIsRefused) {
    // The sheet fills the buffer with records of 0.01 km. A cut at 0.005 falls in the middle of
    // the first one and would need one record more than fits, so neither the buffer nor the file
    // may change.
    const auto f = feuille("R", "01", 0, kCapaciteFeuille, 0.01);
    ouvre(f, f);
    const QByteArray avant = testsupport::readAll(chemin);
    EXPECT_FALSE(coupe_feuille_en_deux(0.005, "02", chemin, avec_traces()));
    EXPECT_EQ(nb_sections, kCapaciteFeuille);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_TRUE(messages.saw("dépasserait"));
}

TEST_F(OperationsFichier, RenameShiftsTheTraceAndMovesTheSheet) {
    auto f = feuille("R", "01", 1, 2);
    const auto autre = feuille("A", "01", 0, 1);
    ouvre(concat({autre, f}), f);
    scratch.write("2024/levesGPS/R_01.gps", octets_point(5, 6, 1, '1', 1000) + octets_point(7, 8, 1, '1', 2500));
    // The sheet moves from km 1 to km 5, so 4 km are added throughout: the end goes from 3 to 7,
    // and the trace points from 1000 and 2500 m to 5000 and 6500 m. The trace gets the new name
    // and the old file disappears.
    ASSERT_TRUE(renomme_feuille("B", "04", 1, 5.0, chemin, false, avec_traces()));
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:1", "B/04:2"}));
    EXPECT_EQ(defauts(apres), "");
    const auto r = decode_sections(apres);
    EXPECT_FLOAT_EQ(r[1].pk_debut, 5.0f);
    EXPECT_FLOAT_EQ(r[2].pk_fin, 7.0f);
    EXPECT_EQ(r[1].code(1), '2');
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/B_04.gps")),
              octets_point(5, 6, 1, '1', 5000) + octets_point(7, 8, 1, '1', 6500));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/levesGPS/R_01.gps")));
}

// Every trace of levesGPS, as "ROAD_NN", and every sheet of the file.
std::set<std::string> traces_de(const QString& dossier) {
    std::set<std::string> r;
    for (const QString& f : QDir(dossier).entryList({"*.gps"}, QDir::Files)) r.insert(f.chopped(4).toStdString());
    return r;
}
// Builds names in the same form as traces_de, so the two sets can be compared directly. The set
// reduces the many records of a sheet to a single name.
std::set<std::string> feuilles_en_traces(const QByteArray& contenu) {
    std::set<std::string> r;
    for (const Tsection& s : decode_sections(contenu)) r.insert(s.voie.str() + "_" + s.numero_feuille.str());
    return r;
}

// A name of 10 characters, the most a record holds: the rename, the new
// sheet and the cut keep it whole, and each trace is named after its records.
TEST_F(OperationsFichier, TenCharacterNamesKeepTracesAndRecordsTogether) {
    const auto f = feuille("R", "01", 0, 3);
    ouvre(f, f);
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 1, 1, '1', 200) + octets_point(2, 2, 1, '1', 2500));
    ASSERT_TRUE(renomme_feuille("route-du-p", "01", 0, 0.0, chemin, false, avec_traces()));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"ROUTE-DU-P/01:3"}));
    EXPECT_EQ(traces_de(scratch.file("2024/levesGPS")), (std::set<std::string>{"ROUTE-DU-P_01"}));

    // The buffer is reloaded from the file just written, so the cut starts from the name as the
    // records hold it and not from the lower-case text that was typed.
    charge_tampon(decode_sections(testsupport::readAll(chemin)));
    ASSERT_TRUE(coupe_feuille_en_deux(1.5, "02", chemin, avec_traces()));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"ROUTE-DU-P/01:2", "ROUTE-DU-P/02:2"}));
    EXPECT_EQ(traces_de(scratch.file("2024/levesGPS")), feuilles_en_traces(testsupport::readAll(chemin)));

    // A new sheet after a GPS capture: its trace is named from its records.
    struct Ecriture : TracesDePoints<PointEssai> {
        QString trace_ecrite;
        // Stands in for the real writing of a trace. It keeps the path it is given and writes one
        // point there, so both the name chosen and the resulting file can be checked.
        bool ecrit(const Tsection&, const Tsection&, const QString& c) override {
            trace_ecrite = c;
            return testsupport::writeAll(c, octets_point(1, 1, 1, '1', 0));
        }
    } traces;
    const QString& trace_ecrite = traces.trace_ecrite;
    const auto n = construit_nouvelle_feuille(nom_voie_enregistre("Route-du-M"), "01", 0, 0, 0, 0, 0.0);
    charge_tampon(n);
    OptionsSauvegarde o;
    o.capture_gps = true;
    o.nb_points_gps = 2;
    // The options hold only the address of the local object, which must therefore outlive the call
    // to SAUVEGARDE.
    o.traces = &traces;
    ASSERT_TRUE(SAUVEGARDE("Nouvelle", o));
    EXPECT_EQ(QFileInfo(trace_ecrite).fileName(), "ROUTE-DU-M_01.gps");
    EXPECT_EQ(traces_de(scratch.file("2024/levesGPS")), feuilles_en_traces(testsupport::readAll(chemin)));
}

// A longer name would be cut by the record: the rename refuses it and
// changes nothing, so two long names can never merge into one road.
TEST_F(OperationsFichier, RenameRefusesANameLongerThanTheRecordHolds) {
    const auto f = feuille("R", "01", 0, 2);
    ouvre(f, f);
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 1, 1, '1', 200));
    const QByteArray avant = testsupport::readAll(chemin);
    // This name has 21 characters. Cut to ten it would become ROUTE-DU-P, the same as for other
    // roads that begin this way.
    EXPECT_FALSE(renomme_feuille("ROUTE-DU-PONT-DU-GARD", "01", 0, 0.0, chemin, false, avec_traces()));
    EXPECT_TRUE(messages.saw("10 caractères au plus"));
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_EQ(traces_de(scratch.file("2024/levesGPS")), (std::set<std::string>{"R_01"}));
}

// Ten is a limit on stored bytes, and each É takes the single byte C9. Upper-casing comes first,
// which matters for the ß case: it becomes SS, so ten typed characters need eleven bytes and must
// be refused.
TEST(NomVoieEnregistre, UpperCaseBytesOfTenAtMost) {
    EXPECT_EQ(nom_voie_enregistre("rd 12"), "RD 12");
    EXPECT_EQ(nom_voie_enregistre("route-du-p"), "ROUTE-DU-P");
    EXPECT_EQ(nom_voie_enregistre("ROUTE-DU-PONT"), "ROUTE-DU-P");
    EXPECT_EQ(nom_voie_enregistre(QString::fromUtf8("chemin éé")), std::string("CHEMIN \xC9\xC9"));
    EXPECT_EQ(nom_voie(QString::fromUtf8("été")), QString::fromUtf8("ÉTÉ"));
    EXPECT_TRUE(refus_longueur_voie("ROUTE-DU-P").isEmpty());
    EXPECT_FALSE(refus_longueur_voie("ROUTE-DU-PO").isEmpty());
    // Upper case may lengthen a name: the check is on the stored form.
    EXPECT_FALSE(refus_longueur_voie(QString::fromUtf8("straßestra")).isEmpty());
}

TEST_F(OperationsFichier, RenameKeepingTheNameShiftsTheTraceInPlace) {
    const auto f = feuille("R", "01", 1, 2);
    ouvre(f, f);
    scratch.write("2024/levesGPS/R_01.gps", octets_point(5, 6, 1, '1', 1000));
    // The old and new trace paths are the same here, so the file must be rewritten without being
    // removed as the old one. The start moves from km 1 to km 3, which takes the point from 1000
    // to 3000 m.
    ASSERT_TRUE(renomme_feuille("R", "01", 0, 3.0, chemin, false, avec_traces()));
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/R_01.gps")), octets_point(5, 6, 1, '1', 3000));
}

TEST_F(OperationsFichier, DeleteRemovesSheetAndTrace) {
    const auto f = feuille("R", "02", 2, 2);
    // The deleted sheet stands between two others of the same road, so a deletion that matched on
    // the road alone would remove too much.
    ouvre(concat({feuille("R", "01", 0, 2), f, feuille("R", "03", 4, 1)}), f);
    scratch.write("2024/levesGPS/R_02.gps", octets_point(1, 1, 1, '1', 1));
    ASSERT_TRUE(efface_feuille(chemin, avec_traces()));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"R/01:2", "R/03:1"}));
    EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/levesGPS/R_02.gps")));
}

// ---- PR grid --------------------------------------------------------------

class GrillePr : public ::testing::Test {
protected:
    void TearDown() override { purge_tampon(); }
    msg::Scripted messages;
};

TEST_F(GrillePr, StartAbscissaPropagatesInBothDirections) {
    struct Cas { std::uint8_t sens; std::vector<QString> debuts; std::vector<QString> fins; };
    for (const Cas& c : {Cas{0, {"150", "1150", "2150", "0"}, {"1150", "2150", "3150", "1000"}},
                         Cas{1, {"150", "-850", "-1850", "0"}, {"-850", "-1850", "-2850", "-1000"}}}) {
        auto f = feuille("R", "01", 0, 4);
        // The first three records share PR 12 and the fourth opens PR 13, which is where the
        // spreading of the typed value has to stop.
        for (auto& s : f) { s.sens = c.sens; s.pr = 12; }
        f[3].pr = 13;
        charge_tampon(f);
        GrillePR g = remplit_grille_pr();
        ASSERT_EQ(g.size(), 5u);
        EXPECT_EQ(g[0][0], "PR Déb");
        // From 150 each end is its start plus 1000 m, or minus 1000 m in direction 1, and becomes
        // the next start: 150, 1150, 2150. Row 4 belongs to another PR, keeps its start of 0 and
        // ends at 1000 or -1000.
        g[1][1] = "150";
        propage_abscisse(g, 1, c.sens);
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(g[r][1], c.debuts[r - 1]) << int(c.sens) << " row " << r;
            EXPECT_EQ(g[r][2], c.fins[r - 1]) << int(c.sens) << " row " << r;
        }
    }
}

TEST_F(GrillePr, PrNumberCarriesDownToTheNextPrCrossing) {
    auto f = feuille("R", "01", 0, 5);
    for (int i = 0; i < 5; ++i) { f[i].pr = 12; f[i].abscisse_pr = static_cast<std::int16_t>(100 + 1000 * i); }
    f[3].abscisse_pr = 0;
    f[3].pr = 13;
    f[4].pr = 13;
    charge_tampon(f);
    GrillePR g = remplit_grille_pr();
    g[1][0] = "13";
    propage_pr(g, 1);
    EXPECT_EQ((std::vector<QString>{g[1][0], g[2][0], g[3][0], g[4][0], g[5][0]}),
              (std::vector<QString>{"13", "13", "13", "13", "13"}));
    // After the first edit all five rows read 13, so the numbers in the grid no longer show where
    // the next PR begins. The second edit must still stop before row 4, whose record starts at
    // abscissa 0.
    g[1][0] = "20";
    propage_pr(g, 1);
    EXPECT_EQ((std::vector<QString>{g[2][0], g[3][0], g[4][0]}), (std::vector<QString>{"20", "20", "13"}));
}

TEST_F(GrillePr, WriteBackFlipsThePrPointAndRefusesBadCells) {
    auto f = feuille("R", "01", 0, 3);
    f[0].point_pr = 1;
    charge_tampon(f);
    // The arguments are the column, then the row. The PR number can be edited in lower rows too,
    // but the starting abscissa only in the first row, as the rows below follow from it, and the
    // end column is refused.
    EXPECT_FALSE(cellule_pr_modifiable(2, 1));
    EXPECT_FALSE(cellule_pr_modifiable(3, 2));
    EXPECT_FALSE(cellule_pr_modifiable(1, 2));
    EXPECT_TRUE(cellule_pr_modifiable(1, 1));
    EXPECT_TRUE(cellule_pr_modifiable(0, 3));

    GrillePR g = remplit_grille_pr();
    g[1][1] = "150";
    g[2][0] = "7";
    // Rows 1 and 2 hold valid changes when row 3 turns out to be bad. The records must stay
    // identical byte for byte, so the grid has to be checked in full before anything is written.
    g[3][0] = "x7";
    const auto avant = feuille_sections;
    EXPECT_FALSE(ecrit_grille_pr(g));
    EXPECT_TRUE(messages.saw("x7"));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(feuille_sections[i].bytes(), avant[i].bytes());

    g[3][0] = "7";
    ASSERT_TRUE(ecrit_grille_pr(g));
    EXPECT_EQ(feuille_sections[1].abscisse_pr, 150);
    // The PR point mark follows the abscissa: 150 clears it, and typing 0 again sets it back to 1.
    // Records in the buffer are counted from 1, so index 1 matches the first row below the header.
    EXPECT_EQ(feuille_sections[1].point_pr, 0);
    EXPECT_EQ(feuille_sections[3].pr, 7);
    g[1][1] = "0";
    ASSERT_TRUE(ecrit_grille_pr(g));
    EXPECT_EQ(feuille_sections[1].point_pr, 1);
}

} // namespace
