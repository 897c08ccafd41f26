#include "maps/u_dessin_zoom.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "maps/u_carte_generale.h"
#include "maps/u_index_carte.h"
#include "maps/u_plan_dessin.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/record_file.h"

namespace {

constexpr TColor kNoir = 0x000000;
constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kGris = 0x808080;
constexpr TColor kJaune = 0x00FFFF;
constexpr int kMaxPoints = 1496;
constexpr double kLimiteCouche = 1600.0;
constexpr int kCouleurZoomMaxi = 27;

// The road-label font (already read) at a given height, escapement 0, made current.
void fonte_voie(Canevas& c, std::int32_t hauteur) {
    fonte_dialogue.hauteur = hauteur;
    CREE_FONTES(c, 0);
}

std::int32_t hauteur_bornee(double h) {
    // A label font of a few thousand pixels already fills the picture.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(num::Round(h), -30000, 30000));
}

} // namespace

ListeVisible selectionne_sections_visibles(const VueZoom& v) {
    ListeVisible r;
    const auto& noeuds = liste_noeuds_sections;
    auto visible = [&](const Tnoeud_section& n) {
        return v.dans_marge(v.pixel(n.x1, n.y1)) || v.dans_marge(v.pixel(n.x2, n.y2));
    };
    std::vector<std::uint32_t> proches;
    if (sections_pres_de(v, VueZoom::kMarge, proches)) {
        for (std::uint32_t i : proches)
            if (visible(noeuds[i])) r.push_back(i);
        return r;
    }
    for (std::size_t i = 0; i < noeuds.size(); ++i)
        if (visible(noeuds[i])) r.push_back(static_cast<std::uint32_t>(i));
    return r;
}

TColor couleur_zoom(int couleur) { return palette[static_cast<std::size_t>(std::clamp(couleur, 0, kCouleurZoomMaxi))]; }

PlumesSections plumes_sections(const VueZoom& v) {
    QImage essai(1, 1, QImage::Format_RGB32);
    Canevas c(essai);
    lit_habillage_texte_fonte(kHabillageVoie);
    double h = fonte_dialogue.hauteur * v.zoom;
    if (v.diviseur > 100) h /= 3.5;
    fonte_voie(c, hauteur_bornee(h));
    const int w = c.text_width(QStringLiteral("-----"));
    PlumesSections p;
    p.gaine = static_cast<int>(num::Round(w / 2.8));
    p.coeur = static_cast<int>(num::Round(w / 3.8));
    return p;
}

