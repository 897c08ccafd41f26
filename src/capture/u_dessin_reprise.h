#pragma once
// The drawing of the map rework: its view (world metres to image pixels),
// the fit of the view to a sheet, the background layers, the sections and
// the PR posts, the red trace with its length caption, and the posts and
// slid part of the GPS delay tool. Everything paints on a Canevas handed in.
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

#include "capture/u_reprise.h"
#include "maps/u_dessin.h"

struct VueReprise {
    double metres_par_pixel = 1.0;
    std::int32_t origine_vue_x = 0; // world point at the image's top-left pixel
    std::int32_t origine_vue_y = 0;
    std::int32_t decalage_carte_x = 0; // the same origin for map units
    std::int32_t decalage_carte_y = 0;

    // decalage_carte_* from the origin and the map's limits.
    void actualise_decalages(std::int32_t limite_x, std::int32_t limite_y);
    QPoint pixel_monde(std::int32_t x, std::int32_t y) const;
    QPoint pixel_carte(std::int32_t x, std::int32_t y) const;
    // World metres of an image pixel.
    std::int32_t monde_x(int px) const;
    std::int32_t monde_y(int py) const;
    // Centres the view on a world point for an image of w x h pixels.
    void centre(double x, double y, int w, int h);
};

// The view that shows the whole sheet in w x h pixels with room around it,
// never finer than 0.7 m per pixel.
VueReprise vue_de_feuille(const std::vector<Tsection>& feuille, std::int32_t nb_sections, int w, int h,
                          std::int32_t limite_x, std::int32_t limite_y);

// The background layers (borders lime, road map black), the sections
// (yellow, $8080FF for width 1) and the PR posts of the map lists, those
// with a pixel inside `visible`; the image is cleared to white first.
void dessine_couches_reprise(Canevas& c, const VueReprise& v, const QRect& visible);
// The trace as one red line; returns the trace length (m).
double dessine_trace_reprise(Canevas& c, const VueReprise& v, const EtatReprise& r);
// "Longueurs (GPS: 1 234 m Odomètre: 1 200 m)".
QString legende_longueurs(double longueur_gps, double longueur_odometre);

// The delay tool's drawing: the sheet's posts with their "L "/"R " labels
// 40 pixels along their long tick, then the part of the trace that will
// slide, red, 6 pixels wide.
void dessine_pr_fictifs(Canevas& c, const VueReprise& v, const std::vector<couche_pr_record>& pr,
                        const EtatReprise& r, const BarresGlissage& barres);
// The PR strip of the delay tool: white, a black line and the red number of
// each post at its place along the sheet (`echelle` m per pixel from pk0 km).
void dessine_bande_pr(Canevas& c, const std::vector<couche_pr_record>& pr, double pk0, double echelle);
// Metres along the road under a pointer at y on the strip.
std::int64_t position_bande_pr(int y, double pk0, double echelle);

// A round dot of `largeur` pixels centred on (x, y).
void point_epais(Canevas& c, int x, int y, int largeur, TColor couleur);
// The handle of a trace point: a blue disc, cross and ring in 16 x 16.
void dessine_poignee(Canevas& c);
// The toolbox preview: 27 sample points, the middle one pulled down, the
// `n` points around it smoothed (blue line, black and red dots).
void dessine_apercu_bezier(Canevas& c, int n);
