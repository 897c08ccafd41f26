/*
 * Turns the serial bytes of a GPS receiver into UTM positions and into the track of the recorded
 * road, and reads and writes track files. At each poll lit drains the port through prend_octet,
 * which gathers one line at a time and hands a finished GGA sentence to traite_gga. That method
 * publishes the values, measures the road in the GPS-only mode and, while enregistrement_gps is
 * set, passes the fix to ajoute_point. ouvre_port comes first, since it empties the points and
 * keeps the ini path that rouvre_port needs. A lost link closes the port but leaves the track in
 * place.
 */
#include "platform/whole_file.h"
#include "capture/u_gps.h"

#include "platform/clock.h"

#include <QFile>
#include <cmath>
#include <cstring>
#include <utility>

#include "capture/u_dm5e.h"
#include "capture/variables.h"
#include "core/u_coord.h"
#include "core/variables.h"
#include "platform/binio.h"
#include "platform/messages.h"
#include "platform/numbers.h"

// ---- Tpoint_gps and trace files ----

Tpoint_gps Tpoint_gps::decode(const std::uint8_t* p) {
    // The fields are packed without padding: qualite is the single byte 12, so distance starts at
    // the unaligned offset 13. encode must keep the same offsets or existing track files become
    // unreadable.
    Tpoint_gps t;
    t.x = binio::getI32(p);
    t.y = binio::getI32(p + 4);
    t.hdop = binio::getF32(p + 8);
    t.qualite = static_cast<char>(p[12]);
    t.distance = binio::getF32(p + 13);
    return t;
}

// Puts 0 in place of each refused float and returns how many were replaced, so the point stays
// usable and the caller can still report the damage.
int Tpoint_gps::refuse_nombres_invalides() {
    constexpr double kLimite = 1e6;
    int refuses = 0;
    for (float* v : {&hdop, &distance})
        if (!num::within(static_cast<double>(*v), kLimite)) {
            *v = 0;
            ++refuses;
        }
    return refuses;
}

void Tpoint_gps::encode(std::uint8_t* p) const {
    binio::putI32(p, x);
    binio::putI32(p + 4, y);
    binio::putF32(p + 8, hdop);
    p[12] = static_cast<std::uint8_t>(qualite);
    binio::putF32(p + 13, distance);
}

// Fills points with what can be used even when the result is not Ok: a file of two and a half
// points gives two points and Tronquee. Only one result comes back, too long before truncated
// before refused numbers, so a file that is both too long and damaged is told as TropLongue.
LectureTrace lit_trace_gps(const QString& chemin, std::vector<Tpoint_gps>& points, int capacite) {
    points.clear();
    QFile f(chemin);
    if (!f.exists()) return LectureTrace::Absente;
    if (!f.open(QIODevice::ReadOnly)) return LectureTrace::Illisible;
    const qint64 taille = f.size();
    const qint64 entiers = taille / Tpoint_gps::kSize;
    // A negative capacity counts as 0, which keeps the read size from going negative.
    const qint64 a_lire = entiers < capacite ? entiers : (capacite < 0 ? 0 : capacite);
    const QByteArray octets = f.read(a_lire * Tpoint_gps::kSize);
    if (octets.size() != a_lire * Tpoint_gps::kSize) {
        points.clear();
        return LectureTrace::Illisible;
    }
    points.reserve(static_cast<size_t>(a_lire));
    const auto* p = reinterpret_cast<const std::uint8_t*>(octets.constData());
    bool refuses = false;
    for (qint64 i = 0; i < a_lire; ++i) {
        Tpoint_gps t = Tpoint_gps::decode(p + i * Tpoint_gps::kSize);
        if (t.refuse_nombres_invalides() > 0) refuses = true;
        points.push_back(t);
    }
    if (entiers > a_lire) return LectureTrace::TropLongue;
    if (taille % Tpoint_gps::kSize != 0) return LectureTrace::Tronquee;
    return refuses ? LectureTrace::NombresRefuses : LectureTrace::Ok;
}

QString message_lecture_trace(LectureTrace r, const QString& chemin) {
    switch (r) {
    case LectureTrace::Ok: return {};
    case LectureTrace::Absente: return "Fichier de trace GPS introuvable : " + chemin;
    case LectureTrace::Illisible: return "Lecture impossible du fichier de trace GPS : " + chemin;
    case LectureTrace::Tronquee:
        return "Fichier de trace GPS incomplet, le dernier point est ignoré : " + chemin;
    case LectureTrace::TropLongue:
        return QStringLiteral("Fichier de trace GPS trop long, seuls les %1 premiers points sont lus : ").arg(kMaxPointsGps) + chemin;
    case LectureTrace::NombresRefuses:
        return "Fichier de trace GPS abîmé, des nombres invalides (non finis ou hors limites) sont lus comme 0 : " + chemin;
    }
    return {};
}

