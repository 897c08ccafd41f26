// The map rework's computations on hand-made traces and sheets: the
// densification, the Bézier windows, the smoothing, the re-laying of the
// sections, the roundabout, the sideways offset, the moves by hand and the
// slide of the GPS delay tool.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "capture/u_reprise.h"
#include "core/u_fonpro.h"

namespace {

Tpoint_gps pt(std::int32_t x, std::int32_t y, float d, float hdop = 1.5f, char q = '1') {
    Tpoint_gps p;
    p.x = x;
    p.y = y;
    p.distance = d;
    p.hdop = hdop;
    p.qualite = q;
    return p;
}

void pose(EtatReprise& r, const std::vector<Tpoint_gps>& pts) {
    r.vide();
    for (size_t i = 0; i < pts.size(); ++i) r.point(static_cast<int>(i) + 1) = pts[i];
    r.nb_points = static_cast<std::int32_t>(pts.size());
    mesure_odometre(r);
}

// A straight trace of n points `pas` m apart along a bearing of 100 (east)
// from (x0, y0), distances from d0 in steps of `pas_distance`.
void droite(EtatReprise& r, int n, int pas, float pas_distance, std::int32_t x0 = 500000, std::int32_t y0 = 6000000,
            float d0 = 0) {
    std::vector<Tpoint_gps> v;
    for (int i = 0; i < n; ++i) v.push_back(pt(x0 + i * pas, y0, d0 + static_cast<float>(i) * pas_distance));
    pose(r, v);
}

// A sheet of sections of `km` each from pk 0 (index 0 unused).
std::vector<Tsection> feuille(int n, double km, double pk0 = 0) {
    std::vector<Tsection> f(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        Tsection s = Tsection::nouvelle();
        s.voie.assign("D12");
        s.numero_feuille.assign("01");
        s.pk_debut = static_cast<float>(pk0 + (k - 1) * km);
        s.pk_fin = static_cast<float>(pk0 + k * km);
        s.longueur = static_cast<double>(s.pk_fin) - s.pk_debut;
        s.pr = 1;
        // Long fixtures wrap their abscissa, which a 16-bit field holds.
        s.abscisse_pr = static_cast<std::int16_t>(std::fmod(10 + (k - 1) * km * 1000, 30000.0));
        f[static_cast<size_t>(k)] = s;
    }
    return f;
}

// ---- densification --------------------------------------------------------

TEST(Densification, AGapOf45IsHalvedAlongTheRestInOnePass) {
    EtatReprise r;
    // The gap first, then points 5 m apart: the pass runs over 7 places.
    pose(r, {pt(0, 0, 0), pt(4500, 0, 45), pt(5000, 0, 50), pt(5500, 0, 55), pt(6000, 0, 60), pt(6500, 0, 65),
             pt(7000, 0, 70)});
    passe_densification(r);
    ASSERT_EQ(r.nb_points, 10);
    const float attendu[] = {0, 22.5f, 33.75f, 39.375f, 45, 50};
    for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(r.point(i).distance, attendu[i - 1]) << i;
    EXPECT_EQ(r.point(2).x, 2250);
    EXPECT_EQ(r.point(3).x, 3375);

    RAJOUTE_POINTS_GPS(r);
    for (int i = 2; i <= r.nb_points; ++i) EXPECT_LE(r.point(i).distance - r.point(i - 1).distance, 10.0f) << i;
}

TEST(Densification, AGapOfExactlyTenStays) {
    EtatReprise r;
    pose(r, {pt(0, 0, 0), pt(10, 0, 10), pt(20, 0, 20.5f)});
    RAJOUTE_POINTS_GPS(r);
    ASSERT_EQ(r.nb_points, 4);
    EXPECT_FLOAT_EQ(r.point(3).distance, 15.25f);
}

TEST(Densification, QualityOfTheInsertedPoint) {
    struct Cas {
        char avant, apres, attendu;
    };
    const Cas cas[] = {{'1', '1', '1'}, {'1', '2', '1'}, {'2', '1', '1'}, {'2', '2', '2'}, {'1', '5', '5'},
                       {'5', '1', '1'}, {'A', '2', '2'}, {'2', 'x', 'x'}, {0, '1', '1'}};
    for (const Cas& c : cas) {
        EtatReprise r;
        pose(r, {pt(0, 0, 0, 1, c.avant), pt(0, 0, 12, 3, c.apres)});
        passe_densification(r);
        ASSERT_EQ(r.nb_points, 3);
        EXPECT_EQ(r.point(2).qualite, c.attendu) << c.avant << c.apres;
        EXPECT_FLOAT_EQ(r.point(2).hdop, 2.0f);
    }
}

TEST(Densification, HalvesCutTowardZero) {
    EtatReprise r;
    pose(r, {pt(-3, -7, 0), pt(0, -2, 20), pt(2147483647, 2147483647, 40)});
    // One pass stops at its third place: the second gap waits for the next.
    passe_densification(r);
    ASSERT_EQ(r.nb_points, 4);
    RAJOUTE_POINTS_GPS(r);
    ASSERT_EQ(r.nb_points, 5);
    EXPECT_EQ(r.point(2).x, -1); // -1.5 toward zero
    EXPECT_EQ(r.point(2).y, -4); // -4.5 toward zero
    EXPECT_EQ(r.point(4).x, 1073741823); // no overflow of the sum
}

TEST(Densification, StopsAt3850Points) {
    struct Cas {
        int points, attendu;
    };
    for (const Cas c : {Cas{3849, 3850}, Cas{3850, 3850}, Cas{8000, 8000}}) {
        EtatReprise r;
        droite(r, c.points, 20, 20);
        const Tpoint_gps dernier = r.point(c.points);
        RAJOUTE_POINTS_GPS(r);
        EXPECT_EQ(r.nb_points, c.attendu) << c.points;
        EXPECT_EQ(r.point(r.nb_points).x, dernier.x);
        EXPECT_FLOAT_EQ(r.point(r.nb_points).distance, dernier.distance);
        EXPECT_EQ(r.points.size(), static_cast<size_t>(kMaxPointsGps) + 1);
    }
}

// ---- Bézier ----------------------------------------------------------------

struct CasBezier {
    std::vector<std::pair<int, int>> controle;
    std::vector<std::pair<int, int>> lisse;
};

TEST(Bezier, HandWorkedWindows) {
    const CasBezier cas[] = {
        {{{5, 7}, {-3, 9}}, {{5, 7}, {-3, 9}}},                      // two points: the ends
        {{{0, 0}, {10, 20}, {20, 0}}, {{0, 0}, {10, 10}, {20, 0}}},  // the middle at t = 1/2
        {{{0, 0}, {1, 3}, {0, 0}}, {{0, 0}, {0, 2}, {0, 0}}},        // 0.5 to 0, 1.5 to 2: halves to even
        {{{0, 0}, {0, 0}, {0, 0}, {30, 0}}, {{0, 0}, {1, 0}, {9, 0}, {30, 0}}},   // 30/27 and 240/27
    };
    for (const CasBezier& c : cas) {
        EtatReprise r;
        r.nb_points_bezier = static_cast<std::int32_t>(c.controle.size());
        r.x_bezier[0] = r.nb_points_bezier - 1;
        for (size_t j = 0; j < c.controle.size(); ++j) {
            r.x_bezier[j + 1] = c.controle[j].first;
            r.y_bezier[j + 1] = c.controle[j].second;
        }
        CALCULE_BEZIER(r);
        for (size_t j = 0; j < c.lisse.size(); ++j) {
            EXPECT_EQ(r.x_lisse[j], c.lisse[j].first) << j;
            EXPECT_EQ(r.y_lisse[j], c.lisse[j].second) << j;
        }
    }
}

TEST(Bezier, TwentySevenEvenlySpacedPointsOnALineStay) {
    EtatReprise r;
    r.nb_points_bezier = 27;
    r.x_bezier[0] = 26;
    for (int j = 1; j <= 27; ++j) {
        // Northings of the far south: the weighted sums pass 32 bits.
        r.x_bezier[static_cast<size_t>(j)] = 700000 + 10 * (j - 1);
        r.y_bezier[static_cast<size_t>(j)] = 9000000 - 4 * (j - 1);
    }
    CALCULE_BEZIER(r);
    for (int u = 0; u <= 26; ++u) {
        EXPECT_EQ(r.x_lisse[static_cast<size_t>(u)], 700000 + 10 * u) << u;
        EXPECT_EQ(r.y_lisse[static_cast<size_t>(u)], 9000000 - 4 * u) << u;
    }
}

// ---- smoothing -------------------------------------------------------------

// A zigzag along the east: the GPS length is about twice the odometer's.
void zigzag(EtatReprise& r, int n) {
    std::vector<Tpoint_gps> v;
    for (int i = 0; i < n; ++i) v.push_back(pt(500000 + 5 * i, 6000000 + (i % 2) * 8, static_cast<float>(5 * i)));
    pose(r, v);
}

TEST(Lissage, ATraceAlreadyShorterIsLeftAndTheGaugeStays) {
    EtatReprise r;
    droite(r, 50, 5, 5);
    r.longueur_odometre = 400; // longer than the 245 m of the trace
    const std::vector<Tpoint_gps> avant(r.points.begin(), r.points.begin() + 51);
    int appels = 0;
    LISSAGE(r, [&](int, int) { ++appels; });
    EXPECT_EQ(appels, 0);
    EXPECT_EQ(r.compteur_jauge, 0);
    for (int i = 1; i <= 50; ++i) EXPECT_EQ(r.point(i).x, avant[static_cast<size_t>(i)].x);
}

TEST(Lissage, TheGaugeStopsAtTheEndOfEachPass) {
    EtatReprise r;
    zigzag(r, 200);
    r.longueur_odometre = 1; // never reached: all 57 iterations run
    std::vector<int> positions;
    LISSAGE(r, [&](int p, int total) {
        EXPECT_EQ(total, 57);
        positions.push_back(p);
    });
    // 1..21 then 21 at the pass end, 22..40 then 40, 41..57 then 57.
    ASSERT_EQ(positions.size(), 60u);
    EXPECT_EQ(positions[20], 21);
    EXPECT_EQ(positions[21], 21);
    EXPECT_EQ(positions[41], 40);
    EXPECT_EQ(positions.back(), 57);
    EXPECT_EQ(r.compteur_jauge, 57);
}

TEST(Lissage, StopsOnceShorterThanTheOdometerAndJumpsTheGauge) {
    EtatReprise r;
    zigzag(r, 200);
    const double avant = longueur_trace(r);
    r.longueur_odometre = avant * 0.9;
    std::vector<int> positions;
    LISSAGE(r, [&](int p, int) { positions.push_back(p); });
    EXPECT_LT(r.longueur_gps, r.longueur_odometre);
    EXPECT_DOUBLE_EQ(r.longueur_gps, longueur_trace(r));
    EXPECT_EQ(positions.back(), 21);
    EXPECT_LT(positions.size(), 22u);
    // Ends keep their place: a window's first and last control points do not move.
    EXPECT_EQ(r.point(1).x, 500000);
    EXPECT_EQ(r.point(1).y, 6000000);
}

TEST(Lissage, AnchorsKeepTheirPlaceWhileTheyAreAnchorGrade) {
    EtatReprise r;
    zigzag(r, 120);
    // A differential point of fine precision is an anchor in every iteration.
    r.point(40) = pt(500195, 6000030, 195, 0.5f, '2');
    r.point(80) = pt(500395, 6000030, 395, 0.8f, '2');
    r.longueur_odometre = 1;
    LISSAGE(r);
    EXPECT_EQ(r.point(40).x, 500195);
    EXPECT_EQ(r.point(40).y, 6000030);
    EXPECT_EQ(r.point(80).y, 6000030);
    EXPECT_NE(r.point(60).y % 8, 0); // the others were smoothed
}

TEST(Lissage, PointsWithoutPrecisionStayOnTheirOwnPlace) {
    EtatReprise r;
    zigzag(r, 60);
    for (int i : {5, 6, 17, 30}) r.point(i).hdop = 0;
    const Tpoint_gps p5 = r.point(5), p30 = r.point(30);
    r.longueur_odometre = 1;
    LISSAGE(r);
    EXPECT_EQ(r.point(5).x, p5.x);
    EXPECT_EQ(r.point(5).y, p5.y);
    EXPECT_EQ(r.point(30).y, p30.y);
    // Smoothed points lie between the zigzag's two lines, in order.
    for (int i = 2; i <= 60; ++i)
        if (r.point(i).hdop > 0 && r.point(i - 1).hdop > 0) { EXPECT_GE(r.point(i).x, r.point(i - 1).x) << i; }
}

// The smoothing as written, the whole length summed after every window: the
// running length of LISSAGE must stop where this one stops.
void lissage_reference(EtatReprise& r) {
    struct Passe {
        int w, n;
    };
    for (const Passe p : {Passe{27, 21}, Passe{20, 19}, Passe{13, 17}}) {
        float seuil = 3.0f;
        if (longueur_trace(r) < r.longueur_odometre) return;
        for (int it = 1; it <= p.n; ++it) {
            seuil -= 0.1f;
            int i = 1;
            while (i < r.nb_points) {
                int k = 0;
                std::vector<int> indices(1);
                for (int lus = 0; lus < p.w; ++lus) {
                    const Tpoint_gps c = r.point(i);
                    ++i;
                    if (c.hdop > 0) {
                        ++k;
                        r.x_bezier[static_cast<size_t>(k)] = c.x;
                        r.y_bezier[static_cast<size_t>(k)] = c.y;
                        indices.push_back(i - 1);
                    }
                    if (i > r.nb_points) break;
                    if (c.hdop <= seuil && c.qualite == '2') {
                        if (k > 1) break;
                        if (k == 1) {
                            k = 0;
                            indices.resize(1);
                        }
                    }
                }
                if (k > 1) {
                    r.nb_points_bezier = k;
                    r.x_bezier[0] = k - 1;
                    CALCULE_BEZIER(r);
                    for (int q = 1; q <= k; ++q) {
                        r.point(indices[static_cast<size_t>(q)]).x = r.x_lisse[static_cast<size_t>(q - 1)];
                        r.point(indices[static_cast<size_t>(q)]).y = r.y_lisse[static_cast<size_t>(q - 1)];
                    }
                    if (i >= r.nb_points) break;
                    i = i - k / 6 + 1;
                }
                if (longueur_trace(r) < r.longueur_odometre) return;
            }
        }
    }
}

TEST(Lissage, TheRunningLengthStopsWhereTheFullSumStops) {
    for (const double part : {0.97, 0.9, 0.8, 0.7, 0.62, 0.55, 0.5345, 0.534, 0.53, 0.5}) {
        EtatReprise a, b;
        zigzag(a, 400);
        a.point(150) = pt(500745, 6000030, 1.0f, 0.7f, '2');
        a.point(151).hdop = 0;
        a.longueur_odometre = longueur_trace(a) * part;
        b = a;
        LISSAGE(a);
        lissage_reference(b);
        for (int i = 1; i <= 400; ++i) {
            ASSERT_EQ(a.point(i).x, b.point(i).x) << part << " " << i;
            ASSERT_EQ(a.point(i).y, b.point(i).y) << part << " " << i;
        }
        EXPECT_DOUBLE_EQ(a.longueur_gps, longueur_trace(b));
    }
}

// ---- re-laying -------------------------------------------------------------

TEST(Repositionne, StraightTraceRatioOne) {
    EtatReprise r;
    droite(r, 101, 10, 10); // 1000 m east, odometer 1000 m
    auto f = feuille(10, 0.1);
    std::int32_t nb = 10;
    ASSERT_FALSE(REPOSITIONNE(r, f, nb));
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(f[static_cast<size_t>(k)].x_debut, 500000 + 100 * (k - 1)) << k;
        EXPECT_EQ(f[static_cast<size_t>(k)].x_fin, 500000 + 100 * k) << k;
        EXPECT_EQ(f[static_cast<size_t>(k)].y_fin, 6000000) << k;
    }
}

