#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "platform/graphique.h"
#include "platform/w_graphique.h"

namespace {

constexpr QRgb kBlanc = 0xFFFFFFFF;

// $00BBGGRR of the usual colours.
constexpr std::uint32_t kRouge = 0x0000FF;
constexpr std::uint32_t kVert = 0x00FF00;
constexpr std::uint32_t kBleu = 0xFF0000;
constexpr std::uint32_t kTeal = 0x808000;

// A chart of known geometry: 400 x 200 pixels, plot x in [40, 390), y in [10, 180).
void geometrie(Graphique& g) {
    g.setTaille(QSize(400, 200));
    g.setLeftGap(40);
    g.setRightGap(10);
    g.setTopGap(10);
    g.setBottomGap(20);
    g.setValeursVisibles(false);
}

void remplit(Graphique& g, const std::vector<double>& valeurs, const std::vector<std::uint32_t>& couleurs, double maxi) {
    ASSERT_TRUE(g.OpenDataEx(Graphique::kBlocValeurs, 1, static_cast<int>(valeurs.size())));
    g.setThisSerie(0);
    for (size_t i = 0; i < valeurs.size(); ++i) g.setValue(static_cast<int>(i), valeurs[i]);
    g.setAdm(0, 0);
    g.setAdm(2, 2.0);
    g.setAdm(1, maxi);
    ASSERT_TRUE(g.CloseData(Graphique::kBlocValeurs));
    ASSERT_TRUE(g.OpenDataEx(Graphique::kBlocCouleurs, static_cast<int>(couleurs.size()), 0));
    g.setThisSerie(0);
    for (size_t i = 0; i < couleurs.size(); ++i) g.setColor(static_cast<int>(i), couleurs[i]);
    ASSERT_TRUE(g.CloseData(Graphique::kBlocCouleurs));
}

QImage peint(const Graphique& g, QSize taille, QRect r = {}) {
    QImage img(taille, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    g.paint(p, r.isNull() ? QRect(QPoint(0, 0), taille) : r);
    return img;
}

QRgb rgb(std::uint32_t colorref) {
    return qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
}

// Height of the run of `couleur` going up from row `bas` in column x.
int hauteur_colonne(const QImage& img, int x, int bas, QRgb couleur) {
    int h = 0;
    for (int y = bas; y >= 0 && img.pixel(x, y) == couleur; --y) ++h;
    return h;
}

// Whether any pixel of the image has this colour.
bool contient(const QImage& img, QRgb couleur) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == couleur) return true;
    return false;
}

// Centre of bar i of n in the plot [40, 390).
int centre_barre(int i, int n) { return 40 + 350 * (20 * i + 10) / (20 * n); }

} // namespace

// Bars stand in their own colours, their heights proportional to the axis
// maximum (axis parameter 1) on the 170-pixel plot.
TEST(Graphique, BarresDansLeursCouleursALaHauteurDeLeurValeur) {
    struct Cas {
        std::vector<double> valeurs;
        std::vector<std::uint32_t> couleurs;
        double maxi;
    };
    const std::vector<Cas> cas = {
        {{10, 5}, {kRouge, kVert}, 10},                    // half the maximum: half the height
        {{2.5, 7.5, 10, 0.001}, {kBleu, kTeal, kRouge, kVert}, 10},
        {{123.456, 61.728, 30.864}, {kVert, kBleu, kRouge}, 123.456},
        {{4, 4}, {kTeal, kRouge}, 4},                       // equal values: both full height
    };
    for (const Cas& c : cas) {
        Graphique g;
        geometrie(g);
        remplit(g, c.valeurs, c.couleurs, c.maxi);
        const QImage img = peint(g, QSize(400, 200));
        const int n = static_cast<int>(c.valeurs.size());
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "valeur " << c.valeurs[i]);
            const int x = centre_barre(i, n);
            const int attendu = static_cast<int>(std::lround(c.valeurs[i] / c.maxi * 170));
            const int h = hauteur_colonne(img, x, 179, rgb(c.couleurs[i]));
            EXPECT_NEAR(h, attendu, 1);
            // Above the bar lies the white plot.
            if (attendu < 169) {
                EXPECT_EQ(img.pixel(x, 179 - h), kBlanc);
            }
        }
    }
}

