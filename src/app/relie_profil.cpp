/*
 * Opens the altitude profile dialog when the recording window asks for it, on a span over the
 * sheet buffer.
 */
#include "app/relie_profil.h"

#include <algorithm>
#include <span>

#include "capture/f_saisie.h"
#include "core/variables.h"
#include "maps/d_profil.h"

namespace {

// The sections of the sheet buffer (slots 1..nb_sections).
std::span<const Tsection> feuille_en_cours() {
    const std::int64_t place = static_cast<std::int64_t>(feuille_sections.size()) - 1;
    // Slot 0 is skipped: 11 slots give at most 10 sections even if nb_sections is 12.
    const std::int64_t n = std::min<std::int64_t>(nb_sections, place);
    if (n <= 0) return {};
    return std::span<const Tsection>(feuille_sections.data() + 1, static_cast<std::size_t>(n));
}

} // namespace

void relie_profil() {
    Tfenetre_saisie* s = fenetre_saisie;
    if (!s) return;
    QObject::connect(s, &Tfenetre_saisie::profil_en_long_demande, s, [s] {
        Tdialogue_profil_en_long d(feuille_en_cours(), s);
        d.exec();
    });
}
