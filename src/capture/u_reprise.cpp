/*
 * Reworks a GPS trace and lays the road sections of a sheet along it. An EtatReprise carries the
 * work from step to step: the points counted from 1, the odometer and GPS lengths, the Bézier
 * buffers and the roundabout circle. A trace read from its file, or built from the sections, can
 * be densified, smoothed, moved or turned into a circle, and REPOSITIONNE then writes the result
 * into the section ends. The odometer length must be measured before smoothing, placing a
 * roundabout or repositioning, since all three work from it. The delay tool slides points directly
 * and needs point k to be the start of section k.
 */
#include "capture/u_reprise.h"

#include <algorithm>
#include <cmath>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/record_file.h"

namespace {

// The bearing, polar offset and distance shared with the rest of the
// program; the helper object holds no data, so one of our own does.
t_fonctions_procedures& fp() {
    static t_fonctions_procedures f;
    return f;
}

double gis(const Tpoint_gps& a, const Tpoint_gps& b) { return fp().gisement(a.x, a.y, b.x, b.y); }
double gis(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) { return fp().gisement(x1, y1, x2, y2); }
double dist(const Tpoint_gps& a, const Tpoint_gps& b) { return fp().distance_points(a.x, b.x, a.y, b.y); }

// Offset of `longueur` along `g`, the bearing first brought into [0, 400)
// so that no turn count leaves the offset undone.
void polaire(std::int32_t longueur, double g, std::int32_t& dx, std::int32_t& dy) {
    // The outputs are set before the test, so a bearing that is not finite gives a zero offset and
    // the callers may pass variables they have not initialised.
    dx = 0;
    dy = 0;
    if (!std::isfinite(g)) return;
    g = std::fmod(g, 400.0);
    if (g < 0) g += 400.0;
    fp().point_polaire(longueur, g, dx, dy);
}

// Adds in 64 bits and clamps to the 32-bit range, so a coordinate far out of range stops at the
// limit instead of wrapping round.
std::int32_t somme32(std::int64_t a, std::int64_t b) { return num::Clamp32(a + b); }

} // namespace

// One place more than the capacity: index 0 is unused and points 1..kMaxPointsGps must all be
// valid indices.
EtatReprise::EtatReprise() : points(static_cast<size_t>(kMaxPointsGps) + 1) {}

// Wipes every point, not just the first nb_points, and puts the state back to 0, for which
// REPOSITIONNE leaves the end sections as laid. The lengths keep their old values until they are
// measured again.
void EtatReprise::vide() {
    std::fill(points.begin(), points.end(), Tpoint_gps{});
    nb_points = 0;
    etat_reprise = 0;
}

// An anchor is a place fixed by hand or taken from a sheet: deplace_point and trace_de_feuille
// write exactly these two values. The float comparison is exact because 1.0 is stored without
// rounding.
bool est_ancre(const Tpoint_gps& p) { return p.hdop == 1.0f && p.qualite == '2'; }

double longueur_trace(const EtatReprise& r) {
    double l = 0;
    for (int i = 2; i <= r.nb_points; ++i) l += dist(r.point(i - 1), r.point(i));
    return l;
}

void calcule_longueur(EtatReprise& r) { r.longueur_gps = longueur_trace(r); }

// The road length comes from the distances carried by the first and last points, not from their
// positions. It is kept above zero, with 1.0 standing in for an empty or reversed trace, because
// REPOSITIONNE and the roundabout code divide by it.
void mesure_odometre(EtatReprise& r) {
    if (r.nb_points < 1) {
        r.longueur_odometre = 1.0;
        return;
    }
    const double l = static_cast<double>(r.point(r.nb_points).distance) - r.point(1).distance;
    r.longueur_odometre = l > 0 ? l : 1.0;
}

// ---- densification -------------------------------------------------------

// Both fixes plain, or one differential, give a plain fix; two
// differential fixes a differential one; anything else (another digit, or
// not a digit) the following point's.
char qualite_inseree(char a, char b) {
    if (a < '0' || a > '9' || b < '0' || b > '9') return b;
    // The two digits make one number, the following point's first: '1' then '2' gives 21, hence
    // '1'. Both 12 and 21 are listed, so the order of a mixed pair does not matter.
    const int paire = (b - '0') * 10 + (a - '0');
    if (paire == 11 || paire == 12 || paire == 21) return '1';
    if (paire == 22) return '2';
    return b;
}

// One pass halves the gaps over 10 m. The bound n is the count before the pass, so points pushed
// beyond it wait for the next one. With points at 0 and 40 m, pass 1 adds 20, pass 2 adds 10 and
// pass 3 adds 30; after that no gap exceeds 10.
void passe_densification(EtatReprise& r) {
    const int n = r.nb_points;
    for (int i = 2; i <= n; ++i) {
        const double ecart = static_cast<double>(r.point(i).distance) - r.point(i - 1).distance;
        // Written as a negation so that a gap that is not a number is skipped too. Once the limit
        // is reached the remaining gaps stay open.
        if (!(ecart > 10.0) || r.nb_points >= kLimiteDensification) continue;
        r.nb_points += 1;
        // Points i and up move one place to the right, copied from the end because the ranges
        // overlap. The old point i is then at i + 1, which is why the neighbours are read after
        // the shift.
        std::copy_backward(r.points.begin() + i, r.points.begin() + r.nb_points, r.points.begin() + r.nb_points + 1);
        const Tpoint_gps& a = r.point(i - 1);
        const Tpoint_gps& b = r.point(i + 1);
        Tpoint_gps p;
        p.x = static_cast<std::int32_t>((static_cast<std::int64_t>(a.x) + b.x) / 2);
        p.y = static_cast<std::int32_t>((static_cast<std::int64_t>(a.y) + b.y) / 2);
        p.distance = static_cast<float>((static_cast<double>(a.distance) + b.distance) / 2);
        p.hdop = static_cast<float>((static_cast<double>(a.hdop) + b.hdop) / 2);
        p.qualite = qualite_inseree(a.qualite, b.qualite);
        r.point(i) = p;
    }
}

