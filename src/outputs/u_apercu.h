#pragma once
// The page layout of the print preview without its window: the virtual
// page with the printer's proportions, the elements' sizes and divisors,
// keeping an element on the page, the map scale in metres per centimetre of
// paper, the typed scale, the move and resize steps of the mouse, and the
// layout saved in [APERCU] of the application's configur.ini.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "outputs/u_imprim.h"

// The title typed in the preview, shown again at the next opening until the program ends.
inline QString titre_apercu;

// The compass rose of the page on its 140 x 180 picture.
class QImage;
void dessine_rose(QImage& image);
// The scale lines of the rose ("Plan d'ensemble", "Echelle : 1 cm = N m ") on a copy of it.
QImage rose_avec_echelle(const QImage& rose, const QString& echelle);
// The title picture: its text in Arial 8 bold in a yellow box as wide as
// the text and a "W", 13 pixels high. Null for an empty text.
QImage image_titre(const QString& texte);

// The preview window's client size, in which the page and elements lie.
constexpr int kLargeurApercu = 634;
constexpr int kHauteurApercu = 448;

struct PageApercu {
    std::int32_t left = 0, top = 0, largeur = 0, hauteur = 0;
    friend bool operator==(const PageApercu&, const PageApercu&) = default;
};

// The four panels that hide what lies off the page.
struct MasquesApercu {
    std::int32_t haut_hauteur = 0;
    std::int32_t gauche_largeur = 0;
    std::int32_t droite_left = 0, droite_largeur = 0;
    std::int32_t bas_top = 0, bas_hauteur = 0;
};

// The page of a printable area of H x V printer pixels. Nothing when the
// area is empty (a printer that cannot carry a page).
std::optional<PageApercu> page_virtuelle(std::int32_t H, std::int32_t V);
MasquesApercu masques(const PageApercu& P);

// A divisor as the layout uses it: 0 or below, or not a number, counts as 1.
double diviseur_sain(double d);
// Round(naturel / d) within 32 bits, with diviseur_sain.
std::int32_t taille_reduite(std::int32_t naturel, double d);

// The element tags.
enum TagElement : int { kTagCarte = 1, kTagDepartement = 3, kTagLogo = 4, kTagStatistiques = 5, kTagRose = 6, kTagZoom = 7 };
constexpr std::array<int, 6> kTagsElements{kTagCarte, kTagDepartement, kTagLogo, kTagStatistiques, kTagRose, kTagZoom};

struct ElementApercu {
    std::int32_t left = 0, top = 0;                     // window client coordinates
    std::int32_t largeur_naturelle = 0, hauteur_naturelle = 0;
    double diviseur = 1.0;
    bool visible = true;
    std::int32_t largeur() const { return taille_reduite(largeur_naturelle, diviseur); }
    std::int32_t hauteur() const { return taille_reduite(hauteur_naturelle, diviseur); }
    RectCible bornes() const { return {left, top, left + largeur(), top + hauteur()}; }
};

// Elements by tag (slots 0 and 2 unused).
using ElementsApercu = std::array<ElementApercu, 8>;

// Key in [APERCU] of an element, empty for a tag without one.
QString cle_element(int tag);
// Default Left, Top and divisor; the rose keeps its position.
void presentation_par_defaut(ElementsApercu& elements);

// Keeps the element `e` on the page: its position brought to the page's
// corner where it lies off it, then its divisor grown by 0.08 until it fits
// (10.0 at most). rectangle_objet ends as the fitted bounds. Returns the divisor.
double repositionne(ElementApercu& e, const PageApercu& P, RectCible& rectangle_objet);

// The page fitted to the printer: every element but the map repositioned,
// and all sizes follow their divisors.
void ajuste_elements(ElementsApercu& elements, const PageApercu& P);

// What the scale arithmetic reads of the printer and the map.
struct MesuresEchelle {
    double horzres = 0;  // printer pixels
    double horzsize = 0; // millimetres
    double largeur_page = 0; // preview pixels
    double maxix = 0;    // map picture width
    double divide = 0;   // map units per general-map pixel
};
// Metres of ground per centimetre of paper for the map's divisor; 1 at
// least, 999999 at most (six figures, as the edit holds).
std::int32_t calcule_carte_echelle(const MesuresEchelle& m, double diviseur);

struct EchelleTapee {
    QString texte;     // the text after the rule: "1" when it was not a whole number of at least 1
    double diviseur = 1.0; // the map's divisor, within 1.0 .. 10.0
};
EchelleTapee echelle_tapee(const QString& texte, const MesuresEchelle& m);
// The map's new size around its old centre.
void garde_centre(ElementApercu& carte, double nouveau_diviseur);

// A drag of the mouse over an element (points in the element's own coordinates).
struct GlisseApercu {
    bool redimensionnement = false;
    std::int32_t x_souris = 0, y_souris = 0;
    RectCible rectangle_objet;
};
// The bottom-right corner square where a press resizes.
bool coin_redimensionnement(const ElementApercu& e, std::int32_t x, std::int32_t y);
void appui_element(GlisseApercu& g, const ElementApercu& e, std::int32_t x, std::int32_t y);
// One mouse event with the left button held: moves the rectangle or takes
// one resize step of 0.08 (the divisor stays at 0.08 at least, and the map's
// at 1.0 at least). Returns true when the map's scale must be shown again.
bool glisse_element(GlisseApercu& g, ElementApercu& e, int tag, const PageApercu& P, std::int32_t x, std::int32_t y);
// Release: the element takes the rectangle.
void relache_element(const GlisseApercu& g, ElementApercu& e);

// ---- [APERCU] ----

struct PositionLue {
    std::int32_t left = 0, top = 0;
    double diviseur = 1.0;
    bool hors_fenetre = false; // far outside the window: the caller puts it at the page's corner
};
// "Left,Top,P". Fewer than three fields: nothing. A field gives the value
// of its leading digits (and sign), saturated to 32 bits; P / 100 is brought
// within 1.0 .. 10.0 (0 or below counts as 1.0).
std::optional<PositionLue> lit_position(const QString& valeur);
QString ecrit_position(const ElementApercu& e);

struct PresentationLue {
    std::optional<bool> portrait;
    std::array<std::optional<PositionLue>, 8> positions;
    std::optional<QString> echelle; // first field of "Echelle"
};
// Reads [APERCU]; the zoom map's key only when `avec_zoom`.
PresentationLue lit_presentation(const QString& configur, bool avec_zoom);
// Puts a position read into an element (page corner when far outside).
void applique_position(ElementApercu& e, const PositionLue& p, const PageApercu& P);

struct PresentationAEcrire {
    bool portrait = true;
    const ElementsApercu* elements = nullptr;
    std::optional<QString> echelle;   // written when the scale panel is visible
};
// Writes [APERCU] (orientation, the six elements whether shown or not, the
// scale), each write checked; stops at the first failure and returns the
// French message naming the file (empty on success).
QString ecrit_presentation(const QString& configur, const PresentationAEcrire& p);
