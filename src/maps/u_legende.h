#pragma once
// The texts and layout of the legend and the colour of each legend line,
// apart from the legend window so the printed legend and the tests use them.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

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

// Colour of legend line `ligne` after the current query: the cell of the
// simple query's characteristic, or cell (8, 0) for every line of a
// multiple query; none when there is no query.
std::optional<TColor> ecrit_item_liste(int ligne);
