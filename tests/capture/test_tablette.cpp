// The presses of the class-button panel worked on a recording without any
// window: class cuts, point events, PR crossings, widths, the checks that
// refuse a press, the rows configur.ini shows and the layout by preset.
#include <gtest/gtest.h>

#include <cmath>

#include "aide_saisie.h"
#include "capture/u_tablette.h"
#include "platform/messages.h"
#include "platform/son.h"
#include "support/test_support.h"

using namespace aide;

namespace {

class Tablette : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        messages.setFallback(msg::Answer::Yes);
    }
    void TearDown() override { remet_saisie(); }

    // The buffer loaded as `etat` in the mode of `tag`, recording from its start.
    void demarre(const std::vector<Tsection>& tampon, const QString& etat = QStringLiteral("Ouvrir"),
                 int tag = kTagOdometreSeul) {
        charge_tampon(tampon);
        etat_feuille = etat;
        choisit_mode_saisie(tag);
        distance_courante = QString::number(std::lround(tampon.front().pk_debut * 1000));
        ASSERT_TRUE(e.debute());
    }
    void lis(int metres) {
        distance_courante = QString::number(metres);
        horloge.advance(0.2);
        e.tick();
    }

    clk::Fake horloge;
    msg::Scripted messages;
    son::Compteur sons;
    VueEssai vue;
    Tenregistrement e{&vue};
    ReglesTablette t{e};
};

std::vector<Tsection> ouverte_3() {
    return {rec("B", "01", 0, 0.4), rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2)};
}

TEST_F(Tablette, AClassPress30MetresIntoA400MetreSectionCutsThereAndCodesTheNewSection) {
    demarre(ouverte_3());
    lis(30);
    vue.boutons = {{"l02c1", false}, {"l02c2", true}};
    ASSERT_TRUE(t.classe(3, 2, true));
    EXPECT_EQ(nb_sections, 4);
    EXPECT_EQ(section_courante, 2);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.03f);
    EXPECT_NE(feuille_sections[1].code(3), '2'); // the old class stays on the part before
    lis(31);
    EXPECT_EQ(e.section_affichee.code(3), '2');

    // Pressed again: released, a cut, the row's code back to "0".
    lis(60);
    vue.boutons = {{"l02c1", false}, {"l02c2", false}};
    ASSERT_TRUE(t.classe(3, 2, false));
    EXPECT_EQ(nb_sections, 5);
    EXPECT_EQ(feuille_sections[2].code(3), '2');
    EXPECT_FLOAT_EQ(feuille_sections[2].pk_fin, 0.06f);
    EXPECT_EQ(e.section_affichee.code(3), '0');
    lis(61);
    EXPECT_EQ(e.section_affichee.code(3), '0');
}

TEST_F(Tablette, AClassPressCutsAtTheAcceptedDistanceNotAtAWildReading) {
    demarre(ouverte_3());
    lis(30);
    // A reading the follow refused (a jump of more than 1 km) is not where the section is cut.
    lis(2500);
    distance_courante = QStringLiteral("2500");
    ASSERT_TRUE(t.classe(3, 1, true));
    EXPECT_EQ(nb_sections, 4);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.03f);
}

TEST_F(Tablette, AClassPressWithinAMetreOfTheStartDoesNotCut) {
    demarre(ouverte_3());
    lis(1);
    ASSERT_TRUE(t.classe(3, 1, true));
    EXPECT_EQ(nb_sections, 3);
}

TEST_F(Tablette, PressesAreRefusedOutsideARecordingAndWithAStrayOdometer) {
    charge_tampon(ouverte_3());
    choisit_mode_saisie(kTagOdometreSeul);
    bool relache = false;
    EXPECT_FALSE(t.classe(3, 1, true));
    EXPECT_FALSE(t.ponctuel(5, 1, true, relache));
    double h = 0;
    EXPECT_FALSE(t.pr(3, h));
    EXPECT_FALSE(t.largeur(1));
    EXPECT_EQ(sons.simples, 4);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(nb_sections, 3);

    demarre(ouverte_3());
    distance_courante = QStringLiteral("6000"); // raw reading 6 km from the section start
    EXPECT_FALSE(t.classe(3, 1, true));
    EXPECT_TRUE(messages.saw(QStringLiteral("Verifier odomètre, marche arrière ?")));
    EXPECT_EQ(nb_sections, 3);
}

