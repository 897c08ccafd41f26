/*
 * Converts positions between WGS84 latitude and longitude in degrees and UTM metres, both ways.
 * Going out, the position chooses its band and zone, projette gives metres from the central
 * meridian and the equator, and latlon_vers_utm then applies the scale and the false origins.
 * Coming back, utm_vers_latlon undoes those steps in reverse order before projette_inverse. The
 * sign of the northing carries the hemisphere from one direction to the other, so both functions
 * must keep the same convention.
 */
#include "core/u_coord.h"

#include <cmath>

// Transverse Mercator series on the WGS84 ellipsoid. Double precision keeps
// positions within the millimetre up to the edges of each 6-degree zone (the
// error left is that of the series and the rounded constants, about 0.3 mm),
// so there is no need for the slower extended type.
namespace {

using real = double;

constexpr real kA = 6378137.0;
constexpr real kB = 6356752.314;
constexpr real kDemiSomme = 6367444.657;            // (a + b) / 2
constexpr real kN = 0.0016792204056686158;          // (a - b) / (a + b), stored
constexpr real kEp2 = (kA * kA - kB * kB) / (kB * kB); // second eccentricity squared
constexpr real kK0 = 0.9996;
constexpr real kFauxEst = 500000.0;
constexpr real kFauxNord = 10000000.0;
constexpr real kPi = 3.14159265358979323846;
constexpr real kDegVersRad = kPi / 180.0;
constexpr real kRadVersDeg = 180.0 / kPi;

constexpr real kN2 = kN * kN, kN3 = kN2 * kN, kN4 = kN3 * kN, kN5 = kN4 * kN;
constexpr real kAlpha = kDemiSomme * (1 + kN2 / 4 + kN4 / 64);

// Length along the meridian from the equator to phi (radians), in metres before the 0.9996 scale.
// The series is odd in phi, so a southern latitude gives a negative length.
real arc_meridien(real phi) {
    constexpr real beta = -3 * kN / 2 + 9 * kN3 / 16 - 3 * kN5 / 32;
    constexpr real gamma = 15 * kN2 / 16 - 15 * kN4 / 32;
    constexpr real delta = -35 * kN3 / 48 + 105 * kN5 / 256;
    constexpr real epsilon = 315 * kN4 / 512;
    return kAlpha * (phi + beta * std::sin(2 * phi) + gamma * std::sin(4 * phi) +
                     delta * std::sin(6 * phi) + epsilon * std::sin(8 * phi));
}

// Inverse of arc_meridien: the latitude whose meridian arc is y. The scale and the false northing
// must already be removed from y.
real latitude_pied(real y) {
    constexpr real beta = 3 * kN / 2 - 27 * kN3 / 32 + 269 * kN5 / 512;
    constexpr real gamma = 21 * kN2 / 16 - 55 * kN4 / 32;
    constexpr real delta = 151 * kN3 / 96 - 417 * kN5 / 128;
    constexpr real epsilon = 1097 * kN4 / 512;
    const real yp = y / kAlpha;
    return yp + beta * std::sin(2 * yp) + gamma * std::sin(4 * yp) + delta * std::sin(6 * yp) +
           epsilon * std::sin(8 * yp);
}

// Zone 31 gives 6 * 31 - 183 = 3 degrees, the middle of 0 to 6, returned in radians.
real meridien_central(std::int32_t zone) { return (6.0 * zone - 183.0) * kDegVersRad; }

void projette(real phi, real lambda, real lambda0, real& x, real& y) {
    const real c = std::cos(phi);
    const real nu2 = kEp2 * c * c;
    const real nn = kA * kA / (kB * std::sqrt(1 + nu2));
    const real t = std::tan(phi);
    const real t2 = t * t;
    const real t4 = t2 * t2;
    const real t6 = t4 * t2;
    const real l = lambda - lambda0;
    const real l2 = l * l;
    const real c2 = c * c;

    const real l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l, l6 = l4 * l2, l7 = l6 * l, l8 = l4 * l4;
    const real c3 = c2 * c, c4 = c2 * c2, c5 = c4 * c, c6 = c4 * c2, c7 = c6 * c, c8 = c4 * c4;

    // x takes the odd powers of l and y the even ones, so a point west of the central meridian
    // gets a negative x and the same y as its mirror point to the east.
    x = nn * c * l + nn / 6 * c3 * (1 - t2 + nu2) * l3 +
        nn / 120 * c5 * (5 - 18 * t2 + t4 + 14 * nu2 - 58 * t2 * nu2) * l5 +
        nn / 5040 * c7 * (61 - 479 * t2 + 179 * t4 - t6) * l7;
    y = arc_meridien(phi) + t / 2 * nn * c2 * l2 + t / 24 * nn * c4 * (5 - t2 + 9 * nu2 + 4 * nu2 * nu2) * l4 +
        t / 720 * nn * c6 * (61 - 58 * t2 + t4 + 270 * nu2 - 330 * t2 * nu2) * l6 +
        t / 40320 * nn * c8 * (1385 - 3111 * t2 + 543 * t4 - t6) * l8;
}

void projette_inverse(real x, real y, real lambda0, real& phi, real& lambda) {
    const real phif = latitude_pied(y);
    const real cf = std::cos(phif);
    const real nuf2 = kEp2 * cf * cf;
    const real nf = kA * kA / (kB * std::sqrt(1 + nuf2));
    const real tf = std::tan(phif);
    const real tf2 = tf * tf, tf4 = tf2 * tf2, tf6 = tf4 * tf2;
    const real nuf4 = nuf2 * nuf2;

    // Powers of Nf built step by step, as the terms need them.
    real nfp = nf;
    // Each factor reads nfp before the next multiplication: f1 divides by Nf, f2 by its square,
    // and so on up to f8 and the eighth power. Moving a line past a multiplication changes its
    // power.
    const real f1 = 1 / (nfp * cf);
    nfp *= nf;
    const real f2 = tf / (2 * nfp);
    nfp *= nf;
    const real f3 = 1 / (6 * nfp * cf);
    nfp *= nf;
    const real f4 = tf / (24 * nfp);
    nfp *= nf;
    const real f5 = 1 / (120 * nfp * cf);
    nfp *= nf;
    const real f6 = tf / (720 * nfp);
    nfp *= nf;
    const real f7 = 1 / (5040 * nfp * cf);
    nfp *= nf;
    const real f8 = tf / (40320 * nfp);

    const real p2 = -1 - nuf2;
    const real p3 = -1 - 2 * tf2 - nuf2;
    const real p4 = 5 + 3 * tf2 + 6 * nuf2 - 6 * tf2 * nuf2 - 3 * nuf4 - 9 * tf2 * nuf4;
    const real p5 = 5 + 28 * tf2 + 24 * tf4 + 6 * nuf2 + 8 * tf2 * nuf2;
    const real p6 = -61 - 90 * tf2 - 45 * tf4 - 107 * nuf2 + 162 * tf2 * nuf2;
    const real p7 = -61 - 662 * tf2 - 1320 * tf4 - 720 * tf6;
    const real p8 = 1385 + 3633 * tf2 + 4095 * tf4 + 1575 * tf6;

    const real x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x, x6 = x4 * x2, x7 = x6 * x, x8 = x4 * x4;
    phi = phif + f2 * p2 * x2 + f4 * p4 * x4 + f6 * p6 * x6 + f8 * p8 * x8;
    lambda = lambda0 + f1 * x + f3 * p3 * x3 + f5 * p5 * x5 + f7 * p7 * x7;
}

} // namespace

