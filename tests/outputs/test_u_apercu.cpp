// The page layout of the print preview without its window: the virtual
// page, keeping elements on it, the map scale, the typed scale, the mouse
// steps and the layout saved in [APERCU].
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>

#include "outputs/u_apercu.h"
#include "platform/ini.h"
#include "support/test_support.h"

namespace {

TEST(PageApercu, ProportionsOfThePrintableArea) {
    struct Cas {
        int H, V;
        PageApercu attendu;
    } cas[] = {
        {4960, 7015, {98, 49, 276, 390}}, // k 11 by the width, then 18 by the height
        {3508, 2480, {17, 89, 438, 310}}, // landscape A4 at 300 dpi: k 8 by the width alone, 438.5 to even
        {473, 409, {0, 40, 473, 409}},    // k 1
        {474, 100, {118, 219, 237, 50}},  // one pixel too wide: k 2
    };
    for (const auto& c : cas) {
        const auto p = page_virtuelle(c.H, c.V);
        ASSERT_TRUE(p);
        EXPECT_EQ(*p, c.attendu) << c.H << "x" << c.V << " -> " << p->left << "," << p->top << " " << p->largeur << "x"
                                 << p->hauteur;
    }
}

TEST(PageApercu, NoPrintableAreaGivesNoPage) {
    EXPECT_FALSE(page_virtuelle(0, 7015));
    EXPECT_FALSE(page_virtuelle(4960, 0));
    EXPECT_FALSE(page_virtuelle(-5, -5));
    EXPECT_TRUE(page_virtuelle(1, 1));
}

TEST(PageApercu, MasksCoverWhatLiesOffThePage) {
    const PageApercu P{98, 49, 276, 390};
    const MasquesApercu m = masques(P);
    EXPECT_EQ(m.haut_hauteur, 49);
    EXPECT_EQ(m.gauche_largeur, 98);
    EXPECT_EQ(m.droite_left, 374);
    EXPECT_EQ(m.droite_largeur, 640 - 374);
    EXPECT_EQ(m.bas_top, 439);
    EXPECT_EQ(m.bas_hauteur, 480 - 439);
}

ElementApercu element(int left, int top, int w, int h, double d) {
    ElementApercu e;
    e.left = left;
    e.top = top;
    e.largeur_naturelle = w;
    e.hauteur_naturelle = h;
    e.diviseur = d;
    return e;
}

TEST(Repositionne, KeepsTheElementOnThePage) {
    const PageApercu P{98, 49, 276, 390};
    struct Cas {
        ElementApercu e;
        int left, top;
        double diviseur;
    } cas[] = {
        {element(150, 100, 200, 100, 2.0), 150, 100, 2.0},  // inside: kept
        {element(10, 10, 200, 100, 2.0), 98, 49, 2.0},      // off the top-left: to the page's corner
        {element(300, 100, 200, 100, 2.0), 98, 100, 2.0},   // would cross the right edge: to the left edge
        {element(98, 49, 200, 100, 2.0), 98, 49, 2.0},      // on the edge itself: the corner (same place)
        {element(100, 60, 1000, 100, 2.0), 98, 60, 0},      // too wide: to the left edge, then grows its divisor
        {element(100, 60, 100000, 100, 2.0), 98, 60, 0},    // never fits: stops at 10
        {element(100, 60, 200, 100, 0.0), 100, 60, 1.0},    // a divisor of 0 counts as 1
    };
    for (auto& c : cas) {
        RectCible r;
        const double d = repositionne(c.e, P, r);
        EXPECT_EQ(c.e.left, c.left);
        EXPECT_EQ(c.e.top, c.top);
        if (c.diviseur > 0) {
            EXPECT_DOUBLE_EQ(d, c.diviseur);
        }
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_LE(d, 10.0 + 0.08);
    }
    // The too-wide element: the first step of 0.08 at which 1000 / d fits the page's width and right edge.
    ElementApercu e = element(100, 60, 1000, 100, 2.0);
    RectCible r;
    const double d = repositionne(e, P, r);
    EXPECT_EQ(e.left, 98);
    EXPECT_LE(98 + std::lround(1000 / d), 98 + 276);
    EXPECT_GT(98 + std::lround(1000 / (d - 0.08)), 98 + 276);
    EXPECT_EQ(r.right, 98 + static_cast<int>(std::nearbyint(1000 / d)));
    ElementApercu g = element(100, 60, 100000, 100, 2.0);
    EXPECT_GE(repositionne(g, P, r), 10.0);
}

MesuresEchelle mesures_a4() {
    // A4 portrait at 300 dpi with 10 mm margins: 190 mm printable width.
    return MesuresEchelle{2244.0, 190.0, 0, 1280.0, 50.0};
}

TEST(EchelleCarte, MetresPerCentimetreOfPaper) {
    MesuresEchelle m = mesures_a4();
    const auto P = page_virtuelle(2244, 3271);
    ASSERT_TRUE(P);
    m.largeur_page = P->largeur;
    // divide x divisor x page width / printable mm x 10.
    const double attendu = 50.0 * 3.0 * P->largeur / 190.0 * 10.0;
    EXPECT_EQ(calcule_carte_echelle(m, 3.0), static_cast<int>(std::nearbyint(attendu)));
    // Nothing to divide by: never 0, below 0 or overflowed.
    for (MesuresEchelle b : {MesuresEchelle{0, 190, 276, 1280, 50}, MesuresEchelle{2244, 0, 276, 1280, 50},
                             MesuresEchelle{2244, 190, 0, 1280, 50}, MesuresEchelle{2244, 190, 276, 0, 50},
                             MesuresEchelle{2244, 190, 276, 1280, 0}, MesuresEchelle{2244, 1e-300, 276, 1280, 1e300}}) {
        const int e = calcule_carte_echelle(b, 3.0);
        EXPECT_GE(e, 1);
        EXPECT_LE(e, 999999);
    }
    EXPECT_GE(calcule_carte_echelle(m, 0.0), 1); // divisor 0 counts as 1
}

TEST(EchelleTapee, RuleAndClamps) {
    MesuresEchelle m = mesures_a4();
    m.largeur_page = 276;
    // The divisor of a scale n is horzsize x n / (divide x 10 x page width).
    auto diviseur = [&](double n) { return 190.0 * n / (50.0 * 10.0 * 276.0); };
    struct Cas {
        QString texte, attendu_texte;
        double diviseur;
    } cas[] = {
        {"2000", "2000", diviseur(2000)}, {"0", "1", 1.0},      {"abc", "1", 1.0},   {"-40", "1", 1.0},
        {"", "1", 1.0},                   {"999999", "999999", 10.0}, {"1", "1", 1.0}, {"12.5", "1", 1.0},
    };
    for (const auto& c : cas) {
        const EchelleTapee t = echelle_tapee(c.texte, m);
        EXPECT_EQ(t.texte, c.attendu_texte) << c.texte.toStdString();
        EXPECT_NEAR(t.diviseur, std::clamp(c.diviseur, 1.0, 10.0), 1e-9) << c.texte.toStdString();
    }
    // The shown scale of the clamped divisor differs from the typed one.
    const EchelleTapee grand = echelle_tapee("999999", m);
    EXPECT_EQ(calcule_carte_echelle(m, grand.diviseur), static_cast<int>(std::nearbyint(50.0 * 10.0 * 276 / 190.0 * 10)));
    // maxix x divide of 0: no scale, no NaN.
    for (MesuresEchelle b : {MesuresEchelle{2244, 190, 276, 0, 50}, MesuresEchelle{2244, 190, 276, 1280, 0},
                             MesuresEchelle{0, 0, 0, 0, 0}}) {
        const EchelleTapee t = echelle_tapee("5000", b);
        EXPECT_TRUE(std::isfinite(t.diviseur));
        EXPECT_GE(t.diviseur, 1.0);
        EXPECT_LE(t.diviseur, 10.0);
    }
}

TEST(EchelleTapee, TheMapKeepsItsCentre) {
    ElementApercu c = element(100, 100, 1280, 870, 3.0);
    const int cx = (2 * 100 + c.largeur()) / 2, cy = (2 * 100 + c.hauteur()) / 2;
    garde_centre(c, 6.0);
    EXPECT_EQ(c.largeur(), 213);
    EXPECT_EQ(c.left, cx - 213 / 2);
    EXPECT_EQ(c.top, cy - c.hauteur() / 2);
}

TEST(GlisseApercu, MovesStopAtThePageEdgesButNotForTheMap) {
    const PageApercu P{98, 49, 276, 390};
    ElementApercu logo = element(150, 150, 100, 50, 1.0);
    GlisseApercu g;
    appui_element(g, logo, 10, 10);
    EXPECT_FALSE(g.redimensionnement);
    glisse_element(g, logo, kTagLogo, P, 20, 15); // by (10, 5)
    EXPECT_EQ(g.rectangle_objet.left, 160);
    EXPECT_EQ(g.rectangle_objet.top, 155);
    glisse_element(g, logo, kTagLogo, P, 400, 15); // right edge: refused across
    EXPECT_EQ(g.rectangle_objet.left, 160);
    glisse_element(g, logo, kTagLogo, P, 400, -300); // top edge too
    EXPECT_EQ(g.rectangle_objet.top, 155);
    relache_element(g, logo);
    EXPECT_EQ(logo.left, 160);
    EXPECT_EQ(logo.top, 155);

    ElementApercu carte = element(100, 100, 1280, 870, 3.0);
    appui_element(g, carte, 10, 10);
    glisse_element(g, carte, kTagCarte, P, -500, -500); // the map goes off the page
    relache_element(g, carte);
    EXPECT_EQ(carte.left, 100 - 510);
    EXPECT_EQ(carte.top, 100 - 510);
}

TEST(GlisseApercu, ResizeStepsAndLimits) {
    const PageApercu P{98, 49, 276, 390};
    ElementApercu logo = element(150, 150, 100, 50, 2.0);
    GlisseApercu g;
    appui_element(g, logo, logo.largeur() - 2, logo.hauteur() - 2);
    ASSERT_TRUE(g.redimensionnement);
    glisse_element(g, logo, kTagLogo, P, 60, 30); // grows: one step, whatever the distance
    EXPECT_NEAR(logo.diviseur, 1.92, 1e-9);
    EXPECT_EQ(g.rectangle_objet.right, 150 + static_cast<int>(std::nearbyint(100 / 1.92)));
    glisse_element(g, logo, kTagLogo, P, 10, 10); // shrinks
    EXPECT_NEAR(logo.diviseur, 2.0, 1e-9);
    // A grow that would cross the page's right edge is refused.
    ElementApercu bord = element(305, 100, 100, 50, 1.5); // 67 wide, 1 from the edge; 70 at 1.42
    appui_element(g, bord, bord.largeur() - 1, bord.hauteur() - 1);
    glisse_element(g, bord, kTagLogo, P, 200, 200);
    EXPECT_NEAR(bord.diviseur, 1.5, 1e-9);
    // Shrinking stops at 10.
    ElementApercu petit = element(150, 150, 100, 50, 9.98);
    appui_element(g, petit, petit.largeur() - 1, petit.hauteur() - 1);
    for (int i = 0; i < 5; ++i) glisse_element(g, petit, kTagLogo, P, -i, -i);
    EXPECT_LT(petit.diviseur, 10.1);
    EXPECT_GE(petit.diviseur, 10.0);
    // A tiny picture grows until the step would take its divisor to nothing.
    ElementApercu mini = element(150, 150, 2, 2, 0.2);
    appui_element(g, mini, 1, 1);
    for (int i = 0; i < 10; ++i) glisse_element(g, mini, kTagLogo, P, 10 + i, 10 + i);
    EXPECT_GT(mini.diviseur, 0.0);
    EXPECT_GE(mini.diviseur, 0.08 - 1e-9);
    // The map grows past the page but never below 1.0.
    ElementApercu carte = element(100, 100, 1280, 870, 1.04);
    appui_element(g, carte, carte.largeur() - 1, carte.hauteur() - 1);
    glisse_element(g, carte, kTagCarte, P, 2000, 2000);
    EXPECT_GE(carte.diviseur, 1.0);
    EXPECT_NEAR(carte.diviseur, 1.04, 1e-9); // 0.96 fell below 1.0 and got 0.08 back
}

TEST(PositionApercu, BadValuesTable) {
    struct Cas {
        QString valeur;
        bool lue;
        int left, top;
        double diviseur;
        bool hors;
    } cas[] = {
        {"120,80,300", true, 120, 80, 3.0, false},
        {"120,80,0", true, 120, 80, 1.0, false},          // divisor 0 counts as 1
        {"120,80,-50", true, 120, 80, 1.0, false},        // below 0 too
        {"120,80,5000", true, 120, 80, 10.0, false},      // above 10: 10
        {"12abc,8x,250zz", true, 12, 8, 2.5, false},      // leading digits
        {"abc,,", true, 0, 0, 1.0, false},                // no digits: 0
        {"99999999999,5,300", true, 2147483647, 5, 3.0, true}, // saturates, far outside
        {"-99999999999,5,300", true, -2147483647 - 1, 5, 3.0, true},
        {"5000,5,300", true, 5000, 5, 3.0, true},
        {"120,80", false, 0, 0, 0, false},                // fewer than three fields
        {"", false, 0, 0, 0, false},
        {"1,2,99999999999999", true, 1, 2, 10.0, false},
    };
    for (const auto& c : cas) {
        const auto p = lit_position(c.valeur);
        ASSERT_EQ(p.has_value(), c.lue) << c.valeur.toStdString();
        if (!p) continue;
        EXPECT_EQ(p->left, c.left) << c.valeur.toStdString();
        EXPECT_EQ(p->top, c.top) << c.valeur.toStdString();
        EXPECT_DOUBLE_EQ(p->diviseur, c.diviseur) << c.valeur.toStdString();
        EXPECT_EQ(p->hors_fenetre, c.hors) << c.valeur.toStdString();
    }
    // Far outside: the page's corner.
    ElementApercu e;
    applique_position(e, *lit_position("5000,-9000,300"), PageApercu{98, 49, 276, 390});
    EXPECT_EQ(e.left, 98);
    EXPECT_EQ(e.top, 49);
}

TEST(PresentationApercu, DefaultsWithoutASection) {
    testsupport::Scratch s;
    const QString f = s.write("configur.ini", "[Routes]\r\ndivide=50\r\n");
    const PresentationLue lue = lit_presentation(f, true);
    EXPECT_FALSE(lue.portrait);
    EXPECT_FALSE(lue.echelle);
    for (const auto& p : lue.positions) EXPECT_FALSE(p);
    ElementsApercu el;
    presentation_par_defaut(el);
    EXPECT_EQ(el[kTagCarte].left, 100);
    EXPECT_DOUBLE_EQ(el[kTagCarte].diviseur, 3.0);
    EXPECT_EQ(el[kTagDepartement].left, 250);
    EXPECT_DOUBLE_EQ(el[kTagLogo].diviseur, 2.0);
    EXPECT_EQ(el[kTagStatistiques].top, 200);
    EXPECT_DOUBLE_EQ(el[kTagRose].diviseur, 6.0);
    EXPECT_EQ(el[kTagZoom].left, 150);
}

TEST(PresentationApercu, SavedLayoutReadsBackTheSame) {
    testsupport::Scratch s;
    const QString f = s.write("configur.ini", "[Routes]\r\ndivide=50\r\n");
    ElementsApercu el;
    presentation_par_defaut(el);
    el[kTagCarte] = element(-40, 70, 1280, 870, 2.56);
    el[kTagLogo] = element(300, 310, 64, 32, 1.44);
    PresentationAEcrire w;
    w.portrait = false;
    w.elements = &el;
    w.echelle = QStringLiteral("2500");
    ASSERT_EQ(ecrit_presentation(f, w), QString());
    EXPECT_EQ(ini::readString(f, "APERCU", "carte", ""), "-40,70,256");
    EXPECT_EQ(ini::readString(f, "Routes", "divide", ""), "50");
    const PresentationLue lue = lit_presentation(f, true);
    ASSERT_TRUE(lue.portrait);
    EXPECT_FALSE(*lue.portrait);
    EXPECT_EQ(lue.echelle, QStringLiteral("2500"));
    for (int tag : kTagsElements) {
        ASSERT_TRUE(lue.positions[tag]) << tag;
        ElementApercu e = el[tag];
        e.left = e.top = 0;
        applique_position(e, *lue.positions[tag], PageApercu{98, 49, 276, 390});
        EXPECT_EQ(e.left, el[tag].left) << tag;
        EXPECT_EQ(e.top, el[tag].top) << tag;
        EXPECT_NEAR(e.diviseur, el[tag].diviseur, 1e-9) << tag;
    }
    // Without the zoom map its saved value is not read.
    EXPECT_FALSE(lit_presentation(f, false).positions[kTagZoom]);
}

TEST(PresentationApercu, AConfigurThatCannotBeReplacedStopsAtTheFirstWrite) {
    testsupport::Scratch s;
    // A folder where the file should be: no write can replace it, whatever the rights.
    QDir().mkpath(s.file("configur.ini"));
    ElementsApercu el;
    presentation_par_defaut(el);
    PresentationAEcrire w;
    w.elements = &el;
    w.echelle = QStringLiteral("2500");
    const QString m = ecrit_presentation(s.file("configur.ini"), w);
    EXPECT_TRUE(m.contains(s.file("configur.ini"))) << m.toStdString();
    EXPECT_TRUE(QFileInfo(s.file("configur.ini")).isDir());
}

TEST(PresentationApercu, ReadOnlyConfigurStopsAtTheFirstWrite) {
    testsupport::Scratch s;
    QDir().mkpath(s.file("ro"));
    const QString f = s.write("ro/configur.ini", "[Routes]\r\ndivide=50\r\n");
    QFile::setPermissions(s.file("ro"), QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(f, QFile::ReadOwner);
    if (QFile(f).open(QIODevice::WriteOnly)) GTEST_SKIP() << "running with rights that ignore permissions";
    ElementsApercu el;
    presentation_par_defaut(el);
    PresentationAEcrire w;
    w.elements = &el;
    const QString m = ecrit_presentation(f, w);
    QFile::setPermissions(s.file("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(m.contains(f)) << m.toStdString();
    EXPECT_TRUE(m.contains(QString::fromUtf8("Présentation non sauvegardée"))) << m.toStdString();
    EXPECT_FALSE(ini::hasSection(f, "APERCU"));
}

TEST(PicturesApercu, TitleAndRose) {
    EXPECT_TRUE(image_titre("").isNull());
    const QImage t = image_titre("Etat des routes");
    ASSERT_FALSE(t.isNull());
    EXPECT_EQ(t.height(), 13);
    EXPECT_EQ(t.pixel(0, 0), qRgb(0, 0, 0));          // the frame
    EXPECT_EQ(t.pixel(2, 6), qRgb(0xFF, 0xFF, 0));    // the yellow box
    EXPECT_GT(t.width(), image_titre("Etat").width());
    QImage rose;
    dessine_rose(rose);
    ASSERT_EQ(rose.size(), QSize(140, 180));
    EXPECT_EQ(rose.pixel(60, 88), qRgb(0, 0, 0)); // the black half of the west point, under its axis
    EXPECT_EQ(rose.pixel(60, 82), qRgb(255, 255, 255));
    EXPECT_EQ(rose.pixel(69, 40), qRgb(0, 0, 0)); // the black west half of the north point
    EXPECT_EQ(rose.pixel(75, 40), qRgb(255, 255, 255));
    const QImage avec = rose_avec_echelle(rose, "2500");
    int noirs = 0;
    for (int y = 150; y < 180; ++y)
        for (int x = 0; x < 140; ++x) noirs += avec.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(noirs, 20);
    for (int y = 155; y < 180; ++y) // the rose itself ends at 152
        for (int x = 0; x < 140; ++x) ASSERT_EQ(rose.pixel(x, y), qRgb(255, 255, 255));
}

} // namespace
