#include "capture/u_simulateurs.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/u_coord.h"

namespace {
bool commence(const std::string& s, const char* mot) { return s.compare(0, 6, mot) == 0; }
} // namespace

void SimulateurOdometre::recoit(const std::string& octets) {
    if (!alimente_ || sourd) return;
    attente_ += octets;
    while (attente_.size() >= 6) {
        if (commence(attente_, "COMPTA")) {
            compte = true;
        } else if (commence(attente_, "STOPEA")) {
            compte = false;
        } else if (commence(attente_, "VISUEA") || commence(attente_, "AVANTA")) {
        } else if (attente_[0] == 'A' && std::all_of(attente_.begin() + 1, attente_.begin() + 6, [](char c) {
                       return c >= '0' && c <= '9';
                   })) {
            metres = std::stoi(attente_.substr(1, 5));
            ++presets;
            // A preset while stopped (a sheet chosen) places the vehicle;
            // one while counting leaves it where it drove.
            if (!compte) route_libre_ = false;
            if (!route_libre_) route = metres;
        } else {
            attente_.erase(0, 1); // noise
            continue;
        }
        commandes += attente_.substr(0, 6) + " ";
        attente_.erase(0, 6);
    }
}

std::string SimulateurOdometre::avance(double dt) {
    std::string trames;
    while (dt > 1e-9) {
        const double pas = std::min(dt, 0.1 - depuis_trame_);
        if (compte && alimente_) metres = std::clamp(metres + vitesse * pas, 0.0, 99999.0);
        route = route_libre_ ? std::max(0.0, route + vitesse * pas) : metres;
        depuis_trame_ += pas;
        dt -= pas;
        if (depuis_trame_ >= 0.1 - 1e-9) {
            depuis_trame_ = 0;
            if (!alimente_) continue;
            char b[8];
            std::snprintf(b, sizeof b, "A%05d", static_cast<int>(std::lround(metres)));
            trames += b;
        }
    }
    return trames;
}

void SimulateurOdometre::coupe_alimentation() {
    if (!alimente_) return;
    alimente_ = false;
    // The vehicle drives on from where the count was.
    if (!route_libre_) route = metres;
    route_libre_ = true;
    attente_.clear();
}

void SimulateurOdometre::retablit_alimentation(bool compte_au_retour) {
    if (alimente_) return;
    alimente_ = true;
    metres = 0;
    compte = compte_au_retour;
}

void SimulateurOdometre::baisse_tension(bool cesse_de_compter) {
    if (!alimente_) return;
    // The vehicle drives on from where the count was.
    if (!route_libre_) route = metres;
    route_libre_ = true;
    metres = 0;
    if (cesse_de_compter) compte = false;
    // A command cut in two by the reset is lost.
    attente_.clear();
}

