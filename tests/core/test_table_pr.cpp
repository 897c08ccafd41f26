// The PR table of a sheet: the checks of the typed grid, the rebuild of the
// sheet's records on its reference points, and the copy and paste of a
// table between the two carriageways of a road.
#include <gtest/gtest.h>

#include <cmath>

#include "aide_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_sauvegarde.h"
#include "core/u_table_pr.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace aide;
using testsupport::Scratch;

namespace {

// A sheet of 1-km sections from 0, all under PR 1, abscissas 0, 1000, ...
std::vector<Tsection> feuille_pr(int n, double pas = 1.0) {
    auto f = feuille("D979", "01", 0, n, pas);
    for (size_t i = 0; i < f.size(); ++i) {
        f[i].pr = 1;
        f[i].abscisse_pr = static_cast<std::int16_t>(num::Round(static_cast<double>(i) * pas * 1000.0));
        f[i].set_code(1, 'A');
    }
    return f;
}

struct Attendu {
    double debut, fin;
    int pr, abscisse, point_pr;
};

void compare(const std::vector<Tsection>& s, const std::vector<Attendu>& a) {
    ASSERT_EQ(s.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(s[i].pk_debut, a[i].debut, 1e-6) << i;
        EXPECT_NEAR(s[i].pk_fin, a[i].fin, 1e-6) << i;
        EXPECT_EQ(s[i].pr, a[i].pr) << i;
        EXPECT_EQ(s[i].abscisse_pr, a[i].abscisse) << i;
        EXPECT_EQ(s[i].point_pr, a[i].point_pr) << i;
        // A PR point never spans a distance.
        if (s[i].point_pr == 1) {
            EXPECT_EQ(s[i].longueur, 0) << i;
            EXPECT_EQ(s[i].pk_debut, s[i].pk_fin) << i;
        }
    }
}

TEST(TablePr, TwoRowsOnAFiveKilometreSheet) {
    const ReconstructionPr r = reconstruit_feuille(feuille_pr(5), {{"1", "0"}, {"2", "1500"}});
    ASSERT_TRUE(r.ok());
    compare(r.sections, {{0, 0, 1, 0, 1},
                         {0, 1, 1, 0, 0},
                         {1, 1.5, 1, 1000, 0},
                         {1.5, 1.5, 2, 0, 1},
                         {1.5, 2, 2, 0, 0},
                         {2, 3, 2, 500, 0},
                         {3, 4, 2, 1500, 0},
                         {4, 5, 2, 2500, 0}});
    EXPECT_EQ(r.longueur_avant, "5.000");
    EXPECT_TRUE(r.longueurs_egales());
    // The cut section's end point is interpolated on its length.
    EXPECT_EQ(r.sections[2].x_fin, 1500);
    EXPECT_EQ(r.sections[4].x_debut, 1500);
}

// A row on the joint of two records puts the PR point on the joint and cuts
// nothing: no ordinary record of no length beside it, whether the row stands
// on the end of a record or, past a gap, on the start of the next.
TEST(TablePr, ARowOnAJointCutsNothing) {
    const ReconstructionPr r = reconstruit_feuille(feuille_pr(3), {{"1", "0"}, {"2", "2000"}});
    compare(r.sections, {{0, 0, 1, 0, 1}, {0, 1, 1, 0, 0}, {1, 2, 1, 1000, 0}, {2, 2, 2, 0, 1}, {2, 3, 2, 0, 0}});
    EXPECT_TRUE(r.longueurs_egales());
    EXPECT_EQ(r.sections[3].x_debut, 2000); // the PR point stands where the next record starts
    EXPECT_EQ(r.sections[3].x_fin, 2000);

    // Saved again on the same table, the sheet comes back the same.
    const ReconstructionPr s = reconstruit_feuille(r.sections, {{"1", "0"}, {"2", "2000"}});
    compare(s.sections, {{0, 0, 1, 0, 1}, {0, 1, 1, 0, 0}, {1, 2, 1, 1000, 0}, {2, 2, 2, 0, 1}, {2, 3, 2, 0, 0}});

    auto trou = feuille_pr(3);
    trou[1].pk_fin = 1.5f; // 1.5 to 2 km was not recorded
    trou[1].longueur = 0.5;
    const ReconstructionPr t = reconstruit_feuille(trou, {{"1", "0"}, {"2", "2000"}});
    compare(t.sections, {{0, 0, 1, 0, 1}, {0, 1, 1, 0, 0}, {1, 1.5, 1, 1000, 0}, {2, 2, 2, 0, 1}, {2, 3, 2, 0, 0}});
}

// No length means none at the metre the PKs are kept to: a record a cut left
// where a section already ended (1.29999995 to 1.29999995 km, 0.00000005 km
// long) goes with the old PR points, and a row on a section end held a hair
// past its metre puts the PR point on that joint, cutting nothing.
TEST(TablePr, LengthsOfNoWholeMetreAreNoLength) {
    auto eclat = feuille_pr(3, 1.3);
    Tsection e = eclat[1];
    e.pk_fin = e.pk_debut;
    e.longueur = 1.3 - static_cast<double>(e.pk_debut); // as the cut made it
    eclat.insert(eclat.begin() + 1, e);
    ASSERT_GT(eclat[1].longueur, 0);
    const ReconstructionPr r = reconstruit_feuille(eclat, {{"1", "0"}});
    compare(r.sections, {{0, 0, 1, 0, 1}, {0, 1.3, 1, 0, 0}, {1.3, 2.6, 1, 1300, 0}, {2.6, 3.9, 1, 2600, 0}});

    auto f = feuille_pr(3);
    f[0].pk_fin = f[1].pk_debut = std::nextafter(1.0f, 2.0f);
    f[0].longueur = static_cast<double>(f[0].pk_fin);
    f[1].longueur = 2.0 - static_cast<double>(f[1].pk_debut);
    const ReconstructionPr s = reconstruit_feuille(f, {{"1", "0"}, {"2", "1000"}});
    ASSERT_EQ(s.sections.size(), 5u);
    EXPECT_EQ(s.sections[1].pk_fin, f[0].pk_fin);
    EXPECT_EQ(s.sections[2].point_pr, 1);
    EXPECT_EQ(s.sections[2].pk_debut, f[1].pk_debut);
    EXPECT_EQ(s.sections[3].pk_debut, f[1].pk_debut);
    EXPECT_EQ(s.sections[3].longueur, f[1].longueur);
    EXPECT_TRUE(s.longueurs_egales());
}

TEST(TablePr, ARowInsideTheFirstRecordGivesASectionThenAPrPoint) {
    const ReconstructionPr r = reconstruit_feuille(feuille_pr(2), {{"7", "300"}});
    compare(r.sections, {{0, 0.3, 1, 0, 0}, {0.3, 0.3, 7, 0, 1}, {0.3, 1, 7, 0, 0}, {1, 2, 7, 700, 0}});
    EXPECT_TRUE(r.longueurs_egales());
}

struct CasFusion {
    const char* nom;
    double l1, l2;  // metres of the two short sections
    char code3;     // class 3 of the second
    size_t sections; // records after the rebuild
};

class FusionTablePr : public ::testing::TestWithParam<CasFusion> {};

TEST_P(FusionTablePr, ShortNeighboursOfEqualClassesAreMerged) {
    const CasFusion& c = GetParam();
    auto f = feuille_pr(1);
    const double a = c.l1 / 1000, b = (c.l1 + c.l2) / 1000;
    f = {rec("D979", "01", 0, a), rec("D979", "01", a, b), rec("D979", "01", b, 1)};
    for (auto& s : f) s.set_code(3, 'x');
    f[1].set_code(3, c.code3);
    const ReconstructionPr r = reconstruit_feuille(f, {{"1", "0"}});
    ASSERT_EQ(r.sections.size(), c.sections);
    if (c.sections == 3) {
        EXPECT_NEAR(r.sections[1].longueur, (c.l1 + c.l2) / 1000, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, FusionTablePr,
                         ::testing::Values(CasFusion{"dix_et_dix", 10, 10, 'x', 3}, CasFusion{"quinze_et_quinze", 15, 15, 'x', 4},
                                           CasFusion{"classe_3_differente", 10, 10, 'y', 4}),
                         [](const auto& i) { return std::string(i.param.nom); });

struct CasFin {
    const char* nom;
    double coupure_km;  // end of the first section, from 0
    double fin_km;      // end of the last (short) section
    size_t sections;
    const char* avant;
    const char* apres;
};

class DerniereSectionTablePr : public ::testing::TestWithParam<CasFin> {};

TEST_P(DerniereSectionTablePr, ATinyLastSectionIsDroppedAndTheLengthsCompared) {
    const CasFin& c = GetParam();
    const std::vector<Tsection> f = {rec("D979", "01", 0, c.coupure_km), rec("D979", "01", c.coupure_km, c.fin_km)};
    const ReconstructionPr r = reconstruit_feuille(f, {{"1", "0"}});
    EXPECT_EQ(r.sections.size(), c.sections);
    EXPECT_EQ(r.longueur_avant, c.avant);
    EXPECT_EQ(r.longueur_apres, c.apres);
    EXPECT_EQ(r.longueurs_egales(), std::string(c.avant) == c.apres);
    if (!r.longueurs_egales()) {
        EXPECT_EQ(message_difference(r), "DIFFERENCE !!! Longueur feuille avant RECALCUL: " + QString(c.avant) +
                                             "\rLongueur feuille après RECALCUL: " + c.apres + "\r\rPas de sauvegarde !!!!");
    } else {
        EXPECT_TRUE(question_sauvegarde(r).endsWith("\r\rSauvegarder ?"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, DerniereSectionTablePr,
                         ::testing::Values(CasFin{"quatre_dixiemes_de_metre", 5.0, 5.0004, 2, "5.000", "5.000"},
                                           CasFin{"de_5_0004_a_5_0001", 5.0001, 5.0004, 2, "5.000", "5.000"},
                                           CasFin{"un_metre_et_demi", 5.0001, 5.0016, 3, "5.002", "5.002"},
                                           CasFin{"longueur_changee", 5.0001, 5.0009, 2, "5.001", "5.000"},
                                           // 0.99993 m as the single-precision PKs hold it: a metre, kept.
                                           CasFin{"un_metre_en_simple_precision", 2.999, 3.0, 3, "3.000", "3.000"}),
                         [](const auto& i) { return std::string(i.param.nom); });

// ---- checks and refusals -----------------------------------------------------------

TEST(TablePr, CellChecks) {
    const BornesFeuille b{1000, 5000, false, false};
    struct Cas {
        const char* nom;
        std::vector<LignePr> lignes;
        int ligne, colonne;
        const char* message;
    } cas[] = {
        {"valide", {{"1", "1000"}, {"2", "5000"}}, -1, -1, ""},
        {"pr_non_entier", {{"1", "1000"}, {"2a", "5000"}}, 1, 0, "Erreur de saisie 2a"},
        {"pr_hors_16_bits", {{"40000", "1000"}}, 0, 0, "Erreur de saisie 40000"},
        {"metres_non_entiers", {{"1", "1000.5"}}, 0, 1, "Erreur de saisie 1000.5"},
        {"avant_le_debut", {{"1", "999"}}, 0, 1, "Vous sortez des limites abscisses de la feuille"},
        {"apres_la_fin", {{"1", "1000"}, {"2", "5001"}}, 1, 1, "Vous sortez des limites abscisses de la feuille"},
        // Column by column: a bad PR further down is found before bad metres above.
        {"colonne_pr_d_abord", {{"1", "x"}, {"y", "2000"}}, 1, 0, "Erreur de saisie y"},
        // The rows follow the sheet: each position past the one above.
        {"position_qui_recule", {{"1", "1000"}, {"2", "2500"}, {"3", "2000"}}, 2, 1,
         "Ligne 3 : l'abscisse cumulée 2000 ne dépasse pas celle de la ligne 2 (2500).\r"
         "Les abscisses doivent croître d'une ligne à la suivante."},
        {"position_repetee", {{"1", "1000"}, {"2", "1000"}}, 1, 1,
         "Ligne 2 : l'abscisse cumulée 1000 ne dépasse pas celle de la ligne 1 (1000).\r"
         "Les abscisses doivent croître d'une ligne à la suivante."},
        // Bad cells are told first, wherever they are.
        {"cellule_avant_l_ordre", {{"1", "3000"}, {"2", "2000"}, {"x", "4000"}}, 2, 0, "Erreur de saisie x"},
    };
    for (auto& c : cas) {
        const FautePr f = verifie_valeurs(c.lignes, b);
        EXPECT_EQ(f.ligne, c.ligne) << c.nom;
        EXPECT_EQ(f.colonne, c.colonne) << c.nom;
        EXPECT_EQ(f.message.toStdString(), c.message) << c.nom;
    }
    // A sheet that starts and ends on PR points: the first and last rows take its ends.
    std::vector<LignePr> l = {{"1", "0"}, {"2", "9999"}};
    EXPECT_TRUE(verifie_valeurs(l, {1000, 5000, true, true}).ok());
    EXPECT_EQ(l.front().metres, "1000");
    EXPECT_EQ(l.back().metres, "5000");
}

TEST(TablePr, BoundsAndRowsOfAnOpenedSheet) {
    auto f = feuille_pr(3);
    f[0].point_pr = 1;
    f[0].pr = 4;
    f[2].pr = 9;
    f[2].point_pr = 1;
    const BornesFeuille b = bornes_feuille(f);
    EXPECT_EQ(b.abscisse_debut_feuille, 0);
    EXPECT_EQ(b.abscisse_fin_feuille, 3000);
    EXPECT_TRUE(b.debut_est_pr);
    EXPECT_TRUE(b.fin_est_pr);
    EXPECT_EQ(lignes_de_feuille(f), (std::vector<LignePr>{{"4", "0"}, {"9", "2000"}}));
}

TEST(TablePr, RebuildsThatCannotBeDoneAreRefused) {
    // Past the buffer: 3499 records and one more row.
    const ReconstructionPr trop = reconstruit_feuille(feuille_pr(3499, 0.1), {{"1", "50"}});
    EXPECT_FALSE(trop.ok());
    EXPECT_TRUE(trop.refus.contains("3500"));
    // Abscissas that pass the 16-bit field.
    const ReconstructionPr loin = reconstruit_feuille(feuille_pr(40), {{"1", "0"}});
    EXPECT_FALSE(loin.ok());
    EXPECT_TRUE(loin.refus.contains("32768 à 32767"));
    EXPECT_TRUE(reconstruit_feuille(feuille_pr(30), {{"1", "0"}}).ok());
}

TEST(TablePr, CopyAndPaste) {
    MemoireTable m;
    QString refus;
    EXPECT_FALSE(m.copie(std::vector<LignePr>(101, {"1", "0"}), &refus));
    EXPECT_TRUE(refus.contains("101 lignes"));
    EXPECT_TRUE(m.vide());
    const std::vector<LignePr> six = {{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}, {"6", "5"}};
    ASSERT_TRUE(m.copie(six));
    EXPECT_EQ(m.nb_lignes_memoire(), 6);
    struct Cas {
        std::vector<LignePr> grille;
        const char* message;
    } cas[] = {
        {{six.begin(), six.end() - 1}, "Nombre de lignes différent entre mémoire et tableau"},
        {{{"9", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}, {"6", "5"}}, "Ligne 1: Mauvais pr entre mémoire et tableau"},
        {{{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}, {"8", "5"}},
         "Dernière Ligne : Mauvais pr entre mémoire 6 et tableau 8"},
        {{{"1", "7"}, {"2", "8"}, {"3", "9"}, {"4", "10"}, {"5", "11"}, {"6", "12"}}, ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(m.refus_collage(c.grille).toStdString(), c.message);
}

// The rebuilt sheet saved: the file keeps its order and every other sheet
// byte for byte.
TEST(TablePr, TheSavedSheetKeepsTheFileInOrderAndTheOthersAsTheyWere) {
    Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    const auto autre_avant = feuille("A", "01", 0, 3);
    const auto autre_apres = feuille("E", "01", 0, 2);
    const QString chemin = annee(scratch, encode_sections(concat({autre_avant, feuille_pr(5), autre_apres})));
    ouvre_fichier_sections(fichier_sections);
    const ReconstructionPr r = reconstruit_feuille(feuille_pr(5), {{"1", "0"}, {"2", "1500"}});
    ASSERT_TRUE(r.ok() && r.longueurs_egales());
    charge_tampon(r.sections);
    OptionsSauvegarde o;
    o.fichier_ouvert = &fichier_sections;
    ASSERT_TRUE(SAUVEGARDE("Ouvrir", o));
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(defauts(apres), "");
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:3", "D979/01:8", "E/01:2"}));
    EXPECT_EQ(apres.left(3 * Tsection::kSize), encode_sections(autre_avant));
    EXPECT_EQ(apres.right(2 * Tsection::kSize), encode_sections(autre_apres));
    fichier_sections.close();
    purge_tampon();
}

} // namespace
