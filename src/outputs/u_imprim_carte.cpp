/*
 * Paints a map element onto a canvas in a fixed order, so that later steps cover earlier ones.
 * print_carte builds one PlacementCarte per call, and each step asks it for target pixels,
 * dropping whatever it reports as out of range. The line layers and sections go through Chaine,
 * which gathers touching pieces before drawing them. The road data, palette, divide and dialog
 * font are shared globals, and pen, brush and font settings stay on the canvas from one step to
 * the next: dessine_couche, for one, draws with the pen its caller has set.
 */
#include "outputs/u_imprim_carte.h"

#include <cmath>
#include <vector>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "outputs/u_imprim.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"

namespace {

constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kArgent = 0xC0C0C0;
constexpr TColor kRouge = 0x0000FF;
constexpr std::uint8_t kCouleurNonRequete = 13;
constexpr std::uint8_t kCouleurFiltree = 14;
// Far beyond any page, yet well inside the painter's integer coordinates.
constexpr double kPorteeLibre = 1e8;

// Zero, negative, infinite and NaN divisors become 1, so PlacementCarte and print_carte can divide
// by the result without a check.
double diviseur_positif(double d) { return std::isfinite(d) && d > 0 ? d : 1.0; }

// Consecutive pieces joined into polylines of at most kPointsPolyligne points.
class Chaine {
public:
    explicit Chaine(Canevas& c) : c_(c) { pts_.reserve(kPointsPolyligne); }
    // A piece from a to b (source points sa, sb). False when it is out of range.
    void ajoute(QPoint sa, QPoint sb, const std::optional<QPoint>& a, const std::optional<QPoint>& b, int couleur) {
        // A piece with an unplaced end is dropped and ends the chain. Clearing suite_ makes the
        // next piece start afresh with both its points, even where it touches the dropped one.
        if (!a || !b) {
            trace();
            suite_ = false;
            return;
        }
        // Pieces are joined when their source points match, not their target pixels, so distinct
        // roads that round to the same pixel stay apart. A full polyline or a new colour restarts
        // from a, which leaves no gap in the line.
        if (suite_ && sa == fin_ && couleur == couleur_ && static_cast<int>(pts_.size()) < kPointsPolyligne) {
            pts_.push_back(*b);
        } else {
            trace();
            pts_.push_back(*a);
            pts_.push_back(*b);
        }
        suite_ = true;
        fin_ = sb;
        couleur_ = couleur;
    }
    void trace() {
        if (pts_.size() >= 2) {
            // ajoute calls trace before storing the new piece's colour, so couleur_ still belongs
            // to the points about to be drawn.
            if (avant_trace) avant_trace(couleur_);
            c_.polyline(pts_);
            ++polylignes;
        }
        pts_.clear();
    }
    std::function<void(int)> avant_trace;
    int polylignes = 0;

private:
    Canevas& c_;
    std::vector<QPoint> pts_;
    bool suite_ = false;
    QPoint fin_;
    int couleur_ = -1;
};

} // namespace

PlacementCarte::PlacementCarte(const ElementCarteImprime& el, double e, const VueZoomImprimee* vue)
    : tag_(el.tag), e_(e), d_(diviseur_positif(el.diviseur)), X_(el.X), Y_(el.Y), divide_(divide > 0 ? divide : 1) {
    // The zoom formulas need both tag 7 and a view; every other case is treated as tag 1, whatever
    // tag the element carried.
    if (tag_ == 7 && vue) {
        echelle_ = vue->echelle;
        zoom_ = vue->zoom;
        cx_ = vue->centre_x;
        cy_ = vue->centre_y;
        // Integer halves: an image 801 wide gives 400.
        demi_w_ = vue->largeur_image / 2;
        demi_h_ = vue->hauteur_image / 2;
        facteur_ = zoom_ / divide_ / d_ * e_;
        k_ = e_ * zoom_ / d_;
    } else {
        tag_ = 1;
        facteur_ = 1.0 / divide_ / d_ * e_;
        k_ = e_ / d_;
    }
}

double PlacementCarte::x_reel(double x) const {
    // The view's centre lands in the middle of the image, then the page offset and scale apply.
    // With x 400, echelle_ 0.5, cx_ 100, zoom_ 2, demi_w_ 300, d_ 2, X_ 10 and e_ 3: 200 - 200 +
    // 300 = 300, halved to 150, moved to 160, scaled to 480.
    if (tag_ == 7) return ((x * echelle_ - cx_ * zoom_ + demi_w_) / d_ + X_) * e_;
    return (x / divide_ / d_ + X_) * e_;
}