namespace {

// A layer's segments near the view, in list order, walked by pieces on
// several threads. A piece begins at a kept segment that does not start
// where the kept one before it ends: there the walk of the whole list
// begins a new polyline whatever its length, so every polyline lies whole
// in one piece and is cut where that walk cuts it.
struct ParcoursCouche {
    const std::vector<Tnoeud_segment>* segments = nullptr;
    std::vector<std::uint32_t> proches;
    bool par_grille = false;
    std::size_t taille() const { return par_grille ? proches.size() : segments->size(); }
    const Tnoeud_segment& operator[](std::size_t k) const { return (*segments)[par_grille ? proches[k] : k]; }
};

bool segment_garde(const VueZoom& v, const Tnoeud_segment& s) {
    const double sx = v.pixel_x_reel(s.x1);
    const double sy = v.pixel_y_reel(s.y1);
    return sx > -kLimiteCouche && sx < kLimiteCouche && sy > -kLimiteCouche && sy < kLimiteCouche;
}

ParcoursCouche parcours_couche(const VueZoom& v, int couche) {
    ParcoursCouche p;
    p.segments = &liste_noeuds_segments[static_cast<std::size_t>(couche)];
    p.par_grille = segments_pres_de(v, couche, kLimiteCouche, p.proches);
    return p;
}

// The first piece start in [k, limite), limite when there is none.
std::size_t debut_de_morceau(const VueZoom& v, const ParcoursCouche& p, std::size_t k, std::size_t limite) {
    limite = std::min(limite, p.taille());
    if (k == 0 || k >= limite) return std::min(k, limite);
    const Tnoeud_segment* prec = nullptr;
    for (std::size_t j = k; j-- > 0;) {
        if (segment_garde(v, p[j])) {
            prec = &p[j];
            break;
        }
    }
    for (; k < limite; ++k) {
        const Tnoeud_segment& s = p[k];
        if (!segment_garde(v, s)) continue;
        if (!prec || s.x1 != prec->x2 || s.y1 != prec->y2) return k;
        prec = &s;
    }
    return limite;
}

void plan_morceau_couche(PlanDessin& plan, const VueZoom& v, const ParcoursCouche& p, std::size_t debut,
                         std::size_t fin, TColor couleur, int epaisseur) {
    std::vector<QPoint> points;
    points.reserve(kMaxPoints + 4);
    const Tnoeud_segment* prec = nullptr;
    for (std::size_t k = debut; k < fin; ++k) {
        const Tnoeud_segment& s = p[k];
        if (!segment_garde(v, s)) continue;
        const bool suite = prec && s.x1 == prec->x2 && s.y1 == prec->y2 && points.size() < kMaxPoints;
        if (!suite) {
            if (points.size() > 1) plan.polyligne(points, couleur, epaisseur);
            points.clear();
            points.push_back(v.pixel(s.x1, s.y1));
        }
        points.push_back(v.pixel(s.x2, s.y2));
        prec = &s;
    }
    if (points.size() > 1) plan.polyligne(points, couleur, epaisseur);
}

} // namespace

// A layer near the view in one walk: the segments left out by the grid
// would fail the distance test anyway.
static void plan_couche_zoom(PlanDessin& plan, const VueZoom& v, int couche, TColor couleur, int epaisseur) {
    if (couche < 1 || couche > 2) return;
    const ParcoursCouche p = parcours_couche(v, couche);
    plan_morceau_couche(plan, v, p, 0, p.taille(), couleur, epaisseur);
}

void dessine_couche_zoom(Canevas& c, const VueZoom& v, int couche) {
    PlanDessin plan;
    plan_couche_zoom(plan, v, couche, c.pen_couleur, c.pen_epaisseur);
    plan.joue(c);
}

static void plan_sections_zoom(PlanDessin& plan, const VueZoom& v, const ListeVisible& visibles,
                               const PlumesSections& plumes) {
    struct Run {
        std::size_t debut, fin; // into the point list
        int couleur;
        bool fin_trait;
    };
    // Runs are built once; the casing pass and the core pass draw the same lines.
    std::vector<QPoint> points;
    std::vector<Run> runs;
    points.reserve(visibles.size() * 2);
    const Tnoeud_section* prec = nullptr;
    std::size_t debut = 0;
    for (std::uint32_t i : visibles) {
        const Tnoeud_section& n = liste_noeuds_sections[i];
        const bool suite = prec && n.x1 == prec->x2 && n.y1 == prec->y2 && n.epaisseur == prec->epaisseur &&
                           n.couleur == prec->couleur && points.size() - debut < kMaxPoints;
        if (!suite) {
            if (prec) runs.back().fin = points.size();
            debut = points.size();
            runs.push_back(Run{debut, debut, n.couleur, n.epaisseur == 1});
            points.push_back(v.pixel(n.x1, n.y1));
        }
        points.push_back(v.pixel(n.x2, n.y2));
        prec = &n;
    }
    if (prec) runs.back().fin = points.size();
    if (runs.empty()) return;

    for (int passe = 0; passe < 2; ++passe) {
        for (const Run& r : runs) {
            const std::size_t n = r.fin - r.debut;
            if (n < 2) continue;
            plan.polyligne(points.data() + r.debut, n, passe == 0 ? kNoir : couleur_zoom(r.couleur),
                           r.fin_trait ? 1 : (passe == 0 ? plumes.gaine : plumes.coeur));
        }
    }
}

