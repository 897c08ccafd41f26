#pragma once
// The rules of the class-button panel without its widgets: what a press of
// a class button, of a point-event button, of the PR button and of the
// width buttons does to the recording; which rows configur.ini shows; and
// the layout of the rows by the application's regional preset.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <vector>

#include "core/u_libelles.h"

class Tenregistrement;

// Highest "Futur PR" number of the panel's list (items "0" .. "600").
constexpr int kPrFuturMaxi = 600;
// Seconds after a PR press before the PR button comes back (5e-5 day).
constexpr double kDelaiBoutonPr = 5e-5 * 86400.0;

// Shown rows of the panel: [0] the width row, [1..9] the class rows.
using RangeesVisibles = std::array<bool, 10>;
// [CONFIG_SAISIE] of the given configur.ini: keys "1".."9" for the rows,
// "10" for the width row; only the value "0" hides, a missing key shows.
RangeesVisibles lit_config_saisie(const QString& fichier);
// Writes the ten keys, "1" for a shown row and "0" for a hidden one; false when the file cannot be written.
bool ecrit_config_saisie(const QString& fichier, const RangeesVisibles& visibles);

// "Futur PR" after a PR press: one down when the sheet runs in direction 1,
// one up otherwise, kept within 0..600.
int pr_futur_suivant(int pr, int sens);
// The list index a start of recording proposes, kept within 0..600.
int pr_futur_borne(int pr);
// True when the PR button may come back, heure_pr and maintenant in seconds of the platform clock.
bool bouton_pr_revient(double heure_pr, double maintenant);

// The panel's size at scale 1, its place when created, and the top it
// never climbs above: the recording window's PR read-outs lie above it.
constexpr QSize kTailleTablette{288, 615};
constexpr QPoint kPlaceTablette{0, 150};

// The panel scaled by `echelle` from kTailleTablette at `place`, within
// `ecran` (the screen's working area): it keeps its place when it fits; else
// it moves up, never above `ecran`'s top + kPlaceTablette.y() (nor above
// `place` when the user put it higher), and left as far as the screen's
// left edge. Its height grows only as far as the screen leaves room:
// `echelle_y` is then below `echelle_x`.
struct CadreTablette {
    QRect cadre;
    double echelle_x = 1.0;
    double echelle_y = 1.0;
};
CadreTablette cadre_tablette(double echelle, QPoint place, const QRect& ecran);

// What the recording window shows right of the panel, the live diagram
// and the docked map, starts kGaucheDroiteTablette px into the screen, 2 px
// right of the panel at its own size. An enlarged panel at the left pushes
// them right, 2 px clear of it; the panel grows no further than leaves them
// kPlaceDroiteTablette px of the screen.
constexpr int kGaucheDroiteTablette = 290;
constexpr int kPlaceDroiteTablette = 320;
// The docked map's top, under the live diagram, and its gap above the screen's bottom.
constexpr int kHautCarteSaisie = 317;
constexpr int kBasCarteSaisie = 2;
// Left edge (screen x) of the live diagram and of the docked map on
// `ecran` with the panel's frame `tablette` (empty: no panel shown). A
// panel dragged right of that edge leaves it where it is.
int gauche_droite_tablette(const QRect& ecran, const QRect& tablette);
// The docked map's frame on `ecran`, from the left edge `gauche`.
QRect cadre_carte_saisie(const QRect& ecran, int gauche);

// Layout of one speed button and of one row of the panel, in pixels of the row.
struct BoutonDisposition {
    QString nom;     // "l01c1" ..
    QString texte;
    int niveau = 1;  // its Tag
    int gauche = 0, haut = 0, largeur = 85, hauteur = 50;
    bool visible = true;
    bool ponctuel = false; // handled as a point event when its row is counted in units
};
struct RangeeDisposition {
    int rangee = 1;          // 1..9
    QString nom;             // caption, the characteristic's name
    unsigned couleur = 0;    // $BBGGRR
    int hauteur = 50;
    bool visible = true;     // false when the preset gives the row no name
    std::vector<BoutonDisposition> boutons;
};
struct DispositionTablette {
    std::vector<RangeeDisposition> rangees; // rows 1..9 in order
    bool largeur_visible = true;
    QString nom_largeur;
};
// The rows built from the class tables for the preset ("Q7", "Q7TP", other).
DispositionTablette disposition_tablette(const QString& preset);

// The presses, worked on the recording; `code_index` is 2..10 (row + 1).
class ReglesTablette {
public:
    explicit ReglesTablette(Tenregistrement& e) : e_(e) {}

    // A class button pressed; `enfonce` is its state after the press.
    // False when refused (beep or message, nothing changed).
    bool classe(int code_index, int niveau, bool enfonce);
    // A point-event button; in the embedded modes it springs back up
    // (`relache` set). Rows not counted in units behave as classe().
    bool ponctuel(int code_index, int niveau, bool enfonce, bool& relache);
    // The PR button with the number shown by "Futur PR" (negative: none).
    // True when the PR was entered; `heure_pr` then holds the press time.
    bool pr(int numero, double& heure_pr);
    // A width button, Tag 1..4; true when the width changed.
    bool largeur(int tag);

private:
    bool odometre_egare();
    bool hors_enregistrement();
    // Room in the sheet for two more records; else a beep and a message.
    bool place_pour_deux();
    Tenregistrement& e_;
};