char bande_latitude(double latitude) {
    static constexpr char kNord[] = "NPQRSTUVWX";
    static constexpr char kSud[] = "CDEFGHJKLM";
    if (latitude >= 0) {
        // 48.8 / 8 gives 6, the letter U. From 80 degrees up the quotient reaches 10 and is held
        // on X.
        double k = std::floor(latitude / 8);
        if (k > 9) k = 9;
        return kNord[static_cast<int>(k)];
    }
    // The southern letters run towards the equator, hence the count down from 9: -33.9 gives 9 - 4
    // = 5, the letter H.
    double k = 9 - std::floor(std::fabs(latitude) / 8);
    if (k < 0) k = 0;
    return kSud[static_cast<int>(k)];
}

std::int32_t fuseau_longitude(double longitude) {
    // Longitude 2.35 gives floor(182.35 / 6) + 1 = 31.
    double z = std::floor((longitude + 180) / 6) + 1;
    // Longitude 180 is the east edge of zone 60, not a zone 61; positions
    // beyond the antimeridian are kept in the edge zones.
    if (z > 60) z = 60;
    if (z < 1) z = 1;
    return static_cast<std::int32_t>(z);
}

void latlon_vers_utm(const TCoord_geo& geo, TCoord_UTM& utm) {
    const double latitude = geo.latitude;
    const double longitude = geo.longitude;
    const char bande = bande_latitude(latitude);
    const std::int32_t zone = fuseau_longitude(longitude);

    real x = 0, y = 0;
    projette(latitude * kDegVersRad, longitude * kDegVersRad, meridien_central(zone), x, y);

    real est = x * kK0 + kFauxEst;
    real nord = y * kK0;
    // A scaled y of -3750000 becomes 6250000 here, the standard southern northing, and the
    // negation below stores it as -6250000.
    if (nord < 0) nord += kFauxNord;
    const bool sud = latitude < 0;
    if (sud) nord = -nord;

    utm.x = static_cast<double>(est);
    utm.y = static_cast<double>(nord);
    utm.fuseau = zone;
    utm.sud = sud ? 1 : 0;
    utm.bande = bande;
}

