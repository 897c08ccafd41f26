/*
 * Finds the sections or segments near a view without walking a whole long list. Their points are
 * sorted into a uniform grid; a query turns a pixel box into a range of map units, visits the
 * cells it touches and returns candidates, which may lie slightly outside the box. A false result
 * means no answer was made and the caller must walk the list itself. Grids are kept between calls
 * and rebuilt when their list changes. Since they and their mark bits are shared state, lookups
 * must run one at a time.
 */
#include "maps/u_index_carte.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "maps/variables.h"

namespace {
// Shorter lists are not indexed and the lookup returns false.
constexpr std::size_t kSeuil = 20000;
constexpr int kMaxCellesCote = 1024;
} // namespace

// Sorts the keys by cell with a counting sort. x and y must have the same length, and par_item
// consecutive keys belong to one item, so key k stands for item k / par_item.
void GrilleCarte::construit(const std::vector<std::int32_t>& x, const std::vector<std::int32_t>& y, int par_item) {
    const std::size_t n = x.size();
    std::int64_t minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (n > 0) {
        minx = maxx = x[0];
        miny = maxy = y[0];
        for (std::size_t i = 1; i < n; ++i) {
            minx = std::min<std::int64_t>(minx, x[i]);
            maxx = std::max<std::int64_t>(maxx, x[i]);
            miny = std::min<std::int64_t>(miny, y[i]);
            maxy = std::max<std::int64_t>(maxy, y[i]);
        }
    }
    // About eight keys a cell.
    const double cellules = std::max(1.0, static_cast<double>(n) / 8.0);
    const double etendue = static_cast<double>(std::max(maxx - minx, maxy - miny)) + 1.0;
    const double cote = std::clamp(std::sqrt(cellules), 1.0, static_cast<double>(kMaxCellesCote));
    // One step serves both axes, taken from the longer side, so cells are square. For 40000 keys
    // over an extent of 100000: 5000 cells wanted, a side of about 70.7, a step of 1415 and 71
    // columns.
    pas_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(etendue / cote)));
    x0_ = minx;
    y0_ = miny;
    nx_ = static_cast<int>((maxx - minx) / pas_ + 1);
    ny_ = static_cast<int>((maxy - miny) / pas_ + 1);
    const std::size_t nb_cellules = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
    auto cellule = [&](std::size_t k) {
        return static_cast<std::size_t>((y[k] - y0_) / pas_) * static_cast<std::size_t>(nx_) +
               static_cast<std::size_t>((x[k] - x0_) / pas_);
    };
    // Counts go one slot ahead so that the running sum turns them into starts: cells of 2, 0 and 3
    // keys give 0, 2, 2, 5. Cell c then occupies debuts_[c] up to, but not including, debuts_[c +
    // 1].
    debuts_.assign(nb_cellules + 1, 0);
    for (std::size_t k = 0; k < n; ++k) ++debuts_[cellule(k) + 1];
    for (std::size_t c = 0; c < nb_cellules; ++c) debuts_[c + 1] += debuts_[c];
    items_.assign(n, 0);
    // A separate write position per cell, because debuts_ must keep the starts for the searches.
    std::vector<std::uint32_t> rempli(debuts_.begin(), debuts_.end() - 1);
    // Keys in list order: each cell's items come out sorted.
    for (std::size_t k = 0; k < n; ++k) items_[rempli[cellule(k)]++] = static_cast<std::uint32_t>(k / par_item);
    nb_items_ = static_cast<std::uint32_t>(n / static_cast<std::size_t>(par_item));
    // One bit per item, rounded up to whole words: 100 items take 2.
    marques_.assign((static_cast<std::size_t>(nb_items_) + 63) / 64, 0);
}

