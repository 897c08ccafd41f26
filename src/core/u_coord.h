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
// The opened application's zone as its settings give it; coord_utm.fuseau
// follows the GPS fixes during a capture, this one does not.
inline std::int32_t fuseau_application = 0;

// A UTM zone number, 1 to 60 (a capture with no fix yet holds -1).
inline bool fuseau_valide(std::int32_t fuseau) { return fuseau >= 1 && fuseau <= 60; }
// The zone a save stamps on a sheet captured with a GPS: the zone of the
// capture's fixes, else the application's; 0 when neither is a zone, and the
// records then keep their own.
inline std::int32_t fuseau_a_inscrire(std::int32_t fuseau_capture) {
    if (fuseau_valide(fuseau_capture)) return fuseau_capture;
    return fuseau_valide(fuseau_application) ? fuseau_application : 0;
}

void latlon_vers_utm(const TCoord_geo& geo, TCoord_UTM& utm);
void utm_vers_latlon(const TCoord_UTM& utm, TCoord_geo& geo);

// Latitude band letter ("C" to "X" without "I" and "O") and zone (1 to 60)
// of a position, as latlon_vers_utm gives them.
char bande_latitude(double latitude);
std::int32_t fuseau_longitude(double longitude);

// Stored positions read back. Positions captured in the south are stored
// with negative northings, while older southern applications hold positive
// ones; when the application's hemisphere_sud is on, every stored northing
// is taken as southern (-|northing|), so both give the right place. Without
// the setting the stored sign decides.
double nord_utm_lu(double nord_stocke, bool hemisphere_sud);
// Latitude and longitude of a stored position of the given zone, with the
// rule above; the valid flag says whether it lies inside its zone.
TCoord_geo position_stockee_vers_latlon(double est, double nord_stocke, std::int32_t fuseau, bool hemisphere_sud);
