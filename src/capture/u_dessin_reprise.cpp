/*
 * Maps world and map coordinates to image pixels and paints the rework view, the delay tool and
 * the smoothing preview with that mapping. A VueReprise is set up in order: scale, then centre,
 * then actualise_decalages, because each step uses the result of the one before. Background items
 * hold map coordinates and go through the map offsets, while trace points hold world coordinates
 * and go through the origin. The drawing functions share the canvas's pen and brush, so each sets
 * what it needs before it paints.
 */
#include "capture/u_dessin_reprise.h"

#include <algorithm>
#include <cmath>

#include "core/u_fonpro.h"
#include "maps/variables.h"
#include "platform/numbers.h"

namespace {

// Colours hold blue in the high byte and red in the low one: 0x00FFFF is yellow, 0xFF0000 blue.
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kNoir = 0x000000;
constexpr TColor kVertVif = 0x00FF00;
constexpr TColor kJaune = 0x00FFFF;
constexpr TColor kSectionFine = 0x8080FF;
constexpr TColor kBleu = 0xFF0000;
constexpr TColor kRouge = 0x0000FF;

t_fonctions_procedures& fp() {
    static t_fonctions_procedures f;
    return f;
}

// The label point `distance` pixels from a post's pixel toward its long tick.
QPoint point_etiquette(const VueReprise& v, const couche_pr_record& p, int distance) {
    const QPoint a = v.pixel_carte(p.x, p.y);
    const QPoint t = v.pixel_carte(p.x_trait_long, p.y_trait_long);
    double g = fp().gisement(a.x(), a.y(), t.x(), t.y());
    std::int32_t dx = 0, dy = 0;
    // Without a finite bearing dx and dy stay 0, and the label lands on the post's own pixel.
    if (std::isfinite(g)) fp().point_polaire(distance, g, dx, dy);
    return {a.x() + dx, a.y() + dy};
}

// Draws the line from the post to its label point, then the label there. It leaves the pen, brush
// and font colour changed, so callers set their own again afterwards.
void dessine_poteau(Canevas& c, const VueReprise& v, const couche_pr_record& p, TColor couleur, TColor fond, int distance) {
    const QPoint a = v.pixel_carte(p.x, p.y);
    const QPoint e = point_etiquette(v, p, distance);
    c.pen_couleur = couleur;
    c.pen_epaisseur = 1;
    c.move_to(a.x(), a.y());
    c.line_to(e.x(), e.y());
    const bool lente = p.voie_lente || p.bidirectionnelle;
    c.fond_transparent = false;
    c.brush_vide = false;
    c.brush_couleur = fond;
    c.police.couleur = kNoir;
    c.text_out(e.x(), e.y(), (lente ? QStringLiteral("L ") : QStringLiteral("R ")) + QString::number(p.numero_pr));
}

bool dans(const QRect& r, const QPoint& p) { return r.contains(p); }

} // namespace

// World x is map x plus limite_x, and world y is limite_y minus map y. Folding the limits and the
// origin into one offset per axis lets pixel_carte do a single addition. The offsets go stale when
// the origin moves, so call this after each centre.
void VueReprise::actualise_decalages(std::int32_t limite_x, std::int32_t limite_y) {
    decalage_carte_x = num::Offset32(limite_x, origine_vue_x);
    decalage_carte_y = num::Offset32(origine_vue_y, limite_y);
}

// World y grows upward and image y downward, hence the reversed subtraction. With origin (1000,
// 2000) and 2 m per pixel, world (1100, 1900) is pixel (50, 50). The casts to double keep the
// differences from overflowing 32 bits.
QPoint VueReprise::pixel_monde(std::int32_t x, std::int32_t y) const {
    return {num::Round32((static_cast<double>(x) - origine_vue_x) / metres_par_pixel),
            num::Round32((static_cast<double>(origine_vue_y) - y) / metres_par_pixel)};
}

// Map y already grows downward, so both axes are added here.
QPoint VueReprise::pixel_carte(std::int32_t x, std::int32_t y) const {
    return {num::Round32((static_cast<double>(x) + decalage_carte_x) / metres_par_pixel),
            num::Round32((static_cast<double>(y) + decalage_carte_y) / metres_par_pixel)};
}