// Repeated because a pass leaves halves that may still be over 10 m; a pass that finds none
// changes nothing.
void RAJOUTE_POINTS_GPS(EtatReprise& r) {
    for (int passe = 1; passe <= 20; ++passe) passe_densification(r);
}

// ---- Bézier ----------------------------------------------------------------

void CALCULE_BEZIER(EtatReprise& r) {
    // Takes control points 1..n and gives n curve points at indices 0..n - 1, so smoothed point q
    // - 1 belongs to control point q. A count outside 2..kMaxPointsBezier returns with the
    // previous results still in x_lisse and y_lisse.
    const int n = r.nb_points_bezier;
    if (n < 2 || n > kMaxPointsBezier) return;
    const int d = n - 1;
    std::array<double, kMaxPointsBezier> c{};
    c[0] = 1;
    // Binomial coefficients of degree n - 1, each from the one before. For n = 4 they are 1, then
    // 3 * 1 / 1 = 3, 2 * 3 / 2 = 3 and 1 * 3 / 3 = 1. Rounding keeps them whole numbers.
    for (int j = 1; j <= d; ++j) c[static_cast<size_t>(j)] = static_cast<double>(num::Round((n - j) * c[static_cast<size_t>(j - 1)] / j));
    // The curve passes through its end points, so they are copied exactly. The loop below must
    // leave them out: at t = 1 the ratio t / (1 - t) would divide by zero.
    r.x_lisse[0] = r.x_bezier[1];
    r.y_lisse[0] = r.y_bezier[1];
    r.x_lisse[static_cast<size_t>(d)] = r.x_bezier[static_cast<size_t>(n)];
    r.y_lisse[static_cast<size_t>(d)] = r.y_bezier[static_cast<size_t>(n)];
    for (int u = 1; u <= d - 1; ++u) {
        const double t = static_cast<double>(u) / d;
        // f starts as (1 - t)^d and gains a factor t / (1 - t) per term, which makes it t^j (1 -
        // t)^(d - j) without a call to pow for each control point.
        double f = std::pow(1.0 - t, d);
        const double pas = t / (1.0 - t);
        // Sums in double: a coefficient times a northing passes 32 bits.
        double sx = 0, sy = 0;
        for (int j = 0; j <= d; ++j) {
            const double poids = c[static_cast<size_t>(j)] * f;
            sx += poids * r.x_bezier[static_cast<size_t>(j + 1)];
            sy += poids * r.y_bezier[static_cast<size_t>(j + 1)];
            f *= pas;
        }
        r.x_lisse[static_cast<size_t>(u)] = num::Round32(sx);
        r.y_lisse[static_cast<size_t>(u)] = num::Round32(sy);
    }
}

// ---- simple smoothing --------------------------------------------------------

namespace {

// The trace length kept up to date window by window: the segment lengths
// are held, and only those a window touched are measured again. The running
// total drifts by rounding from the plain sum, so close to the odometer
// length the decision is taken on the plain sum, in the same order.
class LongueurCourante {
public:
    // The trace is held by reference and the segment table is sized once, so the trace must
    // outlive this object and keep its number of points while it is in use. Segment i joins points
    // i - 1 and i.
    explicit LongueurCourante(const EtatReprise& r) : r_(r), segments_(static_cast<size_t>(r.nb_points) + 1, 0.0) {
        total_ = 0;
        for (int i = 2; i <= r.nb_points; ++i) {
            segments_[static_cast<size_t>(i)] = dist(r.point(i - 1), r.point(i));
            total_ += segments_[static_cast<size_t>(i)];
        }
    }
    // Points premier..dernier moved.
    void actualise(int premier, int dernier) {
        // Moving a point changes the segments on both sides of it, hence dernier + 1: when points
        // 5..8 move, segments 5..9 are measured again. Segment 1 does not exist, so the range
        // starts at 2 or later.
        const int a = std::max(2, premier);
        const int b = std::min(r_.nb_points, dernier + 1);
        for (int i = a; i <= b; ++i) {
            double& s = segments_[static_cast<size_t>(i)];
            const double nouveau = dist(r_.point(i - 1), r_.point(i));
            total_ += nouveau - s;
            s = nouveau;
        }
    }
    // The plain sum of the segments, as longueur_trace gives it.
    double exacte() const {
        double l = 0;
        for (int i = 2; i <= r_.nb_points; ++i) l += segments_[static_cast<size_t>(i)];
        return l;
    }
    // Whether the trace is now shorter than `borne`; sets `longueur`.
    bool plus_court_que(double borne, double& longueur) const {
        // The margin is a millionth of the total plus 1 mm, about 6 mm for a 5000 m trace. Above
        // it the running total settles the question; within it or below, the exact sum is taken.
        const double marge = 1e-6 * std::max(1.0, std::abs(total_)) + 1e-3;
        if (total_ > borne + marge) {
            longueur = total_;
            return false;
        }
        longueur = exacte();
        return longueur < borne;
    }

private:
    const EtatReprise& r_;
    std::vector<double> segments_;
    double total_ = 0;
};

// One pass of windows of up to w points, up to n iterations. False when the
// trace became shorter than the odometer length (the smoothing is over).
bool passe_lissage(EtatReprise& r, int w, int n, int base, const JaugeReprise& jauge) {
    // The precision threshold drops by 0.1 before each iteration, so it is 2.9 in the first and
    // about 0.9 in a 21st. Fewer and fewer differential fixes are then precise enough to hold a
    // window's end.
    float seuil = 3.0f;
    calcule_longueur(r);
    // A window that reaches the end of the trace leaves the loop below without the length test, so
    // a new pass has to make it before moving anything.
    if (r.longueur_gps < r.longueur_odometre) return false;
    LongueurCourante longueur(r);
    std::array<std::int32_t, kMaxPointsBezier + 1> indices{};
    bool fini = false;
    for (int iteration = 1; iteration <= n && !fini; ++iteration) {
        r.compteur_jauge += 1;
        if (jauge) jauge(r.compteur_jauge, kTotalJaugeLissage);
        seuil -= 0.1f;
        r.indice_point = 1;
        while (r.indice_point < r.nb_points) {
            int k = 0;
            for (int lus = 0; lus < w; ++lus) {
                const int i = r.indice_point;
                const Tpoint_gps copie = r.point(i);
                r.indice_point += 1;
                // A point of no precision is read but not smoothed; each
                // smoothed position goes back onto its own point.
                if (copie.hdop > 0) {
                    k += 1;
                    r.x_bezier[static_cast<size_t>(k)] = copie.x;
                    r.y_bezier[static_cast<size_t>(k)] = copie.y;
                    indices[static_cast<size_t>(k)] = i;
                }
                if (r.indice_point > r.nb_points) break;
                // A precise differential fix bounds the window. Read after other points it becomes
                // the window's last point, which the curve leaves in place; read as the first it
                // is dropped, and the window starts with the next usable point.
                if (copie.hdop <= seuil && copie.qualite == '2') {
                    if (k > 1) break;
                    if (k == 1) k = 0;
                }
            }
            if (k > 1) {
                r.nb_points_bezier = k;
                r.x_bezier[0] = k - 1;
                CALCULE_BEZIER(r);
                for (int q = 1; q <= k; ++q) {
                    Tpoint_gps& p = r.point(indices[static_cast<size_t>(q)]);
                    p.x = r.x_lisse[static_cast<size_t>(q - 1)];
                    p.y = r.y_lisse[static_cast<size_t>(q - 1)];
                }
                longueur.actualise(indices[1], indices[static_cast<size_t>(k)]);
                if (r.indice_point >= r.nb_points) break;
                // indice_point is already one past the window, so the next one overlaps it by k /
                // 6 - 1 points and the joins get smoothed too. After points 1..27 it goes from 28
                // to 28 - 4 + 1 = 25, sharing 25, 26 and 27. Below 6 points there is no overlap
                // and one point is passed over.
                r.indice_point = r.indice_point - k / 6 + 1;
            }
            // Smoothing shortens the trace by cutting its zigzags. Once it is shorter than the
            // road measured by the odometer there is nothing left to take out, and the whole
            // smoothing ends.
            if (longueur.plus_court_que(r.longueur_odometre, r.longueur_gps)) {
                fini = true;
                break;
            }
        }
    }
    r.longueur_gps = longueur.exacte();
    // The gauge jumps to the end of this pass's share, so it stands at the same value whether the
    // pass ran through or stopped early.
    r.compteur_jauge = base + n;
    if (jauge) jauge(r.compteur_jauge, kTotalJaugeLissage);
    return !fini;
}

} // namespace

