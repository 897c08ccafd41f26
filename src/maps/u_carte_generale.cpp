/*
 * Paints the general map from the shared lists of segments, sections and labels, and finds the
 * section nearest to a pixel. Lines are first written down in a PlanDessin, then played on one
 * canvas or, for a whole picture, in bands of rows; both forms must paint in the same order. A
 * full redraw goes from the white frame to the layers, the flood fill, the labels and last the
 * sections. Label fonts pass through the shared fonte_dialogue and coeff_fonte, so drawing labels
 * changes both.
 */
#include "maps/u_carte_generale.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/u_plan_dessin.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/waitcursor.h"

namespace {

constexpr TColor kArgent = 0xC0C0C0;
constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kExterieur = 0x408080;
constexpr int kMaxPointsCouche = 1496;
constexpr int kMaxPointsRun = 1490;

std::int32_t diviseur_carte() { return divide == 0 ? 1 : divide; }

QPoint px(std::int32_t x, std::int32_t y) { return QPoint(pixel_carte(x), pixel_carte(y)); }

bool coordonnees_pleines(const Tnoeud_section& n) { return n.x1 != 0 && n.y1 != 0 && n.x2 != 0 && n.y2 != 0; }

// True when n can lengthen the run being built: it starts exactly where prec ended, has the same
// colour, and the run holds at most 1490 points. The two line passes hand in their own point
// counts, so they may cut a very long run at different sections. A null prec, at the start of a
// walk, opens a new run.
bool continue_run(const Tnoeud_section& n, const Tnoeud_section* prec, std::size_t points) {
    return prec && n.x1 == prec->x2 && n.y1 == prec->y2 && n.couleur == prec->couleur &&
           points <= static_cast<std::size_t>(kMaxPointsRun);
}

} // namespace

// Integer division drops the fraction toward zero: with divide at 46, units 46 to 91 fall on pixel
// 1 and units -45 to 45 all fall on pixel 0.
std::int32_t pixel_carte(std::int32_t unite) { return unite / diviseur_carte(); }

namespace {

// Joins segments that follow each other into polylines. A segment opens a new line when it does
// not start where the last one ended, or when the line already holds 1496 points; the new line
// begins again at x1, y1, so a cut made for length leaves no gap.
void plan_couche_ign(PlanDessin& plan, int couche) {
    if (couche < 1 || couche > 2) return;
    const TColor couleur = couche == 1 ? kNoir : kArgent;
    std::vector<QPoint> points;
    points.reserve(kMaxPointsCouche + 4);
    const Tnoeud_segment* prec = nullptr;
    for (const Tnoeud_segment& s : liste_noeuds_segments[static_cast<std::size_t>(couche)]) {
        const bool suite = prec && s.x1 == prec->x2 && s.y1 == prec->y2 &&
                           points.size() < static_cast<std::size_t>(kMaxPointsCouche);
        if (!suite) {
            if (points.size() > 1) plan.polyligne(points, couleur, 1);
            points.clear();
            points.push_back(px(s.x1, s.y1));
        }
        points.push_back(px(s.x2, s.y2));
        prec = &s;
    }
    // No later segment closes the last line, so it is written here.
    if (points.size() > 1) plan.polyligne(points, couleur, 1);
}

} // namespace

void DESSINE_COUCHE_IGN(Canevas& c, int couche) {
    // Tested here as well as in plan_couche_ign, so that a layer out of range leaves the canvas
    // pen as it was.
    if (couche < 1 || couche > 2) return;
    c.pen_epaisseur = 1;
    c.pen_couleur = couche == 1 ? kNoir : kArgent;
    PlanDessin plan;
    plan_couche_ign(plan, couche);
    plan.joue(c);
}

