// What the statistics chart shows after a query, from the query state.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <limits>

#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "outputs/u_graphi.h"

namespace {

// A query state set in code: palette and colour table as at an open,
// characteristic 2 with its classes coloured 4, 8, 1, 9.
class EtatGraphique : public ::testing::Test {
protected:
    void SetUp() override {
        ::palette = kPaletteInitiale;
        table_couleurs_classes = {};
        // Other rows get 1, 2, 3, 4 in their first columns, while row 2 gets 4, 8, 1, 9 below.
        // These differ in all four places, so a chart reading the row of another characteristic
        // fails the colour checks.
        for (int c = 0; c < kLignesReglages; ++c)
            for (int k = 0; k < kColonnesReglages; ++k) table_couleurs_classes.couleur[c][k] = std::uint8_t(k + 1);
        table_couleurs_classes.couleur[2][0] = 4;
        table_couleurs_classes.couleur[2][1] = 8;
        table_couleurs_classes.couleur[2][2] = 1;
        table_couleurs_classes.couleur[2][3] = 9;
        table_couleurs_classes.couleur[8][0] = 11;
        totaux_classes.fill(0);
        total_general = 0;
        caracteristique_requete = 2;
        mode_requete = 0;
        annee_ouverte = "2024";
    }
    // The query state is global and outlives the fixture, so it is put back to no query, -1, and
    // to zero totals for whatever test runs next.
    void TearDown() override {
        mode_requete = -1;
        caracteristique_requete = 0;
        totaux_classes.fill(0);
        total_general = 0;
    }
    // The number of legend lines matters beyond the text: in a simple query it decides how many
    // bars are drawn, here n.
    static SourceGraphique source(int n) {
        SourceGraphique s;
        s.titre = "FISSURES";
        s.situation = "Tout (Vl Vr Bidi) (Deux sens)";
        s.voie = "TOUT";
        for (int i = 0; i < n; ++i) s.lignes << QStringLiteral("classe %1").arg(i);
        return s;
    }
    // googletest builds a new fixture object for each test, so the chart starts with its default
    // settings every time.
    Graphique chart;
};

} // namespace

TEST_F(EtatGraphique, RequeteSimpleValeursCouleursEtAxe) {
    totaux_classes[0] = 12.5;
    totaux_classes[1] = 3;
    totaux_classes[2] = 0;
    totaux_classes[3] = 25.25;
    totaux_classes[4] = 99; // no legend line for it
    // 12.5 + 3 + 0 + 25.25: the 99 of the class without a legend line is not part of it.
    total_general = 40.75;
    // The third argument is the kind of the previous query and the fourth the unit. Going from -1
    // to the current mode 0 counts as a change of kind, which is what sets the layout values
    // checked at the end.
    const TextesGraphique t = complete_Graphique(source(4), chart, -1, 1);
    ASSERT_EQ(chart.nbPoints(), 4);
    EXPECT_EQ(chart.valeur(0), 12.5);
    EXPECT_EQ(chart.valeur(3), 25.25);
    EXPECT_EQ(chart.adm(Graphique::kAxeMin), 0.0);
    // The largest of the plotted bars, not the 99 in totaux_classes[4].
    EXPECT_EQ(chart.adm(Graphique::kAxeMax), 25.25);
    EXPECT_EQ(chart.adm(Graphique::kAxePas), 2.0);
    EXPECT_FALSE(chart.bloc_ouvert());
    // Bar i and legend line i in the colour of class i.
    const int couleurs[] = {4, 8, 1, 9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chart.couleur(i), vers_qcolor(::palette[couleurs[i]])) << i;
        EXPECT_EQ(couleur_ligne_graphique(i), ::palette[couleurs[i]]) << i;
    }
    EXPECT_EQ(t.lignes, source(4).lignes);
    EXPECT_EQ(t.caracteristique, "FISSURES");
    EXPECT_EQ(t.annee, "2024");
    EXPECT_EQ(t.voie, "TOUT");
    EXPECT_EQ(t.largeur_liste, 220);
    // The number has three decimals and is padded to 8 characters, hence the two spaces before
    // 40.750.
    EXPECT_EQ(t.total, "TOTAL:  40.750 Km");
    // The kind changed: the chart's kind and flags, its right gap, the legend's left.
    EXPECT_TRUE(t.mode_change);
    EXPECT_EQ(t.gauche_legende, 410);
    EXPECT_EQ(chart.ChartType(), 5);
    EXPECT_EQ(chart.Type_(), 0x01E1E105);
    EXPECT_EQ(chart.CustTool(), 0x16CE0980);
    EXPECT_EQ(chart.RightGap(), 223);
    EXPECT_EQ(chart.Decimals(), 3);
}