TEST_F(Tablette, APointEventInsertsAZeroLengthRecordAndASecondPressJoinsIt) {
    caracteristiques_unitaires[4] = 1;
    demarre(ouverte_3());
    lis(100);
    bool relache = false;
    ASSERT_TRUE(t.ponctuel(5, 1, true, relache));
    EXPECT_TRUE(relache);
    ASSERT_EQ(nb_sections, 5);
    EXPECT_EQ(section_courante, 3);
    EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.1f);
    EXPECT_NEAR(feuille_sections[1].longueur, 0.1, 1e-6);
    const Tsection& point = feuille_sections[2];
    EXPECT_FLOAT_EQ(point.pk_debut, 0.1f);
    EXPECT_FLOAT_EQ(point.pk_fin, 0.1f);
    EXPECT_EQ(point.longueur, 0);
    EXPECT_EQ(point.code(5), '1');
    EXPECT_FLOAT_EQ(e.section_affichee.pk_debut, 0.1f);
    EXPECT_NE(e.section_affichee.code(5), '1');

    e.distance_km = 0.1005f; // half a metre on
    ASSERT_TRUE(t.ponctuel(5, 2, true, relache));
    EXPECT_EQ(nb_sections, 5);
    EXPECT_EQ(feuille_sections[2].code(5), '2');
}

TEST_F(Tablette, InTheManualModeAPointNeedsAZeroLengthSection) {
    caracteristiques_unitaires[4] = 1;
    std::vector<Tsection> f = ouverte_3();
    f[1].pk_fin = f[1].pk_debut;
    f[1].longueur = 0;
    demarre(f, QStringLiteral("Ouvrir"), kTagManuel);
    bool relache = false;
    ASSERT_TRUE(t.ponctuel(5, 2, true, relache));
    EXPECT_TRUE(messages.saw(QStringLiteral("Impossible de metre un ponctuel sur une section >0 m")));
    EXPECT_EQ(e.section_affichee.code(5), '0');
    EXPECT_TRUE(relache); // left down, the next tick would write the point back
    e.suivant();
    ASSERT_TRUE(t.ponctuel(5, 2, true, relache));
    EXPECT_EQ(e.section_affichee.code(5), '2');
    ASSERT_TRUE(t.classe(3, 1, true)); // class buttons write their level at once
    EXPECT_EQ(e.section_affichee.code(3), '1');
    EXPECT_EQ(nb_sections, 3);
}

TEST_F(Tablette, APrPressInsertsThePrRecordAndRenumbersTheRest) {
    demarre(ouverte_3());
    lis(200);
    horloge.advance(3);
    double heure = -1;
    ASSERT_TRUE(t.pr(12, heure));
    EXPECT_DOUBLE_EQ(heure, horloge.seconds());
    ASSERT_EQ(nb_sections, 5);
    const int k = section_courante - 1;
    ASSERT_EQ(k, 2);
    const Tsection& p = feuille_sections[static_cast<size_t>(k)];
    EXPECT_EQ(p.pr, 12);
    EXPECT_EQ(p.point_pr, 1);
    EXPECT_EQ(p.abscisse_pr, 0);
    EXPECT_EQ(p.longueur, 0);
    EXPECT_FLOAT_EQ(p.pk_debut, 0.2f);
    EXPECT_FLOAT_EQ(p.pk_fin, 0.2f);
    EXPECT_EQ(feuille_sections[1].pr, 0);
    for (int i = k; i <= nb_sections; ++i) EXPECT_EQ(feuille_sections[static_cast<size_t>(i)].pr, 12) << i;
    EXPECT_EQ(e.section_affichee.pr, 12);
    EXPECT_FLOAT_EQ(e.section_affichee.pk_debut, 0.2f);
    EXPECT_EQ(e.section_affichee.abscisse_pr, 0);
    EXPECT_EQ(pr_futur_suivant(12, 0), 13);
    EXPECT_FALSE(bouton_pr_revient(heure, heure + 4.3));
    EXPECT_TRUE(bouton_pr_revient(heure, heure + 4.4));
}