// Inverse of pixel_monde to the nearest metre: at 0.7 m per pixel, pixel 3 is 2.1 m from the
// origin and gives 2.
std::int32_t VueReprise::monde_x(int px) const { return num::Clamp32(origine_vue_x + num::Round(px * metres_par_pixel)); }
std::int32_t VueReprise::monde_y(int py) const { return num::Clamp32(origine_vue_y - num::Round(py * metres_par_pixel)); }

// The origin is the top-left corner, so half the width goes off x and half the height is added to
// y. For 100 x 50 pixels at 2 m per pixel centred on (1000, 1000) it is (900, 1050).
// metres_par_pixel must be set beforehand.
void VueReprise::centre(double x, double y, int w, int h) {
    origine_vue_x = num::Round32(x - w / 2.0 * metres_par_pixel);
    origine_vue_y = num::Round32(h / 2.0 * metres_par_pixel + y);
}

VueReprise vue_de_feuille(const std::vector<Tsection>& f, std::int32_t nb, int w, int h, std::int32_t limite_x,
                          std::int32_t limite_y) {
    VueReprise v;
    // The box starts on the sheet's first point, not on a fixed seed:
    // southern northings are stored negative.
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    if (nb >= 1 && f.size() > 1) {
        xmin = xmax = f[1].x_debut;
        ymin = ymax = f[1].y_debut;
    }
    for (int k = 1; k <= nb && static_cast<size_t>(k) < f.size(); ++k) {
        const Tsection& s = f[static_cast<size_t>(k)];
        for (const auto& [x, y] : {std::pair{s.x_debut, s.y_debut}, std::pair{s.x_fin, s.y_fin}}) {
            xmin = std::min<double>(xmin, x);
            xmax = std::max<double>(xmax, x);
            ymin = std::min<double>(ymin, y);
            ymax = std::max<double>(ymax, y);
        }
    }
    // A window without a size yet would divide by zero below.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // The sheet may fill 70% of each side, and the axis needing the coarser scale decides. A sheet
    // of 1400 x 300 m in 1000 x 500 pixels needs 2 and about 0.86, so 2 is taken. The last 0.7 is
    // the finest scale, in metres per pixel, and also covers a sheet reduced to one point.
    v.metres_par_pixel = std::max({(xmax - xmin) / (w * 0.7), (ymax - ymin) / (h * 0.7), 0.7});
    if (!std::isfinite(v.metres_par_pixel)) v.metres_par_pixel = 0.7;
    v.centre((xmin + xmax) / 2, (ymin + ymax) / 2, w, h);
    v.actualise_decalages(limite_x, limite_y);
    return v;
}

