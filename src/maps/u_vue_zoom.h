#pragma once
// The arithmetic of the zoom map's view, free of any window so that the
// recording window, the label editor and printing can use it too.
//
// Three kinds of coordinates meet here: map units (metres from the map's
// top-left corner, y downwards), general-map pixels (map unit div divide)
// and zoom-map pixels. `zoom` is the number of zoom pixels per general-map
// pixel, `echelle` the number of zoom pixels per map unit.
#include <QPoint>
#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "core/variables.h"

// A pixel coordinate brought within 32 bits (NaN gives 0).
inline std::int32_t sature32(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    if (v != v) return 0;
    return static_cast<std::int32_t>(v);
}

class VueZoom {
public:
    // Bounds of the zoom factor. The zoom-in button stops below kZoomBouton,
    // so by the buttons zoom never reaches kZoomMaxi; a caller that sets a
    // larger or a non-positive factor is brought back within them, which
    // keeps every offset and every pixel of the view within 32-bit integers.
    static constexpr double kZoomBouton = 80.0;
    static constexpr double kZoomMaxi = 160.0;
    static constexpr double kZoomMini = 1.0 / 1024.0;
    // The centre (in general-map pixels) is kept within this bound: with
    // zoom <= kZoomMaxi, |centre x zoom| + half an image stays far below 2^31.
    static constexpr std::int32_t kCentreMaxi = 1 << 22;
    // Margin of the visible list around the image, in zoom pixels.
    static constexpr int kMarge = 100;

    std::int32_t centre_x = 0;
    std::int32_t centre_y = 0;
    std::int32_t largeur_image = 0;
    std::int32_t hauteur_image = 0;
    std::int32_t decalage_x = 0;
    std::int32_t decalage_y = 0;
    double zoom = 1.0;
    double echelle = 1.0;

    // Map frame, taken from the opened application by prend_cadre().
    std::int32_t diviseur = 1;
    std::int32_t limite_x = 0;
    std::int32_t limite_y = 0;

    // Copies divide, limite_x and limite_y of the opened application (a
    // divisor of 0, before any open, counts as 1).
    void prend_cadre();

    // Brings zoom and the centre within their bounds, then computes
    // echelle and the offsets.
    void recalcule();
    // Sets the centre (general-map pixels) and recomputes.
    void centre_sur(std::int32_t cx, std::int32_t cy);

    // Zoom pixel of a map point: truncated (sections, layers, posts) or
    // rounded (labels). Saturated to 32 bits for points far off the view.
    QPoint pixel(std::int64_t mx, std::int64_t my) const {
        // Inline: the redraw converts every point of a million background segments.
        return QPoint(pixel_axe(static_cast<double>(mx) * echelle, decalage_x),
                      pixel_axe(static_cast<double>(my) * echelle, decalage_y));
    }
    // sature32(trunc(a) + decalage). Within 2^31 the truncation and the sum
    // are exact in integers, which spares the floating-point truncation and
    // the NaN test on the common path; farther off, the general route.
    static std::int32_t pixel_axe(double a, std::int32_t decalage) {
        if (std::fabs(a) < 2147483648.0) {
            const std::int64_t t = static_cast<std::int64_t>(a) + decalage;
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
        }
        return sature32(std::trunc(a) + decalage);
    }
    QPoint pixel_arrondi(std::int64_t mx, std::int64_t my) const;
    // Zoom pixel before truncation.
    double pixel_x_reel(std::int64_t mx) const { return static_cast<double>(mx) * echelle + decalage_x; }
    double pixel_y_reel(std::int64_t my) const { return static_cast<double>(my) * echelle + decalage_y; }

    // Map point under a zoom pixel.
    QPoint point_carte(int X, int Y) const;
    // General-map pixel under a zoom pixel.
    QPoint pixel_general(int X, int Y) const;
    // World point (projection metres) under a zoom pixel.
    QPoint point_monde(int X, int Y) const;

    // Zoom buttons: in doubles below kZoomBouton, out halves above 1
    // (1 itself stays). True when the factor changed.
    bool zoom_plus();
    bool zoom_moins();
    bool zoom_plus_permis() const { return zoom < kZoomBouton; }
    bool zoom_moins_permis() const { return zoom > 1.0; }

    // Centre after a drag from (x_appui, y_appui) to (X, Y).
    QPoint centre_apres_glissement(int x_appui, int y_appui, int X, int Y) const;

    // 2 x divide / zoom, at least 0.7.
    double facteur_fonte() const;
    // "Zoom : 1 234 m x 567 m", the extent of the view in metres.
    QString titre_echelle() const;

    // True when the zoom pixel lies in the image grown by kMarge on every
    // side (left and top included, right and bottom excluded).
    bool dans_marge(QPoint p) const {
        return p.x() >= -kMarge && p.y() >= -kMarge && p.x() < largeur_image + kMarge &&
               p.y() < hauteur_image + kMarge;
    }
};

// Map units of a world point (labels keep world metres).
inline std::int64_t monde_vers_carte_x(std::int32_t x, std::int32_t lim_x) { return std::int64_t{x} - lim_x; }
inline std::int64_t monde_vers_carte_y(std::int32_t y, std::int32_t lim_y) { return std::int64_t{lim_y} - y; }
