#pragma once
// The arithmetic of the itinerary diagram's view: a whole zoom factor
// doubling and halving, and the x pixel of the sheet's start (the offset),
// kept so that the sheet fills the picture between margins of 10 pixels.
// In 64 bits, and the zoom stops at 65536: beyond it the offsets would no
// longer fit the drawing's 32-bit pixels.
#include <cstdint>

struct VueSchema {
    static constexpr std::int64_t kZoomMaxi = 65536;

    std::int64_t largeur = 0;          // W, the diagram picture's width
    std::int64_t zoom_schema = 1;
    std::int64_t decalage_schema = 10;
    double pk1 = 0;                    // km at the sheet's start
    double pkn = 0;                    // km at its end

    // A sheet is shown: zoom 1, start at x = 10.
    void ouvre() {
        zoom_schema = 1;
        decalage_schema = 10;
    }
    bool zoom_plus_permis() const { return zoom_schema < kZoomMaxi; }
    bool zoom_moins_permis() const { return zoom_schema > 1; }
    // The PK at the middle of the picture stays in place.
    void zoom_plus();
    void zoom_moins();
    // Pixels between the margins (W - 20, at least 1).
    std::int64_t utile() const { return largeur - 20 < 1 ? 1 : largeur - 20; }
    // x of the sheet's end.
    std::int64_t x_fin() const { return decalage_schema + utile() * zoom_schema; }
    // The offset that puts the sheet's end at W - 10.
    std::int64_t decalage_fin_a_droite() const { return 20 * zoom_schema - largeur * (zoom_schema - 1) - 10; }
    // End of a drag from x = depart to x: the picture moved twice as far,
    // then brought back so that no margin beyond 10 pixels opens.
    void fin_glissement(std::int64_t depart, std::int64_t x);
    // Km per pixel (0 for a sheet without length) and the PK under x.
    double km_par_pixel() const;
    double pk_sous(std::int64_t x) const;
    // The offset within the drawing's 32 bits.
    std::int32_t decalage32() const;
};
