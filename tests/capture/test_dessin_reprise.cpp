// The map rework's drawing, painted into images and probed: the view, the
// layers and sections of the map lists, the PR posts, the red trace, the
// delay tool's posts and slid part, its PR strip, the point handle.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "capture/u_dessin_reprise.h"
#include "core/u_coord.h"
#include "maps/variables.h"

namespace {

constexpr QRgb kBlanc = qRgb(255, 255, 255);
constexpr QRgb kRouge = qRgb(255, 0, 0);
constexpr QRgb kJaune = qRgb(255, 255, 0);
constexpr QRgb kVert = qRgb(0, 255, 0);
constexpr QRgb kNoir = qRgb(0, 0, 0);
constexpr QRgb kBleu = qRgb(0, 0, 255);

// A view of 1 m per pixel whose top-left pixel is world (1000, 2000); the
// map's limits put map unit (0, 0) at world (900, 2100).
VueReprise vue() {
    VueReprise v;
    v.metres_par_pixel = 1.0;
    v.origine_vue_x = 1000;
    v.origine_vue_y = 2000;
    v.actualise_decalages(900, 2100);
    return v;
}

struct ListesCarteVidees {
    ListesCarteVidees() {
        liste_noeuds_sections.clear();
        liste_noeuds_pr.clear();
        for (auto& l : liste_noeuds_segments) l.clear();
    }
    ~ListesCarteVidees() {
        liste_noeuds_sections.clear();
        liste_noeuds_pr.clear();
        for (auto& l : liste_noeuds_segments) l.clear();
    }
};

TEST(DessinReprise, TheViewBothWays) {
    const VueReprise v = vue();
    EXPECT_EQ(v.pixel_monde(1010, 1980), QPoint(10, 20));
    EXPECT_EQ(v.pixel_carte(110, 120), QPoint(10, 20)); // map (110, 120) is world (1010, 1980)
    EXPECT_EQ(v.monde_x(10), 1010);
    EXPECT_EQ(v.monde_y(20), 1980);
    VueReprise d = v;
    d.metres_par_pixel = 2.5;
    EXPECT_EQ(d.pixel_monde(1005, 2000), QPoint(2, 0)); // 2.0
    EXPECT_EQ(d.pixel_monde(1015, 2000), QPoint(6, 0)); // 6.0
    EXPECT_EQ(d.pixel_monde(1006, 2000), QPoint(2, 0)); // 2.4
}

// A sheet of four sections laid from the stored positions of a short road
// of about 3 km, going north-east from a latitude and longitude: the fitted
// view holds every joint inside the picture, and the trace drawn in it is
// red on each of them, whatever the zone and the hemisphere.
TEST(DessinReprise, TheViewFitsSheetsOfBothHemispheresInEveryZone) {
    struct Cas {
        const char* lieu;
        double latitude;
        double longitude; // zone 1, 31 or 60
    };
    const Cas cas[] = {
        {"Alaska, zone 1", 52.0, -176.5},      {"Samoa, zone 1", -14.0, -176.5},
        {"France, zone 31", 44.0, 3.5},         {"Atlantique sud, zone 31", -30.0, 3.5},
        {"Kamtchatka, zone 60", 55.0, 177.5},   {"Nouvelle-Zélande, zone 60", -41.3, 174.8},
        {"Equateur sud, zone 31", -0.05, 3.0},
    };
    constexpr int kL = 800, kH = 600;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.lieu);
        std::vector<Tsection> f(5);
        std::vector<QPoint> joints;
        for (int k = 0; k <= 4; ++k) {
            TCoord_UTM u;
            latlon_vers_utm(TCoord_geo{c.latitude + 0.005 * k, c.longitude + 0.006 * k, 1}, u);
            joints.emplace_back(static_cast<int>(std::lround(u.x)), static_cast<int>(std::lround(u.y)));
            EXPECT_EQ(u.y < 0, c.latitude < 0);
        }
        EtatReprise r;
        for (int k = 1; k <= 4; ++k) {
            Tsection& s = f[static_cast<size_t>(k)];
            s.x_debut = joints[static_cast<size_t>(k - 1)].x();
            s.y_debut = joints[static_cast<size_t>(k - 1)].y();
            s.x_fin = joints[static_cast<size_t>(k)].x();
            s.y_fin = joints[static_cast<size_t>(k)].y();
        }
        trace_de_feuille(r, f, 4);
        const VueReprise v = vue_de_feuille(f, 4, kL, kH, 0, 0);
        // About 3 km over 70 % of the picture: some 6 to 10 m a pixel.
        EXPECT_GT(v.metres_par_pixel, 3.0);
        EXPECT_LT(v.metres_par_pixel, 12.0);
        QImage img(kL, kH, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            Canevas cv(img);
            dessine_trace_reprise(cv, v, r);
        }
        for (const QPoint& j : joints) {
            const QPoint p = v.pixel_monde(j.x(), j.y());
            ASSERT_TRUE(QRect(0, 0, kL, kH).contains(p)) << p.x() << "," << p.y();
            EXPECT_EQ(img.pixel(p), kRouge) << p.x() << "," << p.y();
        }
        // The middle of the sheet at the middle of the picture.
        const QPoint m = v.pixel_monde((joints.front().x() + joints.back().x()) / 2,
                                       (joints.front().y() + joints.back().y()) / 2);
        EXPECT_NEAR(m.x(), kL / 2, 2);
        EXPECT_NEAR(m.y(), kH / 2, 2);
    }
}