// True means items holds every candidate, possibly none; false leaves items empty. The bounds are
// inclusive.
bool GrilleCarte::cherche(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                          std::vector<std::uint32_t>& items) const {
    items.clear();
    if (nx_ == 0 || x2 < x1 || y2 < y1) return true;
    // Integer division truncates towards zero, so a bound just left of the grid would land in
    // column 0; the extra -1 puts it outside. The upper bound goes without it, which can only add
    // candidates. Clamping to -1 and nx_ keeps a box wholly beyond the far edge recognisable as
    // empty below.
    const std::int64_t cx1 = std::clamp<std::int64_t>((x1 - x0_) / pas_ - (x1 < x0_ ? 1 : 0), -1, nx_);
    const std::int64_t cx2 = std::clamp<std::int64_t>((x2 - x0_) / pas_, -1, nx_);
    const std::int64_t cy1 = std::clamp<std::int64_t>((y1 - y0_) / pas_ - (y1 < y0_ ? 1 : 0), -1, ny_);
    const std::int64_t cy2 = std::clamp<std::int64_t>((y2 - y0_) / pas_, -1, ny_);
    const std::int64_t bx1 = std::max<std::int64_t>(cx1, 0), bx2 = std::min<std::int64_t>(cx2, nx_ - 1);
    const std::int64_t by1 = std::max<std::int64_t>(cy1, 0), by2 = std::min<std::int64_t>(cy2, ny_ - 1);
    if (bx2 < bx1 || by2 < by1) return true;
    // A box over most of the grid is walked faster as the list itself.
    if ((bx2 - bx1 + 1) * (by2 - by1 + 1) * 2 > static_cast<std::int64_t>(nx_) * ny_) return false;
    std::size_t total = 0;
    for (std::int64_t cy = by1; cy <= by2; ++cy) {
        const std::size_t ligne = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_);
        total += debuts_[ligne + static_cast<std::size_t>(bx2) + 1] - debuts_[ligne + static_cast<std::size_t>(bx1)];
    }
    // An upper limit, since an item with two keys in the box is counted twice.
    items.reserve(total);
    // Starting past the end makes the collecting loop below do nothing when no item was marked.
    std::size_t premier = marques_.size(), dernier = 0;
    for (std::int64_t cy = by1; cy <= by2; ++cy) {
        const std::size_t ligne = static_cast<std::size_t>(cy) * static_cast<std::size_t>(nx_);
        // The cells of a row are contiguous in items_.
        for (std::uint32_t k = debuts_[ligne + static_cast<std::size_t>(bx1)];
             k < debuts_[ligne + static_cast<std::size_t>(bx2) + 1]; ++k) {
            const std::uint32_t i = items_[k];
            // Marking a bit removes duplicates, such as a section with both ends in the box, and
            // restores list order across cells.
            marques_[i / 64] |= std::uint64_t{1} << (i % 64);
            premier = std::min<std::size_t>(premier, i / 64);
            dernier = std::max<std::size_t>(dernier, i / 64);
        }
    }
    // Each marked item once, in list order; the bits are cleared on the way.
    for (std::size_t w = premier; w <= dernier && w < marques_.size(); ++w) {
        std::uint64_t m = marques_[w];
        // The next search expects all marks at zero; only words between premier and dernier can
        // have been set.
        marques_[w] = 0;
        while (m) {
            items.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(m))));
            // Drops the lowest set bit: in word 1, m = 12 yields items 66 and then 67.
            m &= m - 1;
        }
    }
    return true;
}

// Inverts the pixel formula on one axis. With scale 0.5, shift 100 and pixels -100 to 900, the
// quotients are -402 and 1602, and the range is -403 to 1603. echelle must not be zero.
PlageCarte plage_axe(double echelle, std::int32_t decalage, double bas, double haut) {
    // pixel = trunc(u * echelle) + decalage, or u * echelle + decalage:
    // one pixel and one unit of slack on each side cover the truncation and
    // the rounding of the division.
    const double a = (bas - decalage - 1.0) / echelle;
    const double b = (haut - decalage + 1.0) / echelle;
    // A tiny scale can push the quotient past 64 bits, where the cast would be undefined; 4e18
    // also leaves room for the later additions and subtractions.
    auto borne = [](double v) { return std::clamp(v, -4e18, 4e18); };
    return PlageCarte{static_cast<std::int64_t>(std::floor(borne(std::min(a, b)))) - 1,
                      static_cast<std::int64_t>(std::ceil(borne(std::max(a, b)))) + 1};
}