TEST(Graphique, LesDonneesNeSeMontrentQuALaFermeture) {
    Graphique g;
    geometrie(g);
    int changements = 0;
    g.changement = [&] { ++changements; };
    remplit(g, {8, 4}, {kRouge, kVert}, 8);
    const int apres_remplissage = changements;
    ASSERT_TRUE(g.OpenDataEx(Graphique::kBlocValeurs, 1, 2));
    g.setValue(0, 2);
    g.setValue(1, 8);
    g.setAdm(1, 8);
    // Still the old picture: the first bar full, the second half.
    QImage img = peint(g, QSize(400, 200));
    EXPECT_NEAR(hauteur_colonne(img, centre_barre(0, 2), 179, rgb(kRouge)), 170, 1);
    EXPECT_NEAR(hauteur_colonne(img, centre_barre(1, 2), 179, rgb(kVert)), 85, 1);
    EXPECT_EQ(changements, apres_remplissage);
    ASSERT_TRUE(g.CloseData(Graphique::kBlocValeurs));
    EXPECT_EQ(changements, apres_remplissage + 1);
    img = peint(g, QSize(400, 200));
    EXPECT_NEAR(hauteur_colonne(img, centre_barre(0, 2), 179, rgb(kRouge)), 43, 1);
    EXPECT_NEAR(hauteur_colonne(img, centre_barre(1, 2), 179, rgb(kVert)), 170, 1);
}

// Each gap moves its edge of the plot: the value axis runs just left of the
// plot, the base line just under it, a full bar reaches its top, and the
// last bar ends 3/20 of a slot before its right.
TEST(Graphique, ChaqueEcartDeplaceLeBordDuTrace) {
    struct Cas {
        int gauche, droite, haut, bas;
    };
    for (const Cas& c : {Cas{40, 10, 10, 20}, Cas{80, 10, 10, 20}, Cas{40, 150, 10, 20}, Cas{40, 10, 60, 20},
                         Cas{40, 10, 10, 70}}) {
        SCOPED_TRACE(testing::Message() << c.gauche << " " << c.droite << " " << c.haut << " " << c.bas);
        Graphique g;
        geometrie(g);
        g.setLeftGap(c.gauche);
        g.setRightGap(c.droite);
        g.setTopGap(c.haut);
        g.setBottomGap(c.bas);
        remplit(g, {10}, {kRouge}, 10);
        const QImage img = peint(g, QSize(400, 200));
        const int gauche = c.gauche, droite = 400 - c.droite, haut = c.haut, bas = 200 - c.bas;
        EXPECT_EQ(g.zone_trace(QRect(0, 0, 400, 200)), QRect(QPoint(gauche, haut), QPoint(droite - 1, bas - 1)));
        const int milieu_y = (haut + bas) / 2;
        EXPECT_EQ(img.pixel(gauche - 1, milieu_y), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(gauche, milieu_y), kBlanc);
        const int x1 = gauche + (droite - gauche) * 17 / 20;  // end of the one bar
        EXPECT_EQ(img.pixel(x1 - 1, milieu_y), rgb(kRouge));
        EXPECT_EQ(img.pixel(x1, milieu_y), kBlanc);
        const int x = (gauche + droite) / 2;
        EXPECT_EQ(img.pixel(x, bas), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(x, bas - 1), rgb(kRouge));
        EXPECT_EQ(img.pixel(x, haut), rgb(kRouge));
        EXPECT_EQ(img.pixel(x, haut - 1), kBlanc);
    }
}