namespace {

// The same drawing written by pieces of the list at once. A piece begins
// where a section does not continue the one before it (another place or
// colour), so every run lies whole in one piece and is cut where the walk
// of the whole list would cut it. The pieces hold the three kinds of
// shapes apart: all the silver runs, then all the coloured runs, then all
// the dots, each kind in list order, as the one walk paints them.
struct PlansRequetes {
    std::vector<PlanDessin> argent, couleurs, points;
    // The pointers aim into the three vectors, so the struct must outlive the returned list and
    // its vectors must not grow meanwhile. With two pieces the order is silver 0, silver 1, colour
    // 0, colour 1, dots 0, dots 1.
    std::vector<const PlanDessin*> ordre() const {
        std::vector<const PlanDessin*> r;
        for (const auto* genre : {&argent, &couleurs, &points})
            for (const PlanDessin& p : *genre) r.push_back(&p);
        return r;
    }
};

// Writes sections debut to fin - 1 in three passes: silver lines, coloured lines, dots. The three
// plans may be one and the same object, as in plan_requetes, and the order of the passes is then
// the painting order. mince_avant says whether a section of width 1 stands before debut, which the
// piece cannot see by itself.
void morceau_requetes(std::size_t debut, std::size_t fin, bool mince_avant, PlanDessin& argent, PlanDessin& couleurs,
                      PlanDessin& points_unites) {
    const auto& noeuds = liste_noeuds_sections;
    std::vector<QPoint> points;
    points.reserve(kMaxPointsRun + 4);
    {
        const Tnoeud_section* prec = nullptr;
        int couleur_run = -1;
        auto trace = [&] {
            // Runs of other colours are gathered by this walk too but dropped here; the second
            // pass traces them.
            if (couleur_run == kCouleurNonRequetee && points.size() >= 2) argent.polyligne(points, kArgent, 3);
        };
        for (std::size_t i = debut; i < fin; ++i) {
            const Tnoeud_section& n = noeuds[i];
            const bool suite = continue_run(n, prec, points.size());
            if (!suite) {
                trace();
                points.clear();
                couleur_run = n.couleur;
            }
            if (coordonnees_pleines(n) && (n.couleur == kCouleurNonRequetee || n.epaisseur != 3)) {
                if (!suite) points.push_back(px(n.x1, n.y1));
                points.push_back(px(n.x2, n.y2));
            }
            prec = &n;
        }
        trace();
    }
    // Points left from the silver pass would be traced by the first call of the next trace:
    // couleur_run is -1 there, which passes its colour test and would paint them with palette
    // entry 0.
    points.clear();
    {
        // Read when a run is traced, not when it begins: a thin section inside a run thins the
        // whole of that run and the later ones, while runs already traced keep width 3.
        int epaisseur = mince_avant ? 1 : 3;
        const Tnoeud_section* prec = nullptr;
        int couleur_run = -1;
        auto trace = [&] {
            if (points.size() > 1 && couleur_run != kCouleurNonRequetee)
                couleurs.polyligne(points, palette[indice_palette_borne(couleur_run)], epaisseur);
        };
        for (std::size_t i = debut; i < fin; ++i) {
            const Tnoeud_section& n = noeuds[i];
            const bool suite = continue_run(n, prec, points.size());
            if (!suite) {
                trace();
                points.clear();
                couleur_run = n.couleur;
                points.push_back(px(n.x1, n.y1));
            }
            if (n.epaisseur == 1) epaisseur = 1;
            if (coordonnees_pleines(n)) points.push_back(px(n.x2, n.y2));
            prec = &n;
        }
        trace();
    }
    // The range is tested before the table is indexed, so a characteristic outside it gives no
    // dots.
    if (caracteristique_requete >= 0 && caracteristique_requete < kNbCaracteristiques &&
        caracteristiques_unitaires[static_cast<std::size_t>(caracteristique_requete)]) {
        for (std::size_t i = debut; i < fin; ++i) {
            const Tnoeud_section& n = noeuds[i];
            if (n.couleur == kCouleurNonRequetee || n.couleur == kCouleurSansClasse) continue;
            const TColor col = palette[indice_palette_borne(n.couleur)];
            // The box is 8 map units wide before the division. With divide at 46, a section
            // starting at 1000 gets left 996 / 46 = 21 and right 1004 / 46 = 21, so on a
            // small-scale map both sides can fall on one pixel.
            points_unites.ellipse(pixel_carte(n.x1 - 4), pixel_carte(n.y1 - 4), pixel_carte(n.x1 + 4),
                                  pixel_carte(n.y1 + 4), col, 3, col);
        }
    }
}

// What a query redraw paints, in its order: the whole list as one piece.
PlanDessin plan_requetes() {
    PlanDessin plan;
    morceau_requetes(0, liste_noeuds_sections.size(), false, plan, plan, plan);
    return plan;
}

PlansRequetes plans_requetes(std::size_t morceaux) {
    const auto& noeuds = liste_noeuds_sections;
    const std::size_t n = noeuds.size();
    // An empty list gives one empty piece, and there are never more pieces than sections. The
    // inner max keeps the upper limit at 1 or more, as std::clamp needs.
    morceaux = std::clamp<std::size_t>(morceaux, 1, std::max<std::size_t>(1, n));
    // Piece starts: from an even share of the list, on to the first section
    // that does not continue the one before it.
    std::vector<std::size_t> debuts{0};
    for (std::size_t k = 1; k < morceaux; ++k) {
        // For 1000 sections in 4 pieces the even starts are 250, 500 and 750. If a long run pushes
        // the first of them on to 600, the next search begins at 601 rather than 500, so starts
        // strictly grow and no piece is empty.
        std::size_t i = std::max(debuts.back() + 1, n * k / morceaux);
        while (i < n && noeuds[i].x1 == noeuds[i - 1].x2 && noeuds[i].y1 == noeuds[i - 1].y2 &&
               noeuds[i].couleur == noeuds[i - 1].couleur)
            ++i;
        // The run reaches the end of the list: the piece already begun keeps it, and fewer pieces
        // come out than were asked for.
        if (i >= n) break;
        debuts.push_back(i);
    }
    debuts.push_back(n);
    // A thin section thins every coloured run traced after it, in later pieces too.
    const auto premier_mince = static_cast<std::size_t>(
        std::find_if(noeuds.begin(), noeuds.end(), [](const Tnoeud_section& s) { return s.epaisseur == 1; }) -
        noeuds.begin());
    const std::size_t nb = debuts.size() - 1;
    PlansRequetes r;
    // Sized before the parallel part, so each piece fills its own elements and no vector grows
    // while others write.
    r.argent.resize(nb);
    r.couleurs.resize(nb);
    r.points.resize(nb);
    en_parallele(nb, [&](std::size_t k) {
        // The comparison is strict because a piece finds its own thin sections. With the first
        // thin section at 300 and pieces starting at 0, 250 and 500, the third alone is told that
        // one came before.
        morceau_requetes(debuts[k], debuts[k + 1], premier_mince < debuts[k], r.argent[k], r.couleurs[k], r.points[k]);
    });
    return r;
}

void trait_final(Canevas& c) {
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    c.move_to(10, 0);
    c.line_to(0, 0);
}

} // namespace

