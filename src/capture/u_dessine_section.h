#pragma once
// Where the loaded sheet goes on the moving map: the zoom-map pixel of a
// world point, the inner rectangle whose edge recentres the view (the same
// rectangle the vehicle's dots keep to), and the lines drawn in green,
// red and yellow by capture mode. Plain code over the shared state; the
// recording window paints what it is given.
#include <QPoint>
#include <cstdint>
#include <vector>

#include "core/u_section.h"
#include "maps/u_vue_zoom.h"

struct Tnoeud_section;

// The zoom map's scale and offsets.
struct RepereZoom {
    double limite_x = 0, limite_y = 0, echelle = 1;
    std::int32_t decalage_x = 0, decalage_y = 0;
    int largeur_image = 0, hauteur_image = 0;
    // The frame of a zoom view drawn with the map limits `limite_x`, `limite_y`.
    static RepereZoom de(const VueZoom& v, std::int32_t limite_x, std::int32_t limite_y);
    QPoint pixel(std::int32_t x, std::int32_t y) const;
    // Inside the image shrunk by 30 px on each side.
    bool interieur(const QPoint& p) const;
};

// A line of the drawing, in world coordinates.
struct TraitCarte {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    unsigned couleur = 0; // $BBGGRR
    int epaisseur = 4;
};

struct PlanSection {
    bool dessine = false;        // false: nothing at all (no fix, no start)
    std::int32_t x = 0, y = 0;   // the point followed: the vehicle, or the section start
    std::vector<TraitCarte> traits;
};

// The plan of the drawing for the current capture mode. `position_fichier`
// is the sections file's record position; the yellow section is the map
// list's record read last (position - 1), none at position 0 or when the
// list does not hold it.
PlanSection plan_dessine_section(const Tsection& affichee, std::int64_t position_fichier,
                                 const std::vector<Tnoeud_section>& liste);