// Three passes with narrower and narrower windows, the wide ones taking out the long waves first.
// The first pass to report a trace shorter than the odometer length cancels those after it. base
// is the number of iterations of the passes already done.
void LISSAGE(EtatReprise& r, const JaugeReprise& jauge) {
    r.compteur_jauge = 0;
    struct Passe {
        int fenetre, iterations;
    };
    constexpr Passe passes[] = {{27, 21}, {20, 19}, {13, 17}};
    int base = 0;
    for (const Passe& p : passes) {
        if (!passe_lissage(r, p.fenetre, p.iterations, base, jauge)) break;
        base += p.iterations;
    }
}

// ---- re-laying the sections ----------------------------------------------------

namespace {

Tsection& sec(std::vector<Tsection>& f, int k) { return f[static_cast<size_t>(k)]; }

// Puts the section ends on the circle, the share of the loop driven giving the angle. pk values
// are in km and a full turn is 400 gon: on a 100 m loop, a section ending 25 m from the start lies
// at g0 - 100. The bearing falls along the road, as in place_giratoire.
void sections_sur_giratoire(EtatReprise& r, std::vector<Tsection>& f, std::int32_t nb) {
    const Tpoint_gps& p1 = r.point(1);
    const double g0 = gis(r.centre_giratoire_x, r.centre_giratoire_y, p1.x, p1.y);
    sec(f, 1).x_debut = p1.x;
    sec(f, 1).y_debut = p1.y;
    const double pk0 = sec(f, 1).pk_debut;
    for (int k = 1; k <= nb; ++k) {
        const double angle = g0 - (static_cast<double>(sec(f, k).pk_fin) - pk0) * 1000.0 / r.longueur_odometre * 400.0;
        std::int32_t dx, dy;
        polaire(r.rayon_giratoire, angle, dx, dy);
        sec(f, k).x_fin = somme32(r.centre_giratoire_x, dx);
        sec(f, k).y_fin = somme32(r.centre_giratoire_y, dy);
        if (k < nb) {
            sec(f, k + 1).x_debut = sec(f, k).x_fin;
            sec(f, k + 1).y_debut = sec(f, k).y_fin;
        }
    }
    // The first section starts exactly where the last one ends, so rounding cannot leave the ring
    // open.
    sec(f, 1).x_debut = sec(f, nb).x_fin;
    sec(f, 1).y_debut = sec(f, nb).y_fin;
}

void centre_moyen(EtatReprise& r) {
    // 64-bit sums, since northings of millions of metres over thousands of points pass 32 bits.
    // There must be at least one point, as the count is the divisor; both callers require two.
    std::int64_t sx = 0, sy = 0;
    for (int i = 1; i <= r.nb_points; ++i) {
        sx += r.point(i).x;
        sy += r.point(i).y;
    }
    r.centre_giratoire_x = num::Round32(static_cast<double>(sx) / r.nb_points);
    r.centre_giratoire_y = num::Round32(static_cast<double>(sy) / r.nb_points);
}

// Cuts the sections longer than the step in halves, 20 passes; false when
// the cuts would pass the sheet buffer.
bool coupe_giratoire(const EtatReprise& r, std::vector<Tsection>& f, std::int32_t& nb) {
    // Longest section allowed, in km: 19 m on a loop of 90 m or more, 14 m on a smaller one. With
    // the 19 m step a 60 m section becomes 30 + 30 and then four of 15 m.
    const double pas = r.longueur_odometre >= 90.0 ? 0.019 : 0.014;
    const std::uint8_t sens = sec(f, 1).sens;
    for (int passe = 1; passe <= 20; ++passe) {
        const int n = nb;
        for (int k = 1; k <= n; ++k) {
            if (!(sec(f, k).longueur > pas)) continue;
            if (nb + 1 > kCapaciteFeuille) return false;
            if (static_cast<size_t>(nb) + 2 > f.size()) f.resize(static_cast<size_t>(nb) + 2);
            // Sections k..nb move up one place, so section k + 1 starts as a full copy of section
            // k and just the cut, the lengths and the PR offset need setting. The references are
            // taken after the resize, which may move the buffer.
            std::copy_backward(f.begin() + k, f.begin() + nb + 1, f.begin() + nb + 2);
            Tsection& a = sec(f, k);
            Tsection& b = sec(f, k + 1);
            a.pk_fin = static_cast<float>(static_cast<double>(a.pk_debut) + a.longueur / 2);
            // The length is taken again from the stored pk, which was rounded to float, so that it
            // agrees with the section's two ends.
            a.longueur = static_cast<double>(a.pk_fin) - a.pk_debut;
            b.pk_debut = a.pk_fin;
            b.longueur = static_cast<double>(b.pk_fin) - b.pk_debut;
            if (b.pr == a.pr) {
                // The second half starts half a length further from its PR, or nearer when the
                // sheet runs the other way: from 100 with halves of 15 m, 115 or 85. Clamped
                // because the field has 16 bits.
                const std::int64_t m = num::Round(a.longueur * 1000);
                b.abscisse_pr = static_cast<std::int16_t>(std::clamp<std::int64_t>(
                    sens == 0 ? a.abscisse_pr + m : a.abscisse_pr - m, INT16_MIN, INT16_MAX));
            }
            nb += 1;
        }
    }
    return true;
}

} // namespace