void dessine_requetes(Canevas& c) {
    waitcursor::Scope sablier;
    plan_requetes().joue(c);
    c.pen_epaisseur = 3;
    trait_final(c);
}

int bandes_requetes() { return bandes_pour(liste_noeuds_sections.size()); } // a point or two a section

void dessine_requetes(QImage& image, int bandes) {
    waitcursor::Scope sablier;
    // Kept in a local because ordre returns pointers into it, which joue_en_bandes reads.
    const PlansRequetes plans = plans_requetes(static_cast<std::size_t>(std::max(bandes, 1)));
    PlanDessin::joue_en_bandes(image, bandes, plans.ordre());
    // Opened after the bands are painted, so that the closing stroke comes last as on a single
    // canvas.
    Canevas c(image);
    trait_final(c);
}

void lit_habillage_texte_fonte(int type) {
    fonte_dialogue = TFonteHabillage{};
    const QString configur = paths::findNoCase(repertoire_application, QStringLiteral("configur.ini"));
    fonte_dialogue = lit_fonte_habillage(configur, type);
    coeff_fonte = lit_coeff_fonte(configur, type);
}

// The colour is carried over from the canvas's former font, not taken from fonte_dialogue; a
// caller that wants the label colour sets it afterwards, as ecrit_etiquettes does.
PoliceCanevas CREE_FONTES(Canevas& c, std::int32_t escapement) {
    if (fonte_dialogue.hauteur == 0) fonte_dialogue.hauteur = 1;
    PoliceCanevas p;
    p.nom = fonte_dialogue.nom;
    p.hauteur = fonte_dialogue.hauteur;
    p.gras = fonte_dialogue.gras;
    p.italique = fonte_dialogue.italique;
    p.souligne = fonte_dialogue.souligne;
    p.barre = fonte_dialogue.barre;
    p.escapement = escapement;
    p.couleur = c.police.couleur;
    c.police = p;
    return p;
}