TEST(Repositionne, StraightTraceLongerThanTheOdometerIsScaled) {
    EtatReprise r;
    droite(r, 111, 10, 1000.0f / 110); // 1100 m of trace for 1000 m driven
    auto f = feuille(10, 0.1);
    std::int32_t nb = 10;
    ASSERT_FALSE(REPOSITIONNE(r, f, nb));
    for (int k = 1; k <= 9; ++k) EXPECT_NEAR(f[static_cast<size_t>(k)].x_fin, 500000 + 110 * k, 1) << k;
    EXPECT_EQ(f[10].x_fin, 501100);
    EXPECT_FLOAT_EQ(r.point(111).distance, 1000); // the ends keep their distance
}

TEST(Repositionne, AfterSmoothingTheEndSectionsGetTheirLength) {
    EtatReprise r;
    droite(r, 101, 10, 10);
    // The trace bends at the start: section 1 lies along a north leg.
    auto f = feuille(10, 0.1);
    std::int32_t nb = 10;
    r.etat_reprise = 1;
    r.point(1).x = 500000;
    r.point(1).y = 6000000 - 50;
    ASSERT_FALSE(REPOSITIONNE(r, f, nb));
    // Start of section 1 put back 100 m from its end along its own bearing.
    const Tsection& s = f[1];
    const double l = std::hypot(s.x_fin - s.x_debut, s.y_fin - s.y_debut);
    EXPECT_NEAR(l, 100, 1);
    const Tsection& d = f[10];
    EXPECT_NEAR(std::hypot(d.x_fin - d.x_debut, d.y_fin - d.y_debut), 100, 1);
    EXPECT_EQ(d.y_fin, 6000000);

    // State 0 leaves the first point where the trace has it.
    EtatReprise r0;
    droite(r0, 101, 10, 10);
    r0.point(1).y = 6000000 - 50;
    auto f0 = feuille(10, 0.1);
    std::int32_t nb0 = 10;
    ASSERT_FALSE(REPOSITIONNE(r0, f0, nb0));
    EXPECT_EQ(f0[1].y_debut, 6000000 - 50);

    // An anchor at the start keeps section 1's start on the trace.
    EtatReprise ra;
    droite(ra, 101, 10, 10);
    ra.point(1) = pt(500000, 6000000 - 50, 0, 1.0f, '2');
    ra.etat_reprise = 1;
    auto fa = feuille(10, 0.1);
    std::int32_t nba = 10;
    ASSERT_FALSE(REPOSITIONNE(ra, fa, nba));
    EXPECT_EQ(fa[1].y_debut, 6000000 - 50);
}