// Within one kind of query the settings the user may have changed stay.
TEST_F(EtatGraphique, MemeGenreDeRequeteGardeLesReglages) {
    // This first call, coming from -1, applies the defaults; the settings changed after it play
    // the part of the user's own.
    complete_Graphique(source(2), chart, -1, 1);
    chart.setRightGap(50);
    chart.setChartType(7);
    chart.setDecimals(0);
    const TextesGraphique t = complete_Graphique(source(2), chart, 0, 1);
    EXPECT_FALSE(t.mode_change);
    // An empty value rather than a position: there is no new place for the legend when the kind
    // stays the same.
    EXPECT_FALSE(t.gauche_legende.has_value());
    EXPECT_EQ(chart.RightGap(), 50);
    EXPECT_EQ(chart.ChartType(), 7);
    // The exception among the settings: the decimals were put to 0 above and come back to 3
    // although the kind has not changed.
    EXPECT_EQ(chart.Decimals(), 3);
    mode_requete = 2;
    // Previous kind 0, current mode 2: the gap of 50 and the type 7 kept by the call before are
    // now replaced.
    const TextesGraphique m = complete_Graphique(source(2), chart, 0, 1);
    EXPECT_TRUE(m.mode_change);
    EXPECT_EQ(m.gauche_legende, 245);
    EXPECT_EQ(chart.RightGap(), 384);
    EXPECT_EQ(chart.ChartType(), 5);
    EXPECT_EQ(m.largeur_liste, 387);
}

// All totals 0, a query that keeps nothing, a legend without lines: axis
// maximum 0, and the painted chart has no bar and no value that is not a number.
TEST_F(EtatGraphique, TotauxNulsEtGraphiqueVide) {
    for (int n : {0, 3}) {
        SCOPED_TRACE(n);
        Graphique g;
        complete_Graphique(source(n), g, -1, 1);
        EXPECT_EQ(g.nbPoints(), n);
        // With all bars at 0 the maximum stays 0, so the drawing has to cope with an axis of no
        // extent.
        EXPECT_EQ(g.adm(Graphique::kAxeMax), 0.0);
        QImage img(632, 305, QImage::Format_RGB32);
        // Magenta is neither the red searched for nor the black of the axis, so a pixel that was
        // not painted cannot pass for either.
        img.fill(Qt::magenta);
        {
            // The inner block ends the painter before the pixels of the image are read.
            QPainter p(&img);
            g.paint(p, img.rect());
        }
        const QRgb rouge = qRgb(255, 0, 0); // class 1's colour
        bool barre = false;
        for (int y = 0; y < img.height() && !barre; ++y)
            for (int x = 0; x < img.width() && !barre; ++x) barre = img.pixel(x, y) == rouge;
        EXPECT_FALSE(barre);
        // Just left of the plot area the axis must be black; this proves that something was
        // painted, so the absence of red is not due to an empty drawing.
        EXPECT_EQ(img.pixel(g.zone_trace(img.rect()).left() - 1, 150), qRgb(0, 0, 0));
    }
    mode_requete = 2;
    Graphique g;
    complete_Graphique(source(0), g, 0, 1);
    // A multiple query has its two bars, not retained and retained, even with no legend line,
    // whereas a simple one has a bar per line.
    EXPECT_EQ(g.nbPoints(), 2);
    EXPECT_EQ(g.adm(Graphique::kAxeMax), 0.0);
}

TEST_F(EtatGraphique, TotalNonNumeriqueLaisseDeCote) {
    // NaN is put first because a maximum that started from it would keep it: comparisons with NaN
    // are false, so 7 would not replace it.
    totaux_classes[0] = std::numeric_limits<double>::quiet_NaN();
    totaux_classes[1] = 7;
    complete_Graphique(source(2), chart, -1, 1);
    EXPECT_EQ(chart.adm(Graphique::kAxeMax), 7.0);
}

TEST_F(EtatGraphique, RequeteMultipleLignesValeursEtCouleurs) {
    mode_requete = 2;
    totaux_classes[0] = 1234.5;
    totaux_classes[1] = 17.125;
    total_general = 1251.625;
    SourceGraphique s;
    s.titre = QString::fromUtf8("Requête Multiple");
    s.lignes = QStringList{"  FISSURES  classe 2", "Et FAIENCAGE classe 1"};
    // Unit 2 is passed although this is a multiple query, to show at the end that the total stays
    // in kilometres.
    const TextesGraphique t = complete_Graphique(s, chart, 0, 2);
    // Two result lines and a heading come before the lines of the source. Both labels take 15
    // characters, the number is right-aligned on 18 and two spaces follow, 35 in all, so the
    // values line up in a fixed-width font.
    const QStringList attendu = {
        QStringLiteral("   Non retenu :          1234.500  "),
        QStringLiteral("   Retenu     :            17.125  "),
        QStringLiteral("----------------- Description -----------------"),
        QStringLiteral("  FISSURES  classe 2"),
        QStringLiteral("Et FAIENCAGE classe 1"),
    };
    EXPECT_EQ(t.lignes, attendu);
    EXPECT_EQ(t.lignes[0].size(), 35);
    EXPECT_EQ(t.lignes[1].size(), 35);
    EXPECT_EQ(t.caracteristique, QString::fromUtf8("Requête Multiple"));
    ASSERT_EQ(chart.nbPoints(), 2);
    EXPECT_EQ(chart.valeur(0), 1234.5);
    EXPECT_EQ(chart.valeur(1), 17.125);
    EXPECT_EQ(chart.adm(Graphique::kAxeMax), 1234.5);
    EXPECT_EQ(chart.couleur(0), QColor(0xC0, 0xC0, 0xC0));     // silver: not retained
    EXPECT_EQ(chart.couleur(1), vers_qcolor(::palette[11]));   // cell (8, 0): retained
    // Legend lines: the first grey, the others in the retained colour.
    EXPECT_EQ(couleur_ligne_graphique(0), TColor(0x808080));
    for (int i = 1; i < 5; ++i) EXPECT_EQ(couleur_ligne_graphique(i), ::palette[11]);
    // A multiple query writes kilometres whatever the last simple query's unit.
    EXPECT_EQ(t.total, "TOTAL:1251.625 Km");
}