void ecrit_etiquettes(Canevas& c, const InterrupteursCouches& couches, const std::function<std::int32_t()>& hauteur,
                      const std::function<std::optional<QPoint>(const Tnoeud_texte&)>& place) {
    c.fond_transparent = true;
    for (int type : {kHabillageCommune, kHabillageVoie}) {
        const bool actif = type == kHabillageCommune ? couches.couche_texte_commune : couches.couche_texte_voie;
        if (!actif) continue;
        lit_habillage_texte_fonte(type);
        // Must follow the reading of the font, which would overwrite the height.
        if (hauteur) fonte_dialogue.hauteur = hauteur();
        // Needed because angle starts at 0: a first label at angle 0 would seem unchanged and be
        // written in the font of the previous kind.
        bool premier = true;
        std::int32_t angle = 0;
        for (const Tnoeud_texte& t : liste_noeuds_textes[static_cast<std::size_t>(type)]) {
            const std::optional<QPoint> p = place(t);
            if (!p) continue;
            if (premier || t.angle != angle) {
                CREE_FONTES(c, t.angle);
                c.police.couleur = fonte_dialogue.couleur;
                angle = t.angle;
                premier = false;
            }
            c.text_out(p->x(), p->y(), cp1252::decode(t.texte));
        }
    }
}

void ECRIT_TEXTES(Canevas& c, const InterrupteursCouches& couches) {
    ecrit_etiquettes(c, couches, {}, [](const Tnoeud_texte& t) {
        // The swapped arguments turn y over, since the world's y grows northward and pixels grow
        // downward. With limits 595000 and 4885000 and divide at 46, a label at (620500, 4855500)
        // lies 25500 and 29500 units in, at pixel (554, 641).
        return std::optional<QPoint>(
            QPoint(pixel_carte(num::Offset32(t.x, limite_x)), pixel_carte(num::Offset32(limite_y, t.y))));
    });
}

namespace {

// Everything of the full redraw but the sections.
void cadre_blanc(Canevas& c) {
    c.pen_couleur = kNoir;
    c.pen_epaisseur = 1;
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    c.rectangle(0, 0, c.largeur(), c.hauteur());
}

PlanDessin plan_couches(const InterrupteursCouches& couches) {
    PlanDessin plan;
    // Silver roads go in first so that the black borders lie unbroken over them; the later flood
    // fill stops at black.
    if (couches.couche_routes_ign) plan_couche_ign(plan, 2);
    plan_couche_ign(plan, 1);
    return plan;
}

// Outside the border lines of the territory, then the labels.
void exterieur_et_textes(Canevas& c, const InterrupteursCouches& couches) {
    c.brush_couleur = kExterieur;
    // Runs once the borders are drawn, as they bound the fill, and before labels and sections,
    // whose strokes would otherwise stand in its way.
    c.flood_fill(2, 500, kNoir);
    ECRIT_TEXTES(c, couches);
}

} // namespace

void DESSIN_TOTAL_CARTE(Canevas& c, const InterrupteursCouches& couches) {
    cadre_blanc(c);
    plan_couches(couches).joue(c);
    exterieur_et_textes(c, couches);
    dessine_requetes(c);
}

void DESSIN_TOTAL_CARTE(QImage& image, const InterrupteursCouches& couches) {
    // The white frame covers the picture while the layers are written down.
    std::jthread cadre([&image] {
        Canevas c(image);
        cadre_blanc(c);
    });
    const PlanDessin plan = plan_couches(couches);
    // Both the thread and the bands write to the image, so the frame must be finished before the
    // layers are played.
    cadre.join();
    plan.joue_en_bandes(image, bandes_pour(plan.poids()));
    {
        Canevas c(image);
        exterieur_et_textes(c, couches);
    }
    dessine_requetes(image, bandes_requetes());
}