// Later items cover earlier ones: layer 1, layer 2, the sections, then the posts.
void dessine_couches_reprise(Canevas& c, const VueReprise& v, const QRect& visible) {
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    c.fill_rect(0, 0, c.largeur(), c.hauteur());
    c.pen_epaisseur = 1;
    // Items that follow each other end to start go out as one polyline: a
    // year holds a million background segments.
    std::vector<QPoint> suite;
    suite.reserve(4096);
    // Sends out the polyline gathered so far with the pen as it is now, so it must run before a
    // pen change.
    auto vide = [&] {
        if (suite.size() > 1) c.polyline(suite);
        suite.clear();
    };
    bool enchaine = false;
    std::int32_t fin_x = 0, fin_y = 0;
    QPoint fin_pixel;
    // The view's transform inlined: it runs twice per item of the year.
    const double dx = v.decalage_carte_x, dy = v.decalage_carte_y, m = v.metres_par_pixel;
    // Must give the same pixels as pixel_carte, which places the posts, or posts and lines would
    // drift apart. The range test keeps the cast to int within bounds.
    auto pixel = [m](double u) {
        const double p = u / m;
        if (p > -1e9 && p < 1e9) return static_cast<int>(std::nearbyint(p)); // halves to even, as Round
        return static_cast<int>(num::Round32(p));
    };
    auto trait = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        // An item continues the line when it starts exactly where the last drawn one ended; its
        // first pixel is then already known.
        const bool meme_debut = enchaine && x1 == fin_x && y1 == fin_y;
        const QPoint a = meme_debut ? fin_pixel : QPoint(pixel(x1 + dx), pixel(y1 + dy));
        const QPoint b(pixel(x2 + dx), pixel(y2 + dy));
        // One end inside is enough to keep an item. A dropped item breaks the chain, so the next
        // one starts a new polyline with its own first point.
        if (!dans(visible, a) && !dans(visible, b)) {
            vide();
            enchaine = false;
            return;
        }
        // At 4000 points the line is cut and resumed from the same pixel, which leaves no gap and
        // keeps the buffer within its reserve.
        if (!meme_debut || suite.size() >= 4000) {
            vide();
            suite.push_back(a);
        }
        suite.push_back(b);
        enchaine = true;
        fin_x = x2;
        fin_y = y2;
        fin_pixel = b;
    };
    for (int couche : {1, 2}) {
        c.pen_couleur = couche == 1 ? kVertVif : kNoir;
        // Goes with the emptied buffer: were the chain still on, an item starting at the
        // remembered end would add its end point alone.
        enchaine = false;
        for (const Tnoeud_segment& s : liste_noeuds_segments[static_cast<size_t>(couche)]) trait(s.x1, s.y1, s.x2, s.y2);
        vide();
    }
    enchaine = false;
    for (const Tnoeud_section& s : liste_noeuds_sections) {
        const TColor couleur = s.epaisseur == 1 ? kSectionFine : kJaune;
        if (couleur != c.pen_couleur) {
            vide();
            enchaine = false;
            c.pen_couleur = couleur;
        }
        trait(s.x1, s.y1, s.x2, s.y2);
    }
    vide();
    for (const couche_pr_record& p : liste_noeuds_pr) {
        // The post's own pixel decides, even where its label would reach into the visible part.
        if (!dans(visible, v.pixel_carte(p.x, p.y))) continue;
        const bool lente = p.voie_lente || p.bidirectionnelle;
        dessine_poteau(c, v, p, lente ? kBleu : kVertVif, lente ? kBleu : kVertVif, lente ? 120 : 80);
    }
}

double dessine_trace_reprise(Canevas& c, const VueReprise& v, const EtatReprise& r) {
    c.pen_couleur = kRouge;
    c.pen_epaisseur = 1;
    std::vector<QPoint> pts;
    pts.reserve(static_cast<size_t>(std::max(0, r.nb_points)));
    // Trace points are numbered from 1 and held in world coordinates, hence pixel_monde.
    for (int i = 1; i <= r.nb_points; ++i) pts.push_back(v.pixel_monde(r.point(i).x, r.point(i).y));
    if (pts.size() >= 2) c.polyline(pts);
    return longueur_trace(r);
}

QString legende_longueurs(double gps, double odometre) {
    return QStringLiteral("Longueurs (GPS: ") + num::grouped(gps, 0) + QStringLiteral(" m") +
           QStringLiteral(" Odomètre: ") + num::grouped(odometre, 0) + QStringLiteral(" m)");
}

void dessine_pr_fictifs(Canevas& c, const VueReprise& v, const std::vector<couche_pr_record>& pr, const EtatReprise& r,
                        const BarresGlissage& barres) {
    for (const couche_pr_record& p : pr) dessine_poteau(c, v, p, kNoir, kRouge, 40);
    int a = 0;
    // Finds the last point before the first bar. With points at 0, 50, 100, 150 and 200 m and bars
    // at 120 and 170, a is 3 and the thick line runs from 100 to 150 m.
    for (int i = 1; i <= r.nb_points; ++i)
        if (r.point(i).distance < barres.debut) a = i;
    // With no point before the bar, the line starts at the first point.
    a = std::max(a, 1);
    if (r.nb_points < 1) return;
    c.pen_couleur = kRouge;
    c.pen_epaisseur = 6;
    const QPoint depart = v.pixel_monde(r.point(a).x, r.point(a).y);
    c.move_to(depart.x(), depart.y());
    for (int i = a + 1; i <= r.nb_points; ++i) {
        if (r.point(i).distance > barres.fin) continue;
        const QPoint q = v.pixel_monde(r.point(i).x, r.point(i).y);
        c.line_to(q.x(), q.y());
    }
    c.pen_epaisseur = 1;
}

