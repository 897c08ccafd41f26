#pragma once
// The arithmetic of the print renderer: a window's controls moved and
// scaled onto the target, and text fitted to a rectangle by its font size.
// Plain functions, so that the fitting loops can be checked with any measure.
#include <QSize>
#include <cstdint>
#include <functional>

// Left, top, right, bottom in target pixels, as the desktop's RECT.
struct RectCible {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t largeur() const { return right - left; }
    std::int32_t hauteur() const { return bottom - top; }
    friend bool operator==(const RectCible&, const RectCible&) = default;
};

// Target pixels per source pixel: a source width below 1 counts as 1; a
// result that is not finite and positive gives 1.
double echelle_cible(double largeur_cible, double largeur_source);

// A control's bounds R, offset by (X + H, Y + V) and scaled by e, each
// corner rounded and kept within 32 bits.
RectCible ScaleToPrinter(std::int32_t X, std::int32_t Y, const RectCible& R, double e, std::int32_t H = 0,
                         std::int32_t V = 0);

// Font sizes never pass this, whatever the rectangle.
constexpr int kTailleMaxi = 1000;

// The largest size (1 at least) at which `mesure` (text width and height
// at a size) fits R. An empty or inverted R gives 1 at once.
int ajuste_texte(const std::function<QSize(int taille)>& mesure, const RectCible& R);

// Grows a size from `depart` while the text width stays below `limite`,
// then, with `recule`, takes one step back (the title's growth). Ends at once on a limit
// that is not finite or not positive, at the ceiling, or when the text has
// no width to grow (an empty text). Never below 1.
int taille_croissante(const std::function<int(int taille)>& largeur, int depart, double limite, bool recule);
