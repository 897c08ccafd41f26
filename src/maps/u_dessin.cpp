#include "maps/u_dessin.h"

#include "maps/u_plan_dessin.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

QFont qfont_windows(const PoliceCanevas& p) {
    QFont f(p.nom);
    f.setBold(p.gras);
    f.setItalic(p.italique);
    f.setUnderline(p.souligne);
    f.setStrikeOut(p.barre);
    f.setStyleStrategy(QFont::NoAntialias);
    int h = p.hauteur == 0 ? 1 : p.hauteur;
    if (h < 0) {
        f.setPixelSize(-h);
    } else {
        // A cell height: find the em size whose ascent plus descent fits it.
        f.setPixelSize(h);
        const QFontMetrics m(f);
        const int cellule = m.ascent() + m.descent();
        if (cellule > h) {
            const int em = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * h / cellule)));
            f.setPixelSize(em);
        }
    }
    return f;
}

Canevas::Canevas(QImage& image) : image_(&image), largeur_(image.width()), hauteur_(image.height()), p_(&image) {
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, false);
}

Canevas::Canevas(QPaintDevice& device) : largeur_(device.width()), hauteur_(device.height()) {
    if (!p_.begin(&device)) return;
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, false);
}

Canevas::~Canevas() {
    if (p_.isActive()) p_.end();
}

bool Canevas::termine() { return p_.isActive() && p_.end(); }

int Canevas::dpi() const {
    if (image_) return 96;
    const QPaintDevice* d = p_.device();
    const int r = d ? d->logicalDpiY() : 96;
    return r > 0 ? r : 96;
}

std::int32_t Canevas::hauteur_points(int points) const {
    const double h = static_cast<double>(points) * dpi() / 72.0;
    if (!(h >= 1.0)) return -1;
    if (h > 1e6) return -1000000;
    return -static_cast<std::int32_t>(std::lround(h));
}

void Canevas::clip(const QRect& r) {
    p_.setClipRect(r);
}

void Canevas::sans_clip() { p_.setClipping(false); }

void Canevas::applique_pen() {
    if (pen_valide_ && !pen_cache_texte_ && pen_cache_couleur_ == pen_couleur && pen_cache_epaisseur_ == pen_epaisseur)
        return;
    pen_valide_ = true;
    pen_cache_texte_ = false;
    pen_cache_couleur_ = pen_couleur;
    pen_cache_epaisseur_ = pen_epaisseur;
    if (pen_epaisseur <= 1) {
        QPen pen(QColor(rgb_de(pen_couleur)));
        pen.setWidth(0); // one pixel whatever the transform
        pen.setCapStyle(Qt::SquareCap);
        p_.setPen(pen);
    } else {
        // Wide pens of the desktop canvas have round ends and joins.
        QPen pen(QColor(rgb_de(pen_couleur)), pen_epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p_.setPen(pen);
    }
}

void Canevas::applique_brush() {
    if (brush_vide) p_.setBrush(Qt::NoBrush);
    else p_.setBrush(QColor(rgb_de(brush_couleur)));
}

void Canevas::fill_rect(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 == x1 || y2 == y1) return;
    p_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), QColor(rgb_de(brush_couleur)));
}

void Canevas::rectangle(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    if (!brush_vide) fill_rect(x1, y1, x2, y2);
    applique_pen();
    p_.setBrush(Qt::NoBrush);
    if (pen_epaisseur <= 1) {
        p_.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    } else {
        // A wide outline lies inside the box, as the desktop canvas draws
        // rectangles with an inside frame.
        QPen pen(QColor(rgb_de(pen_couleur)), pen_epaisseur, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p_.setPen(pen);
        pen_valide_ = false;
        const double d = pen_epaisseur / 2.0;
        p_.drawRect(QRectF(x1 + d, y1 + d, x2 - x1 - 2 * d, y2 - y1 - 2 * d));
    }
}

void Canevas::ellipse(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    applique_pen();
    applique_brush();
    p_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void Canevas::chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    const double cx = (x1 + x2) / 2.0;
    const double cy = (y1 + y2) / 2.0;
    // The chord ends where the radials through the two points meet the
    // ellipse. Qt's angles are those of the circle the ellipse is stretched
    // from, so each radial is brought back to that circle first; taken as
    // they are, a radial of a tall ellipse would end far from its point.
    const double rx = (x2 - x1) / 2.0;
    const double ry = (y2 - y1) / 2.0;
    auto angle = [&](int x, int y) {
        double a = std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / std::numbers::pi;
        if (a < 0) a += 360.0;
        return a;
    };
    const double debut = angle(x3, y3);
    double portee = angle(x4, y4) - debut;
    if (portee <= 0) portee += 360.0;
    applique_pen();
    applique_brush();
    p_.drawChord(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), static_cast<int>(std::lround(debut * 16)),
                 static_cast<int>(std::lround(portee * 16)));
}