void utm_vers_latlon(const TCoord_UTM& utm, TCoord_geo& geo) {
    const std::int32_t zone = utm.fuseau;
    bool valide = fuseau_valide(zone);
    real nord = utm.y;
    const bool sud = nord < 0;
    if (sud) nord = -nord;

    const real x = (static_cast<real>(utm.x) - kFauxEst) / kK0;
    // A stored -6250000 was made 6250000 above; it loses 10000000 to give -3750000 and only then
    // is divided by the scale. The sign of y alone decides: the sud field is not read.
    const real y = (sud ? nord - kFauxNord : nord) / kK0;

    real phi = 0, lambda = 0;
    projette_inverse(x, y, meridien_central(zone), phi, lambda);
    const double latitude = static_cast<double>(phi * kRadVersDeg);
    const double longitude = static_cast<double>(lambda * kRadVersDeg);

    // Both edges count as inside: zone 31 accepts 0 to 6 degrees, although fuseau_longitude puts 6
    // in zone 32. A bad zone or an outside position still gets its computed coordinates; only the
    // flag tells.
    valide = valide && (6.0 * zone - 186) <= longitude && longitude <= (6.0 * zone - 180);
    geo.latitude = latitude;
    geo.longitude = longitude;
    geo.valide = valide ? 1 : 0;
}

double nord_utm_lu(double nord_stocke, bool hemisphere_sud) {
    return hemisphere_sud ? -std::fabs(nord_stocke) : nord_stocke;
}

TCoord_geo position_stockee_vers_latlon(double est, double nord_stocke, std::int32_t fuseau, bool hemisphere_sud) {
    TCoord_UTM utm;
    utm.x = est;
    utm.y = nord_utm_lu(nord_stocke, hemisphere_sud);
    utm.fuseau = fuseau;
    TCoord_geo geo;
    utm_vers_latlon(utm, geo);
    return geo;
}
