// GPS receiver line: arbitrary bytes through tcomm_gps::traite_octets in
// arbitrary chunks, in every mode of the recording. A position, when taken,
// is finite and on the globe; the track count stays within its room; the
// line buffer within its 100 bytes.
//
// Input: a byte of settings, two bytes seeding the chunk sizes, then the
// line bytes.
#include <cmath>
#include <random>

#include "capture/u_gps.h"
#include "capture/variables.h"
#include "core/variables.h"
#include "fuzz.h"

namespace {

bool chiffres(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const std::uint8_t reglages = o.octet();
    std::mt19937 tailles(o.mot());

    mode_gps_seul = reglages & 1;
    enregistrement_gps = reglages & 2;
    distance_gps = 0;
    x_gps_precedent = y_gps_precedent = 0;
    distance_courante = QStringLiteral("00000");
    feuille_chargee = false;
    nb_sections = 0;
    feuille_sections.clear();

    tcomm_gps gps;
    // Start near a full track so that the room's bound is met too.
    if (reglages & 4) {
        gps.nb_points = kMaxPointsGps - (reglages >> 4);
        gps.point_courant.distance = 0;
    }

    fuzz::par_morceaux(o.reste(), tailles, 97, [&](const std::uint8_t* p, int n) {
        gps.traite_octets(p, n);
        FUZZ_CHECK(gps.longueur_trame >= 0 && gps.longueur_trame <= 100);
        FUZZ_CHECK(gps.nb_points >= 0 && gps.nb_points <= kMaxPointsGps);
        FUZZ_CHECK(std::isfinite(gps.latitude) && std::fabs(gps.latitude) <= 90);
        FUZZ_CHECK(std::isfinite(gps.longitude) && std::fabs(gps.longitude) <= 180);
        FUZZ_CHECK(std::isfinite(gps.point_courant.hdop) && std::isfinite(gps.point_courant.distance));
        FUZZ_CHECK(std::isfinite(distance_gps) && distance_gps >= 0);
        if (gps.nb_points > 0) {
            const Tpoint_gps& dernier = gps.point(gps.nb_points);
            FUZZ_CHECK(std::isfinite(dernier.hdop) && std::isfinite(dernier.distance));
        }
        if (mode_gps_seul) FUZZ_CHECK(chiffres(distance_courante));
    });
    return 0;
}