void Canevas::line_to(int x, int y) {
    applique_pen();
    p_.drawLine(pos_, QPoint(x, y));
    pos_ = QPoint(x, y);
}

void Canevas::polyline(const QPoint* points, int n) {
    if (n < 2) return;
    applique_pen();
    pos_ = points[n - 1];
    if (n < 3) {
        p_.drawPolyline(points, n);
        return;
    }
    if (pen_epaisseur > 1) {
        // A wide pen with round ends and joins covers the same pixels
        // whether a point is repeated or not: the repeats go, ends included.
        compacte_.assign(points, points + 1);
        for (int i = 1; i < n; ++i)
            if (points[i] != compacte_.back()) compacte_.push_back(points[i]);
        if (compacte_.size() == 1) compacte_.push_back(compacte_.back());
        p_.drawPolyline(compacte_.data(), static_cast<int>(compacte_.size()));
        return;
    }
    if (n < 4) {
        p_.drawPolyline(points, n);
        return;
    }
    // A thin line walks its segments one pixel at a time and draws nothing
    // for a segment of no length; only the first and the last segments
    // carry the line's ends. A far-out view folds many background points
    // onto the same pixel, so leave out the repeats between those two
    // segments: the painter then does less work for the very same pixels.
    compacte_.assign(points, points + 2);
    for (int i = 2; i < n - 1; ++i)
        if (points[i] != compacte_.back()) compacte_.push_back(points[i]);
    compacte_.push_back(points[n - 1]);
    p_.drawPolyline(compacte_.data(), static_cast<int>(compacte_.size()));
}

void Canevas::polyline(const std::vector<QPoint>& points) { polyline(points.data(), static_cast<int>(points.size())); }

bool Canevas::meme_fonte(const PoliceCanevas& a, const PoliceCanevas& b) const {
    return a.hauteur == b.hauteur && a.gras == b.gras && a.italique == b.italique && a.souligne == b.souligne &&
           a.barre == b.barre && a.nom == b.nom;
}

const QFontMetrics& Canevas::metriques() {
    if (!fonte_cle_ || !meme_fonte(*fonte_cle_, police)) {
        fonte_ = qfont_windows(police);
        // Pictures keep the screen's metrics; a printer measures at its own resolution.
        if (image_ || !p_.device()) fonte_metriques_.emplace(fonte_);
        else fonte_metriques_.emplace(fonte_, p_.device());
        fonte_cle_ = police;
        fonte_posee_ = false;
    }
    return *fonte_metriques_;
}

void Canevas::applique_pen_texte(TColor c) {
    if (pen_valide_ && pen_cache_texte_ && pen_cache_couleur_ == c) return;
    p_.setPen(QColor(rgb_de(c)));
    pen_valide_ = true;
    pen_cache_texte_ = true;
    pen_cache_couleur_ = c;
}

void Canevas::oublie_etat_peintre() {
    pen_valide_ = false;
    fonte_posee_ = false;
}

void Canevas::text_out(int x, int y, const QString& texte) {
    const QFontMetrics& m = metriques();
    if (!fonte_posee_) {
        p_.setFont(fonte_);
        fonte_posee_ = true;
    }
    applique_pen_texte(police.couleur);
    if (police.escapement == 0) {
        // Level text needs no transform: a whole-pixel shift of the origin
        // places the glyphs exactly where the translated painter would.
        if (!fond_transparent)
            p_.fillRect(QRect(x, y, m.horizontalAdvance(texte), m.height()), QColor(rgb_de(brush_couleur)));
        p_.drawText(QPoint(x, y + m.ascent()), texte);
        return;
    }
    p_.save();
    p_.translate(x, y);
    p_.rotate(-police.escapement / 10.0);
    if (!fond_transparent) p_.fillRect(QRect(0, 0, m.horizontalAdvance(texte), m.height()), QColor(rgb_de(brush_couleur)));
    p_.drawText(QPoint(0, m.ascent()), texte);
    p_.restore();
}

