#pragma once
// The general map of the opened year: the full redraw of the picture of all
// roads, the background layers, the query colours, the labels, the progress
// gauge, the nearest-section search and the road list. Everything paints on
// a Canevas handed in, so the same code serves the screen and the tests.
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "maps/u_dessin.h"
#include "maps/variables.h"

// Pixel of the general map for a map unit (a zero divisor counts as 1).
std::int32_t pixel_carte(std::int32_t unite);

// Background layer 1 (borders, black) or 2 (road map, silver).
void DESSINE_COUCHE_IGN(Canevas& c, int couche);
// The sections in their query colours, then the unit symbols.
void dessine_requetes(Canevas& c);
// The same on a whole picture, cut in that many bands of rows painted at
// once (same pixels as the one-canvas form).
void dessine_requetes(QImage& image, int bandes);
// Bands worth using for the opened year on this machine.
int bandes_requetes();
// The commune and road labels after the switches.
void ECRIT_TEXTES(Canevas& c, const InterrupteursCouches& couches = couches_carte_generale);
// The labels of both kinds after the switches, in list order, each at the
// pixel `place` gives it (none: left out). `hauteur`, when given, sets the
// drawn font height from the kind's font just read (coeff_fonte holds its
// coefficient); the font is made only for labels that are drawn.
void ecrit_etiquettes(Canevas& c, const InterrupteursCouches& couches, const std::function<std::int32_t()>& hauteur,
                      const std::function<std::optional<QPoint>(const Tnoeud_texte&)>& place);
// Full redraw: frame, layers, the outside in $408080, labels, sections.
void DESSIN_TOTAL_CARTE(Canevas& c, const InterrupteursCouches& couches = couches_carte_generale);
// The same on a whole picture, the sections in bands (dessine_requetes).
void DESSIN_TOTAL_CARTE(QImage& image, const InterrupteursCouches& couches = couches_carte_generale);

// Loads the label font of kind 2 (communes) or 3 (roads) from the opened
// application's configur.ini into fonte_dialogue and coeff_fonte.
void lit_habillage_texte_fonte(int type);
// The font of fonte_dialogue at an escapement (tenths of a degree), made
// the canvas's font; a zero height becomes 1, in fonte_dialogue too.
PoliceCanevas CREE_FONTES(Canevas& c, std::int32_t escapement);

// A progress bar over the whole box: yellow up to the position, white
// after, and the percentage. Nothing when total is 0.
void MONTRE_GAUGE(std::int64_t position, std::int64_t total, Canevas& boite);

struct SectionTrouvee {
    std::size_t noeud = 0;             // index in liste_noeuds_sections
    std::int32_t numero_enregistrement = 0;
    bool proche = false;               // within 2 pixels: the tip shows the road
    std::string voie;                  // raw bytes; empty when not proche
};
// Nearest section to pixel (x, y) of a map whose pixel is a map unit div
// diviseur; on equal distances the later node wins. None when no section
// comes within 10000 pixels (or there is none).
std::optional<SectionTrouvee> recherche_section(std::int32_t x, std::int32_t y, std::int32_t diviseur);

// The road names of the opened year's fichvoie.dat (each cut to 10 bytes,
// empty lines left out); nothing when the file is missing.
QStringList remplit_listbox_voies();