// Lays the section joints on the reworked trace. The text returned is the refusal of a roundabout
// with too many sections, the sheet being unchanged; nullopt means done, or nothing to lay.
// Sections count from 1, so f needs nb + 1 elements.
std::optional<QString> REPOSITIONNE(EtatReprise& r, std::vector<Tsection>& f, std::int32_t& nb) {
    if (nb < 1 || r.nb_points < 1 || f.size() <= static_cast<size_t>(nb)) return std::nullopt;
    calcule_longueur(r);
    // Scales the drawn trace to the odometer: with 1020 m of trace for 1000 m of road the ratio is
    // 1.02, and a 10.2 m segment counts for 10 m. The inner distances are rebuilt in rising order,
    // each from the one before. A zero or non-finite ratio means no scaling.
    double ratio = r.longueur_gps / r.longueur_odometre;
    if (ratio == 0 || !std::isfinite(ratio)) ratio = 1.0;
    for (int i = 2; i <= r.nb_points - 1; ++i)
        r.point(i).distance = static_cast<float>(r.point(i - 1).distance + dist(r.point(i - 1), r.point(i)) / ratio);

    // State 3 is set by place_giratoire. The centre is taken again because pousse_giratoire moves
    // the points without moving it.
    if (r.etat_reprise == 3) {
        if (r.nb_points < 2) return std::nullopt;
        centre_moyen(r);
        // The cutting works on a copy: it stops half way when the sheet would overflow, and the
        // caller's sections must then stay whole.
        std::vector<Tsection> coupee = f;
        std::int32_t n = nb;
        if (!coupe_giratoire(r, coupee, n))
            return QStringLiteral("Le giratoire découperait la feuille en plus de %1 sections\rSections non modifiées")
                .arg(kCapaciteFeuille);
        f = std::move(coupee);
        nb = n;
        sections_sur_giratoire(r, f, nb);
        return std::nullopt;
    }

    // Distances 1..nb_points - 1 rise (the last keeps its own): the joint of a
    // section is the last point at or before its start.
    const int n = r.nb_points;
    auto cherche = [&](double pk) -> int {
        int bas = 1, haut = n - 1, trouve = 0;
        while (bas <= haut) {
            const int milieu = (bas + haut) / 2;
            if (r.point(milieu).distance <= pk) {
                trouve = milieu;
                bas = milieu + 1;
            } else {
                haut = milieu - 1;
            }
        }
        // 0 means no segment holds this pk: it lies before the first point, or not before the
        // point that follows. The second test matters at the end of the trace, where the last
        // distance was not rebuilt.
        if (trouve == 0 || !(pk < r.point(trouve + 1).distance)) return 0;
        return trouve;
    };
    for (int k = 2; k <= nb; ++k) {
        const double pk = static_cast<double>(sec(f, k).pk_debut) * 1000.0;
        const int i = n >= 2 ? cherche(pk) : 0;
        // The joint lies on the segment that starts at point i, at the remaining distance rounded
        // to whole metres. When no segment was found, the previous section's end stays where it
        // was and the start below still joins it.
        if (i > 0) {
            const Tpoint_gps& a = r.point(i);
            std::int32_t dx, dy;
            polaire(num::Round32(pk - a.distance), gis(a, r.point(i + 1)), dx, dy);
            sec(f, k - 1).x_fin = somme32(a.x, dx);
            sec(f, k - 1).y_fin = somme32(a.y, dy);
        }
        sec(f, k).x_debut = sec(f, k - 1).x_fin;
        sec(f, k).y_debut = sec(f, k - 1).y_fin;
        sec(f, k).z_debut = sec(f, k - 1).z_fin;
    }
    sec(f, 1).x_debut = r.point(1).x;
    sec(f, 1).y_debut = r.point(1).y;
    sec(f, nb).x_fin = r.point(n).x;
    sec(f, nb).y_fin = r.point(n).y;

    // A section of no length must be a single place, but the joints above may have parted its two
    // ends. The first is gathered at the start of the trace.
    if (sec(f, 1).longueur == 0) {
        sec(f, 1).x_fin = sec(f, 1).x_debut;
        sec(f, 1).y_fin = sec(f, 1).y_debut;
        sec(f, 1).z_fin = sec(f, 1).z_debut;
    }
    // The last one is gathered at the end of the trace, and the section before it has to end there
    // too or a gap would open.
    if (sec(f, nb).longueur == 0) {
        Tsection& d = sec(f, nb);
        d.x_debut = d.x_fin;
        d.y_debut = d.y_fin;
        d.z_debut = d.z_fin;
        if (nb >= 2) {
            sec(f, nb - 1).x_fin = d.x_fin;
            sec(f, nb - 1).y_fin = d.y_fin;
            sec(f, nb - 1).z_fin = d.z_fin;
        }
    }
    // Sections starting at the same pk share the start of the first of them. Going upwards carries
    // that place through a run of several, and those of no length get their end there as well.
    for (int k = 2; k <= nb; ++k) {
        if (sec(f, k).pk_debut != sec(f, k - 1).pk_debut) continue;
        Tsection& s = sec(f, k);
        const Tsection& p = sec(f, k - 1);
        s.x_debut = p.x_debut;
        s.y_debut = p.y_debut;
        s.z_debut = p.z_debut;
        if (s.longueur == 0) {
            s.x_fin = p.x_debut;
            s.y_fin = p.y_debut;
            s.z_fin = p.z_debut;
        }
    }
    if (r.etat_reprise == 0) return std::nullopt;

    // After the smoothing the end sections get their measured lengths back.
    auto choisit = [](double g1, double g2) { return std::abs(g2 - g1) > 100 ? g2 : g1; };
    // The inner end of the section stays and its outer end is laid again at the measured length.
    // Both bearings run from the inner end outwards. An anchored end was placed on purpose and is
    // left alone.
    if (!est_ancre(r.point(1))) {
        Tsection& s = sec(f, 1);
        const double g1 = gis(s.x_fin, s.y_fin, s.x_debut, s.y_debut);
        const double g2 = nb >= 2 ? gis(sec(f, 2).x_fin, sec(f, 2).y_fin, sec(f, 2).x_debut, sec(f, 2).y_debut) : g1;
        std::int32_t dx, dy;
        polaire(num::Round32(s.longueur * 1000), choisit(g1, g2), dx, dy);
        s.x_debut = somme32(s.x_fin, dx);
        s.y_debut = somme32(s.y_fin, dy);
    }
    if (!est_ancre(r.point(n))) {
        Tsection& s = sec(f, nb);
        const double g1 = gis(s.x_debut, s.y_debut, s.x_fin, s.y_fin);
        const double g2 =
            nb >= 2 ? gis(sec(f, nb - 1).x_debut, sec(f, nb - 1).y_debut, sec(f, nb - 1).x_fin, sec(f, nb - 1).y_fin) : g1;
        std::int32_t dx, dy;
        polaire(num::Round32(s.longueur * 1000), choisit(g1, g2), dx, dy);
        s.x_fin = somme32(s.x_debut, dx);
        s.y_fin = somme32(s.y_debut, dy);
    }
    return std::nullopt;
}