void dessine_sections_zoom(Canevas& c, const VueZoom& v, const ListeVisible& visibles) {
    PlanDessin plan;
    plan_sections_zoom(plan, v, visibles, plumes_sections(v));
    plan.joue(c);
}

static void plan_symboles_zoom(PlanDessin& plan, const VueZoom& v, const ListeVisible& visibles) {
    if (caracteristique_requete < 0 || caracteristique_requete >= kNbCaracteristiques ||
        !caracteristiques_unitaires[static_cast<std::size_t>(caracteristique_requete)])
        return;
    for (std::uint32_t i : visibles) {
        const Tnoeud_section& n = liste_noeuds_sections[i];
        if (n.couleur == kCouleurNonRequetee || n.couleur == kCouleurSansClasse) continue;
        const TColor col = couleur_zoom(n.couleur);
        const QPoint a = v.pixel(std::int64_t{n.x1} - 2, std::int64_t{n.y1} - 2);
        const QPoint b = v.pixel(std::int64_t{n.x1} + 2, std::int64_t{n.y1} + 2);
        plan.ellipse(a.x(), a.y(), b.x(), b.y(), col, 8, col);
    }
}

void dessine_symboles_zoom(Canevas& c, const VueZoom& v, const ListeVisible& visibles) {
    c.pen_epaisseur = 8;
    PlanDessin plan;
    plan_symboles_zoom(plan, v, visibles);
    plan.joue(c);
}

void ecrit_textes_zoom(Canevas& c, const VueZoom& v, const InterrupteursCouches& couches) {
    ecrit_etiquettes(
        c, couches, [&] { return hauteur_bornee(fonte_dialogue.hauteur * coeff_fonte * v.zoom); },
        [&](const Tnoeud_texte& t) -> std::optional<QPoint> {
            const QPoint p = v.pixel_arrondi(monde_vers_carte_x(t.x, v.limite_x), monde_vers_carte_y(t.y, v.limite_y));
            if (!v.dans_marge(p)) return std::nullopt;
            return p;
        });
}

// The labels as drawing steps, each where ecrit_textes_zoom writes it and
// in its font; c serves to set up and measure the fonts.
static void plan_textes_zoom(PlanDessin& plan, Canevas& c, const VueZoom& v, const InterrupteursCouches& couches) {
    for (int type : {kHabillageCommune, kHabillageVoie}) {
        const bool actif = type == kHabillageCommune ? couches.couche_texte_commune : couches.couche_texte_voie;
        if (!actif) continue;
        lit_habillage_texte_fonte(type);
        fonte_dialogue.hauteur = hauteur_bornee(fonte_dialogue.hauteur * coeff_fonte * v.zoom);
        bool premier = true;
        std::int32_t angle = 0;
        int police = 0;
        int hauteur_texte = 0;
        for (const Tnoeud_texte& t : liste_noeuds_textes[static_cast<std::size_t>(type)]) {
            const QPoint p = v.pixel_arrondi(monde_vers_carte_x(t.x, v.limite_x), monde_vers_carte_y(t.y, v.limite_y));
            if (!v.dans_marge(p)) continue;
            if (premier || t.angle != angle) {
                CREE_FONTES(c, t.angle);
                c.police.couleur = fonte_dialogue.couleur;
                police = plan.police(c.police);
                hauteur_texte = c.text_height(QString());
                angle = t.angle;
                premier = false;
            }
            const QString texte = cp1252::decode(t.texte);
            // Turned about its corner, the text stays within its length and
            // a few text heights of it (glyphs may overhang their box).
            const int r = c.text_width(texte) + 3 * hauteur_texte;
            plan.texte(p.x(), p.y(), texte, police, QRect(p.x() - r, p.y() - r, 2 * r + 1, 2 * r + 1));
        }
    }
}

