#pragma once
// The region fill the long way, for pictures drawn by quicker paths to be
// compared with.
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <vector>

namespace aide {

// The one-thread scanline fill the banded one replaced, reading pixels one
// call at a time: every pixel 4-connected to the seed and not of the border
// colour takes the fill colour.
inline bool remplissage_ligne_a_ligne(QImage& img, int x, int y, QRgb bord, QRgb remplissage) {
    const int w = img.width();
    const int h = img.height();
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const QRgb limite = bord & 0xFFFFFF;
    auto est_bord = [&](int xx, int yy) { return (img.pixel(xx, yy) & 0xFFFFFF) == limite; };
    if (est_bord(x, y) || (remplissage & 0xFFFFFF) == limite) return false;
    std::vector<std::uint8_t> vu(static_cast<size_t>(w) * h, 0);
    auto deja = [&](int xx, int yy) { return vu[static_cast<size_t>(yy) * w + xx] != 0; };
    std::vector<QPoint> pile{QPoint(x, y)};
    while (!pile.empty()) {
        const QPoint s = pile.back();
        pile.pop_back();
        const int yy = s.y();
        if (deja(s.x(), yy) || est_bord(s.x(), yy)) continue;
        int xg = s.x();
        while (xg > 0 && !est_bord(xg - 1, yy) && !deja(xg - 1, yy)) --xg;
        int xd = s.x();
        while (xd + 1 < w && !est_bord(xd + 1, yy) && !deja(xd + 1, yy)) ++xd;
        for (int xx = xg; xx <= xd; ++xx) {
            img.setPixel(xx, yy, remplissage);
            vu[static_cast<size_t>(yy) * w + xx] = 1;
        }
        for (int dy : {-1, 1}) {
            const int ny = yy + dy;
            if (ny < 0 || ny >= h) continue;
            bool dans = false;
            for (int xx = xg; xx <= xd; ++xx) {
                const bool libre = !deja(xx, ny) && !est_bord(xx, ny);
                if (libre && !dans) pile.push_back(QPoint(xx, ny));
                dans = libre;
            }
        }
    }
    return true;
}

} // namespace aide
