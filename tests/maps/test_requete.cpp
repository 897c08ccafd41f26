// The query engine on hand-made years: filters, units, width classes,
// multiple selections and totals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/u_requete.h"
#include "maps/variables.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// What one test record sets by hand; whatever is left out keeps a value that passes the initial
// filters (road D1, direction 0, situation 2), so a test only names the fields it is about.
struct Rec {
    const char* voie = "D1";
    double longueur = 0.001; // km
    double largeur = 6;
    std::uint8_t sens = 0;
    const char* codes = "2000000000"; // characters 1..10: situation then characteristics 1..9
    double surface = 0;
};

// A year with one node per record, in file order, as the loader leaves them.
struct Annee {
    Scratch dir;
    // Lays down the year on disk and in the globals the engine reads. Those globals outlive a
    // test, so each test builds an Annee first and changes settings only afterwards. The totals
    // are not reset here: lit_fichier must do that itself.
    explicit Annee(const std::vector<Rec>& recs) {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        divide = 10;
        QByteArray out;
        liste_noeuds_sections.clear();
        int i = 0;
        for (const Rec& r : recs) {
            Tsection s = Tsection::nouvelle();
            s.voie.assign(r.voie);
            s.longueur = r.longueur;
            s.largeur = r.largeur;
            s.sens = r.sens;
            // Stops at the end of the string, so codes = "0" sets the situation alone and leaves
            // the characteristics as Tsection::nouvelle made them.
            for (int k = 0; r.codes[k]; ++k) s.set_code(k + 1, r.codes[k]);
            const auto b = s.bytes();
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
            Tnoeud_section n;
            n.numero_enregistrement = i++;
            // These values are markers: the tests expect classes 1, 2 or 20 from a query, so 99
            // would betray a node left alone, and width 2 is neither of the widths (3 or 1) in the
            // colour table.
            n.couleur = 13;
            n.epaisseur = 2;
            n.classe = 99;
            n.surface = r.surface;
            liste_noeuds_sections.push_back(n);
        }
        dir.write("2024/sections.dat", out);
        // Every cell a colour of its own: row c, column k gets (c + 2 k) mod 29, widths 3 or 1.
        for (int c = 0; c < kLignesTableCouleurs; ++c)
            for (int k = 0; k < kColonnesTableCouleurs; ++k) {
                // Along a row the colour moves by 2 per column: row 10 starts 10, 12, 14, 16, 18,
                // 20, so a node's colour tells which of the six width classes it was given.
                table_couleurs_classes.couleur[c][k] = static_cast<std::uint8_t>((c + 2 * k) % 29);
                table_couleurs_classes.epaisseur[c][k] = static_cast<std::uint8_t>(k == 5 ? 1 : 3);
            }
        voies_selectionnees = {"D1", "D2"};
        filtre_situation = 0;
        filtre_sens = 0;
        mode_requete = 0;
        caracteristique_requete = 1;
        unite_requete = 1;
        largeur_base = 3.0f;
        requete_et = true;
        selection_multiple.fill(kFinSelection);
        // Both palettes start equal, so a test that alters only one of them can see whether the
        // query brings them back together.
        palette = kPaletteInitiale;
        palette_sauvee = kPaletteInitiale;
    }
};

// The index is not checked, and the reference dies if the list is resized; the tests read through
// it at once and keep none.
const Tnoeud_section& noeud(int i) { return liste_noeuds_sections[static_cast<size_t>(i)]; }

// Records whose lengths are powers of two, so entry 30 tells which passed.
std::vector<Rec> puissances(std::vector<Rec> recs) {
    // Overwrites any length given in the records: 1 m, 2 m, 4 m and so on, in km. Every subset
    // then has a sum of its own, e.g. 5 m can only be records 0 and 2.
    double l = 0.001;
    for (Rec& r : recs) { r.longueur = l; l *= 2; }
    return recs;
}
// Turns km back into whole metres, one bit per record; rounding rather than truncating absorbs the
// error of summing decimal fractions.
int passes(double total) { return static_cast<int>(std::lround(total * 1000)); }

} // namespace

TEST(TypeFiltres, TranslatorsLeaveUnknownIndexesAlone) {
    struct Cas { int index; const char* bas; const char* haut; };
    // The situation bounds are exclusive, as the filter test below shows: index 1 gives "0" and
    // "2", which leaves only code 1. Index 4 is unknown and the strings stay empty.
    for (const Cas& c : {Cas{0, "0", "5"}, Cas{1, "0", "2"}, Cas{2, "1", "3"}, Cas{3, "2", "4"}, Cas{4, "", ""}}) {
        std::string bas, haut;
        TYPE_SITUATION(c.index, bas, haut);
        EXPECT_EQ(bas, c.bas) << c.index;
        EXPECT_EQ(haut, c.haut) << c.index;
    }
    struct CasSens { int index; int bas, haut; };
    for (const CasSens& c : {CasSens{0, 0, 1}, CasSens{1, 0, 0}, CasSens{2, 1, 1}, CasSens{3, 7, 7}}) {
        // Starting from 7, which no known index yields, shows that index 3 writes neither bound.
        // Here the bounds are inclusive: (0, 0) means direction 0 alone.
        std::uint8_t bas = 7, haut = 7;
        TYPE_SENS(c.index, bas, haut);
        EXPECT_EQ(bas, c.bas) << c.index;
        EXPECT_EQ(haut, c.haut) << c.index;
    }
}