std::int32_t hauteur_fonte_pr(const VueZoom& v) {
    QImage essai(1, 1, QImage::Format_RGB32);
    Canevas c(essai);
    const double cible = 130.0 * v.echelle;
    lit_habillage_texte_fonte(kHabillageVoie);
    auto assez_large = [&](std::int32_t h) {
        fonte_voie(c, h);
        return c.text_width(QStringLiteral("999")) >= cible;
    };
    // The smallest height from 8 up whose "999" is wide enough; the text
    // widens with the height, so a doubling then a halving search finds the
    // same height as a walk one by one, in a few steps at any zoom.
    std::int32_t bas = 8;
    if (assez_large(bas)) return bas;
    std::int32_t haut = 16;
    while (!assez_large(haut)) {
        bas = haut;
        if (haut >= 1 << 15) return haut;
        haut *= 2;
    }
    while (haut - bas > 1) {
        const std::int32_t m = bas + (haut - bas) / 2;
        if (assez_large(m)) haut = m;
        else bas = m;
    }
    return haut;
}

// The posts as drawing steps; c serves to set up and measure their font.
static void plan_pr_zoom(PlanDessin& plan, Canevas& c, const VueZoom& v, const InterrupteursCouches& couches) {
    const double k = v.diviseur == 2 ? 0.25 : 0.5;
    bool police_faite = false;
    int police = 0;
    int hauteur_texte = -1;
    std::unordered_map<std::int16_t, int> largeurs;
    auto pt = [&](double mx, double my) { return v.pixel(num::Round(mx), num::Round(my)); };
    for (const couche_pr_record& pr : liste_noeuds_pr) {
        if (!pr.voie_lente && !pr.bidirectionnelle) continue;
        const bool sens_actif = (pr.sens == 0 && couches.couche_pr_plus) || (pr.sens == 1 && couches.couche_pr_moins);
        if (!sens_actif) continue;
        const QPoint p = v.pixel(pr.x, pr.y);
        if (!v.dans_marge(p)) continue;
        if (!police_faite) {
            // The height search is worth doing only when a post shows.
            const std::int32_t h = hauteur_bornee(hauteur_fonte_pr(v) * k);
            lit_habillage_texte_fonte(kHabillageVoie);
            fonte_voie(c, h);
            c.police.couleur = kNoir;
            police = plan.police(c.police);
            police_faite = true;
        }
        const double tx = pr.x_trait_court;
        const double ty = pr.y_trait_court;
        const QPoint t = v.pixel(pr.x_trait_court, pr.y_trait_court);
        plan.ligne(p, t, kNoir);

        const QPoint d1 = pt(tx - 100 * k, ty - 120 * k);
        const QPoint d2 = pt(tx + 100 * k, ty);
        const QPoint g = pt(tx - 100 * k, ty);
        plan.corde({d1.x(), d1.y(), d2.x(), d2.y(), d2.x(), d2.y(), g.x(), g.y()}, kNoir, kJaune);

        const QPoint r1 = pt(tx - 100 * k, ty - 70 * k);
        const QPoint r2 = pt(tx + 100 * k, ty + 80 * k);
        plan.rectangle(r1.x(), r1.y(), r2.x(), r2.y(), kNoir, kBlanc);

        // One font for every post: measure each number once.
        const QString numero = QString::number(pr.numero_pr);
        if (hauteur_texte < 0) hauteur_texte = c.text_height(numero);
        auto [it, nouveau] = largeurs.try_emplace(pr.numero_pr, 0);
        if (nouveau) it->second = c.text_width(numero);
        const int x = t.x() - it->second / 2;
        const int y = t.y() - hauteur_texte / 2;
        // Glyphs may overhang their advance: a box one text height wider on every side.
        plan.texte(x, y, numero, police,
                   QRect(x - hauteur_texte, y - hauteur_texte, it->second + 2 * hauteur_texte, 3 * hauteur_texte));
    }
}

