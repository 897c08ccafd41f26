/*
 * Converts between zoom-map pixels, map units, general-map pixels and world metres for one view.
 * The zoom buttons and centre_sur end in recalcule, which refreshes the scale and offsets that the
 * map-to-pixel methods read. The pixel-to-map methods work from the zoom and centre directly. Code
 * that sets these fields itself must call recalcule before converting.
 */
#include "maps/u_vue_zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/numbers.h"

namespace {

std::int32_t sature(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Tested first: NaN fails both comparisons below, and casting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    if (v <= lo) return std::numeric_limits<std::int32_t>::min();
    if (v >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

std::int32_t sature(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
}

} // namespace

void VueZoom::prend_cadre() {
    diviseur = ::divide == 0 ? 1 : ::divide;
    // The :: reaches the application's globals, which the members of the same name hide. recalcule
    // must follow, as echelle depends on diviseur.
    limite_x = ::limite_x;
    limite_y = ::limite_y;
}

void VueZoom::recalcule() {
    if (diviseur == 0) diviseur = 1;
    if (!(zoom >= kZoomMini)) zoom = kZoomMini; // NaN too
    if (zoom > kZoomMaxi) zoom = kZoomMaxi;
    centre_x = std::clamp(centre_x, -kCentreMaxi, kCentreMaxi);
    centre_y = std::clamp(centre_y, -kCentreMaxi, kCentreMaxi);
    largeur_image = std::clamp(largeur_image, 0, 1 << 16);
    hauteur_image = std::clamp(hauteur_image, 0, 1 << 16);
    echelle = zoom / diviseur;
    // Puts the centre in the middle of the image: centre 100, zoom 2 and width 800 give 200, and
    // 100 x 2 + 200 = 400.
    decalage_x = static_cast<std::int32_t>(num::Round(-centre_x * zoom + largeur_image / 2.0));
    decalage_y = static_cast<std::int32_t>(num::Round(-centre_y * zoom + hauteur_image / 2.0));
}

void VueZoom::centre_sur(std::int32_t cx, std::int32_t cy) {
    centre_x = cx;
    centre_y = cy;
    recalcule();
}

QPoint VueZoom::pixel_arrondi(std::int64_t mx, std::int64_t my) const {
    const double rx = std::nearbyint(static_cast<double>(mx) * echelle);
    const double ry = std::nearbyint(static_cast<double>(my) * echelle);
    return QPoint(sature(rx + decalage_x), sature(ry + decalage_y));
}

QPoint VueZoom::point_carte(int X, int Y) const {
    // Undoes the offset and the scale: with those values and a divisor of 10, X = 400 gives (200 -
    // 400 + 400) x 10 / 2 = 1000.
    const double ux = (centre_x * zoom - largeur_image / 2.0 + X) * diviseur / zoom;
    const double uy = (centre_y * zoom - hauteur_image / 2.0 + Y) * diviseur / zoom;
    return QPoint(sature(num::Round(ux)), sature(num::Round(uy)));
}

QPoint VueZoom::pixel_general(int X, int Y) const {
    const QPoint u = point_carte(X, Y);
    return QPoint(static_cast<int>(num::Div(u.x(), diviseur)), static_cast<int>(num::Div(u.y(), diviseur)));
}

QPoint VueZoom::point_monde(int X, int Y) const {
    const QPoint u = point_carte(X, Y);
    // World y runs upwards and map y downwards. The 64-bit sums can saturate where 32-bit ones
    // would overflow.
    return QPoint(sature(std::int64_t{limite_x} + u.x()), sature(std::int64_t{limite_y} - u.y()));
}

bool VueZoom::zoom_plus() {
    if (!(zoom < kZoomBouton)) return false;
    zoom *= 2;
    recalcule();
    return true;
}

bool VueZoom::zoom_moins() {
    if (!(zoom >= 1.0) || zoom == 1.0) return false;
    zoom /= 2;
    recalcule();
    return true;
}

QPoint VueZoom::centre_apres_glissement(int x_appui, int y_appui, int X, int Y) const {
    // A drag to the right moves the centre left: 40 pixels at zoom 4 take 10 off it. The view
    // itself is unchanged until the result is passed to centre_sur.
    const double cx = (x_appui - X) / zoom + centre_x;
    const double cy = (y_appui - Y) / zoom + centre_y;
    return QPoint(std::clamp(sature(num::Round(cx)), -kCentreMaxi, kCentreMaxi),
                  std::clamp(sature(num::Round(cy)), -kCentreMaxi, kCentreMaxi));
}

double VueZoom::facteur_fonte() const {
    const double f = 2.0 * diviseur / zoom;
    return f > 0.7 ? f : 0.7;
}

QString VueZoom::titre_echelle() const {
    const double metres_par_pixel = diviseur / zoom;
    return QStringLiteral("Zoom : ") + num::grouped(metres_par_pixel * largeur_image, 0) + QStringLiteral(" m x ") +
           num::grouped(metres_par_pixel * hauteur_image, 0) + QStringLiteral(" m");
}
