// View arithmetic of the zoom map: offsets, the three coordinate
// conversions both ways, the zoom steps and their bounds, drag panning.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "maps/u_vue_zoom.h"

namespace {

VueZoom vue(std::int32_t div, double zoom, int w, int h, std::int32_t cx, std::int32_t cy, std::int32_t lx = 700000,
            std::int32_t ly = 4900000) {
    VueZoom v;
    v.diviseur = div;
    v.limite_x = lx;
    v.limite_y = ly;
    v.zoom = zoom;
    v.largeur_image = w;
    v.hauteur_image = h;
    v.centre_sur(cx, cy);
    return v;
}

} // namespace

// Offsets and the map point -> zoom pixel conversion, worked by hand.
TEST(VueZoom, DecalagesEtPixelsDePointsCarte) {
    struct Cas {
        std::int32_t div;
        double zoom;
        int w, h;
        std::int32_t cx, cy;
        std::int32_t dx, dy;          // expected offsets
        std::int32_t mx, my;          // a map point
        int px, py;                   // its truncated pixel
        int ax, ay;                   // its rounded pixel (labels)
    } cas[] = {
        // 16.67 x 450 = 7500; 16.67 x 400 = 6666.67; echelle 1/3.
        {50, 50.0 / 3, 1600, 900, 450, 400, -6700, -6217, 22500, 20000, 800, 449, 800, 450},
        {2, 4, 800, 600, 1000, 500, -3600, -1700, 2001, 999, 402, 298, 402, 298},
        // Half an odd image: 300.5 and 250.5 round to even; a negative
        // product truncates toward zero but rounds away.
        {10, 1, 801, 601, 100, 50, 300, 250, -15, 7, 299, 250, 298, 251},
        // Far from the origin at a high zoom.
        {1, 133.33333333333334, 1920, 1080, 40000, 30000, -5332373, -3999460, 40001, 29999, 1093, 406, 1094, 407},
    };
    for (const Cas& c : cas) {
        const VueZoom v = vue(c.div, c.zoom, c.w, c.h, c.cx, c.cy);
        SCOPED_TRACE(testing::Message() << "divide " << c.div << " zoom " << c.zoom);
        EXPECT_DOUBLE_EQ(v.echelle, c.zoom / c.div);
        EXPECT_EQ(v.decalage_x, c.dx);
        EXPECT_EQ(v.decalage_y, c.dy);
        EXPECT_EQ(v.pixel(c.mx, c.my), QPoint(c.px, c.py));
        EXPECT_EQ(v.pixel_arrondi(c.mx, c.my), QPoint(c.ax, c.ay));
    }
}

// Zoom pixel -> map point, general-map pixel and world point.
TEST(VueZoom, PixelsVersCarteGeneraleEtMonde) {
    struct Cas {
        std::int32_t div;
        double zoom;
        int w, h;
        std::int32_t cx, cy;
        int X, Y;
        std::int32_t ux, uy; // map units
        std::int32_t gx, gy; // general-map pixel
    } cas[] = {
        {50, 50.0 / 3, 1600, 900, 450, 400, 800, 449, 22500, 19997, 450, 399},
        {50, 50.0 / 3, 1600, 900, 450, 400, 0, 0, 20100, 18650, 402, 373},
        {2, 4, 800, 600, 1000, 500, 400, 300, 2000, 1000, 1000, 500},
        {2, 4, 800, 600, 1000, 500, 401, 301, 2000, 1000, 1000, 500}, // 2000.5 and 1000.5 to even
        {2, 4, 800, 600, 1000, 500, 403, 303, 2002, 1002, 1001, 501},
        // Left of the map's origin: the general pixel cuts toward zero.
        {10, 1, 801, 601, 100, 50, 0, 0, -3005, -2505, -300, -250},
        {10, 0.5, 800, 600, 0, 0, 10, 20, -7800, -5600, -780, -560},
    };
    for (const Cas& c : cas) {
        const VueZoom v = vue(c.div, c.zoom, c.w, c.h, c.cx, c.cy);
        SCOPED_TRACE(testing::Message() << "divide " << c.div << " zoom " << c.zoom << " at " << c.X << "," << c.Y);
        EXPECT_EQ(v.point_carte(c.X, c.Y), QPoint(c.ux, c.uy));
        EXPECT_EQ(v.pixel_general(c.X, c.Y), QPoint(c.gx, c.gy));
        EXPECT_EQ(v.point_monde(c.X, c.Y), QPoint(700000 + c.ux, 4900000 - c.uy));
    }
}

// A point drawn on the zoom map comes back to itself within the cut of its
// pixel plus the rounding of the offset: a pixel and a half, in map units.
TEST(VueZoom, AllerRetourAUnPixelPres) {
    const double zooms[] = {0.5, 1, 50.0 / 3 / 8, 50.0 / 3, 33.333333333333336, 133.33333333333334};
    const int tailles[][2] = {{1600, 900}, {801, 601}, {1280, 870}};
    for (double z : zooms)
        for (auto t : tailles) {
            const VueZoom v = vue(50, z, t[0], t[1], 700, 500);
            for (std::int32_t mx : {30000, 35011, 36999})
                for (std::int32_t my : {22000, 25003, 26997}) {
                    const QPoint p = v.pixel(mx, my);
                    const QPoint u = v.point_carte(p.x(), p.y());
                    EXPECT_LE(std::abs(u.x() - mx), 1.5 * 50 / z + 1) << z << " " << mx;
                    EXPECT_LE(std::abs(u.y() - my), 1.5 * 50 / z + 1) << z << " " << my;
                }
        }
}