void dessine_pr_zoom(Canevas& c, const VueZoom& v, const InterrupteursCouches& couches) {
    PlanDessin plan;
    plan_pr_zoom(plan, c, v, couches);
    plan.joue(c);
}

namespace {

void fond_blanc(Canevas& c, const VueZoom& v) {
    c.pen_couleur = kBlanc;
    c.pen_epaisseur = 1;
    c.brush_vide = false;
    c.brush_couleur = kBlanc;
    c.rectangle(0, 0, v.largeur_image, v.hauteur_image);
}

// Background layers, sections and unit symbols: the bulk of the picture,
// under the labels and the posts.
PlanDessin plan_zoom(const VueZoom& v, const ListeVisible& visibles, const InterrupteursCouches& couches) {
    PlanDessin plan;
    plan_couche_zoom(plan, v, 1, kNoir, 2);
    if (couches.couche_routes_ign) plan_couche_zoom(plan, v, 2, kGris, 1);
    plan_sections_zoom(plan, v, visibles, plumes_sections(v));
    plan_symboles_zoom(plan, v, visibles);
    return plan;
}

} // namespace

void dessine_zoom(Canevas& c, const VueZoom& v, const ListeVisible& visibles, const InterrupteursCouches& couches) {
    fond_blanc(c, v);
    plan_zoom(v, visibles, couches).joue(c);
    c.pen_epaisseur = 8;
    ecrit_textes_zoom(c, v, couches);
    dessine_pr_zoom(c, v, couches);
}

void dessine_zoom(QImage& image, const VueZoom& v, const ListeVisible& visibles, const InterrupteursCouches& couches,
                  int bandes) {
    // The section pens' widths come from the label settings, which live in
    // shared variables: they are read here, before the layers and the
    // sections are written down on threads of their own.
    const PlumesSections plumes = plumes_sections(v);
    // First each layer's segments near the view, beside the sections and
    // the labels and posts; then the pieces of both layers.
    const std::size_t nb_couches = couches.couche_routes_ign ? 2 : 1;
    ParcoursCouche parcours[2];
    PlanDessin sections, textes, postes;
    en_parallele(4, [&](std::size_t k) {
        switch (k) {
        case 0:
        case 1:
            if (k < nb_couches) parcours[k] = parcours_couche(v, static_cast<int>(k) + 1);
            break;
        case 2:
            plan_sections_zoom(sections, v, visibles, plumes);
            plan_symboles_zoom(sections, v, visibles);
            break;
        default: {
            // Labels then posts, as on one canvas: their fonts come from
            // the shared label settings, which nothing else reads
            // meanwhile. Measures only: a small picture of its own.
            QImage essai(1, 1, QImage::Format_RGB32);
            Canevas c(essai);
            plan_textes_zoom(textes, c, v, couches);
            plan_pr_zoom(postes, c, v, couches);
            break;
        }
        }
    });
    struct Morceau {
        int couche;
        std::size_t debut, fin;
        PlanDessin plan;
    };
    std::vector<Morceau> morceaux;
    for (std::size_t c = 0; c < nb_couches; ++c) {
        // A piece is worth a thread from some tens of thousands of segments.
        const std::size_t n = parcours[c].taille();
        const std::size_t nb = std::clamp<std::size_t>(n / std::max<std::size_t>(segments_par_morceau, 1), 1, 64);
        for (std::size_t m = 0; m < nb; ++m)
            morceaux.push_back({static_cast<int>(c) + 1, n * m / nb, n * (m + 1) / nb, {}});
    }
    en_parallele(morceaux.size(), [&](std::size_t k) {
        Morceau& m = morceaux[k];
        const ParcoursCouche& p = parcours[m.couche - 1];
        // A piece starts at the first polyline start within its share of
        // the list and runs on to the first one past it. A share with no
        // start in it (a long chain) is walked by the piece before.
        const std::size_t debut = debut_de_morceau(v, p, m.debut, m.fin);
        if (m.debut > 0 && debut >= m.fin) return;
        plan_morceau_couche(m.plan, v, p, debut, debut_de_morceau(v, p, m.fin, p.taille()),
                            m.couche == 1 ? kNoir : kGris, m.couche == 1 ? 2 : 1);
    });

    // The white background, then everything, band by band: a picture the
    // size of the view is whitened by the bands themselves.
    std::vector<const PlanDessin*> plans;
    std::size_t poids = sections.poids();
    for (const Morceau& m : morceaux) {
        plans.push_back(&m.plan);
        poids += m.plan.poids();
    }
    plans.insert(plans.end(), {&sections, &textes, &postes});
    // A label or a post is a few shapes and a text: weigh it as a few dozen points.
    poids += (textes.poids() + postes.poids()) * 40;
    // Two bands a core: the zoom map's shapes are short against them.
    const int nb = bandes > 0 ? bandes : bandes_pour(poids, 2);
    if (image.width() == v.largeur_image && image.height() == v.hauteur_image) {
        PlanDessin::joue_en_bandes(image, nb, plans, kBlanc);
    } else {
        {
            Canevas c(image);
            fond_blanc(c, v);
        }
        PlanDessin::joue_en_bandes(image, nb, plans);
    }
}