namespace {

// A grid and what it was built from.
struct GrilleGardee {
    GrilleCarte grille;
    // The highest value, with a null address, makes a fresh entry count as out of date.
    std::uint64_t version = ~std::uint64_t{0};
    const void* donnees = nullptr;
    std::size_t taille = 0;
    // Address and size miss a change of coordinates in place, so code that makes one must also
    // change version_listes_carte.
    bool a_jour(const void* d, std::size_t n) const {
        return version == version_listes_carte && donnees == d && taille == n;
    }
    void retient(const void* d, std::size_t n) {
        version = version_listes_carte;
        donnees = d;
        taille = n;
    }
};

// plage_axe divides by the scale, so it has to be positive and finite.
bool vue_utilisable(const VueZoom& v) { return grilles_carte_actives && v.echelle > 0 && std::isfinite(v.echelle); }

} // namespace

// A section is found through either end; one that crosses the box with both ends far outside is
// not looked for. marge is in pixels.
bool sections_pres_de(const VueZoom& v, double marge, std::vector<std::uint32_t>& items) {
    const auto& noeuds = liste_noeuds_sections;
    if (noeuds.size() < kSeuil || !vue_utilisable(v)) return false;
    static GrilleGardee g;
    if (!g.a_jour(noeuds.data(), noeuds.size())) {
        std::vector<std::int32_t> x, y;
        x.reserve(noeuds.size() * 2);
        y.reserve(noeuds.size() * 2);
        for (const Tnoeud_section& n : noeuds) {
            // Both ends are pushed in a row, matching the 2 keys per item given to construit.
            x.push_back(n.x1);
            y.push_back(n.y1);
            x.push_back(n.x2);
            y.push_back(n.y2);
        }
        g.grille.construit(x, y, 2);
        g.retient(noeuds.data(), noeuds.size());
    }
    const PlageCarte px = plage_axe(v.echelle, v.decalage_x, -marge, v.largeur_image + marge);
    const PlageCarte py = plage_axe(v.echelle, v.decalage_y, -marge, v.hauteur_image + marge);
    return g.grille.cherche(px.bas, py.bas, px.haut, py.haut, items);
}

bool segments_pres_de(const VueZoom& v, int couche, double limite, std::vector<std::uint32_t>& items) {
    // Other layers have no grid, and false sends the caller to the full list.
    if (couche < 1 || couche > 2) return false;
    const auto& segments = liste_noeuds_segments[static_cast<std::size_t>(couche)];
    if (segments.size() < kSeuil || !vue_utilisable(v)) return false;
    static GrilleGardee g[3];
    GrilleGardee& gc = g[couche];
    if (!gc.a_jour(segments.data(), segments.size())) {
        std::vector<std::int32_t> x, y;
        x.reserve(segments.size());
        y.reserve(segments.size());
        for (const Tnoeud_segment& s : segments) {
            // Only the start point is a key, so a segment that merely ends near the view is not
            // found by its end.
            x.push_back(s.x1);
            y.push_back(s.y1);
        }
        gc.grille.construit(x, y, 1);
        gc.retient(segments.data(), segments.size());
    }
    // The box runs from -limite to limite around pixel 0 on both axes; the image size plays no
    // part.
    const PlageCarte px = plage_axe(v.echelle, v.decalage_x, -limite, limite);
    const PlageCarte py = plage_axe(v.echelle, v.decalage_y, -limite, limite);
    return gc.grille.cherche(px.bas, py.bas, px.haut, py.haut, items);
}
