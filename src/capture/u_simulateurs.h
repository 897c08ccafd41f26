#pragma once
// The devices' side of the two serial links, for the simulator tool and the
// tests: an odometer that obeys the program's commands and sends its count
// every 100 ms as the vehicle moves, and a GPS receiver that replays an
// NMEA log a second at a time or sends fixes along a road of a survey year.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/u_section.h"

class SimulateurOdometre {
public:
    // Bytes the program wrote: "COMPTA" counts, "STOPEA" stops, "A" + five
    // digits presets the count; "VISUEA", "AVANTA" and noise are taken and ignored.
    void recoit(const std::string& octets);
    // The vehicle moves for dt seconds at `vitesse`; returns the frames
    // ("A" + five digits) due in that time, one every 100 ms.
    std::string avance(double dt);

    double vitesse = 0;    // m/s, negative when reversing
    bool compte = false;   // counting (after COMPTA)
    double metres = 0;     // the count
    int presets = 0;       // presets received
    std::string commandes; // every command received, in order, for the tests

private:
    std::string attente_;
    double depuis_trame_ = 0;
};

// A speed profile: segments of a duration (s) at a speed (m/s).
struct SegmentVitesse {
    double duree;
    double vitesse;
};
// The speed at time t (s) of a profile; 0 past its end.
double vitesse_profil(const std::vector<SegmentVitesse>& profil, double t);

// A "$GPGGA" sentence of a fix (degrees, west and south negative) with its
// checksum and CR LF; quality 0 leaves the position fields empty.
std::string phrase_gga(double latitude, double longitude, int qualite = 1, double hdop = 0.9, double altitude = 12.0,
                       int heure_s = 0);

// An NMEA log replayed a second at a time: each call gives the lines up to
// and including the next GGA sentence (the receiver's one-second burst),
// then starts again from the top.
class JournalNmea {
public:
    bool charge(const QString& chemin); // lines beginning with "$" only
    std::string seconde_suivante();
    bool vide() const { return lignes_.empty(); }
    // The GGA lines in order.
    std::vector<std::string> gga() const;

private:
    std::vector<std::string> lignes_;
    std::size_t i_ = 0;
};

// The position (UTM metres as the sections store them) at a distance in
// metres along the sections of one road, interpolated on the section that
// holds it; nullopt off the road.
struct PositionVoie {
    double x = 0, y = 0;
};
std::optional<PositionVoie> position_sur_voie(const std::vector<Tsection>& sections, double metres);