TEST(Repositionne, ZeroLengthEndSections) {
    EtatReprise r;
    droite(r, 51, 10, 10); // 500 m
    std::vector<Tsection> f = feuille(7, 0.1);
    // A PR record of no length at the start and at the end.
    f[1].pk_fin = f[1].pk_debut;
    f[1].longueur = 0;
    for (int k = 2; k <= 6; ++k) {
        f[static_cast<size_t>(k)].pk_debut = static_cast<float>(0.1 * (k - 2));
        f[static_cast<size_t>(k)].pk_fin = static_cast<float>(0.1 * (k - 1));
    }
    f[7].pk_debut = f[6].pk_fin;
    f[7].pk_fin = f[7].pk_debut;
    f[7].longueur = 0;
    std::int32_t nb = 7;
    ASSERT_FALSE(REPOSITIONNE(r, f, nb));
    // Section 1 of no length sits on its start; section 2 starts there too.
    EXPECT_EQ(f[1].x_debut, 500000);
    EXPECT_EQ(f[1].x_fin, 500000);
    EXPECT_EQ(f[2].x_debut, 500000);
    EXPECT_EQ(f[2].x_fin, 500100);
    EXPECT_EQ(f[5].x_fin, 500400);
    // The last section of no length is put on the trace's end, and the end
    // of the one before it too.
    EXPECT_EQ(f[7].x_debut, 500500);
    EXPECT_EQ(f[7].x_fin, 500500);
    EXPECT_EQ(f[6].x_fin, 500500);
}

