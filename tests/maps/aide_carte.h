#pragma once
// Shared map state set back to an empty year with the given frame, so that
// drawing tests start from the same lists whatever ran before them.
#include <cstdint>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"

namespace aide {

inline void vide_carte(std::int32_t div, std::int32_t x, std::int32_t y) {
    divide = div;
    limite_x = x;
    limite_y = y;
    palette = kPaletteInitiale;
    liste_noeuds_sections.clear();
    liste_noeuds_voies.clear();
    liste_noeuds_pr.clear();
    for (auto& l : liste_noeuds_segments) l.clear();
    for (auto& l : liste_noeuds_textes) l.clear();
    caracteristiques_unitaires.fill(0);
    ++version_listes_carte;
}

} // namespace aide
