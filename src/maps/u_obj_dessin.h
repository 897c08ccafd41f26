#pragma once
// The sheet diagram: one band per distress family of the application's set,
// in which every section of the sheet buffer is a bar of its class colour,
// the reference points as milestones on top, the PK labels; with its legend column, its
// header, the live diagram of the section being recorded, the screen copy
// to the clipboard, the pan preview and the PR + abscissa read-out.
// Everything paints on a canvas given to it.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/u_section.h"
#include "maps/u_dessin.h"

// The reference points of the itinerary diagram, in PK order: the PK in
// metres of a section that starts at a PR, and its PR number.
struct Tnoeud_pr_schema {
    double position = 0;
    std::int32_t numero_pr = 0;
};
inline std::vector<Tnoeud_pr_schema> liste_pr_schema;
inline int pr_schema_courant = -1;

class Tobj_dessin {
public:
    void dessine_legende(Canevas& c, int largeur, int hauteur);
    void dessine_entete(Canevas& c, int largeur);
    // The five lines of the header of the sheet buffer.
    QStringList lignes_entete() const;
    // The whole sheet; zoom a whole factor, offset the x of the sheet's start.
    void dessine_schema(Canevas& c, int largeur, int zoom, int offset, int hauteur);
    // Centred on pk (km) at one pixel a metre, with the section being
    // recorded (nullptr when none) drawn over the others. Nothing in the
    // consultation mode.
    void dessine_schema_courant(Canevas& c, int largeur, double pk, int hauteur, const Tsection* enregistree,
                                bool consultation);
    // The screen rectangle between two screen points, framed in black, put
    // on the clipboard; returns the picture (null when nothing was copied).
    QImage copie_presse_papiers(const QPoint& haut_gauche, const QPoint& bas_droite);
    // While dragging: the image cleared to white and the kept picture drawn
    // shifted by twice the pointer's move.
    void deplace_image(int x, QImage& image, const QImage& image_gardee, int x_debut, bool glisse);
    // The PR and the abscissa (whole metres) of a position in metres along
    // liste_pr_schema, in the direction of the section (0 up, 1 down).
    // Without any PR: "-1" and an empty abscissa.
    std::pair<QString, QString> affiche_pr_abscisse(int sens, double position) const;

private:
    // x of a PK on the current diagram.
    int x_de(double pk) const;
    // The bars of the families in `familles` (1 to 9).
    void dessine_section(Canevas& c, const Tsection& s, int hauteur, int b, bool noir_en_blanc,
                         const std::vector<int>& familles);
    double pk1_ = 0;
    double km_par_pixel_ = 0; // 0: every PK at the start x
    int offset_ = 0;
    bool centre_ = false; // text alignment left centred by a PR symbol
};

// Band height of a canvas height.
inline int hauteur_bande(int hauteur) { return hauteur / 10; }

// The distress families (1 to 9) that have a band on the sheet diagram and
// its legend: those the application's set of labels names. A family the
// set leaves out keeps its place, empty, so that every band stays where the
// legend says.
std::vector<int> familles_du_schema();

// Where the class labels of one characteristic go in its legend band, from
// the band's top: the first label's top, the step between labels, the font
// height (Windows convention) and the swatch's top (from its label's top)
// and height.
struct PlaceLegende {
    int haut = 20;
    int pas = 20;
    std::int32_t police = -13;
    int haut_case = 3;
    int hauteur_case = 10;
};
// `lignes` labels (1 to 4) under the title bar of a band of b pixels, in the
// font `police`: every 20 pixels from 20 pixels down when that fits, else
// closer together from just under the title bar, in a smaller font when
// they would touch. `hauteur_texte` gives the height of a line of text for
// a character height in pixels.
PlaceLegende place_legende(int b, int lignes, std::int32_t police, const std::function<int(int)>& hauteur_texte);
