// WGS84 / UTM conversion: the program's own examples, the band letters and
// zones at their boundaries, the valid flag, the reading of stored southern
// positions, and a comparison with GeographicLib over every zone.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercator.hpp>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/u_coord.h"

namespace {

TEST(Coord, ExemplesNumeriques) {
    struct Cas {
        double lat, lon;
        std::int32_t zone;
        char bande;
        double est, nord; // to the centimetre
        std::uint8_t sud;
        double tolerance_retour; // degrees
    };
    const std::vector<Cas> cas = {
        {0, 3, 31, 'N', 500000.00, 0.00, 0, 1e-9},
        {-10, 3, 31, 'L', 500000.00, -8894587.51, 1, 1e-9},
        {46.5, 4.2, 31, 'T', 592077.92, 5150302.84, 0, 1e-9},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon);
        TCoord_geo geo;
        geo.latitude = c.lat;
        geo.longitude = c.lon;
        TCoord_UTM utm;
        latlon_vers_utm(geo, utm);
        EXPECT_EQ(utm.fuseau, c.zone);
        EXPECT_EQ(utm.bande, c.bande);
        EXPECT_EQ(utm.sud, c.sud);
        EXPECT_NEAR(utm.x, c.est, 0.005);
        EXPECT_NEAR(utm.y, c.nord, 0.005);

        const TCoord_UTM entree = utm;
        TCoord_geo retour;
        utm_vers_latlon(utm, retour);
        EXPECT_NEAR(retour.latitude, c.lat, c.tolerance_retour);
        EXPECT_NEAR(retour.longitude, c.lon, c.tolerance_retour);
        EXPECT_EQ(retour.valide, 1);
        // The input record is left as it was.
        EXPECT_EQ(utm.x, entree.x);
        EXPECT_EQ(utm.y, entree.y);
        EXPECT_EQ(utm.fuseau, entree.fuseau);
    }
}

TEST(Coord, VariablesPartagees) {
    // The shared records are the ones the capture and the exports pass.
    coord_geo = TCoord_geo{46.5, 4.2, 0};
    coord_utm.fuseau = 20;
    latlon_vers_utm(coord_geo, coord_utm);
    EXPECT_EQ(coord_utm.fuseau, 31); // the GPS position's zone replaces the application's
    coord_geo = TCoord_geo{};
    utm_vers_latlon(coord_utm, coord_geo);
    EXPECT_NEAR(coord_geo.latitude, 46.5, 1e-9);
    EXPECT_NEAR(coord_geo.longitude, 4.2, 1e-9);
}

TEST(Coord, LettresDeBande) {
    struct Cas {
        double lat;
        char bande;
    };
    const std::vector<Cas> cas = {
        {0, 'N'},     {7.999, 'N'},  {8, 'P'},      {40, 'T'},     {71.999, 'W'},   {72, 'X'},
        {83.9, 'X'},  {84, 'X'},     {90, 'X'},     {-0.001, 'M'}, {-7.999, 'M'},   {-8, 'L'},
        {-8.001, 'L'}, {-16, 'K'},   {-15.999, 'L'}, {-64, 'D'},   {-71.999, 'D'},  {-72, 'C'},
        {-79.999, 'C'}, {-80, 'C'},  {-80.001, 'C'}, {-90, 'C'},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(bande_latitude(c.lat), c.bande) << c.lat;
        TCoord_UTM utm;
        latlon_vers_utm(TCoord_geo{c.lat, 3, 0}, utm);
        EXPECT_EQ(utm.bande, c.bande) << c.lat;
    }
}

TEST(Coord, Fuseaux) {
    struct Cas {
        double lon;
        std::int32_t zone;
    };
    const std::vector<Cas> cas = {
        {-180, 1}, {-174.0001, 1}, {-174, 2}, {-0.0001, 30}, {0, 31}, {3, 31},
        {5.9999, 31}, {6, 32}, {174, 60}, {179.9999, 60}, {180, 60},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(fuseau_longitude(c.lon), c.zone) << c.lon;
        TCoord_UTM utm;
        latlon_vers_utm(TCoord_geo{45, c.lon, 0}, utm);
        EXPECT_EQ(utm.fuseau, c.zone) << c.lon;
    }
    // Longitude 180 lies on the east edge of zone 60: it projects and comes
    // back to the same meridian (zone 61 would have no meridian of its own).
    TCoord_UTM utm;
    latlon_vers_utm(TCoord_geo{-33, 180, 0}, utm);
    EXPECT_GT(utm.x, 750000); // east of the central meridian 177
    TCoord_geo retour;
    utm_vers_latlon(utm, retour);
    EXPECT_NEAR(retour.longitude, 180, 1e-9);
    EXPECT_NEAR(retour.latitude, -33, 1e-9);
}

