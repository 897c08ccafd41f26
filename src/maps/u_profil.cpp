/*
 * Draws the lengthwise profile of a run of sections, altitude upward and pk to the right.
 * echelles_profil() derives a scale for each axis from the sections and the canvas size,
 * lignes_grille() picks the grid altitudes from them, and dessine_profil() paints background,
 * grid, profile and PR markers in that order, later shapes covering earlier ones. Sections must
 * come in pk order, since the first and last give the ends of the axis.
 */
#include "maps/u_profil.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace {

constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kArgent = 0xC0C0C0;
constexpr TColor kRouge = 0x0000FF;
constexpr TColor kJaunePale = 0x80FFFF;

PoliceCanevas police(const TFonteHabillage& f, std::int32_t escapement) {
    PoliceCanevas p;
    p.nom = f.nom;
    p.hauteur = 12;
    p.gras = f.gras;
    p.italique = f.italique;
    p.souligne = f.souligne;
    p.barre = f.barre;
    p.escapement = escapement;
    p.couleur = kNoir;
    return p;
}

} // namespace

std::int32_t EchellesProfil::x(double pk) const {
    // The negated test catches NaN as well. Without a usable scale every point falls on the left
    // margin, 30; at 0.01 km per pixel, 1.5 km past pk1 gives 180.
    if (!(km_par_pixel > 0) || !std::isfinite(km_par_pixel)) return 30;
    return num::Clamp32(num::Round((pk - pk1) / km_par_pixel) + 30);
}

std::int32_t EchellesProfil::y(std::int64_t z) const {
    return num::Round32(static_cast<double>(z_maxi - z) / m_par_pixel);
}

EchellesProfil echelles_profil(std::span<const Tsection> sections, int largeur, int hauteur) {
    EchellesProfil e;
    e.z_mini = 1000;
    e.z_maxi = -1000;
    for (const Tsection& s : sections) {
        e.z_mini = std::min<std::int64_t>({e.z_mini, s.z_debut, s.z_fin});
        e.z_maxi = std::max<std::int64_t>({e.z_maxi, s.z_debut, s.z_fin});
    }
    // A level road at 250 gets the range 250 to 260, which keeps m_par_pixel above 0 for the
    // division in y().
    if (e.z_maxi - e.z_mini < 10) e.z_maxi = e.z_mini + 10;
    e.m_par_pixel = static_cast<double>(e.z_maxi - e.z_mini) / std::max(1, hauteur - 80);
    if (!sections.empty()) {
        e.pk1 = sections.front().pk_debut;
        const double pkn = sections.back().pk_fin;
        // The 40 pixels are margins, 30 on the left and 10 on the right: 6 km over a width of 640
        // gives 0.01, and the last point falls at 630.
        const double k = (pkn - e.pk1) / std::max(1, largeur - 40);
        e.km_par_pixel = std::isfinite(k) && k > 0 ? k : 0.0;
    }
    return e;
}

std::vector<LigneGrille> lignes_grille(const EchellesProfil& e) {
    std::vector<LigneGrille> r;
    // y falls as z rises. The first line is the lowest altitude when it lies
    // 21 pixels or more below the top; each next one the lowest altitude
    // whose pixel lies 21 or more above the last.
    std::int64_t z = e.z_mini;
    if (e.y(z) < 21) return r;
    for (;;) {
        const std::int32_t y = e.y(z);
        r.push_back({z, y});
        const std::int64_t cible = static_cast<std::int64_t>(y) - 21;
        if (cible < 0 || z >= e.z_maxi || e.y(e.z_maxi) > cible) break;
        // y(z) is past the target and y(z_maxi) is not, so an answer exists, and bisection finds
        // it because y never grows with z. With z_maxi at 200 and 0.5 m per pixel, z = 0 lies at
        // 400, the target is 379 and the search ends on 11, at 378.
        std::int64_t bas = z + 1, haut = e.z_maxi; // the answer lies in [bas, haut]
        while (bas < haut) {
            const std::int64_t milieu = bas + (haut - bas) / 2;
            if (e.y(milieu) <= cible) haut = milieu;
            else bas = milieu + 1;
        }
        z = bas;
    }
    return r;
}

void dessine_profil(Canevas& c, std::span<const Tsection> sections, const TFonteHabillage& fonte) {
    const int largeur = c.largeur();
    const int hauteur = c.hauteur();
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    c.fill_rect(0, 0, largeur, hauteur);
    if (hauteur <= 80 || largeur <= 40 || sections.empty()) return;
    const EchellesProfil e = echelles_profil(sections, largeur, hauteur);

    // Altitude grid.
    c.pen_couleur = kArgent;
    c.pen_epaisseur = 1;
    c.police = police(fonte, 0);
    c.fond_transparent = false;
    c.brush_couleur = kBlanc;
    for (const LigneGrille& l : lignes_grille(e)) {
        c.pen_couleur = kArgent;
        for (int x = 0; x < largeur; x += 2) c.pixel(x, l.y + 20, kArgent); // dotted
        c.text_out(0, l.y + 14, QString::number(l.z));
    }

    // The profile.
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    std::vector<QPoint> points;
    points.reserve(sections.size() + 1);
    points.emplace_back(30, e.y(sections.front().z_debut) + 20);
    for (std::size_t i = 1; i < sections.size(); ++i)
        points.emplace_back(e.x(sections[i].pk_debut), e.y(sections[i].z_debut) + 20);
    points.emplace_back(e.x(sections.back().pk_fin), e.y(sections.back().z_fin) + 20);
    c.polyline(points);

    // PR points.
    c.brush_couleur = kJaunePale;
    for (const Tsection& s : sections) {
        if (s.point_pr != 1) continue;
        const std::int32_t X = e.x(s.pk_debut);
        for (int y = 0; y < hauteur - 40; y += 2) c.pixel(X, y, kArgent);
        c.pen_couleur = kNoir;
        c.brush_vide = false;
        c.brush_couleur = kRouge;
        // The two end points are the top corners of the box and cut the ellipse near row 9, so the
        // red cap meets the white rectangle, which is drawn after it from row 8.
        c.chord(X - 15, 60, X + 15, 0, X + 15, 0, X - 15, 0);
        c.brush_couleur = kBlanc;
        c.rectangle(X - 10, 8, X + 10, 22);
        c.police = police(fonte, 0);
        c.fond_transparent = false;
        const QString numero = QString::number(s.pr);
        // Truncated where x() rounds, so the number may be centred one pixel left of the marker:
        // an offset of 12.6 pixels gives 42 here and 43 in X.
        const std::int32_t xt = e.km_par_pixel > 0 ? num::Clamp32(num::Trunc((s.pk_debut - e.pk1) / e.km_par_pixel + 30)) : 30;
        c.text_out(xt - c.text_width(numero) / 2, 9, numero);
        c.police = police(fonte, 900);
        c.brush_couleur = kArgent;
        c.text_out(X - 5, hauteur - 1, num::fixed(s.pk_debut, 3));
    }
}