void dessine_bande_pr(Canevas& c, const std::vector<couche_pr_record>& pr, double pk0, double echelle) {
    c.fond_transparent = true;
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    c.fill_rect(0, 0, c.largeur(), c.hauteur());
    const int demi = c.text_height(QStringLiteral("A")) / 2;
    for (const couche_pr_record& p : pr) {
        // pk and pk0 are in km and echelle in metres per pixel, so echelle must not be 0. Post
        // 12.5 with pk0 12 and 5 m per pixel lies at 500 / 5 + 12 = 112; position_bande_pr turns
        // 112 back into 12500 m.
        const int y = num::Round32((static_cast<double>(p.pk) - pk0) * 1000.0 / echelle) + 12;
        c.pen_couleur = kNoir;
        c.pen_epaisseur = 1;
        c.move_to(20, y);
        c.line_to(c.largeur(), y);
        c.police.couleur = kRouge;
        c.text_out(0, y - demi, QString::number(p.numero_pr));
    }
    c.fond_transparent = false;
}

std::int64_t position_bande_pr(int y, double pk0, double echelle) { return num::Round((y - 12) * echelle + pk0 * 1000.0); }

void dessine_poignee(Canevas& c) {
    c.pen_couleur = kBleu;
    c.pen_epaisseur = 1;
    c.brush_vide = false;
    c.brush_couleur = kBleu;
    c.ellipse(5, 5, 11, 11);
    c.move_to(0, 8);
    c.line_to(16, 8);
    c.move_to(8, 0);
    c.line_to(8, 16);
    // The ring is drawn with an empty brush, since a filled one would cover the disc and the
    // cross.
    c.brush_vide = true;
    c.ellipse(0, 0, 16, 16);
    c.brush_vide = false;
}

void dessine_apercu_bezier(Canevas& c, int n) {
    EtatReprise r;
    std::vector<QPoint> echantillon;
    for (int i = 1; i <= 27; ++i) echantillon.emplace_back(12 * i, i == 14 ? 370 : 10);
    n = std::clamp(n, 2, kMaxPointsBezier);
    // Centres the window on sample 14: n = 5 gives samples 12 to 16. The indexes stay within the
    // 27 samples as long as kMaxPointsBezier is no more than 27.
    const int premier = 14 - n / 2;
    r.nb_points_bezier = n;
    // Slot 0 holds n - 1 and the points sit in 1..n, whereas the smoothed points are read back
    // from 0.
    r.x_bezier[0] = n - 1;
    for (int q = 1; q <= n; ++q) {
        r.x_bezier[static_cast<size_t>(q)] = echantillon[static_cast<size_t>(premier + q - 2)].x();
        r.y_bezier[static_cast<size_t>(q)] = echantillon[static_cast<size_t>(premier + q - 2)].y();
    }
    CALCULE_BEZIER(r);
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    c.fill_rect(0, 0, c.largeur(), c.hauteur());
    c.pen_couleur = kBleu;
    c.pen_epaisseur = 1;
    c.polyline(echantillon);
    for (const QPoint& p : echantillon) point_epais(c, p.x(), p.y(), 5, kNoir);
    for (int q = 0; q < n; ++q) point_epais(c, r.x_lisse[static_cast<size_t>(q)], r.y_lisse[static_cast<size_t>(q)], 5, kRouge);
}

// Puts the pen and brush back as it found them, so it can be called in the middle of another
// drawing.
void point_epais(Canevas& c, int x, int y, int largeur, TColor couleur) {
    // A stroke of no length with a wide pen: a disc of that width.
    const TColor pen = c.pen_couleur, brosse = c.brush_couleur;
    const int epaisseur = c.pen_epaisseur;
    const bool vide = c.brush_vide;
    c.pen_couleur = couleur;
    c.pen_epaisseur = 1;
    c.brush_couleur = couleur;
    c.brush_vide = false;
    // Adding the full largeur to the left edge keeps odd sizes exact: 5 at x = 10 spans 8 to 13.
    const int a = largeur / 2;
    c.ellipse(x - a, y - a, x - a + largeur, y - a + largeur);
    c.pen_couleur = pen;
    c.brush_couleur = brosse;
    c.pen_epaisseur = epaisseur;
    c.brush_vide = vide;
}
