#pragma once
// The altitude profile of a sheet: the altitudes of the section starts
// against the PK, a grid of altitudes, and the PR points as milestones with
// their PK. Paints on a Canevas, so the window, a print and the tests share it.
#include <cstdint>
#include <span>
#include <vector>

#include "core/u_section.h"
#include "maps/u_dessin.h"
#include "maps/u_habillage.h"

struct EchellesProfil {
    std::int64_t z_mini = 0;     // m
    std::int64_t z_maxi = 0;     // m
    double m_par_pixel = 1.0;
    double km_par_pixel = 0.0;   // 0: a sheet without length, drawn at x = 30
    double pk1 = 0.0;

    // Pixel of a PK and of an altitude (saturated to 32 bits).
    std::int32_t x(double pk) const;
    std::int32_t y(std::int64_t z) const; // without the 20-pixel top margin
};

// The range (at least -1000..1000, at least 10 m) and the scales for an
// image of largeur x hauteur pixels.
EchellesProfil echelles_profil(std::span<const Tsection> sections, int largeur, int hauteur);

struct LigneGrille {
    std::int64_t z;
    std::int32_t y; // before the 20-pixel margin
};
// The grid: from the lowest altitude up, a line at each whole altitude whose
// pixel lies at least 21 pixels above the last line drawn (the first one at
// least 21 below the top). Found by search, not by a walk over every metre.
std::vector<LigneGrille> lignes_grille(const EchellesProfil& e);

// The whole picture; nothing but white in an image at most 80 pixels high
// or 40 wide, and nothing but white for a sheet without sections.
void dessine_profil(Canevas& c, std::span<const Tsection> sections, const TFonteHabillage& fonte);
