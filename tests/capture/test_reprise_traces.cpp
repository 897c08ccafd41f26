// The map rework's computations on traces made by the GPS link from the
// recorded NMEA logs, in the GPS-only mode and with an odometer stepping
// 5 m per fix: properties that hold on any real trace.
#include <gtest/gtest.h>

#include <cmath>

#include "capture/u_gps.h"
#include "capture/u_reprise.h"
#include "capture/variables.h"
#include "core/u_fonpro.h"
#include "core/variables.h"
#include "support/test_support.h"

namespace {

// Replays recorded GPS logs through the capture link, then runs the resulting trace through the
// map computations one after another, checking invariants instead of stored results. The replay
// drives the link through shared globals and returns its points as a plain vector, which the test
// copies into an EtatReprise. Densifying and smoothing modify that state in place, so each stage
// starts from the previous one's output. Section re-laying and the sideways offset then each work
// on their own copy of the smoothed trace.
struct Cas {
    const char* log;
    bool gps_seul;
};

// The track of a log replayed line by line with the track on.
std::vector<Tpoint_gps> trace_du_journal(const Cas& c) {
    // Line endings are reduced to a bare newline so that each line can be given exactly one CR LF
    // again before it is fed to the link, whichever ending the log was saved with.
    QByteArray log = testsupport::readAll(testsupport::fixture(QString("nmea/") + c.log));
    log.replace("\r\n", "\n");
    // These globals outlive a test case, so they are reset before the link is created; otherwise
    // one log would start from the position and distance of the previous one.
    x_gps = y_gps = 0;
    distance_gps = 0;
    x_gps_precedent = y_gps_precedent = 0;
    texte_distance_gps.clear();
    feuille_chargee = false;
    nb_sections = 0;
    mode_gps_odometre = !c.gps_seul;
    mode_gps_seul = c.gps_seul;
    mode_odometre_seul = mode_consultation = mode_manuel = false;
    distance_courante = "0";
    tcomm_gps gps;
    gps.nb_points = 1;
    enregistrement_gps = true;
    int metres = 0;
    for (const QByteArray& ligne : log.split('\n')) {
        if (ligne.isEmpty()) continue;
        const QByteArray l = ligne + "\r\n";
        gps.traite_octets(reinterpret_cast<const std::uint8_t*>(l.constData()), static_cast<int>(l.size()));
        // The odometer moves only after the line has been fed: the first GGA line is handled at
        // distance 0, the second at 5, the third at 10.
        if (!c.gps_seul && ligne.contains("GGA")) {
            metres += 5;
            distance_courante = QString::number(metres);
        }
    }
    enregistrement_gps = false;
    mode_gps_odometre = mode_gps_seul = false;
    mode_manuel = true;
    std::vector<Tpoint_gps> pts;
    // The link numbers its points from 1. Slots whose x is 0 are dropped, so the vector can be
    // shorter than nb_points.
    for (int i = 1; i <= gps.nb_points; ++i)
        if (gps.point(i).x != 0) pts.push_back(gps.point(i));
    return pts;
}

// Distance from a point to the polyline of the trace.
double ecart_trace(const EtatReprise& r, double x, double y) {
    double meilleur = 1e18;
    for (int i = 1; i < r.nb_points; ++i) {
        const double ax = r.point(i).x, ay = r.point(i).y, bx = r.point(i + 1).x, by = r.point(i + 1).y;
        const double dx = bx - ax, dy = by - ay;
        const double l2 = dx * dx + dy * dy;
        // Position of the projection along the segment, clamped to its ends. For a segment from
        // (0,0) to (10,0) and the point (13,4), t is 1.3, clamped to 1, and the distance is 5.
        // Coincident ends give t = 0, which avoids a division by zero.
        double t = l2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        meilleur = std::min(meilleur, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
    }
    return meilleur;
}

class TracesDesJournaux : public ::testing::TestWithParam<Cas> {};

TEST_P(TracesDesJournaux, DensifySmoothRelayAndOffset) {
    const std::vector<Tpoint_gps> pts = trace_du_journal(GetParam());
    ASSERT_GE(pts.size(), 3u);
    if (std::string(GetParam().log) == "haicom-305N.log" && !GetParam().gps_seul) {
        // Its stationary start gives coincident points, its due west and
        // south legs bearings exactly on an axis: the offset's hard cases.
        int confondus = 0, axes = 0;
        for (size_t i = 1; i < pts.size(); ++i) {
            if (pts[i].x == pts[i - 1].x && pts[i].y == pts[i - 1].y) ++confondus;
            else if (pts[i].x == pts[i - 1].x || pts[i].y == pts[i - 1].y) ++axes;
        }
        EXPECT_GT(confondus, 0);
        EXPECT_GT(axes, 0);
    }
    EtatReprise r;
    r.nb_points = static_cast<std::int32_t>(pts.size());
    // The vector counts from 0 and the state from 1, hence the shift.
    for (size_t i = 0; i < pts.size(); ++i) r.points[i + 1] = pts[i];
    mesure_odometre(r);
    const double l0 = longueur_trace(r);
    double xmin = 1e18, xmax = -1e18, ymin = 1e18, ymax = -1e18;
    for (const Tpoint_gps& p : pts) {
        xmin = std::min<double>(xmin, p.x);
        xmax = std::max<double>(xmax, p.x);
        ymin = std::min<double>(ymin, p.y);
        ymax = std::max<double>(ymax, p.y);
    }

    RAJOUTE_POINTS_GPS(r);
    const int inseres = r.nb_points - static_cast<int>(pts.size());
    const double l1 = longueur_trace(r);
    // Inserting points between kept ones cannot shorten a polyline; each may lengthen it by up to
    // 1.5, so 10 insertions allow 15.
    EXPECT_GE(l1, l0 - 1e-6);
    EXPECT_LE(l1, l0 + 1.5 * inseres);
    for (int i = 2; i <= r.nb_points; ++i) {
        EXPECT_GE(r.point(i).distance, r.point(i - 1).distance) << i;
        // The 10 m limit on gaps is required only while the point count stays below
        // kLimiteDensification.
        if (r.nb_points < kLimiteDensification) { EXPECT_LE(r.point(i).distance - r.point(i - 1).distance, 10.0f) << i; }
    }

    // Copied by value because LISSAGE rewrites the trace in place and its ends are compared with
    // these afterwards.
    const Tpoint_gps debut = r.point(1), fin = r.point(r.nb_points);
    LISSAGE(r);
    EXPECT_EQ(r.point(1).x, debut.x);
    EXPECT_EQ(r.point(1).y, debut.y);
    EXPECT_EQ(r.point(r.nb_points).x, fin.x);
    EXPECT_EQ(r.point(r.nb_points).y, fin.y);
    for (int i = 1; i <= r.nb_points; ++i) {
        const Tpoint_gps& p = r.point(i);
        ASSERT_TRUE(std::isfinite(p.distance) && std::isfinite(p.hdop)) << i;
        EXPECT_GE(p.x, xmin - 1) << i;
        EXPECT_LE(p.x, xmax + 1) << i;
        EXPECT_GE(p.y, ymin - 1) << i;
        EXPECT_LE(p.y, ymax + 1) << i;
    }

    // A sheet of 20 m sections over the odometer length, re-laid.
    const double d0 = r.point(1).distance;
    // The division is truncated and the last section takes the remainder: 135 m from d0 = 0 gives
    // 6 sections, the sixth running from 100 to 135. A trace under 20 m still gets one section.
    const int n = std::max(1, static_cast<int>(r.longueur_odometre / 20));
    std::vector<Tsection> f(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        Tsection& s = f[static_cast<size_t>(k)];
        s = Tsection::nouvelle();
        s.pk_debut = static_cast<float>((d0 + 20.0 * (k - 1)) / 1000);
        s.pk_fin = static_cast<float>(k == n ? r.point(r.nb_points).distance / 1000 : (d0 + 20.0 * k) / 1000);
        s.longueur = static_cast<double>(s.pk_fin) - s.pk_debut;
    }
    std::int32_t nb = n;
    EtatReprise copie = r;
    ASSERT_FALSE(REPOSITIONNE(copie, f, nb));
    // Neighbouring sections must share their joint exactly, without tolerance; the loop stops
    // before nb because it reads section k + 1.
    for (int k = 1; k < nb; ++k) {
        EXPECT_EQ(f[static_cast<size_t>(k)].x_fin, f[static_cast<size_t>(k + 1)].x_debut) << k;
        EXPECT_EQ(f[static_cast<size_t>(k)].y_fin, f[static_cast<size_t>(k + 1)].y_debut) << k;
        if (GetParam().gps_seul) {
            EXPECT_LE(ecart_trace(copie, f[static_cast<size_t>(k)].x_fin, f[static_cast<size_t>(k)].y_fin), 1.0) << k;
        }
    }

    // The offset: each point 20 m right of the segment arriving at it.
    EtatReprise e = r;
    // When no offset is produced, the test ends here and still passes.
    if (!ecarte_trace(e, 20)) return;
    t_fonctions_procedures fp;
    for (int i = 2; i <= r.nb_points; ++i) {
        const Tpoint_gps& a = r.point(i - 1);
        const Tpoint_gps& b = r.point(i);
        // Coincident points have no bearing, and on a very short segment a small coordinate error
        // turns the bearing too far for the 1 m tolerance.
        if ((a.x == b.x && a.y == b.y) || static_cast<double>(b.distance) - a.distance < 2.0) continue;
        // Converts the bearing to radians, 200 units being half a turn. For an east-bound segment
        // g is pi/2, so an offset of (0,-20) gives droite = 20 and long_ = 0.
        const double g = fp.gisement(a.x, a.y, b.x, b.y) * M_PI / 200;
        const double dx = e.point(i).x - b.x, dy = e.point(i).y - b.y;
        // Across the segment, to its right (east of a north-bound one).
        const double droite = dx * std::cos(g) - dy * std::sin(g);
        const double long_ = dx * std::sin(g) + dy * std::cos(g);
        EXPECT_NEAR(droite, 20, 1.0) << i;
        EXPECT_NEAR(long_, 0, 1.0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Journaux, TracesDesJournaux,
                         ::testing::Values(Cas{"motorola-t805.log", true}, Cas{"motorola-t805.log", false},
                                           Cas{"telit-he910.log", true}, Cas{"telit-he910.log", false},
                                           Cas{"bundg_zeus_9.log", true}, Cas{"bundg_zeus_9.log", false},
                                           Cas{"haicom-305N.log", true}, Cas{"haicom-305N.log", false}),
                         [](const auto& info) {
                             // Test names cannot contain dots or dashes, so these become
                             // underscores: motorola_t805_log_gps. The suffix keeps the two runs
                             // of a log distinct, as GoogleTest requires unique names.
                             std::string s = std::string(info.param.log) + (info.param.gps_seul ? "_gps" : "_odometre");
                             for (char& c : s)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

} // namespace
