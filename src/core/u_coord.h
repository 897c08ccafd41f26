#pragma once
// WGS84 geographic positions and UTM positions, and the conversions between
// them. Stored positions are whole metres of the UTM projection; a southern
// position has its standard northing negated.
#include <cstdint>

struct TCoord_geo {
    double latitude = 0;   // decimal degrees, north positive
    double longitude = 0;  // decimal degrees, east positive
    std::uint8_t valide = 0; // 1: the last inverse conversion fell inside its zone
};

struct TCoord_UTM {
    double x = 0;            // easting, m
    double y = 0;            // northing, m (negated in the south)
    std::int32_t fuseau = 0; // zone 1..60
    std::uint8_t sud = 0;    // 1: southern hemisphere
    char bande = 'N';        // latitude band letter
};

inline TCoord_geo coord_geo;
inline TCoord_UTM coord_utm;

void latlon_vers_utm(const TCoord_geo& geo, TCoord_UTM& utm);
void utm_vers_latlon(const TCoord_UTM& utm, TCoord_geo& geo);
