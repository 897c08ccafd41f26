#pragma once
// The plain side of the label editor: what a label file becomes in the
// editor, the size and origin of a label's control, its pixel on the zoom
// map and back, the records written at the save and the progress texts.
// No widget here: the editor's bar and its label controls are thin over it.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "maps/u_habillage.h"
#include "maps/u_vue_zoom.h"
#include "maps/variables.h"

class QPainter;

// Room of the editor's label array.
constexpr int kMaxEtiquettes = 1400;
// The text edit takes this many characters.
constexpr int kLongueurTexteEtiquette = 25;

// Size of a label's control and the point of its text origin inside it.
struct GeometrieEtiquette {
    std::int32_t largeur = 0;
    std::int32_t hauteur = 0;
    std::int32_t x_origine = 0;
    std::int32_t y_origine = 0;
    friend bool operator==(const GeometrieEtiquette&, const GeometrieEtiquette&) = default;
};

// From the text's width and height in pixels and its angle (tenths of a
// degree, counter-clockwise): a margin of one text height on each side of
// the turned text, whose middle sits at the control's centre.
GeometrieEtiquette dimensionne(std::int32_t largeur_texte, std::int32_t hauteur_texte, std::int32_t angle);

// Zoom-map pixel of a label's world point (rounded, saturated to 32 bits).
QPoint pixel_etiquette(std::int32_t x, std::int32_t y, const VueZoom& v);
// A label is painted when its pixel lies within the image, edges included.
bool etiquette_dans_vue(QPoint pixel, const VueZoom& v);
// World point of the text origin of a control whose top-left corner is at
// (gauche, haut): where a drag drops the label.
QPoint point_monde_etiquette(std::int32_t gauche, std::int32_t haut, const GeometrieEtiquette& g, const VueZoom& v);
// World point of a new label, whose origin is put at pixel (250, 10).
QPoint point_nouvelle_etiquette(const VueZoom& v);

// One label as the editor holds it. The record read stays as it was, so
// that a label nobody touched is written back byte for byte.
struct EtiquetteEditee {
    Thabillage lu;              // the record as read (a blank one for a new label)
    std::int32_t x = 0;         // world point of the text origin
    std::int32_t y = 0;
    std::int32_t angle = 0;     // tenths of a degree
    std::string texte;          // whole, raw Windows-1252 bytes
    bool texte_edite = false;   // typed in the editor
    bool angle_choisi = false;  // picked in the angle list
    bool deplacee = false;      // dropped at a new point
    bool detruite = false;      // "Détruit texte"

    static EtiquetteEditee depuis(const Thabillage& h);
    // The text shown in the edit: its first 25 characters.
    QString texte_edition() const;
    QString texte_complet() const;
};

struct ChargementEtiquettes {
    std::vector<EtiquetteEditee> etiquettes;
    bool refuse = false;  // the file cannot be edited whole; nothing opened
    QString message;      // why, in French, naming the file
};
// Reads a label file for the editor; a missing file is created empty. A file
// of more than 1400 records, or one that ends with a piece of a record, is
// refused: saving it from the editor would lose what does not fit.
ChargementEtiquettes charge_etiquettes(const QString& chemin);

// A label is saved unless it was deleted or its text is empty or one blank.
bool etiquette_a_ecrire(const EtiquetteEditee& e);
// Its record: the one read with what the user changed.
Thabillage enregistrement_etiquette(const EtiquetteEditee& e);
std::vector<Thabillage> enregistrements_etiquettes(const std::vector<EtiquetteEditee>& etiquettes);

// The counter during a save of n labels: round(i / n x 100) "%" at every
// tenth label, then "100%".
QStringList textes_progression(int n);
// "n/1400".
QString texte_compteur(int n);
// The labels on the map: those neither deleted nor dropped. They alone
// count against the 1400 a file can take back.
int nombre_etiquettes_presentes(const std::vector<EtiquetteEditee>& etiquettes);

// The label font on screen: the kind's height at zoom 1 times the zoom (a
// zoom of 0 counts as 1; a height of 0 becomes 1), and back for the save.
std::int32_t hauteur_ecran(std::int32_t hauteur, double zoom);
std::int32_t hauteur_enregistree(std::int32_t hauteur_ecran, double zoom);
// After a change of scale: the height follows the scale (0 becomes 1).
std::int32_t hauteur_apres_echelle(std::int32_t hauteur, double ancienne_echelle, double echelle);
// Height of the labels' font: the font's height times the coefficient.
std::int32_t hauteur_etiquettes(std::int32_t hauteur, double coeff);

// A font chosen in the font dialog brought to the settings' form (the
// colour comes from the colour dialog).
TFonteHabillage fonte_depuis_qfont(const QFont& f, TColor couleur);
QFont qfont_depuis_fonte(const TFonteHabillage& f);

// Paints a label in its control's picture: the text with its origin at
// (x_origine, y_origine), turned by the angle, in the font and colour, on a
// transparent background, and a dotted black frame around the control.
void peint_etiquette(QPainter& p, const GeometrieEtiquette& g, std::int32_t angle, const QString& texte,
                     const QFont& fonte, TColor couleur);

// The angles offered: "0", "50", ..., "3600".
QStringList angles_proposes();
// The coefficients offered: "0.1", "0.2", ..., "1.9".
QStringList coefficients_proposes();

// The multiple selection of a road choice: classes 1 and 2 of the
// situation, as the engine reads them once it has moved them up by 4.
std::array<std::int32_t, kTailleSelection> selection_voie_choisie();
