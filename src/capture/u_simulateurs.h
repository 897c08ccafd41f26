#pragma once
// The devices' side of the two serial links, for the simulator tool and the
// tests: an odometer that obeys the program's commands and sends its count
// every 100 ms as the vehicle moves, and a GPS receiver that replays an
// NMEA log a second at a time or sends fixes along a road of a survey year.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/u_section.h"

class SimulateurOdometre {
public:
    // Bytes the program wrote: "COMPTA" counts, "STOPEA" stops, "A" + five
    // digits presets the count; "VISUEA", "AVANTA" and noise are taken and
    // ignored. Without power, or deaf, it takes nothing.
    void recoit(const std::string& octets);
    // The vehicle moves for dt seconds at `vitesse`; returns the frames
    // ("A" + five digits) due in that time, one every 100 ms (none without power).
    std::string avance(double dt);

    // The power goes (a flat battery, the cable that feeds it pulled out):
    // it falls silent, hears nothing, and its count is lost.
    void coupe_alimentation();
    // The power comes back: the count starts from 0, counting at once or
    // not until it is told (COMPTA).
    void retablit_alimentation(bool compte_au_retour);
    bool alimente() const { return alimente_; }
    // A brown-out (a blip too short to silence it, a reset of the device):
    // the frames go on every 100 ms, but the count falls back to 0 and goes
    // on from there, counting as before, or not until told (COMPTA) when
    // `cesse_de_compter`. The vehicle's place no longer follows the count.
    // Nothing happens without power.
    void baisse_tension(bool cesse_de_compter = false);

    double vitesse = 0;    // m/s, negative when reversing
    bool compte = false;   // counting (after COMPTA)
    double metres = 0;     // the count
    int presets = 0;       // presets received
    std::string commandes; // every command received, in order, for the tests
    // A device that obeys no command (it keeps counting, or not, as it is).
    bool sourd = false;
    // Where the vehicle is in the count's terms: the count itself, until the
    // power goes; from then on the road driven at `vitesse`, which the count
    // no longer knows, until a preset received while stopped (a sheet
    // chosen) places the vehicle again. A GPS played along a road follows this.
    double route = 0;

private:
    std::string attente_;
    double depuis_trame_ = 0;
    bool alimente_ = true;
    // The vehicle's place no longer follows the count.
    bool route_libre_ = false;
};

// The simulator's status line. On a terminal it is rewritten in place at
// each call; elsewhere (a log) a line is written only when the state
// changes, or every kIntervalleEtat seconds with the measures of the moment.
constexpr double kIntervalleEtat = 30.0;
class LigneEtat {
public:
    explicit LigneEtat(bool terminal) : terminal_(terminal) {}
    // What to write for the state (what the operator set: direction, speed,
    // power) and the measures (the count) at time t, in seconds; empty when
    // nothing is due.
    std::string texte(const std::string& etat, const std::string& mesures, double t);

private:
    bool terminal_;
    // Columns of the last line written in place.
    std::size_t colonnes_ = 0;
    std::string etat_;
    double dernier_ = 0;
    bool ecrit_ = false;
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

// The "$GPGGA" sentence of a fix given as a stored position (UTM metres of
// the zone, southern northings negative, as the sections hold them).
std::string phrase_gga_utm(const PositionVoie& p, int fuseau, bool sud, int heure_s = 0);

// A receiver standing still under trees or between buildings: its fixes
// wander around the place where the vehicle stands, within kErranceMaxi
// metres, and now and then one or a few jump kSautErrantMini to kSautErrantMaxi metres
// to one side and come back. Drawn from its own seeded generator, so that a
// seed gives the same wander on every machine.
constexpr double kErranceMaxi = 10.0;
constexpr double kSautErrantMini = 16.0;
constexpr double kSautErrantMaxi = 20.0;
// Fixes (seconds) between two jumps, and fixes a jump lasts.
constexpr int kEntreSautsMini = 8;
constexpr int kEntreSautsMaxi = 15;
constexpr int kDureeSautMaxi = 3;
class ErranceGps {
public:
    explicit ErranceGps(std::uint32_t graine = 1) : etat_(graine) { repart(); }
    // Wandering while the vehicle stands (off: every fix is the true place).
    bool active = false;
    // The fix of the next second at the vehicle's true place, `vitesse`
    // (m/s) its speed: the place itself while it moves or the wander is off,
    // the place with the wander while it stands.
    PositionVoie fix(const PositionVoie& vraie, double vitesse);
    // The offset (metres east, north) of the next fix of a receiver standing still.
    PositionVoie suivant();
    // The vehicle drives: the next stop starts a wander of its own.
    void repart();

private:
    double tirage(); // in [0, 1)
    int entier(int mini, int maxi); // in [mini, maxi]
    std::uint32_t etat_;
    int avant_saut_ = 0;   // fixes before the next jump
    int saut_restant_ = 0; // fixes of the jump under way
    double cap_saut_ = 0;  // its direction, radians
};