std::string LigneEtat::texte(const std::string& etat, const std::string& mesures, double t) {
    const std::string ligne = etat + "  " + mesures;
    if (terminal_) {
        // Columns, not bytes: an accent is two bytes and one column.
        const auto colonnes = static_cast<std::size_t>(
            std::count_if(ligne.begin(), ligne.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        // What a longer line before left on the terminal is blanked.
        const std::size_t blancs = 3 + (colonnes_ > colonnes ? colonnes_ - colonnes : 0);
        colonnes_ = colonnes;
        return "\r" + ligne + std::string(blancs, ' ');
    }
    if (ecrit_ && etat == etat_ && t - dernier_ < kIntervalleEtat) return {};
    ecrit_ = true;
    etat_ = etat;
    dernier_ = t;
    return ligne + "\n";
}

double vitesse_profil(const std::vector<SegmentVitesse>& profil, double t) {
    for (const SegmentVitesse& s : profil) {
        if (t < s.duree) return s.vitesse;
        t -= s.duree;
    }
    return 0;
}

namespace {

// NMEA wants a point whatever the desk's locale: the simulator runs under a
// QCoreApplication, which puts the user's locale into the C library, and a
// French one would make printf write "48,5".
std::string fixe(double v, int decimales, std::size_t largeur = 0) {
    char b[48];
    const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimales);
    std::string t(b, r.ptr);
    if (t.size() < largeur) t.insert(0, largeur - t.size(), '0');
    return t;
}

} // namespace

std::string phrase_gga(double lat, double lon, int qualite, double hdop, double altitude, int heure_s) {
    auto ddmm = [](double v, int chiffres) {
        const double a = std::fabs(v);
        int d = static_cast<int>(a);
        double m = std::round((a - d) * 60.0 * 1e6) / 1e6;
        if (m >= 60.0) {
            m -= 60.0;
            ++d;
        }
        char b[16];
        std::snprintf(b, sizeof b, "%0*d", chiffres, d);
        return std::string(b) + fixe(m, 6, 9);
    };
    char heure[16];
    std::snprintf(heure, sizeof heure, "%02d%02d%02d.00", (heure_s / 3600) % 24, (heure_s / 60) % 60, heure_s % 60);
    const bool fix = qualite > 0;
    const std::string reste = "," + std::to_string(qualite) + ",08," + fixe(hdop, 1) + "," + fixe(altitude, 1) + ",M,46.9,M,,";
    const std::string corps = std::string("GPGGA,") + heure + "," + (fix ? ddmm(lat, 2) : "") + "," +
                              (fix ? (lat < 0 ? "S" : "N") : "") + "," + (fix ? ddmm(lon, 3) : "") + "," +
                              (fix ? (lon < 0 ? "W" : "E") : "") + reste;
    unsigned s = 0;
    for (char c : corps) s ^= static_cast<unsigned char>(c);
    char fin[8];
    std::snprintf(fin, sizeof fin, "*%02X\r\n", s);
    return "$" + corps + fin;
}

bool JournalNmea::charge(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    lignes_.clear();
    i_ = 0;
    while (!f.atEnd()) {
        QByteArray l = f.readLine().trimmed();
        if (l.startsWith('$')) lignes_.push_back(l.toStdString() + "\r\n");
    }
    return !lignes_.empty();
}

std::string JournalNmea::seconde_suivante() {
    std::string r;
    if (lignes_.empty()) return r;
    for (std::size_t n = 0; n < lignes_.size(); ++n) {
        if (i_ >= lignes_.size()) i_ = 0;
        const std::string& l = lignes_[i_++];
        r += l;
        if (l.compare(3, 3, "GGA") == 0) break;
    }
    return r;
}

std::vector<std::string> JournalNmea::gga() const {
    std::vector<std::string> r;
    for (const std::string& l : lignes_)
        if (l.size() > 6 && l.compare(3, 3, "GGA") == 0) r.push_back(l);
    return r;
}

std::optional<PositionVoie> position_sur_voie(const std::vector<Tsection>& sections, double metres) {
    const double km = metres / 1000.0;
    // PKs are held in single precision: 9.306 km reads 9.30599976, so a
    // distance on a section's end is looked for within half a millimetre.
    constexpr double kJeu = 0.5e-6;
    for (const Tsection& s : sections) {
        if (km < s.pk_debut - kJeu || km > s.pk_fin + kJeu) continue;
        const double l = static_cast<double>(s.pk_fin) - s.pk_debut;
        const double t = l > 0 ? std::clamp((km - s.pk_debut) / l, 0.0, 1.0) : 0;
        return PositionVoie{s.x_debut + t * (s.x_fin - s.x_debut), s.y_debut + t * (s.y_fin - s.y_debut)};
    }
    return std::nullopt;
}

std::string phrase_gga_utm(const PositionVoie& p, int fuseau, bool sud, int heure_s) {
    const TCoord_geo g = position_stockee_vers_latlon(p.x, p.y, fuseau, sud);
    return phrase_gga(g.latitude, g.longitude, 1, 0.9, 10.0, heure_s);
}

double ErranceGps::tirage() {
    // A linear congruential generator: the same draws for a seed everywhere,
    // which the standard distributions do not promise.
    etat_ = etat_ * 1664525u + 1013904223u;
    return static_cast<double>(etat_ >> 8) / 16777216.0;
}

int ErranceGps::entier(int mini, int maxi) {
    return std::min(maxi, mini + static_cast<int>(tirage() * (maxi - mini + 1)));
}

void ErranceGps::repart() {
    avant_saut_ = entier(kEntreSautsMini, kEntreSautsMaxi);
    saut_restant_ = 0;
}

PositionVoie ErranceGps::suivant() {
    constexpr double kTour = 6.283185307179586;
    if (saut_restant_ == 0 && --avant_saut_ <= 0) {
        saut_restant_ = entier(1, kDureeSautMaxi);
        cap_saut_ = tirage() * kTour;
    }
    if (saut_restant_ > 0) {
        // Off to one side, the fixes of one jump all the same way.
        const double r = kSautErrantMini + tirage() * (kSautErrantMaxi - kSautErrantMini);
        if (--saut_restant_ == 0) avant_saut_ = entier(kEntreSautsMini, kEntreSautsMaxi);
        return {r * std::sin(cap_saut_), r * std::cos(cap_saut_)};
    }
    // Anywhere in the disc around the stop, each fix on its own.
    const double r = kErranceMaxi * std::sqrt(tirage());
    const double cap = tirage() * kTour;
    return {r * std::sin(cap), r * std::cos(cap)};
}

PositionVoie ErranceGps::fix(const PositionVoie& vraie, double vitesse) {
    if (!active || vitesse != 0) {
        repart();
        return vraie;
    }
    const PositionVoie d = suivant();
    return {vraie.x + d.x, vraie.y + d.y};
}