// The same chart painted into a rectangle twice as large is the same picture
// at twice the size: every plot pixel away from an edge matches.
TEST(Graphique, UnRectangleDeuxFoisPlusGrandDonneLaMemeImageEnDouble) {
    Graphique g;
    geometrie(g);
    remplit(g, {3, 9, 6, 1.5}, {kRouge, kVert, kBleu, kTeal}, 9);
    const QImage petit = peint(g, QSize(400, 200));
    const QImage grand = peint(g, QSize(800, 400));
    int compares = 0;
    for (int y = 11; y < 179; ++y)
        for (int x = 41; x < 389; ++x) {
            const QRgb c = petit.pixel(x, y);
            bool uni = true;
            for (int dy = -1; dy <= 1 && uni; ++dy)
                for (int dx = -1; dx <= 1 && uni; ++dx) uni = petit.pixel(x + dx, y + dy) == c;
            if (!uni) continue;
            ++compares;
            ASSERT_EQ(grand.pixel(2 * x, 2 * y), c) << x << "," << y;
            ASSERT_EQ(grand.pixel(2 * x + 1, 2 * y + 1), c) << x << "," << y;
        }
    EXPECT_GT(compares, 50000);
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t couleurs[] = {kRouge, kVert, kBleu, kTeal};
        const int hp = hauteur_colonne(petit, centre_barre(i, 4), 179, rgb(couleurs[i]));
        const int hg = hauteur_colonne(grand, 2 * centre_barre(i, 4), 359, rgb(couleurs[i]));
        EXPECT_NEAR(hg, 2 * hp, 1);
    }
}

// Nothing to show still gives the frame and the axes, and no bar: all
// values 0 with a maximum of 0, an empty block, values that are not numbers.
TEST(Graphique, SansRienAMontrerLeCadreEtLesAxesSansBarre) {
    struct Cas {
        const char* nom;
        std::vector<double> valeurs;
        double maxi;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const Cas& c : {Cas{"zéros", {0, 0, 0}, 0}, Cas{"vide", {}, 0}, Cas{"vide, maximum 5", {}, 5},
                         Cas{"maximum NaN", {3, 2}, nan}, Cas{"valeurs NaN", {nan, nan}, 4},
                         Cas{"infini", {inf, 2}, inf}, Cas{"négatives", {-3, -1}, 0},
                         Cas{"maximum 0, valeurs positives", {3, 2}, 0}}) {
        SCOPED_TRACE(c.nom);
        Graphique g;
        geometrie(g);
        remplit(g, c.valeurs, {kRouge, kRouge, kRouge}, c.maxi);
        const QImage img = peint(g, QSize(400, 200));
        EXPECT_FALSE(contient(img, rgb(kRouge)));
        EXPECT_FALSE(contient(img, qRgb(255, 0, 255))); // the whole rectangle is painted
        EXPECT_EQ(img.pixel(39, 100), qRgb(0, 0, 0));   // value axis
        EXPECT_EQ(img.pixel(200, 180), qRgb(0, 0, 0));  // base line
        EXPECT_EQ(img.pixel(0, 100), qRgb(0x80, 0x80, 0x80)); // frame
        EXPECT_EQ(img.pixel(200, 199), qRgb(0x80, 0x80, 0x80));
    }
}

// Writes that do not fit the open block change nothing.
TEST(Graphique, EcrituresHorsDuBlocOuvertIgnorees) {
    Graphique g;
    geometrie(g);
    remplit(g, {4, 2}, {kRouge, kVert}, 4);

    // Outside a block.
    g.setValue(0, 1);
    g.setColor(0, kBleu);
    g.setAdm(1, 100);
    EXPECT_EQ(g.valeur(0), 4);
    EXPECT_EQ(g.couleur(0), QColor(rgb(kRouge)));
    EXPECT_EQ(g.adm(1), 4);

    // At or past the count opened, and negative indexes.
    ASSERT_TRUE(g.OpenDataEx(Graphique::kBlocValeurs, 1, 2));
    g.setValue(2, 99);
    g.setValue(-1, 99);
    g.setValue(1, 3);
    g.setAdm(3, 7);
    g.setAdm(-1, 7);
    // A second open before the close, and a colour write into a value block.
    EXPECT_FALSE(g.OpenDataEx(Graphique::kBlocValeurs, 1, 50));
    EXPECT_FALSE(g.OpenDataEx(Graphique::kBlocCouleurs, 5, 0));
    g.setColor(0, kBleu);
    g.setValue(40, 99);
    EXPECT_FALSE(g.CloseData(Graphique::kBlocCouleurs));
    ASSERT_TRUE(g.CloseData(Graphique::kBlocValeurs));
    EXPECT_EQ(g.nbPoints(), 2);
    EXPECT_EQ(g.valeur(0), 0);
    EXPECT_EQ(g.valeur(1), 3);
    EXPECT_EQ(g.adm(1), 4);
    EXPECT_FALSE(g.CloseData(Graphique::kBlocValeurs));

    ASSERT_TRUE(g.OpenDataEx(Graphique::kBlocCouleurs, 1, 0));
    g.setColor(1, kBleu);
    g.setColor(0, kTeal);
    g.setValue(0, 99);
    ASSERT_TRUE(g.CloseData(Graphique::kBlocCouleurs));
    EXPECT_EQ(g.couleur(0), QColor(rgb(kTeal)));
    EXPECT_NE(g.couleur(1), QColor(rgb(kBleu)));
    EXPECT_EQ(g.valeur(0), 0);

    // Unknown kinds and counts that cannot be.
    EXPECT_FALSE(g.OpenDataEx(2, 1, 1));
    EXPECT_FALSE(g.OpenDataEx(Graphique::kBlocValeurs, 1, -1));
    EXPECT_FALSE(g.OpenDataEx(Graphique::kBlocValeurs, 1, Graphique::kMaxPoints + 1));
    EXPECT_FALSE(g.bloc_ouvert());
}