// Encodes the whole track in memory first, so the file is written by a single call. The caller
// guarantees that points holds at least nombre entries.
bool ecrit_trace_gps(const QString& chemin, const Tpoint_gps* points, int nombre) {
    if (nombre < 0) return false;
    QByteArray octets(static_cast<qsizetype>(nombre) * Tpoint_gps::kSize, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(octets.data());
    for (int i = 0; i < nombre; ++i) points[i].encode(p + static_cast<qsizetype>(i) * Tpoint_gps::kSize);
    return wholefile::write(chemin, octets);
}

// A line without an asterisk passes, as it carries no checksum to compare. Otherwise the sum is
// the XOR of the characters between the dollar sign and the asterisk: "$AB*03" is right because
// 0x41 ^ 0x42 = 0x03.
bool somme_nmea_correcte(const char* ligne, int longueur) {
    int etoile = -1;
    for (int i = 0; i < longueur; ++i)
        if (ligne[i] == '*') {
            etoile = i;
            break;
        }
    if (etoile < 0) return true;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // Exactly two characters must follow the asterisk; a cut or lengthened checksum makes the line
    // wrong.
    if (longueur - etoile - 1 != 2) return false;
    const int h = hex(ligne[etoile + 1]), l = hex(ligne[etoile + 2]);
    if (h < 0 || l < 0) return false;
    const int debut = (longueur > 0 && ligne[0] == '$') ? 1 : 0;
    unsigned somme = 0;
    for (int i = debut; i < etoile; ++i) somme ^= static_cast<unsigned char>(ligne[i]);
    return somme == static_cast<unsigned>(h * 16 + l);
}

// ---- tcomm_gps ----

tcomm_gps::tcomm_gps() : points(static_cast<size_t>(kMaxPointsGps) + 1) {}

tcomm_gps::~tcomm_gps() = default;

void tcomm_gps::ouvre_port() { ouvre_port(chemin_ini_produit()); }

void tcomm_gps::ouvre_port(const QString& iniFile) {
    // Stands in for the altitude if the first sentence has that field empty; an empty text would
    // not parse and the sentence would be dropped.
    texte_altitude_precedente = QStringLiteral("0");
    points.assign(static_cast<size_t>(kMaxPointsGps) + 1, Tpoint_gps{});
    trace_pleine_ = false;
    longueur_trame = 0;
    enregistrement_gps = false;
    debut_sommes_fausses = derniere_somme_fausse = -1;
    ini_ = iniFile;
    port_ = ouvre_port_appareil(iniFile, "GPS", defauts_gps(), "GPS : ");
    port_ouvert = port_ != nullptr;
}

// Unlike ouvre_port, leaves the points and enregistrement_gps alone, so a recording goes on in the
// same track after the link returns. False until ouvre_port has given an ini path.
bool tcomm_gps::rouvre_port() {
    if (port_ouvert) return true;
    if (ini_.isEmpty()) return false;
    // Never a box from here: the retries run under the recording's timer.
    QString raison;
    port_ = ouvre_port_appareil(ini_, "GPS", defauts_gps(), "GPS : ", &raison);
    port_ouvert = port_ != nullptr;
    vide_trame();
    longueur_trame = 0;
    debut_sommes_fausses = derniere_somme_fausse = -1;
    return port_ouvert;
}

void tcomm_gps::vide_trame() {
    for (char& c : trame) c = 0;
}

void tcomm_gps::perte_liaison() {
    port_.reset();
    port_ouvert = false;
    vide_trame();
    longueur_trame = 0;
    // A notice still waiting is not replaced; defaut_a_signaler hands it over once and empties it.
    if (defaut_.isEmpty()) defaut_ = QStringLiteral("GPS : liaison perdue, le récepteur ne répond plus (câble débranché ?)");
}

QString tcomm_gps::defaut_a_signaler() { return std::exchange(defaut_, QString()); }

void tcomm_gps::lit() {
    if (!port_ouvert || !port_) return;
    switch (serial::drain(*port_, [this](const std::uint8_t* o, int n) { traite_octets(o, n); })) {
    case serial::DrainResult::Gone: perte_liaison(); break;
    // Bytes may be missing after a line error, so the half-built sentence is dropped rather than
    // joined to what comes next.
    case serial::DrainResult::LineError:
        purge();
        longueur_trame = 0;
        vide_trame();
        break;
    case serial::DrainResult::Read: break;
    }
}

void tcomm_gps::traite_octets(const std::uint8_t* octets, int nombre) {
    for (int i = 0; i < nombre; ++i) prend_octet(octets[i]);
}

void tcomm_gps::prend_octet(std::uint8_t c) {
    // A dollar sign, a line feed and every control character start a new
    // line, and so does every byte past 99 characters but a carriage return,
    // which may still end the line as its 100th character.
    if (longueur_trame >= 100 || (c != 13 && (c < 37 || c > 90 || longueur_trame >= 99))) {
        vide_trame();
        longueur_trame = 0;
    }
    if ((c >= 36 && c <= 90) || c == 13 || c == 10) {
        trame[longueur_trame] = static_cast<char>(c);
        // The length is not yet increased here, so traite_gga sees the sentence without its
        // carriage return. Other sentences stay in the buffer until the next line feed or dollar
        // sign clears them.
        if (c == 13 && longueur_trame >= 6 &&
            (std::memcmp(trame, "$GPGGA", 6) == 0 || std::memcmp(trame, "$GNGGA", 6) == 0)) {
            traite_gga();
            longueur_trame = 0;
            // After a refused sentence texte_altitude still holds the earlier value, so the
            // fallback altitude is not spoiled by it.
            texte_altitude_precedente = texte_altitude;
            vide_trame();
        } else {
            ++longueur_trame;
        }
    } else {
        vide_trame();
        longueur_trame = 0;
    }
}

namespace {

bool nombre(const QString& s, double& v) { return num::parseDouble(s, v) && std::isfinite(v); }

// A number of the sentence within [bas, haut]; line noise without a checksum
// may carry "9E99" anywhere.
bool nombre_entre(const QString& s, double bas, double haut, double& v) { return nombre(s, v) && v >= bas && v <= haut; }

// A NMEA angle "dddmm.mmmm": whole degrees up to `degres`, minutes below 60.
bool angle_nmea_valide(const QString& s, double degres, double& v) {
    // For latitude the range is 0 to 9000: "4852.5" passes with 52.5 minutes, "4875" fails on its
    // minutes.
    if (!nombre_entre(s, 0, degres * 100, v)) return false;
    return std::fmod(v, 100.0) < 60.0;
}

// Bounds of the values taken from a GGA sentence.
constexpr double kAltitudeMax = 100000;  // m, either side of the geoid
constexpr double kHdopMax = 100000;

// Converts to decimal degrees: 4830 gives 48.30, then 48 + 0.30 / 60 * 100 = 48.5.
double angle_nmea(double v) {
    const double q = v / 100.0;
    const double entier = std::trunc(q);
    return entier + (q - entier) / 60.0 * 100.0;
}

} // namespace

void tcomm_gps::traite_gga() {
    // The line without its carriage return.
    const int longueur = longueur_trame;
    // Line noise must not become a position: a wrong checksum drops the
    // line. The times are kept so that a receiver whose every sentence
    // fails is told.
    if (!somme_nmea_correcte(trame, longueur)) {
        derniere_somme_fausse = clk::seconds();
        if (debut_sommes_fausses < 0) debut_sommes_fausses = derniere_somme_fausse;
        return;
    }
    // One accepted line ends the run of failures, so debut_sommes_fausses dates the start of an
    // unbroken run.
    debut_sommes_fausses = derniere_somme_fausse = -1;
    int fin = longueur;
    for (int i = 0; i < longueur; ++i)
        if (trame[i] == '*') {
            fin = i;
            break;
        }
    const QStringList champs = QString::fromLatin1(trame, fin).split(',');
    // Fields count from 1, the sentence name being the first; a field past the end of a short
    // sentence reads as empty.
    auto champ = [&](int n) { return n - 1 < champs.size() ? champs.at(n - 1) : QString(); };

    const QString lat = champ(3), ns = champ(4).left(1), lon = champ(5), eo = champ(6).left(1);
    const QString q = champ(7), sat = champ(8), h = champ(9);
    const QString alt = champ(10).isEmpty() ? texte_altitude_precedente : champ(10);

    // Every number is checked before anything is taken, so that a sentence
    // that does not parse leaves the position, the values and the track alone.
    std::int64_t qv = 0;
    if (!q.isEmpty() && !num::parseInt(q, qv)) return;
    double hv = 0;
    if (!h.isEmpty() && !nombre_entre(h, 0, kHdopMax, hv)) return;
    double av = 0;
    if (!nombre_entre(alt, -kAltitudeMax, kAltitudeMax, av)) return;
    const bool fix = !q.isEmpty() && qv > 0;
    double latv = 0, lonv = 0;
    if (fix && (!angle_nmea_valide(lat, 90, latv) || !angle_nmea_valide(lon, 180, lonv))) return;

    texte_latitude = lat;
    hemisphere_nord_sud = ns;
    texte_longitude = lon;
    hemisphere_est_ouest = eo;
    qualite = q;
    satellites = sat;
    hdop = h;
    texte_altitude = alt;
    altitude = alt;
    altitude_gps = num::Round32(av);
    instant_phrase = clk::seconds();

    // Without a fix the texts, the altitude and instant_phrase are fresh, but the position and
    // instant_fix keep their last values. The age of a position must therefore be taken from
    // instant_fix.
    if (!fix) return;

    longitude = angle_nmea(lonv);
    latitude = angle_nmea(latv);
    if (hemisphere_est_ouest == "W") longitude = -longitude;
    if (hemisphere_nord_sud == "S") latitude = -latitude;
    coord_geo.latitude = latitude;
    coord_geo.longitude = longitude;
    latlon_vers_utm(coord_geo, coord_utm);
    x_gps = num::Round32(coord_utm.x);
    y_gps = num::Round32(coord_utm.y);
    x_fix = x_gps;
    y_fix = y_gps;
    fuseau_fix = coord_utm.fuseau;
    instant_fix = clk::seconds();

    // A zero coordinate means no previous fix. The previous position is set further down, only
    // while recording, so the road counts from the first recorded fix.
    if (mode_gps_seul && x_gps_precedent != 0 && y_gps_precedent != 0) {
        if (x_gps != x_gps_precedent || y_gps != y_gps_precedent) {
            const double dx = static_cast<double>(static_cast<std::int32_t>(x_gps - x_gps_precedent));
            const double dy = static_cast<double>(static_cast<std::int32_t>(y_gps - y_gps_precedent));
            distance_gps += std::sqrt(dx * dx + dy * dy);
        }
        // Only the text is rounded; distance_gps keeps its fractions so that short steps add up. A
        // road of 42.4 m on a sheet starting at 1500 m gives "00042" and a current distance of
        // "1542".
        const std::int64_t metres = num::Round(distance_gps);
        texte_distance_gps = QString::number(metres).rightJustified(5, '0');
        std::int64_t debut = 0;
        if (debut_feuille_metres(debut))
            distance_courante = QString::number(metres + debut);
        else
            distance_courante = texte_distance_gps;
    }

    point_fix.x = x_gps;
    point_fix.y = y_gps;
    // An empty HDOP field leaves the previous figure in point_fix.
    if (!h.isEmpty()) point_fix.hdop = static_cast<float>(hv);
    point_fix.qualite = q.isEmpty() ? '\0' : q.at(0).toLatin1();

    if (!enregistrement_gps) return;
    Tpoint_gps p = point_fix;
    // Read after the GPS-only update above, so the point carries the distance of this very fix. A
    // text that is no number gives 0.
    p.distance = static_cast<float>(distance_courante.toLongLong());
    ajoute_point(p);
    if (mode_gps_seul) {
        x_gps_precedent = x_gps;
        y_gps_precedent = y_gps;
    }
}

// Keeps the track in order of distance. A greater distance opens a new entry, an equal one
// overwrites the last, so a stop leaves one point. On an empty track, a point no further than
// point_courant is held there only, not stored.
void tcomm_gps::ajoute_point(const Tpoint_gps& p) {
    if (p.distance > point_courant.distance) {
        if (nb_points < kMaxPointsGps)
            ++nb_points;
        else
            trace_pleine_ = true; // the last point follows the vehicle; nothing is stored past it
    }
    // The vehicle went back: entries beyond it are removed, and the last one left is then
    // overwritten. With 10, 20, 30, 40 stored, a point at 25 removes 40 and 30 and replaces 20,
    // leaving 10, 25.
    while (nb_points > 1 && p.distance < point_courant.distance) {
        --nb_points;
        point_courant.distance = point(nb_points).distance;
    }
    point_courant = p;
    if (nb_points > 0) point(nb_points) = point_courant;
}

// Overwrites the last entry without comparing distances, so the caller must give one that keeps
// the order. With fewer than two points, ajoute_point decides.
void tcomm_gps::remplace_dernier_point(const Tpoint_gps& p) {
    if (nb_points < 2) {
        ajoute_point(p);
        return;
    }
    point_courant = p;
    point(nb_points) = p;
}

void tcomm_gps::purge() {
    if (!port_ouvert || !port_) return;
    port_->purge();
    port_->setDtr(true);
    // Old characters may remain in trame, but the next byte is written at its start and traite_gga
    // reads no further than the length.
    longueur_trame = 0;
}

// A wanted close: no notice is left, and the ini path stays, so rouvre_port can still open the
// port again.
void tcomm_gps::ferme_port() {
    port_.reset();
    port_ouvert = false;
}