// ---- roundabout ------------------------------------------------------------------

bool place_giratoire(EtatReprise& r) {
    // Replaces the trace by an evenly spaced circle around its mean position, with the odometer
    // length as circumference: 100 m gives a radius of 15.9, rounded to 16. The distances of the
    // points are kept. With fewer than two points nothing changes, not even the state.
    if (r.nb_points < 2) return false;
    r.etat_reprise = 3;
    centre_moyen(r);
    r.rayon_giratoire = num::Round32(r.longueur_odometre / 6.283185307179586);
    // Taken before any point moves, so the circle starts on the side where the trace started.
    double g = gis(r.centre_giratoire_x, r.centre_giratoire_y, r.point(1).x, r.point(1).y);
    auto place = [&](Tpoint_gps& p) {
        std::int32_t dx, dy;
        polaire(r.rayon_giratoire, g, dx, dy);
        p.x = somme32(r.centre_giratoire_x, dx);
        p.y = somme32(r.centre_giratoire_y, dy);
    };
    place(r.point(1));
    for (int i = 2; i <= r.nb_points; ++i) {
        // One step fewer than there are points, since the last falls back on the first: five
        // points are 100 gon apart.
        g -= 400.0 / (r.nb_points - 1);
        place(r.point(i));
    }
    // Copied instead of computed, so that rounding in the repeated subtraction cannot leave the
    // circle open.
    r.point(r.nb_points).x = r.point(1).x;
    r.point(r.nb_points).y = r.point(1).y;
    return true;
}

// Moves the circle by one metre: 1 north, 2 west, 3 south, 4 east. Another tag returns at the
// first point, before anything has moved.
void pousse_giratoire(EtatReprise& r, int tag) {
    if (r.nb_points < 1) return;
    for (int i = 1; i <= r.nb_points; ++i) {
        Tpoint_gps& p = r.point(i);
        switch (tag) {
        case 1: p.y = somme32(p.y, 1); break;
        case 2: p.x = somme32(p.x, -1); break;
        case 3: p.y = somme32(p.y, -1); break;
        case 4: p.x = somme32(p.x, 1); break;
        default: return;
        }
    }
    r.point(r.nb_points).x = r.point(1).x;
    r.point(r.nb_points).y = r.point(1).y;
}

// Offered for less than 1 km of road whose two ends lie within 200 m of each other.
bool giratoire_possible(const EtatReprise& r) {
    if (r.nb_points < 1) return false;
    return r.longueur_odometre < 1000.0 && dist(r.point(1), r.point(r.nb_points)) < 200.0;
}

// ---- sideways offset -----------------------------------------------------------------