TEST_F(Tablette, FuturPrStaysWithin0And600AndAPressWithoutANumberCutsNothing) {
    EXPECT_EQ(pr_futur_suivant(600, 0), 600);
    EXPECT_EQ(pr_futur_suivant(0, 1), 0);
    EXPECT_EQ(pr_futur_suivant(7, 1), 6);
    EXPECT_EQ(pr_futur_borne(-1), 0);
    EXPECT_EQ(pr_futur_borne(601), 600);
    demarre(ouverte_3());
    lis(200);
    double heure = -1;
    EXPECT_FALSE(t.pr(-1, heure));
    EXPECT_FALSE(t.pr(601, heure));
    EXPECT_EQ(sons.simples, 2);
    EXPECT_EQ(nb_sections, 3);
    EXPECT_EQ(heure, -1);
}

// Near the room of a sheet both records of a point or a PR fit, or nothing changes.
TEST_F(Tablette, APointOrAPrNeedsRoomForBothRecords) {
    struct Cas {
        int sections;
        bool pr;
        bool entre;
    };
    for (const Cas c : {Cas{3489, false, false}, Cas{3489, true, false}, Cas{3488, false, true}, Cas{3488, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.sections << (c.pr ? " PR" : " point"));
        remet_saisie();
        caracteristiques_unitaires[4] = 1;
        messages.shown.clear();
        sons.simples = 0;
        demarre(feuille("B", "01", 0, c.sections, 0.1));
        lis(50);
        const Tsection avant_1 = feuille_sections[1];
        double heure = -1;
        bool relache = false;
        const bool fait = c.pr ? t.pr(4, heure) : t.ponctuel(5, 1, true, relache);
        EXPECT_EQ(fait, c.entre);
        if (c.entre) {
            EXPECT_EQ(nb_sections, c.sections + 2);
            EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 0.05f);
            EXPECT_LE(section_courante, nb_sections);
        } else {
            EXPECT_EQ(nb_sections, c.sections);
            EXPECT_EQ(section_courante, 1);
            EXPECT_EQ(feuille_sections[1].bytes(), avant_1.bytes());
            EXPECT_EQ(sons.simples, 1);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("Feuille pleine")));
        }
    }
}

// The vehicle stops where the 20 m rule has just cut a new sheet, and the
// PR (or a point event) is entered there: one record of no length goes in,
// the PR (or the point), and no empty section before it.
TEST_F(Tablette, APrOrAPointWhereTheSectionWasJustCutInsertsOneRecord) {
    for (const bool pr : {true, false}) {
        SCOPED_TRACE(pr ? "PR" : "point");
        remet_saisie();
        caracteristiques_unitaires[4] = 1;
        demarre(feuille("B", "02", 2, 30), QStringLiteral("Nouvelle"));
        lis(2010);
        lis(2021); // more than 20 m: cut at 2.021 km
        ASSERT_EQ(nb_sections, 31);
        ASSERT_FLOAT_EQ(e.section_affichee.pk_debut, 2.021f);
        double heure = -1;
        bool relache = false;
        ASSERT_TRUE(pr ? t.pr(8, heure) : t.ponctuel(5, 1, true, relache));
        ASSERT_EQ(nb_sections, 32);
        EXPECT_FLOAT_EQ(feuille_sections[1].pk_fin, 2.021f);
        const Tsection& p = feuille_sections[2];
        EXPECT_EQ(p.longueur, 0);
        EXPECT_FLOAT_EQ(p.pk_debut, 2.021f);
        EXPECT_EQ(p.point_pr, pr ? 1 : 0);
        EXPECT_EQ(pr ? p.pr : p.code(5), pr ? 8 : '1');
        EXPECT_EQ(section_courante, 3);
        EXPECT_FLOAT_EQ(feuille_sections[3].pk_debut, 2.021f);
        EXPECT_FLOAT_EQ(feuille_sections[3].pk_fin, 3.0f);
        // Every record but the one entered has a length.
        for (int i = 1; i <= nb_sections; ++i) {
            const Tsection& s = feuille_sections[static_cast<size_t>(i)];
            if (i == 2) continue;
            EXPECT_GT(metres_pk(s.pk_fin), metres_pk(s.pk_debut)) << i;
        }
    }
}