TEST(DessinReprise, LayersSectionsAndPosts) {
    ListesCarteVidees listes;
    liste_noeuds_segments[1].push_back({110, 110, 150, 110, 0}); // border, y = 10
    liste_noeuds_segments[2].push_back({110, 130, 150, 130, 0}); // road map, y = 30
    Tnoeud_section large, fine;
    large.x1 = 110, large.y1 = 150, large.x2 = 150, large.y2 = 150, large.epaisseur = 3;
    fine.x1 = 110, fine.y1 = 170, fine.x2 = 150, fine.y2 = 170, fine.epaisseur = 1;
    liste_noeuds_sections = {large, fine};
    // A section far outside the picture is left out.
    Tnoeud_section loin;
    loin.x1 = 100000, loin.y1 = 100000, loin.x2 = 100010, loin.y2 = 100000;
    liste_noeuds_sections.push_back(loin);
    couche_pr_record pr;
    pr.x = 300, pr.y = 300, pr.x_trait_long = 400, pr.y_trait_long = 300, pr.numero_pr = 7; // tick to the east
    liste_noeuds_pr.push_back(pr);

    QImage img(500, 400, QImage::Format_RGB32);
    img.fill(Qt::gray);
    Canevas c(img);
    dessine_couches_reprise(c, vue(), QRect(0, 0, 500, 400));
    EXPECT_EQ(img.pixel(30, 10), kVert);
    EXPECT_EQ(img.pixel(30, 30), kNoir);
    EXPECT_EQ(img.pixel(30, 50), kJaune);
    EXPECT_EQ(img.pixel(30, 70), qRgb(0xFF, 0x80, 0x80)); // $8080FF
    EXPECT_EQ(img.pixel(5, 5), kBlanc);
    // The post of a fast lane: a lime line 80 pixels east, its label there.
    EXPECT_EQ(img.pixel(240, 200), kVert);
    EXPECT_EQ(img.pixel(279, 200), kVert);
    EXPECT_EQ(img.pixel(270, 190), kBlanc);
}

TEST(DessinReprise, TheTraceInRedAndItsCaption) {
    EtatReprise r;
    r.nb_points = 3;
    r.point(1) = Tpoint_gps{1010, 1990, 1, '1', 0};
    r.point(2) = Tpoint_gps{1110, 1990, 1, '1', 100};
    r.point(3) = Tpoint_gps{1110, 1890, 1, '1', 200};
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canevas c(img);
    EXPECT_DOUBLE_EQ(dessine_trace_reprise(c, vue(), r), 200.0);
    EXPECT_EQ(img.pixel(60, 10), kRouge);
    EXPECT_EQ(img.pixel(110, 60), kRouge);
    EXPECT_EQ(img.pixel(60, 60), kBlanc);
    EXPECT_EQ(legende_longueurs(12345.4, 1200.6), QString::fromUtf8("Longueurs (GPS: 12 345 m Odomètre: 1 201 m)"));
}

TEST(DessinReprise, TheDelayToolsPostsAndSlidPart) {
    EtatReprise r;
    r.nb_points = 5;
    for (int i = 1; i <= 5; ++i) r.point(i) = Tpoint_gps{1010 + 40 * (i - 1), 1900, 1, '2', 1000.0f * i};
    couche_pr_record pr;
    pr.x = 110 + 40, pr.y = 200, pr.x_trait_long = 150, pr.y_trait_long = 300, pr.numero_pr = 3; // tick south
    QImage img(300, 250, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canevas c(img);
    // Limits 1500..3500: the red line runs from point 1 (the last below 1500) to point 3.
    dessine_pr_fictifs(c, vue(), {pr}, r, BarresGlissage{1500, 3500});
    EXPECT_EQ(img.pixel(30, 102), kRouge); // 6 pixels wide around y = 100
    EXPECT_EQ(img.pixel(80, 97), kRouge);
    EXPECT_EQ(img.pixel(110, 100), kBlanc); // past point 3
    // The post's black line 40 pixels south, its label on red.
    EXPECT_EQ(img.pixel(50, 120), kNoir);
    EXPECT_EQ(img.pixel(51, 141), kRouge);
}

TEST(DessinReprise, ThePrStrip) {
    couche_pr_record a, b;
    a.pk = 2.0f, a.numero_pr = 4;
    b.pk = 2.1f, b.numero_pr = 5;
    QImage img(81, 306, QImage::Format_RGB32);
    img.fill(Qt::gray);
    Canevas c(img);
    dessine_bande_pr(c, {a, b}, 2.0, 1.0); // 1 m per pixel from pk 2
    EXPECT_EQ(img.pixel(40, 12), kNoir);
    EXPECT_EQ(img.pixel(40, 112), kNoir);
    EXPECT_EQ(img.pixel(40, 60), kBlanc);
    EXPECT_EQ(img.pixel(19, 60), kBlanc);
    EXPECT_EQ(position_bande_pr(112, 2.0, 1.0), 2100);
}

TEST(DessinReprise, TheHandle) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    Canevas c(img);
    dessine_poignee(c);
    EXPECT_EQ(img.pixel(8, 8), kBleu);
    EXPECT_EQ(img.pixel(1, 8), kBleu);  // the cross
    EXPECT_EQ(img.pixel(3, 3), kBlanc); // inside the ring, outside the disc
}

} // namespace