int Canevas::text_width(const QString& texte) { return metriques().horizontalAdvance(texte); }
int Canevas::text_height(const QString&) { return metriques().height(); }

void Canevas::pixel(int x, int y, TColor c) {
    if (x < 0 || y < 0 || x >= largeur_ || y >= hauteur_) return;
    p_.setPen(QColor(rgb_de(c)));
    pen_valide_ = false;
    p_.drawPoint(x, y);
}

TColor Canevas::pixel(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return 0xFFFFFFFF;
    return tcolor_de(image_->pixel(x, y));
}

bool Canevas::flood_fill(int x, int y, TColor bord) {
    if (!image_) return false;
    const int w = image_->width();
    const int h = image_->height();
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    // The painter holds the image; finish its pending work, then work on
    // the pixels themselves.
    p_.end();
    QImage& img = *image_;
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    const bool rempli = remplit_region(img, x, y, rgb_de(bord), rgb_de(brush_couleur), bandes_remplissage(w, h));
    p_.begin(&img);
    oublie_etat_peintre();
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setRenderHint(QPainter::TextAntialiasing, false);
    return rempli;
}

namespace {

// A run of pixels of one row that are not of the border colour, ends included.
struct Segment {
    int x0, x1;
};

// The runs of a band of rows, and which of them touch: a forest whose
// trees are the 4-connected pieces of the band.
struct BandeRegion {
    int y0 = 0, y1 = 0;                  // rows y0 .. y1 - 1
    std::vector<Segment> segments;       // row by row, left to right
    std::vector<std::uint32_t> debuts;   // first segment of each row, and the end
    std::vector<std::uint32_t> parents;  // band-local until the bands are joined
    std::uint32_t decalage = 0;          // index of its first segment among all
};

std::uint32_t racine(std::vector<std::uint32_t>& parents, std::uint32_t i) {
    while (parents[i] != i) {
        parents[i] = parents[parents[i]];
        i = parents[i];
    }
    return i;
}

void unit(std::vector<std::uint32_t>& parents, std::uint32_t a, std::uint32_t b) {
    a = racine(parents, a);
    b = racine(parents, b);
    // The lower index stays the root: roots tend to lie upwards.
    if (a < b) parents[b] = a;
    else if (b < a) parents[a] = b;
}

// Joins every run of one row to the runs of the next it shares a column with
// (4-connectivity: no corner-to-corner step). Indices are offset by da, db.
void joint_lignes(std::vector<std::uint32_t>& parents, const Segment* a, std::uint32_t na, std::uint32_t da,
                  const Segment* b, std::uint32_t nb, std::uint32_t db) {
    std::uint32_t i = 0, j = 0;
    while (i < na && j < nb) {
        if (std::max(a[i].x0, b[j].x0) <= std::min(a[i].x1, b[j].x1)) unit(parents, da + i, db + j);
        if (a[i].x1 < b[j].x1) ++i;
        else ++j;
    }
}

void lit_bande(BandeRegion& b, const uchar* base, qsizetype ligne, int w, QRgb limite) {
    b.debuts.reserve(static_cast<std::size_t>(b.y1 - b.y0) + 1);
    for (int y = b.y0; y < b.y1; ++y) {
        b.debuts.push_back(static_cast<std::uint32_t>(b.segments.size()));
        const QRgb* l = reinterpret_cast<const QRgb*>(base + y * ligne);
        int x = 0;
        while (x < w) {
            while (x < w && (l[x] & 0xFFFFFF) == limite) ++x;
            if (x == w) break;
            const int debut = x;
            while (x < w && (l[x] & 0xFFFFFF) != limite) ++x;
            b.segments.push_back(Segment{debut, x - 1});
        }
    }
    b.debuts.push_back(static_cast<std::uint32_t>(b.segments.size()));
    b.parents.resize(b.segments.size());
    for (std::uint32_t i = 0; i < b.parents.size(); ++i) b.parents[i] = i;
    for (int r = 1; r < b.y1 - b.y0; ++r) {
        const std::uint32_t a0 = b.debuts[static_cast<std::size_t>(r - 1)], a1 = b.debuts[static_cast<std::size_t>(r)];
        const std::uint32_t b1 = b.debuts[static_cast<std::size_t>(r + 1)];
        joint_lignes(b.parents, b.segments.data() + a0, a1 - a0, a0, b.segments.data() + a1, b1 - a1, a1);
    }
}

} // namespace

