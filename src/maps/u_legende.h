#pragma once
// The texts and layout of the legend and the colour of each legend line,
// apart from the legend window so the printed legend and the tests use them.
#include <QString>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "maps/u_couleurs.h"

// One line of a simple query: the label padded or cut to 18 characters,
// then the total in 8 characters with 3 decimals, or "   0" for a total of
// exactly 0.
QString ligne_legende_simple(const QString& libelle, double total);
// The lines of a simple query from the class labels shown in the dialog
// (index i goes with totaux_classes[i]); an empty label after the first
// gets no line.
QStringList lignes_legende_simple(const QStringList& libelles);
// Totals text of a simple query: total_general with thousands separators
// and 3 decimals, padded on the left to 18 characters.
QString totaux_legende_simple();
// Totals text of a multiple query: the retained total " sur " the whole.
QString totaux_legende_multiple();
// "Longueur Km", "Surfcace M2" or "Unités" after the unit (1, 2, 3).
QString libelle_unite_legende(int unite);

struct MiseEnPageLegende {
    int haut_totaux = 0;      // top of label_totaux
    int hauteur_liste = 0;
    int hauteur_fenetre = 0;
    int largeur_liste = 0;
    int largeur_totaux = 0;
};
MiseEnPageLegende mise_en_page_legende(int nb_lignes, int hauteur_ligne, int largeur_fenetre);

// A text of the legend, where it starts and how much room it needs: its
// left edge, its width in pixels in its own font, and the margin the layout
// keeps on its right (the list is 30 px narrower than the window, the totals
// line 4 px narrower than the list).
struct TexteLegende {
    int gauche = 0;
    int largeur = 0;
    int marge_droite = 0;
};
// Width of the legend window: the width the query kind asks for (230 or
// 360), widened only as far as the longest text needs, so no total or
// heading is ever cut.
int largeur_legende(int largeur_voulue, const std::vector<TexteLegende>& textes);

// Where the legend goes: the top-right corner of the map's visible area,
// 4 px inside it, so that it never hides the query window's title strip or
// toolbar; a legend wider or taller than the area keeps its left or top edge
// inside the area. It stays on top of the other windows: when it would
// cover one of the buttons given (the buttons of the windows then shown), it
// goes to another corner of the area, else to the first place of the area,
// row by row from the top right, that covers none; when there is none, where
// it covers the least of them.
QPoint position_legende(const QRect& zone_carte, const QSize& taille, const std::vector<QRect>& boutons = {});
// Whether a legend at `cadre` covers one of the buttons.
bool legende_couvre(const QRect& cadre, const std::vector<QRect>& boutons);

// Colour of legend line `ligne` after the current query: the cell of the
// simple query's characteristic, or cell (8, 0) for every line of a
// multiple query; none when there is no query.
std::optional<TColor> ecrit_item_liste(int ligne);