void MONTRE_GAUGE(std::int64_t position, std::int64_t total, Canevas& boite) {
    if (total == 0) return;
    const int w = boite.largeur();
    const int h = boite.hauteur();
    const double ratio = static_cast<double>(w) / static_cast<double>(total);
    // A box 200 wide with position 100 of 400 is filled to 50 and shows 25 %. The clamp keeps the
    // bar inside the box when the position is negative or beyond the total.
    const int plein = static_cast<int>(std::clamp<std::int64_t>(num::Round(position * ratio), 0, w));
    const bool vide = boite.brush_vide;
    boite.brush_vide = false;
    boite.brush_couleur = 0x00FFFF;
    boite.fill_rect(0, 0, plein, h);
    boite.brush_couleur = kBlanc;
    boite.fill_rect(plein, 0, w, h);
    boite.brush_vide = vide;
    const bool transparent = boite.fond_transparent;
    boite.fond_transparent = true;
    const double part = static_cast<double>(position) / static_cast<double>(total) * 100.0;
    boite.text_out(w / 2 - 10, 0, QString::number(num::Round(part)) + QStringLiteral(" %"));
    boite.fond_transparent = transparent;
}

std::optional<SectionTrouvee> recherche_section(std::int32_t x, std::int32_t y, std::int32_t diviseur) {
    if (diviseur == 0) diviseur = 1;
    t_fonctions_procedures outils;
    std::int64_t meilleur = 10000;
    std::optional<SectionTrouvee> r;
    const double dv = diviseur;
    for (std::size_t i = 0; i < liste_noeuds_sections.size(); ++i) {
        const Tnoeud_section& n = liste_noeuds_sections[i];
        // Every sample lies in the pixel box of the section's ends; a box
        // farther than the best so far cannot win.
        const std::int64_t bx1 = std::min(n.x1, n.x2) / diviseur, bx2 = std::max(n.x1, n.x2) / diviseur;
        const std::int64_t by1 = std::min(n.y1, n.y2) / diviseur, by2 = std::max(n.y1, n.y2) / diviseur;
        const std::int64_t lx = std::max<std::int64_t>({bx1 - x, 0, x - bx2});
        const std::int64_t ly = std::max<std::int64_t>({by1 - y, 0, y - by2});
        // A box at an equal distance is still examined, since a later section must win a tie.
        if (lx + ly > meilleur) continue;

        const double longueur = outils.distance_points(n.x1, n.x2, n.y1, n.y2);
        // Samples lie about 50 units apart, both ends included: a length of 120 gives 2 + 1 = 3
        // steps of 40. The added 1 keeps nb above zero for a section of no length, so the division
        // for f holds.
        const std::int64_t nb = num::Round(longueur / 50.0) + 1;
        const double dx = static_cast<double>(n.x2) - n.x1;
        const double dy = static_cast<double>(n.y2) - n.y1;
        for (std::int64_t k = 0; k <= nb; ++k) {
            const double f = static_cast<double>(k) / static_cast<double>(nb);
            const std::int64_t sx = num::Trunc((n.x1 + dx * f) / dv);
            const std::int64_t sy = num::Trunc((n.y1 + dy * f) / dv);
            const std::int64_t d = std::llabs(sx - x) + std::llabs(sy - y);
            if (d <= meilleur) {
                meilleur = d;
                if (!r) r.emplace();
                r->noeud = i;
                r->numero_enregistrement = n.numero_enregistrement;
            }
        }
    }
    if (!r) return r;
    r->proche = meilleur < 3;
    if (r->proche) {
        for (const Tnoeud_voie& v : liste_noeuds_voies) {
            // Relies on the roads being in growing order of first record. With first records 1, 40
            // and 90, record 57 passes the first two and stops at the third, keeping the second
            // road's name.
            if (r->numero_enregistrement < v.premier_enregistrement) break;
            r->voie = v.nom_voie;
        }
    }
    return r;
}

QStringList remplit_listbox_voies() {
    QStringList voies;
    bool ok = false;
    const QStringList lignes = textfile::readLines(paths::findNoCase(dossier_annee(), QStringLiteral("fichvoie.dat")), &ok);
    if (!ok) return voies;
    for (const QString& l : lignes) {
        const QString nom = l.left(10);
        if (!nom.isEmpty()) voies << nom;
    }
    return voies;
}