double PlacementCarte::y_reel(double y) const {
    if (tag_ == 7) return ((y * echelle_ - cy_ * zoom_ + demi_h_) / d_ + Y_) * e_;
    return (y / divide_ / d_ + Y_) * e_;
}

std::optional<QPoint> PlacementCarte::place(double x, double y) const {
    const double rx = x_reel(x), ry = y_reel(y);
    auto dans = [](double v) { return v > -kPorteeImpression && v < kPorteeImpression; };
    if (tag_ == 7) {
        // 63999.6 passes here and rounds to 64000, while the general map below rounds first and
        // refuses the same value.
        if (!dans(rx) || !dans(ry)) return std::nullopt;
        return QPoint(static_cast<int>(num::Round(rx)), static_cast<int>(num::Round(ry)));
    }
    if (!num::within(rx, kPorteeLibre) || !num::within(ry, kPorteeLibre)) return std::nullopt;
    const double px = std::nearbyint(rx), py = std::nearbyint(ry);
    if (!dans(px) || !dans(py)) return std::nullopt;
    return QPoint(static_cast<int>(px), static_cast<int>(py));
}

std::optional<QPoint> PlacementCarte::place_libre(double x, double y) const {
    const double rx = x_reel(x), ry = y_reel(y);
    if (!num::within(rx, kPorteeLibre) || !num::within(ry, kPorteeLibre)) return std::nullopt;
    return QPoint(static_cast<int>(num::Round(rx)), static_cast<int>(num::Round(ry)));
}