bool ecarte_trace(EtatReprise& r, std::int32_t ecart) {
    const int n = r.nb_points;
    if (n < 2) return false;
    // A segment has a bearing of its own unless its points coincide or it is
    // shorter than 2 m along the road; others borrow the last bearing, and
    // the leading ones the first that comes.
    std::vector<double> g(static_cast<size_t>(n), 0.0);
    std::vector<char> valide(static_cast<size_t>(n), 0);
    int premier_valide = 0;
    for (int i = 1; i <= n - 1; ++i) {
        const Tpoint_gps& a = r.point(i);
        const Tpoint_gps& b = r.point(i + 1);
        const bool confondus = a.x == b.x && a.y == b.y;
        const bool court = static_cast<double>(b.distance) - a.distance < 2.0;
        if (!confondus && !court) {
            g[static_cast<size_t>(i)] = gis(a, b);
            valide[static_cast<size_t>(i)] = 1;
            if (premier_valide == 0) premier_valide = i;
        }
    }
    // No segment gives a direction to step aside from, so the trace is left as it is.
    if (premier_valide == 0) return false;
    // Starting from the first valid bearing serves the leading segments. With seven points and
    // valid segments 3 and 5, segments 1, 2 and 4 take the bearing of 3, and segment 6 that of 5.
    double dernier = g[static_cast<size_t>(premier_valide)];
    for (int i = 1; i <= n - 1; ++i) {
        if (valide[static_cast<size_t>(i)]) dernier = g[static_cast<size_t>(i)];
        else g[static_cast<size_t>(i)] = dernier;
    }
    std::vector<std::int32_t> ox(static_cast<size_t>(n), 0), oy(static_cast<size_t>(n), 0);
    // 100 gon is a right angle, so each offset is square to its segment; the sign of ecart chooses
    // the side.
    for (int i = 1; i <= n - 1; ++i) polaire(-ecart, g[static_cast<size_t>(i)] - 100.0, ox[static_cast<size_t>(i)], oy[static_cast<size_t>(i)]);
    // A point moves with the segment that leads to it. Point 1 has none and takes the offset of
    // segment 1, below.
    for (int i = n; i >= 2; --i) {
        r.point(i).x = somme32(r.point(i).x, ox[static_cast<size_t>(i - 1)]);
        r.point(i).y = somme32(r.point(i).y, oy[static_cast<size_t>(i - 1)]);
    }
    r.point(1).x = somme32(r.point(1).x, ox[1]);
    r.point(1).y = somme32(r.point(1).y, oy[1]);
    return true;
}

// ---- a point moved by hand ----------------------------------------------------------------

std::vector<std::int32_t> deplace_point(EtatReprise& r, std::int32_t m, std::int32_t x, std::int32_t y, bool elastique,
                                        std::int32_t maxi_points) {
    std::vector<std::int32_t> lisses;
    const int n_pts = r.nb_points;
    if (m < 1 || m > n_pts) return lisses;
    Tpoint_gps& p = r.point(m);
    p.x = x;
    p.y = y;
    // These two values make the point an anchor for est_ancre, so REPOSITIONNE keeps an end placed
    // by hand.
    p.hdop = 1.0f;
    p.qualite = '2';
    if (elastique) {
        // Elastic mode draws a curve through a window around the moved point, which is smoothed
        // with the rest and so may not stay exactly at x, y. The result lists the points
        // rewritten; it is empty in the other mode or when the window has fewer than two points.
        const int n = std::clamp(std::min(maxi_points, n_pts), 0, kMaxPointsBezier);
        if (n < 2) return lisses;
        // The window is centred on m, then slid back inside the trace. Of 12 points with n = 7, m
        // = 2 gives 1..7, and m = 10 gives 7..13, moved to 6..12. As n is at most the number of
        // points, the second shift cannot go below 1.
        int premier = m - n / 2;
        if (premier < 1) premier = 1;
        if (premier + n - 1 > n_pts) premier = n_pts - n + 1;
        r.nb_points_bezier = n;
        r.x_bezier[0] = n - 1;
        for (int q = 1; q <= n; ++q) {
            r.x_bezier[static_cast<size_t>(q)] = r.point(premier + q - 1).x;
            r.y_bezier[static_cast<size_t>(q)] = r.point(premier + q - 1).y;
        }
        CALCULE_BEZIER(r);
        for (int q = 0; q < n; ++q) {
            r.point(premier + q).x = r.x_lisse[static_cast<size_t>(q)];
            r.point(premier + q).y = r.y_lisse[static_cast<size_t>(q)];
            lisses.push_back(premier + q);
        }
        return lisses;
    }
    // Copied after the move, so when an end of the trace was dragged, the points within 1 m of it
    // along the road follow it to its new place.
    const Tpoint_gps premier = r.point(1);
    const Tpoint_gps dernier = r.point(n_pts);
    for (int i = 2; i <= n_pts - 1; ++i) {
        Tpoint_gps& q = r.point(i);
        if (static_cast<double>(q.distance) - premier.distance < 1.0) {
            q.x = premier.x;
            q.y = premier.y;
        }
        if (static_cast<double>(dernier.distance) - q.distance < 1.0) {
            q.x = dernier.x;
            q.y = dernier.y;
        }
    }
    return lisses;
}

// Builds a trace from the sheet itself: point k is the start of section k and one more point
// closes the last section, so nb sections give nb + 1 points. glisse_trace relies on this match. A
// sheet that is empty or too long leaves a trace of no points.
void trace_de_feuille(EtatReprise& r, const std::vector<Tsection>& f, std::int32_t nb) {
    r.nb_points = 0;
    if (nb < 1 || static_cast<size_t>(nb) >= f.size() || nb + 1 > kMaxPointsGps) return;
    auto ancre = [](std::int32_t x, std::int32_t y, double distance) {
        Tpoint_gps p;
        p.x = x;
        p.y = y;
        p.hdop = 1.0f;
        p.qualite = '2';
        p.distance = static_cast<float>(distance);
        return p;
    };
    for (int k = 1; k <= nb; ++k) {
        const Tsection& s = f[static_cast<size_t>(k)];
        r.point(k) = ancre(s.x_debut, s.y_debut, static_cast<double>(s.pk_debut) * 1000.0);
    }
    const Tsection& d = f[static_cast<size_t>(nb)];
    r.point(nb + 1) = ancre(d.x_fin, d.y_fin, static_cast<double>(d.pk_fin) * 1000.0);
    r.nb_points = nb + 1;
}