// A page at printer resolution passes 32767 device pixels: the chart still
// lands where it is asked to.
TEST(Graphique, CoordonneesAuDelaDe32767) {
    Graphique g;
    geometrie(g);
    remplit(g, {10, 5}, {kRouge, kVert}, 10);
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    {
        QPainter p(&img);
        p.translate(-40000, -50000);
        g.paint(p, QRect(40000, 50000, 400, 200));
    }
    EXPECT_NEAR(hauteur_colonne(img, centre_barre(0, 2), 179, rgb(kRouge)), 170, 1);
    EXPECT_NEAR(hauteur_colonne(img, centre_barre(1, 2), 179, rgb(kVert)), 85, 1);
    EXPECT_EQ(g.zone_trace(QRect(70000, 0, 400, 200)).left(), 70040);
}

// The command strip shows and hides with ToolBar; it belongs to the widget,
// not to the painted chart, and its command shows or hides the values.
TEST(Graphique, BarreOutilsDuControle) {
    TChartfx c;
    c.resize(400, 200);
    geometrie(c.graphique());
    remplit(c.graphique(), {10, 5}, {kRouge, kVert}, 10);
    EXPECT_EQ(c.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(c.graphique().ToolBar());
    EXPECT_FALSE(c.barre_outils()->isVisibleTo(&c));
    const QImage sans = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NEAR(hauteur_colonne(sans, centre_barre(0, 2), 179, rgb(kRouge)), 170, 1);

    c->setToolBar(!c->ToolBar());
    EXPECT_TRUE(c.graphique().ToolBar());
    EXPECT_TRUE(c.barre_outils()->isVisibleTo(&c));
    EXPECT_EQ(c.zone_graphique(), QRect(0, TChartfx::kHauteurBarre, 400, 200 - TChartfx::kHauteurBarre));
    const QImage avec = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(avec.pixel(300, 3), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_NE(hauteur_colonne(avec, centre_barre(0, 2), 179, rgb(kRouge)), 0);
    // The painted chart has no strip.
    EXPECT_EQ(peint(c.graphique(), QSize(400, 200)).pixel(300, 3), kBlanc);

    // The strip's command: values written above the bars or not.
    c.graphique().setValeursVisibles(false);
    EXPECT_FALSE(c.bouton_valeurs()->isChecked());
    c.bouton_valeurs()->click();
    EXPECT_TRUE(c.graphique().valeursVisibles());
    const QImage valeurs = peint(c.graphique(), QSize(400, 200));
    auto encre_au_dessus = [](const QImage& img) {
        // Dark pixels in the band above the half-height bar.
        int n = 0;
        for (int y = 70; y < 94; ++y)
            for (int x = centre_barre(1, 2) - 40; x < centre_barre(1, 2) + 40; ++x)
                if (qGray(img.pixel(x, y)) < 100) ++n;
        return n;
    };
    EXPECT_GT(encre_au_dessus(valeurs), 0);
    c.bouton_valeurs()->click();
    EXPECT_EQ(encre_au_dessus(peint(c.graphique(), QSize(400, 200))), 0);

    c->setToolBar(!c->ToolBar());
    EXPECT_FALSE(c.barre_outils()->isVisibleTo(&c));
    EXPECT_EQ(c.zone_graphique(), c.rect());
}