namespace {

// A font height from the dialog's, grown and kept within reason (0 becomes -1).
std::int32_t hauteur_grandie(double h) {
    if (!std::isfinite(h)) return -1;
    // Clamping comes first, so that the rounding works on a moderate number. A height of 0.3
    // rounds to 0 and comes back as -1; negative heights keep their sign.
    const std::int32_t r = num::Round32(std::clamp(h, -1e6, 1e6));
    return r == 0 ? -1 : r;
}

void dessine_couche(Canevas& c, const PlacementCarte& P, const std::vector<Tnoeud_segment>& segments) {
    Chaine ch(c);
    for (const Tnoeud_segment& s : segments)
        ch.ajoute(QPoint(s.x1, s.y1), QPoint(s.x2, s.y2), P.place(s.x1, s.y1), P.place(s.x2, s.y2), 0);
    ch.trace();
}

// The whole list is drawn twice, first in black and then in colour with a thinner pen. With m at
// 38 the pens are 14 and 10 wide, which leaves about 2 pixels of black on each side. Doing both
// passes section by section would let one section's casing cover the colour of its neighbour.
void dessine_sections(Canevas& c, const PlacementCarte& P, int m) {
    for (int passe = 0; passe < 2; ++passe) {
        Chaine ch(c);
        ch.avant_trace = [&](int couleur) {
            if (passe == 0) {
                c.pen_couleur = kNoir;
                c.pen_epaisseur = num::Round32(m / 2.8);
            } else {
                c.pen_couleur = palette[static_cast<std::size_t>(std::clamp(couleur, 0, kTaillePalette - 1))];
                c.pen_epaisseur = num::Round32(m / 3.8);
            }
        };
        for (const Tnoeud_section& n : liste_noeuds_sections)
            ch.ajoute(QPoint(n.x1, n.y1), QPoint(n.x2, n.y2), P.place(n.x1, n.y1), P.place(n.x2, n.y2), n.couleur);
        ch.trace();
    }
}

void dessine_points_unitaires(Canevas& c, const PlacementCarte& P) {
    const int car = caracteristique_requete;
    // The index is checked before it is used, and nothing is drawn unless the queried
    // characteristic is flagged as unitary.
    if (car < 0 || car >= kNbCaracteristiques || !caracteristiques_unitaires[static_cast<std::size_t>(car)]) return;
    c.pen_epaisseur = 8;
    c.brush_vide = false;
    for (const Tnoeud_section& n : liste_noeuds_sections) {
        // The dot sits on the section's first point, yet both ends must be in range for it to
        // appear.
        if (!P.place(n.x1, n.y1) || !P.place(n.x2, n.y2)) continue;
        // Sections of these two colours keep the line drawn by dessine_sections but get no dot.
        if (n.couleur == kCouleurNonRequete || n.couleur == kCouleurFiltree) continue;
        // The box is 8 map units wide around the point, so the dot grows and shrinks with the map.
        const auto a = P.place(n.x1 - 4.0, n.y1 - 4.0);
        const auto b = P.place(n.x1 + 4.0, n.y1 + 4.0);
        if (!a || !b) continue;
        const TColor col = palette[std::min<std::size_t>(n.couleur, kTaillePalette - 1)];
        c.pen_couleur = col;
        c.brush_couleur = col;
        c.ellipse(a->x(), a->y(), b->x(), b->y());
    }
    c.pen_couleur = kNoir;
}

void dessine_textes(Canevas& c, const PlacementCarte& P, int tag, const InterrupteursCouches& sw) {
    // The height is passed as a function, so fonte_dialogue and coeff_fonte are read when it is
    // called and not at this point.
    ecrit_etiquettes(
        c, sw, [&] { return hauteur_grandie(fonte_dialogue.hauteur * coeff_fonte * P.k()); },
        [&](const Tnoeud_texte& t) {
            const double x = static_cast<double>(t.x) - limite_x;
            // Label ordinates run the opposite way to the map's: with limite_y at 5000, a label at
            // 4200 is placed at 800.
            const double y = static_cast<double>(limite_y) - t.y;
            return tag == 7 ? P.place(x, y) : P.place_libre(x, y);
        });
}

void dessine_pr(Canevas& c, const PlacementCarte& P, int tag, const InterrupteursCouches& sw) {
    if (!sw.couche_pr_plus && !sw.couche_pr_moins) return;
    // When divide is 2, the whole sign and its lettering shrink to a quarter.
    const double f = divide == 2 ? 0.25 : 1.0;
    lit_habillage_texte_fonte(3);
    fonte_dialogue.hauteur = 8;
    CREE_FONTES(c, 0);
    const double limite = 150.0 * P.facteur();
    // Grows the font until "999" is as wide as 150 map units on the target, and keeps the first
    // size that reaches it. The measure changes the canvas font at each try, so the final height
    // has to be set again afterwards.
    const int h = taille_croissante(
        [&](int hh) {
            c.police.hauteur = hh;
            return c.text_width(QStringLiteral("999"));
        },
        8, limite, false);
    c.police.hauteur = std::max(1, num::Round32(h * f));
    c.police.couleur = kNoir;
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    c.fond_transparent = true;
    const int demi_a = c.text_height(QStringLiteral("A")) / 2;
    for (const couche_pr_record& pr : liste_noeuds_pr) {
        if (pr.voie_lente != 1 && pr.bidirectionnelle != 1) continue;
        // A post whose sens is neither 0 nor 1 is not drawn, whichever layers are on.
        if (!(pr.sens == 0 ? sw.couche_pr_plus : pr.sens == 1 ? sw.couche_pr_moins : 0)) continue;
        // The zoom map draws the short tick but tests the far end of the long one.
        if (tag == 7 && (!P.place(pr.x, pr.y) || !P.place(pr.x_trait_long, pr.y_trait_long))) continue;
        const double hx = tag == 7 ? pr.x_trait_court : pr.x_trait_long;
        const double hy = tag == 7 ? pr.y_trait_court : pr.y_trait_long;
        const auto pied = P.place_libre(pr.x, pr.y);
        const auto tete = P.place_libre(hx, hy);
        // The box of the red chord reaches 120 units above the tick's head. The white rectangle,
        // drawn later, covers from 70 above to 80 below, so at full size red shows only in the top
        // 50 units.
        const auto c1 = P.place_libre(hx - 100 * f, hy - 120 * f);
        const auto c2 = P.place_libre(hx + 100 * f, hy);
        const auto r1 = P.place_libre(hx - 100 * f, hy - 70 * f);
        const auto r2 = P.place_libre(hx + 100 * f, hy + 80 * f);
        const auto g = P.place_libre(hx - 100 * f, hy);
        // All the points are needed before the first stroke, so a post is drawn whole or not at
        // all.
        if (!pied || !tete || !c1 || !c2 || !r1 || !r2 || !g) continue;
        c.brush_vide = false;
        c.brush_couleur = kNoir;
        c.move_to(pied->x(), pied->y());
        c.line_to(tete->x(), tete->y());
        c.brush_couleur = kRouge;
        c.chord(c1->x(), c1->y(), c2->x(), c2->y(), c2->x(), c2->y(), g->x(), g->y());
        c.brush_couleur = kBlanc;
        c.rectangle(r1->x(), r1->y(), r2->x(), r2->y());
        c.brush_vide = true;
        const QString n = QString::number(pr.numero_pr);
        c.text_out(tete->x() - c.text_width(n) / 2, tete->y() - demi_a, n);
    }
    c.brush_vide = false;
}

} // namespace