TEST(LitFichier, SituationFilterAdmitsCodesStrictlyInside) {
    // Situations 0..5 on records 1, 2, 4, 8, 16, 32 m long.
    Annee a(puissances({{.codes = "0"}, {.codes = "1"}, {.codes = "2"}, {.codes = "3"}, {.codes = "4"}, {.codes = "5"}}));
    struct Cas { int filtre; int attendu; };
    // Filter 0 has the bounds "0" and "5", so situations 1 to 4 pass: 2 + 4 + 8 + 16 = 30 m.
    // Filters 4 and 9 are unknown indexes, and nothing passes.
    for (const Cas& c : {Cas{0, 2 + 4 + 8 + 16}, Cas{1, 2}, Cas{2, 4}, Cas{3, 8}, Cas{4, 0}, Cas{9, 0}}) {
        filtre_situation = static_cast<std::uint8_t>(c.filtre);
        ASSERT_TRUE(lit_fichier());
        EXPECT_EQ(passes(totaux_classes[kTotalFiltre]), c.attendu) << "filtre " << c.filtre;
        EXPECT_EQ(noeud(0).couleur, kCouleurNonRequetee); // situation 0 never passes
    }
}

TEST(LitFichier, DirectionFilter) {
    Annee a(puissances({{.sens = 0}, {.sens = 1}, {.sens = 0}}));
    struct Cas { int filtre; int attendu; };
    // An index past the list keeps (0, 0): direction "Plus" only.
    for (const Cas& c : {Cas{0, 7}, Cas{1, 5}, Cas{2, 2}, Cas{3, 5}}) {
        filtre_sens = static_cast<std::uint8_t>(c.filtre);
        ASSERT_TRUE(lit_fichier());
        EXPECT_EQ(passes(totaux_classes[kTotalFiltre]), c.attendu) << "filtre " << c.filtre;
    }
}

TEST(LitFichier, RoadFilterComparesRawNames) {
    Annee a(puissances({{.voie = "D1"}, {.voie = "D2"}, {.voie = "D1"}, {.voie = "d1"}, {.voie = "D1 "}}));
    struct Cas { std::unordered_set<std::string> voies; int attendu; };
    // Case and trailing spaces count: "d1" passes only when selected by that spelling, and "D1 "
    // (16 m) matches no case here. An empty selection lets no road through, rather than all of
    // them.
    for (const Cas& c : {Cas{{"D1"}, 1 + 4}, Cas{{"D2"}, 2}, Cas{{"D1", "D2", "d1"}, 15}, Cas{{}, 0}}) {
        voies_selectionnees = c.voies;
        ASSERT_TRUE(lit_fichier());
        EXPECT_EQ(passes(totaux_classes[kTotalFiltre]), c.attendu);
    }
}

TEST(LitFichier, SimpleQueryClassesAndUnits) {
    // Characteristic 2 (character 3 of the codes).
    Annee a({{.longueur = 0.1, .codes = "2010000000", .surface = 0.6},
             {.longueur = 0.2, .codes = "2030000000", .surface = 1.0},
             {.longueur = 0.4, .codes = "2000000000", .surface = 2.0},
             {.longueur = 0.8, .codes = "2070000000", .surface = 4.0},
             {.longueur = 1.6, .codes = "2060000000", .surface = 8.0}});
    caracteristique_requete = 2;
    struct Cas { int unite; double c1, c3, c6; double filtre; };
    // Unit 1 sums km, unit 2 sums surfaces times 1000 (0.6 gives 600), unit 3 counts sections. The
    // filter total is always a length, in metres for unit 2 (3100) and in km otherwise. It
    // includes the codes 0 and 7, which belong to no class and so are missing from total_general.
    for (const Cas& c : {Cas{1, 0.1, 0.2, 1.6, 3.1}, Cas{2, 600, 1000, 8000, 3100}, Cas{3, 1, 1, 1, 3.1}}) {
        unite_requete = c.unite;
        ASSERT_TRUE(lit_fichier());
        EXPECT_NEAR(totaux_classes[0], c.c1, 1e-9) << c.unite;
        EXPECT_NEAR(totaux_classes[2], c.c3, 1e-9) << c.unite;
        EXPECT_NEAR(totaux_classes[5], c.c6, 1e-9) << c.unite;
        EXPECT_EQ(totaux_classes[1], 0.0);
        EXPECT_NEAR(totaux_classes[kTotalFiltre], c.filtre, 1e-9);
        EXPECT_NEAR(total_general, c.c1 + c.c3 + c.c6, 1e-9);
    }
    EXPECT_EQ(noeud(0).classe, 1);
    // The table row is the characteristic and the column is the class less one, as with the
    // totals: class 3 is column 2.
    EXPECT_EQ(noeud(0).couleur, table_couleurs_classes.couleur[2][0]);
    EXPECT_EQ(noeud(1).classe, 3);
    EXPECT_EQ(noeud(1).couleur, table_couleurs_classes.couleur[2][2]);
    EXPECT_EQ(noeud(4).epaisseur, 1); // cell (2, 5) is one pixel wide
    // "0" and "7" leave silver, class 20.
    for (int i : {2, 3}) {
        EXPECT_EQ(noeud(i).couleur, kCouleurSansClasse);
        EXPECT_EQ(noeud(i).classe, 20);
        EXPECT_EQ(noeud(i).epaisseur, 2);
    }
}

