/*
 * Keeps the zoom and the offset of the diagram in step and derives the PK under a pixel from them.
 * The width and both PK ends must be set first.
 */
#include "maps/u_vue_schema.h"

#include <algorithm>
#include <limits>

#include "platform/numbers.h"

void VueSchema::zoom_plus() {
    if (!zoom_plus_permis()) return;
    const std::int64_t c = largeur / 2;
    zoom_schema *= 2;
    // The middle stays fixed: width 800 and offset 10 give 20 - 400 = -380, and zooming out gives
    // (400 - 380) / 2 = 10 again.
    decalage_schema = 2 * decalage_schema - c;
}

void VueSchema::zoom_moins() {
    if (!zoom_moins_permis()) return;
    const std::int64_t c = largeur / 2;
    zoom_schema /= 2;
    decalage_schema = num::Round(static_cast<double>(c + decalage_schema) / 2.0);
    if (zoom_schema == 1) decalage_schema = 10;
    if (largeur > x_fin()) decalage_schema = decalage_fin_a_droite();
}

void VueSchema::fin_glissement(std::int64_t depart, std::int64_t x) {
    decalage_schema += 2 * (x - depart);
    // A drag to the right can open a gap only on the left, and the reverse, so each direction
    // checks one side.
    if (x > depart && decalage_schema > 10) decalage_schema = 10;
    if (x < depart && largeur > x_fin()) decalage_schema = decalage_fin_a_droite();
}

double VueSchema::km_par_pixel() const {
    const double q = (pkn - pk1) / static_cast<double>(utile()) / static_cast<double>(zoom_schema);
    return q > 0 ? q : 0.0;
}

double VueSchema::pk_sous(std::int64_t x) const {
    return pk1 + static_cast<double>(x - decalage_schema) * km_par_pixel();
}

std::int32_t VueSchema::decalage32() const {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(decalage_schema, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
