#include "maps/u_plan_dessin.h"

#include <algorithm>
#include <thread>

void PlanDessin::polyligne(const QPoint* points, std::size_t n, TColor couleur, int epaisseur) {
    if (n < 2) return;
    int x1 = points[0].x(), x2 = x1, y1 = points[0].y(), y2 = y1;
    for (std::size_t i = 1; i < n; ++i) {
        x1 = std::min(x1, points[i].x());
        x2 = std::max(x2, points[i].x());
        y1 = std::min(y1, points[i].y());
        y2 = std::max(y2, points[i].y());
    }
    const int marge = std::max(epaisseur, 1) + 2;
    Op op{false, static_cast<std::uint32_t>(points_.size()), static_cast<std::uint32_t>(n), 0, 0, 0, 0, couleur, 0,
          epaisseur, QRect(QPoint(x1 - marge, y1 - marge), QPoint(x2 + marge, y2 + marge))};
    points_.insert(points_.end(), points, points + n);
    ops_.push_back(op);
}

void PlanDessin::ellipse(int x1, int y1, int x2, int y2, TColor couleur, int epaisseur, TColor brosse) {
    const int marge = std::max(epaisseur, 1) + 2;
    const QRect boite(QPoint(std::min(x1, x2) - marge, std::min(y1, y2) - marge),
                      QPoint(std::max(x1, x2) + marge, std::max(y1, y2) + marge));
    ops_.push_back(Op{true, 0, 0, x1, y1, x2, y2, couleur, brosse, epaisseur, boite});
}

void PlanDessin::joue(Canevas& c, const QRect* zone) const {
    const bool vide = c.brush_vide;
    for (const Op& op : ops_) {
        if (zone && !zone->intersects(op.boite)) continue;
        c.pen_couleur = op.couleur;
        c.pen_epaisseur = op.epaisseur;
        if (op.ellipse) {
            c.brush_vide = false;
            c.brush_couleur = op.brosse;
            c.ellipse(op.x1, op.y1, op.x2, op.y2);
            c.brush_vide = vide;
        } else {
            c.polyline(points_.data() + op.debut, static_cast<int>(op.nb));
        }
    }
}

void PlanDessin::joue_en_bandes(QImage& image, int bandes) const {
    const int h = image.height();
    bandes = std::clamp(bandes, 1, std::max(1, h));
    if (bandes == 1 || image.format() != QImage::Format_RGB32) {
        Canevas c(image);
        joue(c);
        return;
    }
    // Roads crowd some rows and leave others empty: the bands share the
    // work, not the rows.
    std::vector<std::int64_t> charge(static_cast<std::size_t>(h), 0);
    std::int64_t total = 0;
    for (const Op& op : ops_) {
        const std::int64_t poids = (op.ellipse ? 1 : op.nb) + 8;
        charge[static_cast<std::size_t>(std::clamp(op.boite.center().y(), 0, h - 1))] += poids;
        total += poids;
    }
    std::vector<int> limites{0};
    std::int64_t cumul = 0;
    for (int y = 0; y < h && static_cast<int>(limites.size()) < bandes; ++y) {
        cumul += charge[static_cast<std::size_t>(y)];
        if (cumul * bandes >= total * static_cast<std::int64_t>(limites.size())) limites.push_back(y + 1);
    }
    if (limites.back() < h) limites.push_back(h);
    // Each band paints through a picture object of its own over the same
    // pixels, clipped to its rows; the rows never overlap.
    uchar* base = image.bits();
    const qsizetype ligne = image.bytesPerLine();
    const int w = image.width();
    auto bande = [&](std::size_t k) {
        const QRect zone(0, limites[k], w, limites[k + 1] - limites[k]);
        QImage vue(base, w, h, ligne, QImage::Format_RGB32);
        Canevas c(vue);
        c.decoupe(zone);
        joue(c, &zone);
    };
    std::vector<std::thread> fils;
    for (std::size_t k = 1; k + 1 < limites.size(); ++k) fils.emplace_back(bande, k);
    bande(0);
    for (std::thread& f : fils) f.join();
}

int bandes_pour(std::size_t poids) {
    // Threads pay off only on a big drawing.
    if (poids < 20000) return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}
