// Odometer line: arbitrary bytes through the odometer's frame parser in
// arbitrary chunks, with or without a loaded sheet (whose start shifts the
// count). The distance shown is always digits (signed only for a sheet that
// starts before PK 0); the frame buffer stays within
// its six bytes.
//
// Input: a byte of settings, two bytes seeding the chunk sizes, four bytes
// of the sheet's start (km, float), then the line bytes.
#include <cstring>
#include <random>

#include "capture/u_dm5e.h"
#include "capture/variables.h"
#include "core/variables.h"
#include "fuzz.h"

namespace {

// Digits, after a minus sign when the sheet starts before PK 0 (a PK typed
// in the sheet dialog may be negative down to -99.999 km).
bool chiffres(const QString& s, bool signe_permis) {
    qsizetype i = signe_permis && s.startsWith('-') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Octets o(data, size);
    const std::uint8_t reglages = o.octet();
    std::mt19937 tailles(o.mot());
    const QByteArray debut = o.prend(4).leftJustified(4, '\0');

    distance_courante = QStringLiteral("00000");
    feuille_chargee = false;
    nb_sections = 0;
    feuille_sections.clear();
    bool negatif = false;
    if (reglages & 1) {
        // A sheet as the buffer holds it: its numbers passed the reader's check.
        Tsection s = Tsection::nouvelle();
        std::memcpy(&s.pk_debut, debut.constData(), 4);
        s.refuse_nombres_invalides();
        negatif = s.pk_debut < 0;
        feuille_sections.assign(2, s);
        nb_sections = 1;
        feuille_chargee = true;
    }

    Tcomm_dm5e odometre;
    fuzz::par_morceaux(o.reste(), tailles, 13, [&](const std::uint8_t* p, int n) {
        odometre.traite_octets(p, n);
        FUZZ_CHECK(odometre.longueur_trame >= 0 && odometre.longueur_trame <= 6);
        FUZZ_CHECK(chiffres(distance_courante, negatif));
    });
    feuille_sections.clear();
    feuille_chargee = false;
    return 0;
}
