#pragma once
// The zoom map's picture, free of any window: the list of sections on
// screen, the drawing of the background layers, cased sections, unit
// symbols, labels and PR posts onto a canvas, the colouring of one sheet,
// and the clamp of the window against the query window's map.
#include <QRect>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maps/u_dessin.h"
#include "maps/u_vue_zoom.h"
#include "maps/variables.h"

class RecordFile;

// Indexes into liste_noeuds_sections of the sections whose start or end
// pixel lies within the view grown by 100 pixels, in list order.
using ListeVisible = std::vector<std::uint32_t>;
ListeVisible selectionne_sections_visibles(const VueZoom& v);

// Widths of the section pens for the current road-label font: the casing
// and the core (the casing is the wider one).
struct PlumesSections {
    int gaine = 1;
    int coeur = 1;
};
PlumesSections plumes_sections(const VueZoom& v);

// Colour actually drawn for a node colour: palette entries above 27 are
// drawn as 27.
TColor couleur_zoom(int couleur);

// The pieces of the redraw, in their order.
void dessine_couche_zoom(Canevas& c, const VueZoom& v, int couche);
void dessine_sections_zoom(Canevas& c, const VueZoom& v, const ListeVisible& visibles);
void dessine_symboles_zoom(Canevas& c, const VueZoom& v, const ListeVisible& visibles);
void ecrit_textes_zoom(Canevas& c, const VueZoom& v, const InterrupteursCouches& couches);
// Height (Windows cell height) of the PR numbers for the view.
std::int32_t hauteur_fonte_pr(const VueZoom& v);
void dessine_pr_zoom(Canevas& c, const VueZoom& v, const InterrupteursCouches& couches);

// Background segments near the view per piece written on a thread of its
// own; tests lower it to cut small layers in many pieces.
inline std::size_t segments_par_morceau = 20000;

// The whole picture: white, layers, sections, symbols, labels and posts.
void dessine_zoom(Canevas& c, const VueZoom& v, const ListeVisible& visibles, const InterrupteursCouches& couches);
// The same on a whole picture, written down on several threads and
// painted in that many bands of rows at once (0: as many as pay off here);
// the very same pixels, and the label settings left as the one-canvas
// drawing leaves them.
void dessine_zoom(QImage& image, const VueZoom& v, const ListeVisible& visibles, const InterrupteursCouches& couches,
                  int bandes = 0);

// Colours the nodes of one sheet. premier is the first record of the
// road, voie and feuille its raw name and sheet number. Code 8 first puts
// every node back to "not queried"; a code of 100 or more takes the colour
// from the class of characteristic code div 50 of each record ("0" no
// class, "1" blue, "2" red, "3" aqua; any other class no class). Records
// are read from fichier (open). Returns the node of record premier when
// one was found, and moves the view's centre to its start when the node
// lies off the picture.
struct ResultatCouleurFeuille {
    std::optional<std::size_t> noeud_trouve;
    bool recentre = false;
};
ResultatCouleurFeuille colore_feuille(VueZoom& v, std::int32_t premier, const std::string& voie, int code,
                                      const std::string& feuille, RecordFile& fichier);

// Top and height of the zoom window after a move: it may not rise above
// the top of the query window's map; when held there and reaching the
// bottom of the screen, it takes the map's height.
struct PlacementZoom {
    int haut = 0;
    int hauteur = 0;
    bool change = false;
};
PlacementZoom borne_deplacement_zoom(const QRect& fenetre, const QRect& carte_requetes, int bas_ecran);