TEST(VueZoom, SuiteDesZoomsEtBornesDesBoutons) {
    VueZoom v = vue(50, 50.0 / 3, 1600, 900, 450, 400);
    const double attendus[] = {33.3333, 66.6667, 133.3333};
    for (double a : attendus) {
        EXPECT_TRUE(v.zoom_plus_permis());
        EXPECT_TRUE(v.zoom_plus());
        EXPECT_NEAR(v.zoom, a, 1e-3);
        EXPECT_DOUBLE_EQ(v.echelle, v.zoom / 50);
    }
    EXPECT_FALSE(v.zoom_plus_permis());
    EXPECT_FALSE(v.zoom_plus());
    EXPECT_NEAR(v.zoom, 133.3333, 1e-3);

    struct Cas {
        double depart;
        bool change;
        double apres;
        bool moins_permis_apres;
    } cas[] = {
        {1.5, true, 0.75, false}, {2, true, 1, false}, {1, false, 1, false},
        {0.75, false, 0.75, false}, {4, true, 2, true}, {133.33333333333334, true, 66.66666666666667, true},
    };
    for (const Cas& c : cas) {
        VueZoom w = vue(50, c.depart, 800, 600, 100, 100);
        EXPECT_EQ(w.zoom_moins(), c.change) << c.depart;
        EXPECT_DOUBLE_EQ(w.zoom, c.apres) << c.depart;
        EXPECT_EQ(w.zoom_moins_permis(), c.moins_permis_apres) << c.depart;
    }
    // The zoom-in bound: 79.9 still doubles, 80 does not.
    VueZoom a = vue(50, 79.9, 800, 600, 100, 100);
    EXPECT_TRUE(a.zoom_plus());
    EXPECT_DOUBLE_EQ(a.zoom, 159.8);
    VueZoom b = vue(50, 80, 800, 600, 100, 100);
    EXPECT_FALSE(b.zoom_plus());
}

TEST(VueZoom, GlissementDeplaceLeCentre) {
    struct Cas {
        double zoom;
        int x_appui, y_appui, X, Y;
        std::int32_t cx, cy; // expected centre from (500, 300)
    } cas[] = {
        {4, 100, 100, 140, 100, 490, 300},   // 40 px right at zoom 4: 10 pixels left
        {4, 100, 100, 100, 60, 500, 310},
        {0.5, 200, 200, 170, 230, 560, 240},
        {16.666666666666668, 100, 100, 125, 100, 498, 300}, // 498.5 to even
        {16.666666666666668, 100, 100, 75, 100, 502, 300},  // 501.5 to even
        {2, 10, 10, 10, 10, 500, 300},
    };
    for (const Cas& c : cas) {
        const VueZoom v = vue(50, c.zoom, 800, 600, 500, 300);
        EXPECT_EQ(v.centre_apres_glissement(c.x_appui, c.y_appui, c.X, c.Y), QPoint(c.cx, c.cy)) << c.zoom;
    }
}

// Offsets and pixels never leave 32-bit integers, whatever a caller sets.
TEST(VueZoom, BornesGardentLesEntiers32Bits) {
    struct Cas {
        double zoom;
        std::int32_t cx, cy;
        double zoom_attendu;
    } cas[] = {
        {1e9, 1000, 1000, VueZoom::kZoomMaxi},
        {-3, 1000, 1000, VueZoom::kZoomMini},
        {0, 1000, 1000, VueZoom::kZoomMini},
        {std::nan(""), 1000, 1000, VueZoom::kZoomMini},
        {133.3, INT_MAX, INT_MIN, 133.3},
    };
    for (const Cas& c : cas) {
        const VueZoom v = vue(1, c.zoom, 1920, 1080, c.cx, c.cy);
        EXPECT_DOUBLE_EQ(v.zoom, c.zoom_attendu);
        const double dx = -static_cast<double>(v.centre_x) * v.zoom + 960;
        EXPECT_EQ(v.decalage_x, static_cast<std::int32_t>(std::nearbyint(dx)));
        EXPECT_LE(std::abs(static_cast<double>(v.centre_x)), VueZoom::kCentreMaxi);
        EXPECT_LT(std::abs(static_cast<double>(v.decalage_y)), 2147483647.0);
    }
    const VueZoom v = vue(1, 160, 1920, 1080, VueZoom::kCentreMaxi, -VueZoom::kCentreMaxi);
    EXPECT_EQ(v.pixel(INT_MAX, INT_MIN).x(), INT_MAX);
    EXPECT_EQ(v.pixel(INT_MAX, INT_MIN).y(), INT_MIN);
    const QPoint c = v.centre_apres_glissement(0, 0, -1000000000, 0);
    EXPECT_EQ(c.x(), VueZoom::kCentreMaxi);
}

TEST(VueZoom, TitreEtFacteurDeFonte) {
    struct Cas {
        std::int32_t div;
        double zoom;
        int w, h;
        const char* titre;
        double facteur;
    } cas[] = {
        {50, 50.0 / 3, 1600, 900, "Zoom : 4 800 m x 2 700 m", 6},
        {50, 133.33333333333334, 1600, 900, "Zoom : 600 m x 338 m", 0.75},
        {2, 8, 1280, 870, "Zoom : 320 m x 218 m", 0.7},
        {7, 20, 1000, 500, "Zoom : 350 m x 175 m", 0.7},
        {100, 0.5, 1600, 900, "Zoom : 320 000 m x 180 000 m", 400},
    };
    for (const Cas& c : cas) {
        const VueZoom v = vue(c.div, c.zoom, c.w, c.h, 0, 0);
        EXPECT_EQ(v.titre_echelle(), QString::fromUtf8(c.titre));
        EXPECT_DOUBLE_EQ(v.facteur_fonte(), c.facteur);
    }
}