TEST(Repositionne, APkPastTheTraceKeepsThePreviousEnd) {
    EtatReprise r;
    droite(r, 31, 10, 10); // 300 m only
    std::vector<Tsection> f = feuille(5, 0.1);
    for (int k = 1; k <= 5; ++k) f[static_cast<size_t>(k)].x_fin = 1000 + k;
    std::int32_t nb = 5;
    ASSERT_FALSE(REPOSITIONNE(r, f, nb));
    EXPECT_EQ(f[2].x_fin, 500200);
    // PK 0.3 is not before the trace's last distance: section 3 keeps its
    // old end and section 4 starts there; so for PK 0.4.
    EXPECT_EQ(f[3].x_fin, 1003);
    EXPECT_EQ(f[4].x_debut, 1003);
    EXPECT_EQ(f[4].x_fin, 1004);
    EXPECT_EQ(f[5].x_debut, 1004);
    EXPECT_EQ(f[5].x_fin, 500300);
}

TEST(Repositionne, TheSearchFindsTheFirstJointAsAPlainScanDoes) {
    t_fonctions_procedures fp;
    for (const float fin : {880.0f, 1500.0f, 300.0f}) {
        EtatReprise r;
        std::vector<Tpoint_gps> v;
        // A winding trace, points unevenly spaced; the last distance may lie
        // below the re-measured one before it.
        int x = 500000, y = 6000000;
        for (int i = 0; i < 60; ++i) {
            x += 3 + (i * 7) % 11;
            y += (i % 5) - 2;
            v.push_back(pt(x, y, static_cast<float>(i * 15)));
        }
        v.back().distance = fin;
        pose(r, v);
        std::vector<Tsection> f = feuille(40, 0.023, -0.05); // starts before the trace, ends past it
        for (int k = 1; k <= 40; ++k) f[static_cast<size_t>(k)].x_fin = f[static_cast<size_t>(k)].y_fin = 7;
        std::int32_t nb = 40;
        ASSERT_FALSE(REPOSITIONNE(r, f, nb));
        int hors = 0;
        for (int k = 2; k < nb; ++k) {
            const double pk = static_cast<double>(f[static_cast<size_t>(k)].pk_debut) * 1000.0;
            int trouve = 0;
            for (int i = 1; i <= r.nb_points - 1 && trouve == 0; ++i)
                if (r.point(i).distance <= pk && pk < r.point(i + 1).distance) trouve = i;
            const Tsection& s = f[static_cast<size_t>(k - 1)];
            if (trouve == 0) {
                // Not on the trace: the old end stays, and the next section starts there.
                EXPECT_EQ(s.x_fin, 7) << fin << " " << k;
                EXPECT_EQ(f[static_cast<size_t>(k)].x_debut, 7) << k;
                ++hors;
                continue;
            }
            const Tpoint_gps& a = r.point(trouve);
            const Tpoint_gps& b = r.point(trouve + 1);
            std::int32_t dx = 0, dy = 0;
            fp.point_polaire(static_cast<std::int32_t>(std::nearbyint(pk - a.distance)), fp.gisement(a.x, a.y, b.x, b.y), dx, dy);
            EXPECT_EQ(s.x_fin, a.x + dx) << fin << " " << k;
            EXPECT_EQ(s.y_fin, a.y + dy) << fin << " " << k;
            EXPECT_EQ(f[static_cast<size_t>(k)].x_debut, s.x_fin) << k;
        }
        EXPECT_GT(hors, 0) << fin; // some PKs lie before or past the trace
    }
}

