#pragma once
// The GPS receiver link: NMEA 0183 lines from the serial port, the position
// of the GGA sentences projected to UTM metres, the distance driven in the
// GPS-only mode, and the track of the recording. Also the 17-byte point of
// the track and of the trace files (levesGPS/<road>_<sheet>.gps).
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/serial_port.h"

struct Tpoint_gps {
    static constexpr int kSize = 17;

    std::int32_t x = 0;        // UTM easting, m
    std::int32_t y = 0;        // UTM northing, m
    float hdop = 0;
    char qualite = 0;          // '1' GPS fix, '2' differential or placed by the map rework
    float distance = 0;        // m along the sheet, from the road's PK origin

    static Tpoint_gps decode(const std::uint8_t* p);
    // A hdop or a distance that is not finite or lies past what a survey
    // gives (1e6) comes from a damaged file: set to 0. Returns how many.
    int refuse_nombres_invalides();
    void encode(std::uint8_t* p) const;
    std::array<std::uint8_t, kSize> bytes() const {
        std::array<std::uint8_t, kSize> b{};
        encode(b.data());
        return b;
    }
};

// Room of the track, points 1..kMaxPointsGps.
constexpr int kMaxPointsGps = 8000;

// Trace files: a plain sequence of points, no header.
// NombresRefuses: the file reads whole, but numbers of some points were
// refused (set to 0) by Tpoint_gps::refuse_nombres_invalides.
enum class LectureTrace { Ok, Absente, Illisible, Tronquee, TropLongue, NombresRefuses };
// Reads at most capacite points into points (which is cleared first). A file
// longer than capacite gives its first capacite points and TropLongue; a
// trailing piece shorter than a point gives the whole points and Tronquee.
LectureTrace lit_trace_gps(const QString& chemin, std::vector<Tpoint_gps>& points, int capacite = kMaxPointsGps);
// The French text that tells the user what went wrong, empty for Ok.
QString message_lecture_trace(LectureTrace r, const QString& chemin);
// Writes the points to a new file beside chemin, flushed, then renamed over
// it, so that a failure leaves the old trace whole. False on any failure.
bool ecrit_trace_gps(const QString& chemin, const Tpoint_gps* points, int nombre);

// The NMEA checksum check: true when the line (from "$", line end excluded)
// has no "*hh" part, or has one that matches.
bool somme_nmea_correcte(const char* ligne, int longueur);

class tcomm_gps {
public:
    tcomm_gps();
    virtual ~tcomm_gps();
    tcomm_gps(const tcomm_gps&) = delete;
    tcomm_gps& operator=(const tcomm_gps&) = delete;

    // Opens the port with [GPS] of the program's Orvel.ini.
    void ouvre_port();
    void ouvre_port(const QString& iniFile);
    // A lost link opened again with the settings of the last ouvre_port,
    // without a box, keeping the track. True when the port is open.
    bool rouvre_port();
    // ouvre_port was called: a port that is not open is a lost link.
    bool liaison_prevue() const { return !ini_.isEmpty(); }
    // Reads every waiting byte and handles each complete GGA sentence. A
    // device fault is recorded, never shown from here (see Tcomm_dm5e::lit).
    virtual void lit();
    // The fault recorded since the last call, in French; empty when none.
    QString defaut_a_signaler();
    void purge();
    void ferme_port();

    // Handles the bytes as if they had come from the port (the line filter
    // and the GGA handling); lit() feeds the port's bytes through here.
    void traite_octets(const std::uint8_t* octets, int nombre);

    // Point i of the track, 1..nb_points.
    Tpoint_gps& point(int i) { return points[static_cast<size_t>(i)]; }
    // The track takes a point at its distance: a greater distance than the
    // last point's opens a new point, the same one replaces it, a smaller one
    // first drops the points that lie beyond it.
    void ajoute_point(const Tpoint_gps& p);
    // The last point of the track (not its first) becomes p, a later fix of
    // a receiver standing there, at p's distance, which lies no nearer than
    // the point before it.
    void remplace_dernier_point(const Tpoint_gps& p);
    // True once a fix was refused because the track was full.
    bool trace_pleine() const { return trace_pleine_; }
    // Clock time (clk::seconds) of the last sentence with a fix; negative
    // before the first. The start of a recording wants a fresh one.
    double instant_fix = -1;
    // Clock times of the first GGA sentence refused for its checksum since
    // the last one accepted, and of the last one refused; negative when none.
    double debut_sommes_fausses = -1;
    double derniere_somme_fausse = -1;
    // Clock time of the last GGA sentence taken, fix or not; negative before
    // the first. A receiver that goes silent leaves its last values behind.
    double instant_phrase = -1;
    // The position of the last fix, which x_gps, y_gps may no longer hold
    // (the recording puts them back to a section start on a wild distance).
    std::int32_t x_fix = 0, y_fix = 0;
    // Its UTM zone.
    std::int32_t fuseau_fix = 0;
    // The last fix as a point of the track (its distance is the placer's).
    Tpoint_gps point_fix;

    double longitude = 0;
    double latitude = 0;
    char trame[100] = {};
    QString texte_latitude, texte_longitude;
    QString texte_altitude_precedente = QStringLiteral("0");
    QString texte_altitude;
    std::int32_t longueur_trame = 0;
    QString hemisphere_est_ouest, hemisphere_nord_sud;
    bool port_ouvert = false;
    QString altitude, satellites, qualite, hdop;
    Tpoint_gps point_courant;
    std::int32_t nb_points = 0;
    // The track, index 1..kMaxPointsGps (index 0 unused, as the program counts).
    std::vector<Tpoint_gps> points;

private:
    void prend_octet(std::uint8_t c);
    void traite_gga();
    void perte_liaison();
    void vide_trame();

    std::unique_ptr<serial::Port> port_;
    bool trace_pleine_ = false;
    QString defaut_;
    QString ini_;
};