ResultatCouleurFeuille colore_feuille(VueZoom& v, std::int32_t premier, const std::string& voie, int code,
                                      const std::string& feuille, RecordFile& fichier) {
    ResultatCouleurFeuille r;
    auto& noeuds = liste_noeuds_sections;
    if (code == 8)
        for (Tnoeud_section& n : noeuds) n.couleur = kCouleurNonRequetee;

    std::vector<std::uint8_t> octets(Tsection::kSize);
    for (std::size_t i = 0; i < noeuds.size(); ++i) {
        Tnoeud_section& n = noeuds[i];
        if (n.numero_enregistrement < premier) continue;
        // The record tells road and sheet; a file that cannot give it ends the walk.
        if (!fichier.isOpen() || !fichier.seek(n.numero_enregistrement) || fichier.read(octets.data(), 1) != 1) break;
        const Tsection s = Tsection::decode(octets.data());
        if (n.numero_enregistrement == premier) {
            r.noeud_trouve = i;
            const QPoint a = v.pixel(n.x1, n.y1);
            const QPoint b = v.pixel(n.x2, n.y2);
            auto dehors = [&](QPoint p) {
                return p.x() < 0 || p.x() > v.largeur_image || p.y() < 0 || p.y() > v.hauteur_image;
            };
            if (dehors(a) || dehors(b)) {
                v.centre_sur(static_cast<std::int32_t>(num::Div(n.x1, v.diviseur)),
                             static_cast<std::int32_t>(num::Div(n.y1, v.diviseur)));
                r.recentre = true;
            }
        }
        const std::string_view nom = s.voie.view();
        if (compare_bytes(nom, voie) > 0) break;
        if (nom == voie && s.numero_feuille.view() == feuille) {
            if (code < 100) {
                n.couleur = static_cast<std::uint8_t>(std::clamp(code, 0, 255));
            } else {
                const int k = code / 50;
                const char classe = k <= 30 ? s.code(k) : '\0';
                switch (classe) {
                case '1': n.couleur = 1; break;
                case '2': n.couleur = 4; break;
                case '3': n.couleur = 3; break;
                // "0" and any class the palette has no colour for: no class.
                default: n.couleur = kCouleurSansClasse; break;
                }
            }
        }
    }
    return r;
}

PlacementZoom borne_deplacement_zoom(const QRect& fenetre, const QRect& carte_requetes, int bas_ecran) {
    PlacementZoom p{fenetre.top(), fenetre.height(), false};
    if (fenetre.top() >= carte_requetes.top()) return p;
    p.haut = carte_requetes.top();
    p.change = true;
    if (p.haut + p.hauteur >= bas_ecran) p.hauteur = carte_requetes.height();
    return p;
}
