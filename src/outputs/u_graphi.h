#pragma once
// What the statistics chart shows after a query, worked out from the query
// state apart from the window: the chart's data and settings, the texts of
// its labels and legend lines, the colour of each legend line, and the
// arithmetic of the legend panel (its place, its drag, its half size).
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "maps/u_couleurs.h"
#include "platform/graphique.h"

// What the legend window shows of the last query.
struct SourceGraphique {
    QString titre;        // the legend window's caption
    QString situation;    // its situation line
    QString voie;         // its road
    QStringList lignes;   // its lines
};

// The texts of the chart window after a fill, and what changes in its layout.
struct TextesGraphique {
    QString caracteristique;
    QString annee;
    QString situation;
    QString voie;
    QString total;          // "TOTAL:" + total + unit
    QStringList lignes;     // lines of the chart's legend
    int largeur_liste = 0;  // width of the legend's first list
    bool mode_change = false;
    // Left edge of the legend panel, when the query kind changed.
    std::optional<int> gauche_legende;
};

// Settings the chart takes when the query kind changes.
constexpr int kTypeGraphique = 5;
constexpr std::int32_t kTypeDrapeaux = 31580421;   // 0x01E1E105
constexpr std::int32_t kOutilsGraphique = 382601600; // 0x16CE0980
constexpr int kEcartDroitSimple = 223;
constexpr int kEcartDroitMultiple = 384;
constexpr int kGaucheLegendeSimple = 410;
constexpr int kGaucheLegendeMultiple = 245;
constexpr int kLargeurListeSimple = 220;
constexpr int kLargeurListeMultiple = 387;

// Refills the chart after a query (mode_requete 0 or 2) and gives the
// window's texts. `mode_precedent` is the query kind of the last fill;
// `unite` the unit of the last simple query (1 km, 2 m2, 3 units).
TextesGraphique complete_Graphique(const SourceGraphique& source, Graphique& chart, int mode_precedent, int unite);

// The chart data of a simple query of n legend lines: point i is
// totaux_classes[i] in the colour of class i of caracteristique_requete.
void graphique_simple(Graphique& chart, int n);
// The chart data of a multiple query (not retained, retained), and the
// legend lines: the two totals and the description rule, then `lignes`.
QStringList graphique_multiple(Graphique& chart, const QStringList& lignes);

// The three lines put before the multiple query's own legend lines.
QStringList lignes_tete_multiple(double non_retenu, double retenu);
// "TOTAL:" + total with 3 decimals in 8 characters + " M²" after a simple
// query in square metres, " Km" otherwise.
QString texte_total(double total, int mode, int unite);

// Colour of line `ligne` of the chart's legend: the legend's own colour,
// except the first line of a multiple query (not retained), in grey.
std::optional<TColor> couleur_ligne_graphique(int ligne);

// Top of the legend panel of height h, centred on the chart.
inline int haut_legende_centree(int hauteur) { return (329 - hauteur) / 2 + 104; }

// Where a dragged legend panel ends: back inside the window, 8 pixels inside
// its width and 27 inside its height when it went past them.
QPoint fin_deplacement_legende(const QRect& panneau, const QSize& fenetre);

// Full or half size of the legend, s = 96 / the window's pixels per inch.
struct TailleLegende {
    int largeur1 = 0;
    int largeur2 = 0;
    int hauteur_item = 0;
    int taille_fonte = 0;   // points
    int hauteur_liste = 0;
    int largeur_panneau = 0;
    int hauteur_panneau = 0;
};
TailleLegende taille_legende(bool demi, int largeur_legende, int largeur_legende2, int nb_lignes,
                             bool liste2_visible, double s);