// With two equal totals neither is strictly greater than the other, and the maximum must still be
// 8.5 and not remain at 0.
TEST_F(EtatGraphique, TotauxEgauxDonnentLeurValeurAuMaximum) {
    mode_requete = 2;
    totaux_classes[0] = 8.5;
    totaux_classes[1] = 8.5;
    complete_Graphique(source(1), chart, 0, 1);
    EXPECT_EQ(chart.adm(Graphique::kAxeMax), 8.5);
}

// The unit after the total: square metres only after a simple query in m².
TEST(TexteTotal, UniteDuTotal) {
    struct Cas {
        int mode, unite;
        double total;
        const char* attendu;
    };
    // Padding to 8 characters is a minimum: 3 becomes three spaces and 3.000, while 123456.500 has
    // 10 characters and is written whole. Unit 2 gives square metres in mode 0 but not in mode 2,
    // and unit 0 falls back to kilometres.
    for (const Cas& c : {Cas{0, 1, 12.5, "TOTAL:  12.500 Km"}, Cas{0, 2, 4830.25, "TOTAL:4830.250 M²"},
                         Cas{2, 2, 3, "TOTAL:   3.000 Km"}, Cas{0, 2, 123456.5, "TOTAL:123456.500 M²"},
                         Cas{0, 0, 0, "TOTAL:   0.000 Km"}})
        EXPECT_EQ(texte_total(c.total, c.mode, c.unite), QString::fromUtf8(c.attendu));
}

TEST(LegendeGraphique, FinDeDeplacement) {
    const QSize f(634, 448);
    struct Cas {
        QRect panneau;
        QPoint attendu;
    };
    // Each axis is limited on its own: a negative position goes to 0, and the far limits are 634 -
    // 233 - 8 = 393 across and 448 - 185 - 27 = 236 down. The last case passes both limits at
    // once.
    for (const Cas& c : {Cas{QRect(100, 100, 233, 185), QPoint(100, 100)},
                         Cas{QRect(-20, -5, 233, 185), QPoint(0, 0)},
                         Cas{QRect(500, 100, 233, 185), QPoint(634 - 233 - 8, 100)},
                         Cas{QRect(100, 400, 233, 185), QPoint(100, 448 - 185 - 27)},
                         Cas{QRect(900, 900, 233, 185), QPoint(393, 236)}})
        EXPECT_EQ(fin_deplacement_legende(c.panneau, f), c.attendu) << c.panneau.x() << "," << c.panneau.y();
}

TEST(LegendeGraphique, DemiTailleEtTaillePleine) {
    // Halving is done in integers, so 81 gives 40. The list is 8 x 6 + 4 = 52 high, and with the
    // fifth argument false the panel is as wide as the first column alone.
    const TailleLegende demi = taille_legende(true, 220, 81, 6, false, 1.0);
    EXPECT_EQ(demi.largeur1, 110);
    EXPECT_EQ(demi.largeur2, 40);
    EXPECT_EQ(demi.hauteur_item, 8);
    EXPECT_EQ(demi.taille_fonte, 5);
    EXPECT_EQ(demi.hauteur_liste, 8 * 6 + 4);
    EXPECT_EQ(demi.largeur_panneau, 110);
    EXPECT_EQ(demi.hauteur_panneau, 52);
    // With the fifth argument true the panel takes both columns, 220 + 81 = 301. The row height is
    // 16, twice that of the half size, despite the factor 0.8.
    const TailleLegende pleine = taille_legende(false, 220, 81, 6, true, 0.8); // 120 pixels per inch
    EXPECT_EQ(pleine.largeur1, 220);
    EXPECT_EQ(pleine.hauteur_item, 16);
    EXPECT_EQ(pleine.taille_fonte, 8);
    EXPECT_EQ(pleine.hauteur_liste, 16 * 6 + 4);
    EXPECT_EQ(pleine.largeur_panneau, 301);
    EXPECT_EQ(haut_legende_centree(100), 218);
}