TEST(Repositionne, RoundaboutCutsAndClosesTheRing) {
    for (const double longueur : {89.0, 90.0}) {
        EtatReprise r;
        std::vector<Tpoint_gps> v;
        for (int i = 0; i <= 20; ++i) {
            const double a = i * 2 * M_PI / 20;
            v.push_back(pt(500000 + static_cast<int>(std::lround(15 * std::sin(a))),
                           6000000 + static_cast<int>(std::lround(15 * std::cos(a))),
                           static_cast<float>(longueur * i / 20)));
        }
        pose(r, v);
        ASSERT_DOUBLE_EQ(r.longueur_odometre, longueur);
        ASSERT_TRUE(place_giratoire(r));
        EXPECT_EQ(r.etat_reprise, 3);
        EXPECT_EQ(r.rayon_giratoire, static_cast<int>(std::lround(longueur / (2 * M_PI))));
        EXPECT_EQ(r.point(21).x, r.point(1).x);
        std::vector<Tsection> f = feuille(2, longueur / 2000);
        std::int32_t nb = 2;
        ASSERT_FALSE(REPOSITIONNE(r, f, nb));
        const double pas = longueur >= 90 ? 0.019 : 0.014;
        EXPECT_GT(nb, 2);
        for (int k = 1; k <= nb; ++k) {
            EXPECT_LE(f[static_cast<size_t>(k)].longueur, pas + 1e-6) << longueur << " " << k;
            if (k > 1) { EXPECT_FLOAT_EQ(f[static_cast<size_t>(k)].pk_debut, f[static_cast<size_t>(k - 1)].pk_fin); }
            if (k > 1) { EXPECT_EQ(f[static_cast<size_t>(k)].x_debut, f[static_cast<size_t>(k - 1)].x_fin); }
            const double rayon = std::hypot(f[static_cast<size_t>(k)].x_fin - r.centre_giratoire_x,
                                            f[static_cast<size_t>(k)].y_fin - r.centre_giratoire_y);
            EXPECT_NEAR(rayon, r.rayon_giratoire, 1.0);
        }
        EXPECT_EQ(f[1].x_debut, f[static_cast<size_t>(nb)].x_fin);
        EXPECT_EQ(f[1].y_debut, f[static_cast<size_t>(nb)].y_fin);
        // PR abscissas follow the halves.
        EXPECT_EQ(f[2].abscisse_pr, f[1].abscisse_pr + static_cast<int>(std::lround(f[1].longueur * 1000)));
    }
}