TEST_F(Tablette, WidthsStepWithin0And100) {
    struct Cas {
        double depart;
        int tag;
        bool accepte;
        double arrivee;
    };
    for (const Cas c : {Cas{99.5, 1, false, 99.5}, Cas{99.5, 3, true, 99.6}, Cas{0.0, 4, false, 0.0},
                        Cas{0.0, 3, true, 0.1}, Cas{5.0, 2, true, 4.0}, Cas{99.0, 1, true, 100.0}, Cas{0.5, 2, false, 0.5}}) {
        SCOPED_TRACE(testing::Message() << c.depart << " tag " << c.tag);
        remet_saisie();
        sons.simples = 0;
        demarre(ouverte_3());
        e.section_affichee.largeur = c.depart;
        EXPECT_EQ(t.largeur(c.tag), c.accepte);
        EXPECT_NEAR(e.section_affichee.largeur, c.arrivee, 1e-5);
        EXPECT_EQ(sons.simples, c.accepte ? 0 : 1);
    }
}

TEST(ConfigSaisie, RowsHiddenOnlyByZeroAndSaveWritesTheTenKeys) {
    testsupport::Scratch scratch;
    const QString fichier = scratch.file(QStringLiteral("configur.ini"));
    RangeesVisibles v = lit_config_saisie(fichier);
    for (bool b : v) EXPECT_TRUE(b);
    testsupport::writeAll(fichier, QByteArray("[CONFIG_SAISIE]\r\n3=0\r\n10=0\r\n5=x\r\n"));
    v = lit_config_saisie(fichier);
    EXPECT_FALSE(v[3]);
    EXPECT_FALSE(v[0]);
    EXPECT_TRUE(v[5]);
    EXPECT_TRUE(v[1]);
    v[7] = false;
    ASSERT_TRUE(ecrit_config_saisie(fichier, v));
    const QByteArray ecrit = testsupport::readAll(fichier);
    for (int i = 1; i <= 10; ++i) {
        const bool montre = i != 3 && i != 10 && i != 7;
        EXPECT_TRUE(ecrit.contains(QByteArray::number(i) + "=" + (montre ? "1" : "0"))) << i;
    }
    EXPECT_EQ(lit_config_saisie(fichier), v);
}

TEST(DispositionTablette, Q7tpGivesRowFiveFourButtonsOnTwoLines) {
    choisit_jeu_libelles(QString());
    DispositionTablette d = disposition_tablette(QString());
    const RangeeDisposition& r5 = d.rangees[4];
    EXPECT_EQ(r5.hauteur, 50);
    int visibles = 0;
    for (const auto& b : r5.boutons) visibles += b.visible;
    EXPECT_EQ(visibles, 2);

    choisit_jeu_libelles(kDepartementQ7TP);
    d = disposition_tablette(kDepartementQ7TP);
    const RangeeDisposition& q = d.rangees[4];
    EXPECT_EQ(q.hauteur, 100);
    EXPECT_EQ(q.couleur, 0xFFFF00u);
    ASSERT_EQ(q.boutons.size(), 4u);
    for (const auto& b : q.boutons) EXPECT_TRUE(b.visible) << b.nom.toStdString();
    EXPECT_EQ(q.boutons[0].gauche, 111);
    EXPECT_EQ(q.boutons[1].gauche, 200);
    EXPECT_EQ(q.boutons[2].haut, 50);
    EXPECT_EQ(q.boutons[3].haut, 50);
    EXPECT_EQ(q.boutons[3].gauche, 200);
    EXPECT_EQ(d.rangees[0].couleur, 0x0F87FFu);
    choisit_jeu_libelles(QString());
}

} // namespace