// The canvas font is restored before returning, but fonte_dialogue keeps the grown height.
int mesure_bordure(Canevas& c, double k) {
    lit_habillage_texte_fonte(3);
    double h = static_cast<double>(hauteur_grandie(fonte_dialogue.hauteur * k));
    // A grown height of 40 drops to 8 here; the measure narrows with it, and so do the section
    // pens derived from it.
    if (divide > 100) h = static_cast<double>(hauteur_grandie(h / 5.0));
    fonte_dialogue.hauteur = hauteur_grandie(h);
    const PoliceCanevas avant = c.police;
    CREE_FONTES(c, 0);
    const int m = c.text_width(QStringLiteral("-----"));
    c.police = avant;
    return m;
}

bool print_carte(Canevas& c, double largeur_cible, std::int32_t largeur_page, const ElementCarteImprime& el,
                 const InterrupteursCouches& couches_generale, const VueZoomImprimee* vue, double* echelle_impression) {
    const double e = echelle_cible(largeur_cible, largeur_page);
    if (echelle_impression) *echelle_impression = e;
    const bool zoom = el.tag == 7;
    // This case fails without a message, after *echelle_impression has already been set.
    if (zoom && !vue) return false;
    const InterrupteursCouches& sw = zoom ? vue->couches : couches_generale;
    const PlacementCarte P(el, e, vue);

    if (zoom) {
        const double d = diviseur_positif(el.diviseur);
        const double l = el.X * e, t = el.Y * e;
        const double r = (el.X + vue->largeur_image / d) * e, b = (el.Y + vue->hauteur_image / d) * e;
        auto dans = [](double v) { return v > -kPorteeImpression && v < kPorteeImpression; };
        // The test on rounded edges demands at least one pixel each way: edges at 10.1 and 10.4
        // both round to 10 and are refused.
        const bool possible = dans(l) && dans(t) && dans(r) && dans(b) && std::nearbyint(r) > std::nearbyint(l) &&
                              std::nearbyint(b) > std::nearbyint(t);
        if (!possible) {
            msg::Message m;
            m.icon = msg::Icon::Warning;
            m.text = QStringLiteral("Super Zoom non imprimable, diminuez sa taille ");
            msg::service().show(m);
            return false;
        }
        // QRect counts its last pixel as inside, hence the -1. Edges 10 and 110 give right() 109
        // and a width of 100; the rectangle call below adds the 1 back.
        const QRect R(QPoint(static_cast<int>(std::nearbyint(l)), static_cast<int>(std::nearbyint(t))),
                      QPoint(static_cast<int>(std::nearbyint(r)) - 1, static_cast<int>(std::nearbyint(b)) - 1));
        c.clip(R);
        c.pen_couleur = kNoir;
        c.pen_epaisseur = 4;
        c.brush_vide = false;
        c.brush_couleur = kBlanc;
        c.rectangle(R.left(), R.top(), R.right() + 1, R.bottom() + 1);
    }

    c.pen_epaisseur = 1;
    if (sw.couche_routes_ign) {
        c.pen_couleur = kArgent;
        c.pen_epaisseur = 1;
        dessine_couche(c, P, liste_noeuds_segments[2]);
    }
    c.pen_couleur = kNoir;
    // A scale of 24 gives a 3-pixel pen; small scales stay at 1.
    c.pen_epaisseur = std::max(1, num::Round32(e / 8.0));
    dessine_couche(c, P, liste_noeuds_segments[1]);

    // The road-label font is read once: it does not change during a call.
    const int m = mesure_bordure(c, P.k());
    dessine_sections(c, P, m);
    dessine_points_unitaires(c, P);
    dessine_textes(c, P, el.tag, sw);
    dessine_pr(c, P, el.tag, sw);

    // The failing returns all come before c.clip, so a clip once set is always lifted here.
    if (zoom) c.sans_clip();
    return true;
}
