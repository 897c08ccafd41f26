/*
 * Decides which lines show the loaded sheet on the moving map, from the shared capture state, and
 * leaves the painting to the caller. plan_dessine_section first picks the point to follow and
 * gives an empty plan without one, then adds green, red and yellow lines in world coordinates.
 * RepereZoom turns such coordinates into pixels of the zoom map.
 */
#include "capture/u_dessine_section.h"

#include <algorithm>
#include <cstdint>

#include "capture/u_enregistrement.h"
#include "capture/variables.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/variables.h"
#include "platform/numbers.h"

namespace {
constexpr unsigned kVert = 0x008000;
constexpr unsigned kRouge = 0x0000FF;
constexpr unsigned kJaune = 0x00FFFF;

void trait(PlanSection& p, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, unsigned c, int e = 4) {
    // A point at 0 is a point never measured.
    if (x1 == 0 || y1 == 0 || x2 == 0 || y2 == 0) return;
    p.traits.push_back({x1, y1, x2, y2, c, e});
}
// World coordinates of a point of the map lists.
std::int32_t borne32(std::int64_t v) {
    // Callers add in 64 bits, so a result beyond 32 bits stops at the limit instead of wrapping
    // round.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
std::int32_t monde_x(std::int32_t carte) { return borne32(std::int64_t{carte} + limite_x); }
std::int32_t monde_y(std::int32_t carte) { return borne32(std::int64_t{limite_y} - carte); }
} // namespace

RepereZoom RepereZoom::de(const VueZoom& v, std::int32_t limite_x, std::int32_t limite_y) {
    RepereZoom r;
    r.limite_x = limite_x;
    r.limite_y = limite_y;
    r.echelle = v.echelle;
    r.decalage_x = v.decalage_x;
    r.decalage_y = v.decalage_y;
    r.largeur_image = v.largeur_image;
    r.hauteur_image = v.hauteur_image;
    return r;
}

// Here echelle multiplies, as pixels per world unit. With limite_x 1000, echelle 0.5 and
// decalage_x 20, x = 1101 gives 70.5, cut to 70. The clamp comes before the cast, as a double too
// large for an int has no defined conversion.
QPoint RepereZoom::pixel(std::int32_t x, std::int32_t y) const {
    auto borne = [](double v) { return static_cast<int>(num::Trunc(std::clamp(v, -1e9, 1e9))); };
    return {borne((x - limite_x) * echelle + decalage_x), borne((limite_y - y) * echelle + decalage_y)};
}

bool RepereZoom::interieur(const QPoint& p) const {
    return suivi_carte(p.x(), p.y(), largeur_image, hauteur_image) == SuiviCarte::Points;
}

PlanSection plan_dessine_section(const Tsection& s, std::int64_t position_fichier, const std::vector<Tnoeud_section>& liste) {
    PlanSection p;
    const bool embarque = mode_gps_odometre || mode_gps_seul || mode_odometre_seul;
    if (embarque) {
        if (x_gps == 0 || y_gps == 0) return p;
        p.x = x_gps;
        p.y = y_gps;
    } else {
        if (s.x_debut == 0 || s.y_debut == 0) return p;
        p.x = s.x_debut;
        p.y = s.y_debut;
    }
    p.dessine = true;
    const bool nouvelle = etat_feuille == QStringLiteral("Nouvelle");
    if (embarque && feuille_chargee && nb_sections >= 1) {
        // Keeps the section number within the sheet before it is used as an index.
        const int cur = std::clamp<int>(section_courante, 1, nb_sections);
        // On a new sheet the current section has no end yet. With section 3 current, 1 and 2 are
        // drawn whole and the third runs from its start to the vehicle.
        const int dernier = nouvelle ? cur - 1 : cur;
        for (int i = 1; i <= dernier; ++i) {
            const Tsection& r = section_feuille(i);
            trait(p, r.x_debut, r.y_debut, r.x_fin, r.y_fin, kVert);
        }
        if (nouvelle) trait(p, s.x_debut, s.y_debut, x_gps, y_gps, kVert);
    }
    if (mode_manuel) trait(p, s.x_debut, s.y_debut, s.x_fin, s.y_fin, kRouge);
    if (mode_consultation || (embarque && !nouvelle)) {
        // The position is one past the record last read, so position 0 gives -1 and no yellow
        // line.
        const std::int64_t lu = position_fichier - 1;
        if (lu >= 0)
            for (const Tnoeud_section& n : liste)
                if (n.numero_enregistrement == lu) {
                    // The map list holds map coordinates (from the map's corner, y down).
                    trait(p, monde_x(n.x1), monde_y(n.y1), monde_x(n.x2), monde_y(n.y2), kJaune, 6);
                    // The first match suffices. Added last and wider, 6 against 4, the yellow line
                    // can lie over the green ones.
                    break;
                }
    }
    return p;
}