// The panel scaled within the screen: it keeps its place while it fits,
// moves up but never above the PR read-outs (nor above where the user put
// it), and stops growing in height when the screen has no more room.
TEST(CadreTablette, KeepsItsPlaceAndNeverClimbsOverTheReadOuts) {
    const double plus2 = 100.0 / 81.0; // "+" twice
    struct Cas {
        const char* nom;
        double echelle;
        QPoint place;
        QRect ecran;
        QRect cadre;
        bool ecrase; // the height stopped growing
    } cas[] = {
        {"1024 at scale 1", 1.0, {0, 150}, {0, 0, 1024, 768}, {0, 150, 288, 615}, false},
        {"1024 plus twice", plus2, {0, 150}, {0, 0, 1024, 768}, {0, 150, 356, 618}, true},
        {"1280 plus once", 10.0 / 9.0, {0, 150}, {0, 0, 1280, 800}, {0, 150, 320, 650}, true},
        {"1280x1024 plus twice", plus2, {0, 150}, {0, 0, 1280, 1024}, {0, 150, 356, 759}, false},
        {"dragged lower: moves up to fit", plus2, {0, 300}, {0, 0, 1280, 1024}, {0, 265, 356, 759}, false},
        {"dragged higher: stays there", 1.0, {10, 40}, {0, 0, 1024, 768}, {10, 40, 288, 615}, false},
        {"dragged right: back on screen", plus2, {900, 150}, {0, 0, 1024, 768}, {668, 150, 356, 618}, true},
        {"short screen: squeezed", 1.0, {0, 150}, {0, 0, 1024, 700}, {0, 150, 288, 550}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const CadreTablette r = cadre_tablette(c.echelle, c.place, c.ecran);
        EXPECT_EQ(r.cadre, c.cadre);
        EXPECT_DOUBLE_EQ(r.echelle_x, c.echelle);
        if (c.ecrase) EXPECT_LT(r.echelle_y, r.echelle_x);
        else EXPECT_DOUBLE_EQ(r.echelle_y, r.echelle_x);
        EXPECT_TRUE(c.ecran.contains(r.cadre));
    }
}

// "+" stops where the panel would leave the live diagram and the map too
// little of the screen; "-" then makes it smaller at once.
TEST(CadreTablette, GrowsNoWiderThanLeavesTheDiagramAndTheMapTheirRoom) {
    for (const QRect ecran : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 800)}) {
        SCOPED_TRACE(ecran.width());
        const int maxi = ecran.width() - kPlaceDroiteTablette - 2;
        const CadreTablette r = cadre_tablette(4.0, kPlaceTablette, ecran);
        EXPECT_EQ(r.cadre.width(), maxi);
        EXPECT_DOUBLE_EQ(r.echelle_x, static_cast<double>(maxi) / kTailleTablette.width());
        EXPECT_LE(r.echelle_y, r.echelle_x);
        EXPECT_EQ(gauche_droite_tablette(ecran, r.cadre), maxi + 2);
    }
}

// The live diagram and the docked map: 290 px in, right of the panel at its
// own size; 2 px right of an enlarged panel at the left; where they were
// when the panel is dragged away to the right; never closer than 320 px to
// the screen's right edge.
TEST(CadreTablette, TheDiagramAndTheMapStartRightOfThePanel) {
    struct Cas {
        const char* nom;
        QRect ecran;
        QRect tablette;
        int gauche;
    } cas[] = {
        {"no panel", {0, 0, 1024, 768}, {}, 290},
        {"panel at its size", {0, 0, 1024, 768}, {0, 150, 288, 615}, 290},
        {"plus once at 1280", {0, 0, 1280, 800}, {0, 150, 320, 650}, 322},
        {"plus twice at 1024", {0, 0, 1024, 768}, {0, 150, 356, 618}, 358},
        {"dragged a little right", {0, 0, 1024, 768}, {100, 150, 288, 615}, 390},
        {"dragged away to the right", {0, 0, 1024, 768}, {668, 150, 356, 618}, 290},
        {"wider than leaves room", {0, 0, 1024, 768}, {0, 150, 900, 618}, 704},
        {"a second screen", {1280, 0, 1024, 768}, {1280, 150, 356, 618}, 1638},
        {"a second screen, no panel", {1280, 0, 1024, 768}, {}, 1570},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const int g = gauche_droite_tablette(c.ecran, c.tablette);
        EXPECT_EQ(g, c.gauche);
        // The docked map: from there to the screen's right edge, from 317 px
        // down to 2 px above its bottom.
        const QRect carte = cadre_carte_saisie(c.ecran, g);
        EXPECT_EQ(carte, QRect(g, c.ecran.top() + 317, c.ecran.right() - g + 1, c.ecran.height() - 317 - 2));
    }
}