int bandes_remplissage(int largeur, int hauteur) {
    // One thread fills a window-sized picture in about a millisecond:
    // threads pay off only on a big one. Several bands a thread share the
    // work out evenly.
    if (static_cast<std::int64_t>(largeur) * hauteur < 3000000) return 1;
    return 4 * std::clamp(coeurs_disponibles(), 1, 8);
}

bool remplit_region(QImage& image, int x, int y, QRgb limite, QRgb remplissage, int bandes) {
    const int w = image.width();
    const int h = image.height();
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) return false;
    limite &= 0xFFFFFF;
    uchar* base = image.bits();
    const qsizetype ligne = image.bytesPerLine();
    auto pixels = [&](int yy) { return reinterpret_cast<QRgb*>(base + yy * ligne); };
    if ((pixels(y)[x] & 0xFFFFFF) == limite || (remplissage & 0xFFFFFF) == limite) return false;

    // Each band finds its runs and joins those of its own rows at once; the
    // joins across band edges follow, then every band fills the runs that
    // belong to the seed's piece. A run is joined to all it touches, so the
    // pieces are those of a walk from the seed, whatever the bands.
    const int n = std::clamp(bandes, 1, h);
    std::vector<BandeRegion> b(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        b[static_cast<std::size_t>(k)].y0 = static_cast<int>(static_cast<std::int64_t>(h) * k / n);
        b[static_cast<std::size_t>(k)].y1 = static_cast<int>(static_cast<std::int64_t>(h) * (k + 1) / n);
    }

    // Between the two passes over the pixels, on the calling thread.
    std::vector<std::uint32_t> parents;
    std::uint32_t cible = 0;
    bool echec = false;
    std::atomic<bool> manque{false};
    auto joint_bandes = [&]() noexcept {
        if (manque) {
            echec = true;
            return;
        }
        try {
            std::uint64_t total = 0;
            for (BandeRegion& r : b) {
                r.decalage = static_cast<std::uint32_t>(total);
                total += r.segments.size();
            }
            if (total > std::numeric_limits<std::uint32_t>::max()) {
                echec = true;
                return;
            }
            parents.resize(static_cast<std::size_t>(total));
            for (const BandeRegion& r : b)
                for (std::size_t i = 0; i < r.parents.size(); ++i) parents[r.decalage + i] = r.decalage + r.parents[i];
            for (std::size_t k = 1; k < b.size(); ++k) {
                const BandeRegion& haut = b[k - 1];
                const BandeRegion& bas = b[k];
                const std::size_t derniere = haut.debuts.size() - 2;
                const std::uint32_t a0 = haut.debuts[derniere], a1 = haut.debuts[derniere + 1];
                const std::uint32_t b1 = bas.debuts[1];
                joint_lignes(parents, haut.segments.data() + a0, a1 - a0, haut.decalage + a0, bas.segments.data(), b1,
                             bas.decalage);
            }
            // The seed's run.
            const BandeRegion* graine = nullptr;
            for (const BandeRegion& r : b)
                if (y >= r.y0 && y < r.y1) graine = &r;
            std::uint32_t s = graine->debuts[static_cast<std::size_t>(y - graine->y0)];
            while (graine->segments[s].x1 < x) ++s;
            cible = racine(parents, graine->decalage + s);
        } catch (...) {
            echec = true;
        }
    };

    // Threads take the next band left, so one held back by a busy core
    // leaves its share to the others.
    en_parallele(b.size(), [&](std::size_t k) {
        try {
            lit_bande(b[k], base, ligne, w, limite);
        } catch (...) {
            // Out of memory: nothing is filled.
            manque = true;
        }
    });
    joint_bandes();
    if (echec) return false;
    // Read only from here: every band walks up the shared forest.
    const std::vector<std::uint32_t>& p = parents;
    en_parallele(b.size(), [&](std::size_t k) {
        const BandeRegion& r = b[k];
        for (int yy = r.y0; yy < r.y1; ++yy) {
            QRgb* l = pixels(yy);
            const std::uint32_t i1 = r.debuts[static_cast<std::size_t>(yy - r.y0 + 1)];
            for (std::uint32_t i = r.debuts[static_cast<std::size_t>(yy - r.y0)]; i < i1; ++i) {
                std::uint32_t g = r.decalage + i;
                while (p[g] != g) g = p[g];
                if (g != cible) continue;
                const Segment& sg = r.segments[i];
                std::fill(l + sg.x0, l + sg.x1 + 1, remplissage);
            }
        }
    });
    return !echec;
}