TEST(Repositionne, RoundaboutCutsPastTheSheetBufferAreRefused) {
    EtatReprise r;
    droite(r, 3, 10, 10);
    ASSERT_TRUE(place_giratoire(r));
    std::vector<Tsection> f = feuille(3000, 0.03);
    const std::vector<Tsection> avant = f;
    std::int32_t nb = 3000;
    const auto refus = REPOSITIONNE(r, f, nb);
    ASSERT_TRUE(refus);
    EXPECT_TRUE(refus->contains(QString::fromUtf8("Sections non modifiées")));
    EXPECT_EQ(nb, 3000);
    EXPECT_EQ(f.size(), avant.size());
    EXPECT_EQ(f[5].bytes(), avant[5].bytes());
}

TEST(Giratoire, FewerThanTwoPointsDoNothing) {
    EtatReprise r;
    pose(r, {pt(7, 9, 0)});
    EXPECT_FALSE(place_giratoire(r));
    EXPECT_EQ(r.etat_reprise, 0);
    EXPECT_EQ(r.point(1).x, 7);
}

TEST(Giratoire, NudgesMoveEveryPointAndCloseTheRing) {
    struct Cas {
        int tag, dx, dy;
    };
    for (const Cas c : {Cas{1, 0, 1}, Cas{2, -1, 0}, Cas{3, 0, -1}, Cas{4, 1, 0}}) {
        EtatReprise r;
        pose(r, {pt(0, 0, 0), pt(10, 10, 10), pt(20, 0, 20), pt(1, 1, 30)});
        pousse_giratoire(r, c.tag);
        EXPECT_EQ(r.point(2).x, 10 + c.dx);
        EXPECT_EQ(r.point(2).y, 10 + c.dy);
        EXPECT_EQ(r.point(4).x, r.point(1).x);
        EXPECT_EQ(r.point(4).y, r.point(1).y);
    }
}

TEST(Giratoire, OfferedUnder1000mWithEndsCloserThan200m) {
    struct Cas {
        float longueur;
        int ecart;
        bool offert;
    };
    for (const Cas c : {Cas{999, 150, true}, Cas{1000, 150, false}, Cas{500, 199, true}, Cas{500, 200, false}}) {
        EtatReprise r;
        pose(r, {pt(0, 0, 0), pt(100, 100, c.longueur / 2), pt(c.ecart, 0, c.longueur)});
        EXPECT_EQ(giratoire_possible(r), c.offert) << c.longueur << " " << c.ecart;
    }
}

// ---- sideways offset -------------------------------------------------------

TEST(Ecart, StraightTracesMoveToTheRightOfTravel) {
    struct Cas {
        double g;
        int e;
    };
    const double g_cas[] = {0, 50, 100, 200, 300};
    for (double g : g_cas) {
        for (int e : {20, -20}) {
            EtatReprise r;
            std::vector<Tpoint_gps> v;
            const double a = g * M_PI / 200;
            for (int i = 0; i < 10; ++i)
                v.push_back(pt(500000 + static_cast<int>(std::lround(100 * i * std::sin(a))),
                               6000000 + static_cast<int>(std::lround(100 * i * std::cos(a))), 100.0f * i));
            pose(r, v);
            ASSERT_TRUE(ecarte_trace(r, e));
            // Right of a bearing g is g + 100.
            const double d = (g + 100) * M_PI / 200;
            for (int i = 1; i <= 10; ++i) {
                EXPECT_NEAR(r.point(i).x - v[static_cast<size_t>(i - 1)].x, e * std::sin(d), 1.0) << g << " " << e << " " << i;
                EXPECT_NEAR(r.point(i).y - v[static_cast<size_t>(i - 1)].y, e * std::cos(d), 1.0) << g << " " << e << " " << i;
            }
        }
    }
}

TEST(Ecart, SegmentsWithoutBearingBorrowOne) {
    EtatReprise r;
    // A duplicate point first, then a 1 m segment, then an east-bound road.
    pose(r, {pt(0, 0, 0), pt(0, 0, 5), pt(0, 1, 6), pt(100, 1, 106), pt(200, 1, 206)});
    ASSERT_TRUE(ecarte_trace(r, 20));
    // Every point goes 20 m south, the leading ones with the first real bearing.
    EXPECT_EQ(r.point(1).y, -20);
    EXPECT_EQ(r.point(2).y, -20);
    EXPECT_EQ(r.point(3).y, -19);
    EXPECT_EQ(r.point(3).x, 0);
    EXPECT_EQ(r.point(5).y, -19);
    EXPECT_EQ(r.point(5).x, 200);
}