TEST(LitFichier, WidthClassesAroundTheBase) {
    struct Cas { double largeur; int classe; };
    // With the base b = 3.0 the lower limits are b + 2, b + 1.5, b + 1, b + 0.5 and b, each
    // included in its class: 4.5 is in class 1, 4.0 in class 2, and everything under 3.0 in class
    // 5.
    const std::vector<Cas> cas = {{5.0, 0}, {4.99, 1}, {4.5, 1}, {4.0, 2}, {3.5, 3}, {3.0, 4}, {2.99, 5}, {0, 5}};
    std::vector<Rec> recs;
    for (const Cas& c : cas) recs.push_back({.longueur = 0.5, .largeur = c.largeur, .surface = c.largeur * 0.5});
    Annee a(recs);
    caracteristique_requete = kCaracteristiqueLargeur;
    ASSERT_TRUE(lit_fichier());
    std::array<double, 6> attendu{};
    for (size_t i = 0; i < cas.size(); ++i) {
        EXPECT_EQ(noeud(static_cast<int>(i)).couleur, table_couleurs_classes.couleur[10][cas[i].classe]) << cas[i].largeur;
        // A width query shows its class only through colour and totals; the node's class field
        // stays at 20, the value for no class.
        EXPECT_EQ(noeud(static_cast<int>(i)).classe, 20) << cas[i].largeur;
        attendu[static_cast<size_t>(cas[i].classe)] += 0.5;
    }
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(totaux_classes[k], attendu[k], 1e-9) << k;

    // The base moved to 4.0: 5.0 falls in [b + 1, b + 1.5).
    largeur_base = 4.0f;
    ASSERT_TRUE(lit_fichier());
    EXPECT_EQ(noeud(0).couleur, table_couleurs_classes.couleur[10][2]);

    // Counted in units, a width query adds nothing.
    unite_requete = 3;
    ASSERT_TRUE(lit_fichier());
    EXPECT_EQ(total_general, 0.0);
    // All eight sections of 0.5 km still pass the filters, so this total is 4.0 km even though no
    // class received anything.
    EXPECT_NEAR(totaux_classes[kTotalFiltre], 4.0, 1e-9);
}

TEST(LitFichier, MultipleQueryGroups) {
    // Characteristic 3 is character 4, characteristic 5 character 6.
    Annee a(puissances({{.codes = "2001010000"},   // c3=1, c5=1
                        {.codes = "2002020000"},   // c3=2, c5=2
                        {.codes = "2003010000"},   // c3=3, c5=1
                        {.codes = "2000010000"},   // c3=0, c5=1
                        {.codes = "2002010000"}})); // c3=2, c5=1
    mode_requete = 2;
    unite_requete = 2; // a multiple query stays in km whatever the last unit
    // Dialog entries: 4 (c - 1) + (k - 1).
    const std::array<std::int32_t, 11> choix{8, 9, 16, -6, -6, -6, -6, -6, -6, -6, -6};
    struct Cas { bool et; std::array<std::int32_t, 11> sel; int retenus; };
    const std::vector<Cas> cas = {
        {true, choix, 1 + 16},                 // (c3 = 1 or 2) and c5 = 1
        {false, choix, 1 + 2 + 4 + 8 + 16},    // (c3 = 1 or 2) or c5 = 1
        {true, {8, -6, -6, -6, -6, -6, -6, -6, -6, -6, -6}, 1},
        {true, {-6, -6, -6, -6, -6, -6, -6, -6, -6, -6, -6}, 0},
        {false, {-6, 8, -6, -6, -6, -6, -6, -6, -6, -6, -6}, 0}, // the first -6 ends the list
    };
    for (const Cas& c : cas) {
        requete_et = c.et;
        selection_multiple = c.sel;
        ASSERT_TRUE(lit_fichier());
        // The totals sit the other way round from the classes: retained sections have class 1 but
        // add to entry 1, the others have class 2 and add to entry 0.
        EXPECT_EQ(passes(totaux_classes[1]), c.retenus);
        EXPECT_EQ(passes(totaux_classes[0]), 31 - c.retenus);
        EXPECT_EQ(passes(total_general), 31);
        // The shared selection keeps the dialog's entries.
        EXPECT_EQ(selection_multiple, c.sel);
        for (int i = 0; i < 5; ++i) {
            // The expected sum doubles as a bit mask: 1 + 16 = 17 has bits 0 and 4 set, so nodes 0
            // and 4 are retained.
            const bool retenu = (c.retenus >> i) & 1;
            EXPECT_EQ(noeud(i).classe, retenu ? 1 : 2) << i;
            EXPECT_EQ(noeud(i).couleur, retenu ? table_couleurs_classes.couleur[8][0] : kCouleurSansClasse) << i;
        }
    }
}

