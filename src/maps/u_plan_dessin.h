#pragma once
// A picture's drawing written down before it is painted: polylines and
// ellipses with their pens, in order. Played on one canvas it paints what
// the same calls would; played in bands of rows, each on a thread of its
// own, it paints the very same pixels sooner, since a clipped canvas keeps
// every pixel a shape has on the whole picture and each shape is handed
// only to the bands its pixels may reach.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

#include "maps/u_dessin.h"

class PlanDessin {
public:
    // A polyline of n points with the pen (colour, width); nothing for fewer than 2.
    void polyligne(const QPoint* points, std::size_t n, TColor couleur, int epaisseur);
    void polyligne(const std::vector<QPoint>& points, TColor couleur, int epaisseur) {
        polyligne(points.data(), points.size(), couleur, epaisseur);
    }
    // Canevas::ellipse's box, a pen of that colour and width, filled with brosse.
    void ellipse(int x1, int y1, int x2, int y2, TColor couleur, int epaisseur, TColor brosse);

    bool vide() const { return ops_.empty(); }
    // Shapes plus points: what painting it costs, roughly.
    std::size_t poids() const { return ops_.size() + points_.size(); }

    // Everything, in order; with a zone, only what may reach it. The canvas's
    // pen and brush end as the last shape left them, the brush style as it was.
    void joue(Canevas& c, const QRect* zone = nullptr) const;
    // On the whole picture (RGB32) in that many bands at once.
    void joue_en_bandes(QImage& image, int bandes) const;

private:
    struct Op {
        bool ellipse;
        std::uint32_t debut, nb; // polyline: into points_
        int x1, y1, x2, y2;      // ellipse box
        TColor couleur, brosse;
        int epaisseur;
        QRect boite; // pixels the shape may reach
    };
    std::vector<QPoint> points_;
    std::vector<Op> ops_;
};

// Bands worth using on this machine for a drawing of that weight.
int bandes_pour(std::size_t poids);