TEST(Ecart, AllPointsEqualLeaveTheTrace) {
    EtatReprise r;
    pose(r, {pt(3, 4, 0), pt(3, 4, 10), pt(3, 4, 20)});
    EXPECT_FALSE(ecarte_trace(r, 20));
    EXPECT_EQ(r.point(2).x, 3);
    EXPECT_EQ(r.point(2).y, 4);
}

// ---- moves by hand ---------------------------------------------------------

TEST(Deplacement, TheElasticWindowStaysInsideTheTrace) {
    struct Cas {
        int point, premier, dernier;
    };
    for (const Cas c : {Cas{2, 1, 27}, Cas{99, 74, 100}, Cas{50, 37, 63}}) {
        EtatReprise r;
        droite(r, 100, 10, 10);
        const auto lisses = deplace_point(r, c.point, 500000 + 10 * (c.point - 1), 6000100, true, 27);
        ASSERT_EQ(lisses.size(), 27u);
        EXPECT_EQ(lisses.front(), c.premier);
        EXPECT_EQ(lisses.back(), c.dernier);
        EXPECT_TRUE(est_ancre(r.point(c.point)));
        // The window's ends stay; points inside it are pulled north.
        EXPECT_EQ(r.point(c.premier).y, c.premier == c.point ? 6000100 : 6000000);
        EXPECT_EQ(r.point(c.premier - 1 >= 1 ? c.premier - 1 : 1).y, c.premier == c.point ? 6000100 : 6000000);
        if (c.point != c.premier && c.point != c.dernier) { EXPECT_GT(r.point(c.point).y, 6000000); }
        if (c.dernier < 100) { EXPECT_EQ(r.point(c.dernier + 1).y, 6000000); }
    }
}

TEST(Deplacement, EndSnapTakesThePointsWithinOneMetre) {
    EtatReprise r;
    pose(r, {pt(0, 0, 0), pt(5, 5, 0.5f), pt(50, 0, 50), pt(60, 7, 99.5f), pt(100, 0, 100)});
    deplace_point(r, 1, -10, -10, false, 27);
    EXPECT_EQ(r.point(2).x, -10);
    EXPECT_EQ(r.point(2).y, -10);
    EXPECT_EQ(r.point(3).x, 50);
    EXPECT_EQ(r.point(4).x, 100);
    EXPECT_EQ(r.point(4).y, 0);
}

// ---- the GPS delay tool ----------------------------------------------------

struct Glissage {
    EtatReprise r;
    std::vector<Tsection> f;
    std::int32_t nb;
    std::vector<couche_pr_record> pr;
    // A sheet of 20 sections of 10 m east, a PR at sections 1 and 11.
    explicit Glissage(bool debut_pr = true) : f(feuille(20, 0.01, 2.0)), nb(20) {
        for (int k = 1; k <= 20; ++k) {
            Tsection& s = f[static_cast<size_t>(k)];
            s.x_debut = 500000 + 10 * (k - 1);
            s.x_fin = 500000 + 10 * k;
            s.y_debut = s.y_fin = 6000000;
            s.abscisse_pr = static_cast<std::int16_t>(10 * ((k - 1) % 10));
        }
        if (!debut_pr) f[1].abscisse_pr = 5;
        trace_de_feuille(r, f, nb);
        mesure_odometre(r);
        for (int k : {1, 11}) {
            couche_pr_record p;
            p.numero_pr = static_cast<std::int16_t>(k == 1 ? 3 : 4);
            p.numero_enregistrement = 100 + k - 2;
            p.pk = f[static_cast<size_t>(k)].pk_debut;
            p.x = 1;
            p.x_trait_long = 77;
            pr.push_back(p);
        }
    }
    BarresGlissage tout() const { return {2000, 2200}; }
};

TEST(Glisse, EightAndThirtyFiveMetresBothWays) {
    struct Cas {
        int m;
        int decalage_milieu; // what point 10 moves by
    };
    for (const Cas c : {Cas{8, 8}, Cas{-8, -8}, Cas{35, 35}, Cas{-35, 0}}) {
        Glissage g;
        const auto vus = glisse_trace(g.r, g.f, g.nb, g.tout(), c.m, g.pr, 100, 400000, 7000000);
        EXPECT_GT(vus, 0);
        EXPECT_EQ(g.r.point(1).x, 500000) << c.m;
        EXPECT_EQ(g.r.point(21).x, 500200) << c.m;
        EXPECT_EQ(g.r.point(10).x, 500090 + c.decalage_milieu) << c.m;
        // Points whose target lies past the last point of the range stay.
        if (c.m == 35) { EXPECT_EQ(g.r.point(19).x, 500180); }
        // Sections follow the trace.
        EXPECT_EQ(g.f[10].x_debut, g.r.point(10).x);
        EXPECT_EQ(g.f[9].x_fin, g.r.point(10).x);
        EXPECT_FLOAT_EQ(g.r.point(10).distance, 2090);
    }
}