TEST(Coord, DrapeauValide) {
    const GeographicLib::TransverseMercator& tm = GeographicLib::TransverseMercator::UTM();
    struct Cas {
        std::int32_t zone;      // zone given to the inverse conversion
        double lat, lon;        // position projected about that zone's meridian
        std::uint8_t valide;
    };
    const std::vector<Cas> cas = {
        {31, 45, 3, 1},
        {31, 45, 0.01, 1},
        {31, 45, 5.99, 1},
        {31, 45, -0.01, 0}, // just west of the zone
        {31, 45, 6.01, 0},  // just east
        {1, -20, -179.5, 1},
        {60, 20, 179.99, 1},
        {0, 45, -183, 0},   // zone 0 converts about -183 but is never valid
        {61, 45, 183, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << " lon " << c.lon);
        double x = 0, y = 0;
        tm.Forward(6.0 * c.zone - 183, c.lat, c.lon, x, y);
        TCoord_UTM utm;
        utm.x = x + 500000;
        utm.y = y < 0 ? -(y + 10000000) : y;
        utm.fuseau = c.zone;
        TCoord_geo geo;
        geo.valide = 1 - c.valide;
        utm_vers_latlon(utm, geo);
        EXPECT_EQ(geo.valide, c.valide);
        EXPECT_NEAR(geo.longitude, c.lon, 1e-7);
        EXPECT_NEAR(geo.latitude, c.lat, 1e-7);
    }
}

TEST(Coord, LecturePositionsStockees) {
    // -10 S 3 E in zone 31: standard northing 1105412.49.
    struct Cas {
        double nord_stocke;
        bool hemisphere_sud;
        double nord_lu;
        double latitude;
    };
    const std::vector<Cas> cas = {
        {-8894587.51, false, -8894587.51, -10}, // captured in the south, setting off: the sign decides
        {-8894587.51, true, -8894587.51, -10},  // captured in the south, setting on
        {8894587.51, true, -8894587.51, -10},   // older southern data with positive northings
        {5150302.84, false, 5150302.84, 46.5},  // northern application
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.nord_stocke << " sud=" << c.hemisphere_sud);
        EXPECT_EQ(nord_utm_lu(c.nord_stocke, c.hemisphere_sud), c.nord_lu);
        const double est = c.latitude < 0 ? 500000.0 : 592077.92;
        const TCoord_geo geo = position_stockee_vers_latlon(est, c.nord_stocke, 31, c.hemisphere_sud);
        EXPECT_NEAR(geo.latitude, c.latitude, 1e-7);
        EXPECT_NEAR(geo.longitude, c.latitude < 0 ? 3.0 : 4.2, 1e-7);
        EXPECT_EQ(geo.valide, 1);
    }
}

// Deterministic pseudo-random numbers in [0, 1), the same on every machine.
class Tirage {
public:
    explicit Tirage(std::uint64_t graine) : etat_(graine) {}
    double suivant() {
        std::uint64_t z = (etat_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t etat_;
};

TEST(Coord, AccordAvecGeographicLib) {
    const GeographicLib::TransverseMercator& tm = GeographicLib::TransverseMercator::UTM();
    const GeographicLib::Geodesic& geod = GeographicLib::Geodesic::WGS84();
    Tirage tirage(20240611);
    constexpr int kPoints = 12000; // 100 per zone and hemisphere
    double pire_aller = 0, pire_retour = 0;
    int echecs = 0;
    for (int i = 0; i < kPoints; ++i) {
        const std::int32_t zone = i % 60 + 1;
        const bool sud = (i / 60) % 2 == 1;
        const double lat = sud ? -80.0 * tirage.suivant() : 84.0 * tirage.suivant();
        // Inside the zone, away from its edges by a few metres so the valid
        // flag is not decided by the last bit.
        const double lon = 6.0 * zone - 186 + 0.0001 + 5.9998 * tirage.suivant();

        double x = 0, y = 0;
        tm.Forward(6.0 * zone - 183, lat, lon, x, y);
        const double est = x + 500000;
        double nord = y < 0 ? y + 10000000 : y;
        if (lat < 0) nord = -nord;

        TCoord_UTM utm;
        latlon_vers_utm(TCoord_geo{lat, lon, 0}, utm);
        const double ecart_aller = std::hypot(utm.x - est, utm.y - nord);
        pire_aller = std::max(pire_aller, ecart_aller);

        TCoord_UTM entree;
        entree.x = est;
        entree.y = nord;
        entree.fuseau = zone;
        TCoord_geo geo;
        utm_vers_latlon(entree, geo);
        double ecart_retour = 0;
        geod.Inverse(lat, lon, geo.latitude, geo.longitude, ecart_retour);
        pire_retour = std::max(pire_retour, ecart_retour);

        const bool bon = utm.fuseau == zone && utm.sud == (lat < 0 ? 1 : 0) && ecart_aller < 1e-3 &&
                         ecart_retour < 1e-3 && geo.valide == 1;
        if (!bon && ++echecs <= 10) {
            ADD_FAILURE() << "lat " << lat << " lon " << lon << " zone " << zone << ": forward off by " << ecart_aller
                          << " m (zone " << utm.fuseau << "), inverse off by " << ecart_retour << " m, valid "
                          << int(geo.valide);
        }
    }
    EXPECT_EQ(echecs, 0);
    EXPECT_LT(pire_aller, 1e-3);
    EXPECT_LT(pire_retour, 1e-3);
    RecordProperty("worst_forward_m", testing::PrintToString(pire_aller));
    RecordProperty("worst_inverse_m", testing::PrintToString(pire_retour));
    std::printf("worst forward %.3g m, worst inverse %.3g m over %d points\n", pire_aller, pire_retour, kPoints);
}

} // namespace
