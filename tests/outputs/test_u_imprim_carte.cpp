// The map on paper, painted into pictures (antialiasing off): layer widths
// by scale, long chains without gaps, the casing, the unit dots, the posts
// and the zoom frame.
#include <gtest/gtest.h>

#include <QImage>

#include "../maps/aide_carte.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "outputs/u_imprim_carte.h"
#include "platform/messages.h"
#include "support/test_support.h"

namespace {

QRgb rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
const QRgb kNoir = qRgb(0, 0, 0);
const QRgb kBlancQ = qRgb(255, 255, 255);

class ImprimeCarte : public ::testing::Test {
protected:
    void SetUp() override {
        aide::vide_carte(10, 0, 0);
        repertoire_application = s.path() + "/";
        couches = InterrupteursCouches{};
        couches.couche_routes_ign = 0;
        couches.couche_texte_voie = 0;
        couches.couche_texte_commune = 0;
        couches.couche_pr_plus = 0;
        couches.couche_pr_moins = 0;
        caracteristique_requete = 1;
    }
    void TearDown() override {
        aide::vide_carte(0, 0, 0);
        repertoire_application.clear();
    }
    QImage peint(int largeur, int hauteur, int largeur_page, ElementCarteImprime el, const VueZoomImprimee* vue = nullptr,
                 bool* ok = nullptr) {
        QImage img(largeur, hauteur, QImage::Format_RGB32);
        img.fill(Qt::white);
        Canevas c(img);
        const bool r = print_carte(c, largeur, largeur_page, el, couches, vue);
        if (ok) *ok = r;
        return img;
    }
    // Length of the run of colour v through (x, y) along a column.
    static int epaisseur_colonne(const QImage& img, int x, int y, QRgb v) {
        int n = 0;
        for (int yy = std::max(0, y - 30); yy < std::min(img.height(), y + 30); ++yy) n += img.pixel(x, yy) == v;
        return n;
    }
    testsupport::Scratch s;
    InterrupteursCouches couches;
};

TEST_F(ImprimeCarte, LayerOneIsOnePixelAtScaleOneAndTwoAtEighteen) {
    liste_noeuds_segments[1].push_back({0, 500, 1000, 500, 0});
    // The preview's map picture: target and page of the same width.
    const QImage a = peint(200, 100, 200, ElementCarteImprime{1, 0, 0, 1.0});
    EXPECT_EQ(a.pixel(50, 50), kNoir);
    EXPECT_EQ(epaisseur_colonne(a, 50, 50, kNoir), 1);
    // A printer 18 target pixels per page pixel: Round(18 / 8) = 2.
    const QImage b = peint(1800, 1800, 100, ElementCarteImprime{1, 0, 0, 1.0});
    EXPECT_EQ(epaisseur_colonne(b, 900, 900, kNoir), 2);
}

TEST_F(ImprimeCarte, LongChainsJoinWithoutAGap) {
    divide = 1;
    // 3000 sections of one colour end to end along a row: three polylines.
    for (int i = 0; i < 3000; ++i) {
        Tnoeud_section n;
        n.x1 = 10 + i;
        n.y1 = 20;
        n.x2 = 11 + i;
        n.y2 = 20;
        n.couleur = 4;
        liste_noeuds_sections.push_back(n);
    }
    const QImage img = peint(3100, 40, 3100, ElementCarteImprime{1, 0, 0, 1.0});
    for (int x = 10; x <= 3010; ++x) ASSERT_NE(img.pixel(x, 20), kBlancQ) << x;
    for (int x : {10 + 1494, 10 + 1495, 10 + 1496, 10 + 2990}) EXPECT_EQ(img.pixel(x, 20), rgb(palette[4])) << x;
}

TEST_F(ImprimeCarte, SectionsOverABlackCasing) {
    Tnoeud_section n;
    n.x1 = 100;
    n.y1 = 1000;
    n.x2 = 1900;
    n.y2 = 1000;
    n.couleur = 5;
    liste_noeuds_sections.push_back(n);
    // Scale 10: the casing measure is wide enough to tell the two pens apart.
    const QImage img = peint(2000, 2000, 200, ElementCarteImprime{1, 0, 0, 1.0});
    const int couleur = epaisseur_colonne(img, 1000, 1000, rgb(palette[5]));
    const int noir = epaisseur_colonne(img, 1000, 1000, kNoir);
    EXPECT_EQ(img.pixel(1000, 1000), rgb(palette[5]));
    EXPECT_GE(couleur, 2);
    EXPECT_GE(noir, 2); // the casing shows on both sides
    EXPECT_EQ(img.pixel(1000, 1000 - couleur / 2 - noir / 4 - 1), kNoir);
}

TEST_F(ImprimeCarte, DotsOnlyForACharacteristicCountedInUnits) {
    divide = 1; // the dot is 8 map units wide
    Tnoeud_section n;
    n.x1 = 500;
    n.y1 = 500;
    n.x2 = 500;
    n.y2 = 500; // no line: only the dot can show
    n.couleur = 6;
    liste_noeuds_sections.push_back(n);
    const QImage sans = peint(600, 600, 600, ElementCarteImprime{1, 0, 0, 1.0});
    EXPECT_NE(sans.pixel(500, 500), rgb(palette[6]));
    caracteristiques_unitaires[1] = 1;
    const QImage avec = peint(600, 600, 600, ElementCarteImprime{1, 0, 0, 1.0});
    EXPECT_EQ(avec.pixel(500, 500), rgb(palette[6]));
    EXPECT_EQ(avec.pixel(500, 496), rgb(palette[6]));
    liste_noeuds_sections[0].couleur = 13; // not queried: no dot
    const QImage non = peint(600, 600, 600, ElementCarteImprime{1, 0, 0, 1.0});
    EXPECT_NE(non.pixel(500, 496), rgb(palette[13]));
}

// Width of the black run on a row around x.
int largeur_noire(const QImage& img, int x, int y) {
    int g = x, d = x;
    while (g > 0 && img.pixel(g - 1, y) == kNoir) --g;
    while (d + 1 < img.width() && img.pixel(d + 1, y) == kNoir) ++d;
    return img.pixel(x, y) == kNoir ? d - g + 1 : 0;
}

TEST_F(ImprimeCarte, PostsAtAQuarterSizeWithDivideTwo) {
    couches.couche_pr_plus = 1;
    couche_pr_record pr;
    pr.x = 2000;
    pr.y = 2000;
    pr.x_trait_long = 2000;
    pr.y_trait_long = 1600;
    pr.numero_pr = 7;
    pr.voie_lente = 1;
    liste_noeuds_pr.push_back(pr);
    auto bas_de_boite = [&](int div, int e) {
        divide = div;
        const int page = 4000 / div;
        const QImage img = peint(page * e, page * e, page, ElementCarteImprime{1, 0, 0, 1.0});
        const double f = div == 2 ? 0.25 : 1.0;
        const int hx = static_cast<int>(std::nearbyint(2000.0 / div * e));
        const int y = static_cast<int>(std::nearbyint((1600 + 80 * f) / div * e)) - 1;
        // The red cap over the white post.
        const int yc = static_cast<int>(std::nearbyint((1600 - 100 * f) / div * e));
        EXPECT_EQ(img.pixel(hx, yc), qRgb(255, 0, 0)) << div;
        return largeur_noire(img, hx, y);
    };
    EXPECT_NEAR(bas_de_boite(4, 4), 200, 2); // 200 map units at 1 px per unit
    EXPECT_NEAR(bas_de_boite(2, 4), 100, 2); // 50 map units at 2 px per unit: a quarter
    // Neither slow lane nor two-way: never drawn.
    liste_noeuds_pr[0].voie_lente = 0;
    divide = 4;
    const QImage rien = peint(4000, 4000, 1000, ElementCarteImprime{1, 0, 0, 1.0});
    EXPECT_EQ(rien.pixel(2000, 1500), kBlancQ);
}

TEST_F(ImprimeCarte, ZoomFrameAndItsWarning) {
    msg::Scripted m;
    liste_noeuds_segments[1].push_back({0, 500, 1000, 500, 0});
    VueZoomImprimee vue;
    vue.centre_x = 50;
    vue.centre_y = 50;
    vue.zoom = 2;
    vue.echelle = 0.2; // zoom / divide
    vue.largeur_image = 200;
    vue.hauteur_image = 100;
    bool ok = false;
    const QImage img = peint(400, 300, 400, ElementCarteImprime{7, 100, 100, 1.0}, &vue, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(m.shown.empty());
    EXPECT_EQ(img.pixel(101, 150), kNoir);  // the frame, 4 wide, inside the rectangle
    EXPECT_EQ(img.pixel(99, 150), kBlancQ); // the clip keeps everything inside
    // Layer 1 at y 500: zoom pixel 100 -> page y 100 + 100 - 50 = 150.
    EXPECT_EQ(img.pixel(200, 150), kNoir);
    EXPECT_EQ(img.pixel(350, 150), kBlancQ); // beyond the frame's right edge (300)

    for (ElementCarteImprime el : {ElementCarteImprime{7, 70000, 100, 1.0}, ElementCarteImprime{7, 100, -70000, 1.0}}) {
        m.shown.clear();
        const QImage rien = peint(400, 300, 400, el, &vue, &ok);
        EXPECT_FALSE(ok);
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, QStringLiteral("Super Zoom non imprimable, diminuez sa taille "));
        EXPECT_EQ(m.shown[0].icon, msg::Icon::Warning);
        for (int x = 0; x < 400; x += 7) ASSERT_EQ(rien.pixel(x, 150), kBlancQ);
    }
    vue.largeur_image = 0; // an empty zoom picture
    m.shown.clear();
    peint(400, 300, 400, ElementCarteImprime{7, 100, 100, 1.0}, &vue, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(m.shown.size(), 1u);
}

TEST_F(ImprimeCarte, OutOfRangePointsAreSkippedNotNarrowed) {
    liste_noeuds_segments[1].push_back({0, 500, 2000000000, 500, 0}); // far beyond 64000 target pixels
    liste_noeuds_segments[1].push_back({0, 700, 1000, 700, 0});
    Tnoeud_section n;
    n.x1 = -2000000000;
    n.y1 = 300;
    n.x2 = 500;
    n.y2 = 300;
    n.couleur = 4;
    liste_noeuds_sections.push_back(n);
    const QImage img = peint(200, 100, 200, ElementCarteImprime{1, 0, 0, 0.0}); // a divisor of 0 counts as 1
    EXPECT_EQ(img.pixel(50, 50), kBlancQ);
    EXPECT_EQ(img.pixel(50, 30), kBlancQ);
    EXPECT_EQ(img.pixel(50, 70), kNoir);
}

} // namespace