TEST(Glisse, ASheetStartingAtAPrKeepsItsStartAndThePostsFollow) {
    Glissage g;
    BarresGlissage b{1990, 2200};
    glisse_trace(g.r, g.f, g.nb, b, 8, g.pr, 100, 400000, 7000000);
    EXPECT_EQ(g.r.point(1).x, 500000);
    EXPECT_EQ(g.r.point(2).x, 500018);
    // Past the first moved point every point moves, the post of section 11
    // with its start (map units); its ticks stay.
    EXPECT_EQ(g.r.point(11).x, 500108);
    EXPECT_EQ(g.pr[1].x, 500108 - 400000);
    EXPECT_EQ(g.pr[1].y, 7000000 - 6000000);
    EXPECT_EQ(g.pr[1].x_trait_long, 77);
    EXPECT_EQ(g.pr[0].x, 500000 - 400000);

    // A range that starts just before the PR of section 11: the slide starts after it.
    Glissage h;
    glisse_trace(h.r, h.f, h.nb, BarresGlissage{2095, 2200}, 8, h.pr, 100, 400000, 7000000);
    EXPECT_EQ(h.r.point(11).x, 500100);
    EXPECT_EQ(h.r.point(12).x, 500118);
    EXPECT_EQ(h.r.point(10).x, 500090);

    // A sheet that does not start at a PR: point 2 is the first to move all the same.
    Glissage k(false);
    glisse_trace(k.r, k.f, k.nb, k.tout(), 8, k.pr, 100, 400000, 7000000);
    EXPECT_EQ(k.r.point(1).x, 500000);
    EXPECT_EQ(k.r.point(2).x, 500018);
    // The start limit more than 1 m before such a sheet: its first point
    // slides as well, and section 1's start with it.
    Glissage a(false);
    glisse_trace(a.r, a.f, a.nb, BarresGlissage{1990, 2200}, 8, a.pr, 100, 400000, 7000000);
    EXPECT_EQ(a.r.point(1).x, 500008);
    EXPECT_EQ(a.f[1].x_debut, 500008);
    EXPECT_EQ(a.r.point(2).x, 500018);
}

TEST(Glisse, EqualDistancesTakeTheFirstPoint) {
    Glissage g;
    // A zero-length record at section 6: points 6 and 7 at one distance.
    for (int k = 7; k <= 21; ++k) g.r.point(k).distance -= 10;
    g.r.point(7).x = g.r.point(6).x;
    const auto vus = glisse_trace(g.r, g.f, g.nb, g.tout(), 10, g.pr, 100, 400000, 7000000);
    EXPECT_GT(vus, 0);
    for (int i = 1; i <= 21; ++i) {
        EXPECT_GE(g.r.point(i).x, 500000) << i;
        EXPECT_LE(g.r.point(i).x, 500200) << i;
    }
    EXPECT_EQ(g.r.point(5).x, 500050); // target 2050 is the equal pair: point 6's place
}

TEST(Glisse, LimitsThatLeaveNoPointChangeNothing) {
    Glissage g;
    const auto avant = g.f;
    EXPECT_EQ(glisse_trace(g.r, g.f, g.nb, BarresGlissage{2150, 2151}, 8, g.pr, 100, 400000, 7000000), 0);
    EXPECT_EQ(g.f[16].bytes(), avant[16].bytes());
}

TEST(Glisse, BarsPushEachOther) {
    struct Cas {
        BarresGlissage avant;
        int bouge;
        BarresGlissage apres;
    };
    const Cas cas[] = {{{300, 200}, 1, {300, 301}}, {{300, 200}, 2, {199, 200}}, {{100, 200}, 1, {100, 200}},
                       {{100, 200}, 2, {100, 200}}};
    for (const Cas& c : cas) {
        BarresGlissage b = c.avant;
        ajuste_barres(b, c.bouge);
        EXPECT_EQ(b.debut, c.apres.debut);
        EXPECT_EQ(b.fin, c.apres.fin);
    }
    Glissage g;
    EXPECT_EQ(pr_dans_barres(g.pr, {1990, 2200}, 1), 3);
    EXPECT_EQ(pr_dans_barres(g.pr, {1990, 2200}, 2), 4);
    EXPECT_FALSE(pr_dans_barres(g.pr, {2010, 2090}, 1));
}

TEST(Glisse, PostsOfTheSheetAndStripScale) {
    std::vector<couche_pr_record> liste(4);
    for (int i = 0; i < 4; ++i) liste[static_cast<size_t>(i)].numero_enregistrement = 98 + i;
    const auto pr = pr_de_feuille(liste, 99, 100);
    ASSERT_EQ(pr.size(), 2u);
    EXPECT_EQ(pr[0].numero_enregistrement, 99);
    const auto f = feuille(20, 0.01, 2.0);
    EXPECT_NEAR(echelle_bande_pr(f, 20, 306), 200.0 / 276, 1e-6);
    auto nulle = feuille(1, 0, 2.0);
    EXPECT_EQ(echelle_bande_pr(nulle, 1, 306), 1.0);
}

} // namespace