// ---- the GPS delay tool ---------------------------------------------------------------------

std::vector<couche_pr_record> pr_de_feuille(const std::vector<couche_pr_record>& liste, std::int32_t premier,
                                            std::int32_t dernier) {
    std::vector<couche_pr_record> pr;
    for (const couche_pr_record& p : liste)
        if (p.numero_enregistrement >= premier && p.numero_enregistrement <= dernier) pr.push_back(p);
    return pr;
}

// Metres of road per unit of strip height, 30 units being kept out of the scale: 1000 m in a
// height of 530 gives 2. The result can be used as a divisor, since a zero, negative or non-finite
// scale becomes 1.
double echelle_bande_pr(const std::vector<Tsection>& f, std::int32_t nb, int hauteur_bande) {
    if (nb < 1 || static_cast<size_t>(nb) >= f.size() || hauteur_bande <= 30) return 1.0;
    const double metres = (static_cast<double>(f[static_cast<size_t>(nb)].pk_fin) - f[1].pk_debut) * 1000.0;
    const double s = metres / (hauteur_bande - 30);
    return s > 0 && std::isfinite(s) ? s : 1.0;
}

// The bar being moved (1 start, 2 end) keeps its place and pushes the other ahead of it. With bars
// at 100 and 200, the end moved to 80 puts the start at 79, and the start moved to 250 puts the
// end at 251.
void ajuste_barres(BarresGlissage& b, int bouge) {
    if (bouge == 2 && b.fin < b.debut) b.debut = b.fin - 1;
    if (bouge == 1 && b.debut > b.fin) b.fin = b.debut + 1;
}

// Gives the PR nearest the moved bar when the list follows the road: the first one inside for the
// start bar, the last one for the end bar. Both limits count as inside, and the result is empty
// when no PR lies between them.
std::optional<std::int16_t> pr_dans_barres(const std::vector<couche_pr_record>& pr, const BarresGlissage& b, int bouge) {
    std::optional<std::int16_t> choisi;
    for (const couche_pr_record& p : pr) {
        const std::int64_t m = num::Round(static_cast<double>(p.pk) * 1000.0);
        if (m < b.debut || m > b.fin) continue;
        choisi = p.numero_pr;
        if (bouge == 1) break;
    }
    return choisi;
}

// Slides the points between the bars along the trace by metres, forwards or backwards, to make up
// for a GPS delay. Distances stay and positions change. Sections and PR records follow. Returns
// how many points the range holds, or 0 with nothing changed.
std::int32_t glisse_trace(EtatReprise& r, std::vector<Tsection>& f, std::int32_t nb_sections, const BarresGlissage& barres,
                          std::int32_t metres, std::vector<couche_pr_record>& pr, std::int32_t premier_enregistrement,
                          std::int32_t limite_x, std::int32_t limite_y) {
    const int n = r.nb_points;
    if (n < 3 || nb_sections < 1 || static_cast<size_t>(nb_sections) >= f.size()) return 0;
    auto d = [&](int i) { return static_cast<double>(r.point(i).distance); };
    // The first point is weighed like the others: with the start limit at
    // the sheet's start it is never more than 1 m past it and stays; the
    // last point is never looked at, so the sheet keeps its end.
    int s = 0;
    for (int i = 1; i <= n - 1 && i <= nb_sections; ++i) {
        // A point is taken from more than 1 m past the start bar, and its section must not begin
        // right on a PR (offset 0). The shared index i is valid because point i starts section i.
        if (d(i) > barres.debut + 1.0 && f[static_cast<size_t>(i)].abscisse_pr != 0) {
            s = i;
            break;
        }
    }
    int e = 0;
    for (int i = n - 1; i >= 2; --i) {
        if (d(i) < barres.fin - 1.0) {
            e = i;
            break;
        }
    }
    if (s == 0 || e == 0 || e < s) return 0;

    // New positions gather in a copy while the old ones are read, otherwise a point already moved
    // would distort the places worked out after it.
    std::vector<std::pair<std::int32_t, std::int32_t>> copie(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) copie[static_cast<size_t>(i)] = {r.point(i).x, r.point(i).y};
    for (int i = s; i <= e; ++i) {
        const double cible = metres + d(i);
        // A backward slide looks from two segments before the point, a forward one from the point
        // itself. A target found in none of the segments up to point e leaves the point where it
        // is.
        const int depart = metres < 0 ? std::max(1, i - 2) : i;
        for (int j = depart; j <= e - 1; ++j) {
            if (!(d(j) <= cible && cible <= d(j + 1))) continue;
            const Tpoint_gps& a = r.point(j);
            const Tpoint_gps& b = r.point(j + 1);
            const double longueur = d(j + 1) - d(j);
            // Two points of one distance (a PR record of no length): the
            // first one's place.
            const double part = longueur > 0 ? (cible - d(j)) / longueur : 0.0;
            copie[static_cast<size_t>(i)] = {
                somme32(a.x, num::Round32((static_cast<double>(b.x) - a.x) * part)),
                somme32(a.y, num::Round32((static_cast<double>(b.y) - a.y) * part))};
            break;
        }
    }
    for (int i = 1; i <= n; ++i) {
        r.point(i).x = copie[static_cast<size_t>(i)].first;
        r.point(i).y = copie[static_cast<size_t>(i)].second;
    }
    for (int k = 1; k <= nb_sections && k + 1 <= n; ++k) {
        Tsection& sk = f[static_cast<size_t>(k)];
        sk.x_debut = r.point(k).x;
        sk.y_debut = r.point(k).y;
        sk.x_fin = r.point(k + 1).x;
        sk.y_fin = r.point(k + 1).y;
    }
    for (int k = 1; k <= nb_sections; ++k) {
        // Section k is looked up under premier_enregistrement + k - 2, so when the sheet's first
        // record is 41, section 1 has key 40. The first PR with that key is placed at the
        // section's new start.
        const std::int32_t cle = premier_enregistrement + k - 2;
        for (couche_pr_record& p : pr) {
            if (p.numero_enregistrement != cle) continue;
            p.x = num::Offset32(f[static_cast<size_t>(k)].x_debut, limite_x);
            p.y = num::Offset32(limite_y, f[static_cast<size_t>(k)].y_debut);
            break;
        }
    }
    return e - s + 1;
}

