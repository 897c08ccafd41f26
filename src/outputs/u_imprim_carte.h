#pragma once
// The map on paper: the map of all roads or the zoom map drawn on any
// canvas (the preview's map picture, a printer, a PDF) at the place and
// size an element has on the preview's page, with the layers of the window
// it copies: background layers, the sections over a black casing, the unit
// dots, the labels and the posts.
#include <QPoint>
#include <cstdint>
#include <optional>

#include "maps/u_dessin.h"
#include "maps/variables.h"

// The zoom window's view as the print copies it.
struct VueZoomImprimee {
    double centre_x = 0, centre_y = 0; // general-map pixels
    double zoom = 1.0;
    double echelle = 1.0;
    std::int32_t largeur_image = 0, hauteur_image = 0; // the element's natural size
    InterrupteursCouches couches;
};

struct ElementCarteImprime {
    int tag = 1;                  // 1 the map of all roads, 7 the zoom map
    std::int32_t X = 0, Y = 0;    // offset on the page, preview pixels
    double diviseur = 1.0;
};

// A target point is in range strictly within +-64000.
constexpr double kPorteeImpression = 64000.0;
// Points of one polyline at most.
constexpr int kPointsPolyligne = 1496;

// The point placement of one element; in doubles, tested before narrowing.
class PlacementCarte {
public:
    PlacementCarte(const ElementCarteImprime& el, double e, const VueZoomImprimee* vue);
    // Before rounding, target pixels.
    double x_reel(double x) const;
    double y_reel(double y) const;
    // The target pixel, or nothing when out of range (by the rounded value
    // for the map, by the value before rounding for the zoom map).
    std::optional<QPoint> place(double x, double y) const;
    // The target pixel when it fits the painter's coordinates at all (labels
    // of the map of all roads are not range-tested).
    std::optional<QPoint> place_libre(double x, double y) const;
    // Map units to target pixels, for sizes.
    double facteur() const { return facteur_; }
    // Font heights grow with this: e / d (map) or e x zoom / d (zoom map).
    double k() const { return k_; }

private:
    int tag_;
    double e_, d_, X_, Y_;
    double divide_;
    double facteur_ = 1, k_ = 1;
    double echelle_ = 1, cx_ = 0, cy_ = 0, zoom_ = 1;
    double demi_w_ = 0, demi_h_ = 0;
};

// Draws the element. e := largeur_cible / largeur_page (a page width below 1
// counts as 1), stored in *echelle_impression when given. For the zoom map
// the target rectangle becomes the clip; when it cannot be made (empty, or
// out of range) the warning "Super Zoom non imprimable, diminuez sa taille "
// is shown, nothing is drawn and the result is false.
bool print_carte(Canevas& c, double largeur_cible, std::int32_t largeur_page, const ElementCarteImprime& el,
                 const InterrupteursCouches& couches_generale, const VueZoomImprimee* vue,
                 double* echelle_impression = nullptr);

// The casing measure: the width of "-----" in the road-label font grown by
// k (a fifth of it when divide is above 100). Reads configur.ini.
int mesure_bordure(Canevas& c, double k);