TEST(LitFichier, RestoresPaletteAndKeepsClassOfFilteredOut) {
    Annee a({{.voie = "D9", .codes = "2100000000"}, {.codes = "2100000000"}});
    // Road D9 is not selected, so this node is filtered out: its colour must be replaced while its
    // class survives.
    liste_noeuds_sections[0].classe = 42;
    liste_noeuds_sections[0].couleur = 5;
    palette[3] = 0x123456;
    ASSERT_TRUE(lit_fichier());
    EXPECT_EQ(palette, palette_sauvee);
    EXPECT_EQ(noeud(0).couleur, kCouleurNonRequetee);
    EXPECT_EQ(noeud(0).classe, 42);
    EXPECT_EQ(noeud(1).classe, 1);
}

TEST(LitFichier, NodeListShorterOrLongerThanFile) {
    Annee a(puissances({{}, {}, {}}));
    // Records and nodes are paired by position, and a record without a node is left out of the
    // totals too: 1 + 2 = 3 m instead of 7.
    liste_noeuds_sections.resize(2);
    ASSERT_TRUE(lit_fichier());
    EXPECT_EQ(passes(totaux_classes[kTotalFiltre]), 3); // the third record has no node
    liste_noeuds_sections.resize(5);
    liste_noeuds_sections[4].couleur = 77;
    ASSERT_TRUE(lit_fichier());
    EXPECT_EQ(passes(totaux_classes[kTotalFiltre]), 7);
    EXPECT_EQ(noeud(4).couleur, 77); // past the file: untouched
}

TEST(LitFichier, EmptyOrMissingFile) {
    Annee a({});
    // A leftover from an earlier query: even an empty file must clear the totals, and it counts as
    // success, unlike a missing one.
    totaux_classes[3] = 9;
    EXPECT_TRUE(lit_fichier());
    EXPECT_EQ(total_general, 0.0);
    EXPECT_EQ(totaux_classes[3], 0.0);
    QFile::remove(a.dir.file("2024/sections.dat"));
    EXPECT_FALSE(lit_fichier());
}

// A read that stops short is a failure, never a query over part of the file.
TEST(LitFichier, FileShrinkingDuringTheReadFails) {
    Annee a({{}, {}, {}});
    // Must be in place before the query, so that the error message is recorded in shown and can be
    // checked.
    msg::Scripted m;
    const QString chemin = a.dir.file("2024/sections.dat");
    bool coupe = false;
    EXPECT_FALSE(lit_fichier([&](std::int64_t, std::int64_t) {
        // Another program cuts the file once the read has begun.
        if (!coupe) coupe = QFile::resize(chemin, Tsection::kSize);
    }));
    EXPECT_TRUE(coupe);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.startsWith("Erreur de lecture du fichier ")) << m.shown[0].text.toStdString();
}

TEST(LitFichier, GaugeGoesToTheLastRecord) {
    std::vector<Rec> recs(7000);
    Annee a(recs);
    std::vector<std::pair<std::int64_t, std::int64_t>> vu;
    ASSERT_TRUE(lit_fichier([&](std::int64_t p, std::int64_t t) { vu.emplace_back(p, t); }));
    // Progress comes in a few steps, not once per record. The position is a zero-based record
    // index and the total a count, so the last call for 7000 records reports 6999.
    ASSERT_EQ(vu.size(), 3u);
    EXPECT_EQ(vu[0].first, 70);
    EXPECT_EQ(vu[0].second, 7000);
    EXPECT_EQ(vu[1].first, 3499);
    EXPECT_EQ(vu[2].first, 6999);
}
