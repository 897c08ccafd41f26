// The renderer's arithmetic: controls moved and scaled onto the target,
// and the font-size loops, which must end on any measure.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "outputs/u_imprim.h"

namespace {

TEST(ScaleToPrinter, OffsetThenScaleEachCorner) {
    struct Cas {
        int X, Y;
        RectCible R;
        double e;
        RectCible attendu;
    } cas[] = {
        {0, 0, {0, 0, 634, 448}, 1.0, {0, 0, 634, 448}},
        {10, 20, {5, 6, 15, 16}, 2.0, {30, 52, 50, 72}},
        {0, 0, {1, 1, 3, 3}, 0.25, {0, 0, 1, 1}}, // 0.25 and 0.75 round to even: 0 and 1
        {0, 0, {0, 0, 2000000000, 10}, 100.0, {0, 0, 2147483647, 1000}}, // saturates
    };
    for (const auto& c : cas) EXPECT_EQ(ScaleToPrinter(c.X, c.Y, c.R, c.e), c.attendu);
}

TEST(EchelleCible, SourceWidthBelowOneCountsAsOne) {
    EXPECT_DOUBLE_EQ(echelle_cible(2244, 634), 2244.0 / 634);
    EXPECT_DOUBLE_EQ(echelle_cible(2244, 0), 2244.0);
    EXPECT_DOUBLE_EQ(echelle_cible(2244, -5), 2244.0);
    EXPECT_DOUBLE_EQ(echelle_cible(0, 634), 1.0); // a target of no width: 1, never 0
    EXPECT_DOUBLE_EQ(echelle_cible(std::numeric_limits<double>::quiet_NaN(), 634), 1.0);
}

TEST(AjusteTexte, LargestSizeThatFits) {
    auto mesure = [](int t) { return QSize(3 * t, 2 * t); };
    EXPECT_EQ(ajuste_texte(mesure, {0, 0, 30, 40}), 10);  // width decides
    EXPECT_EQ(ajuste_texte(mesure, {0, 0, 300, 21}), 10); // height decides
    EXPECT_EQ(ajuste_texte(mesure, {0, 0, 2, 2}), 1);     // nothing fits: 1
    // Empty and inverted areas end at once.
    int appels = 0;
    auto compte = [&](int t) {
        ++appels;
        return QSize(t, t);
    };
    EXPECT_EQ(ajuste_texte(compte, {0, 0, 0, 40}), 1);
    EXPECT_EQ(ajuste_texte(compte, {10, 10, 5, 40}), 1);
    EXPECT_EQ(appels, 0);
    // A text that never grows stops at the ceiling.
    EXPECT_EQ(ajuste_texte([](int) { return QSize(0, 0); }, {0, 0, 10, 10}), kTailleMaxi - 1);
}

TEST(TailleCroissante, EndsOnAnyLimit) {
    auto largeur = [](int t) { return 5 * t; };
    EXPECT_EQ(taille_croissante(largeur, 8, 100, true), 19);  // 20 reaches 100, one step back
    EXPECT_EQ(taille_croissante(largeur, 8, 100, false), 20);
    EXPECT_EQ(taille_croissante(largeur, 8, 10, true), 7);    // already past: one step back only
    // A zero-width title, an infinite or NaN limit: at once.
    EXPECT_EQ(taille_croissante(largeur, 8, 0, true), 8);
    EXPECT_EQ(taille_croissante(largeur, 8, std::numeric_limits<double>::infinity(), false), 8);
    EXPECT_EQ(taille_croissante(largeur, 8, std::nan(""), false), 8);
    // An empty text does not grow.
    EXPECT_EQ(taille_croissante([](int) { return 0; }, 8, 100, true), 7);
    // A limit never reached stops at the ceiling; never below 1.
    EXPECT_EQ(taille_croissante([](int) { return 1; }, 8, 1e300, false), kTailleMaxi);
    EXPECT_EQ(taille_croissante(largeur, 0, 1, true), 1);
}

} // namespace
