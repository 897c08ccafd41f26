/*
 * Works out the scale from a source width to a target width, places rectangles with it, and finds
 * font sizes by trial. The two size loops share no state and climb one size at a time, calling the
 * supplied measure for each.
 */
#include "outputs/u_imprim.h"

#include <cmath>

#include "platform/numbers.h"

double echelle_cible(double largeur_cible, double largeur_source) {
    // Written as a negation so that NaN also becomes 1; a plain "below 1" test would let it
    // through.
    if (!(largeur_source >= 1.0)) largeur_source = 1.0;
    const double e = largeur_cible / largeur_source;
    return std::isfinite(e) && e > 0 ? e : 1.0;
}

RectCible ScaleToPrinter(std::int32_t X, std::int32_t Y, const RectCible& R, double e, std::int32_t H, std::int32_t V) {
    const double dx = static_cast<double>(X) + H;
    const double dy = static_cast<double>(Y) + V;
    return RectCible{num::Round32((R.left + dx) * e), num::Round32((R.top + dy) * e), num::Round32((R.right + dx) * e),
                     num::Round32((R.bottom + dy) * e)};
}

int ajuste_texte(const std::function<QSize(int)>& mesure, const RectCible& R) {
    const std::int64_t w = std::int64_t{R.right} - R.left;
    const std::int64_t h = std::int64_t{R.bottom} - R.top;
    if (w <= 0 || h <= 0 || !mesure) return 1;
    int taille = 1;
    while (taille < kTailleMaxi) {
        const QSize s = mesure(taille);
        if (s.width() > w || s.height() > h) break;
        ++taille;
    }
    // The loop stops on the first size that failed: failing at 13 gives 12.
    if (taille > 1) --taille;
    return taille;
}

int taille_croissante(const std::function<int(int)>& largeur, int depart, double limite, bool recule) {
    int taille = std::max(1, depart);
    if (!largeur || !std::isfinite(limite) || limite <= 0) return taille;
    while (taille < kTailleMaxi) {
        const int l = largeur(taille);
        if (l <= 0 || l >= limite) break;
        ++taille;
    }
    // Without recule, the result is the first size whose width reached limite.
    return std::max(1, recule ? taille - 1 : taille);
}