// ---- loading ------------------------------------------------------------------------------

namespace {

// Raises the letters a to z alone; accented letters of the code page pass through unchanged, so
// they must match exactly.
std::string majuscules(std::string_view s) {
    std::string m(s);
    for (char& c : m)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return m;
}

} // namespace

// Lists each sheet as road_number in file order. An element is compared with the previous one
// alone, which is enough because a sheet's records follow each other. A file that cannot be opened
// gives an empty list.
QStringList liste_feuilles(const QString& chemin_sections) {
    QStringList liste;
    RecordFile f(Tsection::kSize);
    f.assign(chemin_sections);
    if (!f.resetReadOnly(Tsection::kSize)) return liste;
    std::vector<std::uint8_t> bloc(static_cast<size_t>(kCapaciteFeuille) * Tsection::kSize);
    for (;;) {
        const std::int64_t lus = f.read(bloc.data(), kCapaciteFeuille);
        for (std::int64_t i = 0; i < lus; ++i) {
            const Tsection s = Tsection::decode(bloc.data() + i * Tsection::kSize);
            const QString element = cp1252::decode(s.voie.view()) + QLatin1Char('_') + cp1252::decode(s.numero_feuille.view());
            if (liste.isEmpty() || liste.back() != element) liste.push_back(element);
        }
        // A block that is not full marks the end of the file.
        if (lus < kCapaciteFeuille) break;
    }
    return liste;
}

// Splits a list element by counting from its end: for "D12_01" with a = 3 and b = 1 the road is
// "D12" and the number "01". The lower bound of 0 covers elements shorter than the counts. The
// road then takes the spelling found in voies, if it is there.
NomFeuille nom_feuille_element(const QString& element, int a, int b, const QStringList& voies) {
    NomFeuille n;
    n.voie = element.left(std::max<qsizetype>(0, element.size() - a)).left(10);
    n.numero = element.mid(std::max<qsizetype>(0, element.size() - b - 1), 2);
    for (const QString& v : voies)
        if (v.compare(n.voie, Qt::CaseInsensitive) == 0) {
            n.voie = v;
            break;
        }
    return n;
}

FeuilleLue lit_feuille(const QString& chemin_sections, const QString& voie, const QString& numero) {
    FeuilleLue r;
    // Element 0 is a filler, so the sections are read from index 1.
    r.sections.resize(1);
    RecordFile f(Tsection::kSize);
    f.assign(chemin_sections);
    if (!f.resetReadOnly(Tsection::kSize)) return r;
    const std::string cle_voie = majuscules(cp1252::encode(voie));
    const std::string cle_numero = cp1252::encode(numero);
    std::vector<std::uint8_t> bloc(static_cast<size_t>(kCapaciteFeuille) * Tsection::kSize);
    std::int64_t indice = 0;
    bool fini = false;
    while (!fini) {
        const std::int64_t lus = f.read(bloc.data(), kCapaciteFeuille);
        for (std::int64_t i = 0; i < lus; ++i, ++indice) {
            Tsection s = Tsection::decode(bloc.data() + i * Tsection::kSize);
            // The road is matched without regard to the case of a to z, the sheet number exactly.
            const bool dans = majuscules(s.voie.view()) == cle_voie && std::string(s.numero_feuille.view()) == cle_numero;
            if (!dans) {
                if (r.nb > 0) fini = true; // a sheet's records follow each other
                if (fini) break;
                continue;
            }
            // Reached with a full buffer and one more record of the same sheet: it is refused
            // whole, since a part of a sheet could pass for all of it.
            if (r.nb >= kCapaciteFeuille) {
                r.erreur = QStringLiteral("Feuille de plus de %1 sections\rFeuille non chargée").arg(kCapaciteFeuille);
                r.nb = 0;
                r.sections.resize(1);
                return r;
            }
            s.refuse_nombres_invalides();
            // premier and dernier are record positions in the file, counted from 0, and bound the
            // sheet's run of records.
            if (r.nb == 0) r.premier = static_cast<std::int32_t>(indice);
            r.dernier = static_cast<std::int32_t>(indice);
            r.sections.push_back(s);
            r.nb += 1;
        }
        if (lus < kCapaciteFeuille) break;
    }
    return r;
}

TraceLue lit_trace_reprise(const QString& chemin, EtatReprise& r) {
    TraceLue t;
    std::vector<Tpoint_gps> lus;
    const LectureTrace l = lit_trace_gps(chemin, lus, kMaxPointsGps);
    // lit_trace_gps would give the first points of such a file, but a cut trace is not accepted
    // here. The refusal returns before r is touched, as does the one below.
    if (l == LectureTrace::TropLongue) {
        t.refus = message_lecture_trace(l, chemin).section(QLatin1Char(','), 0, 0) + QStringLiteral(" : ") + chemin +
                  QStringLiteral("\rTrace de plus de %1 points non chargée").arg(kMaxPointsGps);
        return t;
    }
    if (l == LectureTrace::Absente || l == LectureTrace::Illisible || lus.size() < 2) {
        t.refus = QStringLiteral("Fichier non GPS !!!");
        return t;
    }
    // A truncated file, or one with refused numbers, still loads, with a warning beside ok.
    if (l != LectureTrace::Ok) t.avertissement = message_lecture_trace(l, chemin);
    r.nb_points = static_cast<std::int32_t>(lus.size());
    for (size_t i = 0; i < lus.size(); ++i) r.points[i + 1] = lus[i];
    // The first recorded point is replaced by the second, distance included, so the trace and its
    // odometer length start from there. This is why a file needs at least two points.
    r.point(1) = r.point(2);
    t.ok = true;
    return t;
}
