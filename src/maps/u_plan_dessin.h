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
#include <functional>
#include <optional>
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
    // A line from a to b with a one-pixel pen.
    void ligne(QPoint a, QPoint b, TColor couleur);
    // Canevas::chord and Canevas::rectangle, one-pixel pen, filled with brosse.
    void corde(const int (&xy)[8], TColor couleur, TColor brosse);
    void rectangle(int x1, int y1, int x2, int y2, TColor couleur, TColor brosse);
    // Text on a transparent background in a font of the plan's (police),
    // its top-left corner at (x, y), its box `boite` measured in that font.
    int police(const PoliceCanevas& p);
    void texte(int x, int y, const QString& t, int police, const QRect& boite);

    bool vide() const { return ops_.empty(); }
    // Shapes plus points: what painting it costs, roughly.
    std::size_t poids() const { return ops_.size() + points_.size(); }

    // Everything, in order; with a zone, only what may reach it. The canvas's
    // pen and brush end as the last shape left them, the brush style as it was.
    void joue(Canevas& c, const QRect* zone = nullptr) const;
    // On the whole picture (RGB32) in that many bands at once.
    void joue_en_bandes(QImage& image, int bandes) const;
    // Several plans one after the other, as one plan holding them all in
    // that order, in that many bands. With a background colour, each band
    // first fills its own rows with it, as a fill of the whole picture
    // before the plans would.
    static void joue_en_bandes(QImage& image, int bandes, const std::vector<const PlanDessin*>& plans,
                               std::optional<TColor> fond = std::nullopt);

private:
    enum class Genre : std::uint8_t { Polyligne, Ellipse, Ligne, Corde, Rectangle, Texte };
    struct Op {
        Genre genre;
        std::uint32_t debut, nb; // polyline and text: into points_ or textes_
        int xy[8];               // boxes, line ends, chord points, text corner
        TColor couleur, brosse;
        int epaisseur;           // pen width; text: its font
        QRect boite;             // pixels the shape may reach
    };
    void ajoute(Op op, int marge);
    // A wide polyline played on a canvas clipped to zone: only the
    // stretches that can paint in the zone.
    void polyligne_dans(Canevas& c, const Op& op, const QRect& zone) const;
    std::vector<QPoint> points_;
    std::vector<Op> ops_;
    std::vector<QString> textes_;
    std::vector<PoliceCanevas> polices_;
};

// Bands worth using on this machine for a drawing of that weight, so many
// a core. More than one a core leaves less of the picture waiting on a
// thread that runs late, but shapes that reach two bands are drawn twice:
// it pays where the shapes are short against the bands.
int bandes_pour(std::size_t poids, int par_coeur = 1);
// Cores this process may run on (its CPU affinity), 1 at least.
int coeurs_disponibles();
// Runs taches(k) for k in [0, n), at most coeurs_disponibles() at once,
// the calling thread taking its share; returns when all are done. When a
// piece throws, the pieces not started yet are left out and the first
// exception reaches the caller once the pieces under way have ended.
void en_parallele(std::size_t n, const std::function<void(std::size_t)>& taches);
