#pragma once
// A grid over the map points of a big list, so that a view walks only the
// items near it instead of a million. It answers with a superset of the
// items whose key point lies in a box, in list order: the caller applies
// its own exact test to them, so the drawing is the one of a full walk.
#include <cstdint>
#include <vector>

#include "maps/u_vue_zoom.h"

class GrilleCarte {
public:
    // Keys: one or two map points per item (x[k], y[k] for item k / par_item).
    void construit(const std::vector<std::int32_t>& x, const std::vector<std::int32_t>& y, int par_item);
    // Items with a key point within [x1, x2] x [y1, y2] (map units), sorted,
    // each once. False when the box covers most of the grid: walk the list.
    bool cherche(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::vector<std::uint32_t>& items) const;

private:
    std::int64_t x0_ = 0, y0_ = 0, pas_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<std::uint32_t> debuts_; // per cell, into items_ (nx * ny + 1)
    std::vector<std::uint32_t> items_;
    std::uint32_t nb_items_ = 0;
    // One bit an item, all clear between searches: a view's items come out
    // in order by a walk over the bits instead of a sort.
    mutable std::vector<std::uint64_t> marques_;
};

// The map units of one axis whose zoom pixel (truncated, or before
// truncation) can fall within [bas, haut]: a slightly wider range.
struct PlageCarte {
    std::int64_t bas, haut;
};
PlageCarte plage_axe(double echelle, std::int32_t decalage, double bas, double haut);

// Off only in tests that compare with the walk of the whole list.
inline bool grilles_carte_actives = true;

// Items of the opened year near a view, from grids kept until the lists
// change (version_listes_carte, their size or their storage). Lists below
// a few tens of thousands are walked whole.
// Sections with an end within the view grown by `marge` pixels.
bool sections_pres_de(const VueZoom& v, double marge, std::vector<std::uint32_t>& items);
// Segments of a layer whose start has its real pixel within [-limite, limite].
bool segments_pres_de(const VueZoom& v, int couche, double limite, std::vector<std::uint32_t>& items);
