// The zoom map's picture: the visible list, the background layers, the
// cased sections, unit symbols, labels, PR posts, the colouring of one
// sheet and the window clamp. Drawings are probed pixel by pixel.
#include <gtest/gtest.h>

#include "aide_carte.h"

#include <QDir>
#include <algorithm>
#include <random>
#include <cstring>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/u_carte.h"
#include "maps/u_demo.h"
#include "maps/u_dessin_zoom.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/record_file.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kNoir = 0x000000;
constexpr TColor kRouge = 0x0000FF;  // palette 4
constexpr TColor kVert = 0x008000;   // palette 8
constexpr TColor kJaune = 0x00FFFF;
constexpr TColor kGris = 0x808080;

QImage image(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
TColor at(const QImage& img, int x, int y) { return tcolor_de(img.pixel(x, y)); }

Tnoeud_section noeud(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int couleur = 13,
                     int epaisseur = 2, std::int32_t numero = 0) {
    Tnoeud_section n;
    n.x1 = x1; n.y1 = y1; n.x2 = x2; n.y2 = y2;
    n.couleur = static_cast<std::uint8_t>(couleur);
    n.epaisseur = static_cast<std::uint8_t>(epaisseur);
    n.numero_enregistrement = numero;
    return n;
}

// An opened application whose road-label font is known; the map lists empty.
struct Carte {
    Scratch dir;
    explicit Carte(std::int32_t div = 1, const char* fonte_voie = "Arial,10,0,0,0,0,0") {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        dir.write("configur.ini", QByteArray("[habillage voie]\r\nfonte=") + fonte_voie +
                                      "\r\ncoeff_fonte=1\r\n[habillage commune]\r\nfonte=Arial,10,0,0,0,0,255\r\n");
        aide::vide_carte(div, 600000, 4900000);
        caracteristique_requete = 0;
    }
};

// A view whose pixels are map units times zoom with no offset: the centre
// sits at half the image.
VueZoom vue(std::int32_t div, double zoom, int w, int h) {
    VueZoom v;
    v.prend_cadre();
    v.diviseur = div;
    v.zoom = zoom;
    v.largeur_image = w;
    v.hauteur_image = h;
    v.centre_sur(static_cast<std::int32_t>(w / 2 / zoom), static_cast<std::int32_t>(h / 2 / zoom));
    return v;
}

} // namespace

// Which sections enter the visible list: the image grown by 100 pixels,
// left and top included, right and bottom excluded; a section crossing the
// view with both ends outside stays out.
TEST(SectionsVisibles, MargeDeCentPixels) {
    Carte carte(1);
    const VueZoom v = vue(1, 1, 400, 300); // pixel = map unit
    ASSERT_EQ(v.decalage_x, 0);
    ASSERT_EQ(v.decalage_y, 0);
    struct Cas {
        Tnoeud_section n;
        bool visible;
        const char* quoi;
    } cas[] = {
        {noeud(100, 100, 200, 100), true, "inside"},
        {noeud(-100, 10, -300, 10), true, "start on the left edge of the margin"},
        {noeud(-101, 10, -300, 10), false, "one pixel further left"},
        {noeud(-300, 10, 499, 10), true, "end on the last column"},
        {noeud(-300, 10, 500, 10), false, "end on the excluded right edge"},
        {noeud(50, 399, 50, 600), true, "start on the last row"},
        {noeud(50, 400, 50, 600), false, "start on the excluded bottom edge"},
        {noeud(50, -100, 50, -500), true, "top edge included"},
        {noeud(-200, 150, 700, 150), false, "crosses the view, both ends outside"},
        {noeud(200, -400, 200, 800), false, "crosses vertically, both ends outside"},
    };
    for (const Cas& c : cas) liste_noeuds_sections.push_back(c.n);
    const ListeVisible l = selectionne_sections_visibles(v);
    for (std::size_t i = 0; i < std::size(cas); ++i) {
        const bool dedans = std::find(l.begin(), l.end(), i) != l.end();
        EXPECT_EQ(dedans, cas[i].visible) << cas[i].quoi;
    }
    EXPECT_TRUE(std::is_sorted(l.begin(), l.end()));

    // At zoom 4 and divide 50 the margin is still 100 zoom pixels: 1250 map units.
    liste_noeuds_sections = {noeud(-1250, 0, -1250, 0), noeud(-1263, 0, -1263, 0), noeud(-1262, 0, -1262, 0)};
    VueZoom z = vue(50, 4, 400, 300);
    z.centre_sur(50, 37);
    ASSERT_EQ(z.decalage_x, 0);
    // -1250 x 0.08 = -100; -1263 x 0.08 = -101.04 -> -101; -1262 x 0.08 = -100.96 cuts to -100.
    const ListeVisible lz = selectionne_sections_visibles(z);
    EXPECT_EQ(lz, (ListeVisible{0, 2}));
}

// Background segments whose start pixel is not strictly within +-1600 are
// left out, even when the rest of them crosses the picture.
TEST(CoucheZoom, SegmentsAuDelaDe1600PixelsOmis) {
    Carte carte(1);
    const VueZoom v = vue(1, 0.5, 400, 300); // pixel = map unit / 2
    struct Cas {
        std::int32_t x1, y1, x2, y2; // map units
        int sx, sy;                  // probe pixel on the segment's visible part
        bool trace;
    } cas[] = {
        {3198, 20, 0, 20, 150, 10, true},      // start at pixel 1599
        {3200, 40, 0, 40, 150, 20, false},     // start at pixel 1600
        {3199, 60, 0, 60, 150, 30, true},      // 1599.5 is still inside
        {-3198, 80, 600, 80, 150, 40, true},   // -1599
        {-3200, 100, 600, 100, 150, 50, false},// -1600
        {20, 3198, 20, 0, 10, 100, true},      // y 1599
        {40, 3200, 40, 0, 20, 100, false},     // y 1600
        {60, -3200, 60, 600, 30, 100, false},  // y -1600
    };
    for (const Cas& c : cas) liste_noeuds_segments[2].push_back(Tnoeud_segment{c.x1, c.y1, c.x2, c.y2, 0});
    QImage img = image(400, 300);
    {
        Canevas c(img);
        c.pen_couleur = kGris;
        c.pen_epaisseur = 1;
        dessine_couche_zoom(c, v, 2);
    }
    for (const Cas& c : cas)
        EXPECT_EQ(at(img, c.sx, c.sy), c.trace ? kGris : kBlanc) << c.x1 << "," << c.y1;
}

// Chained segments make one polyline; a skipped one breaks the chain.
TEST(CoucheZoom, ChaineInterrompueParUnSegmentOmis) {
    Carte carte(1);
    const VueZoom v = vue(1, 1, 400, 300);
    liste_noeuds_segments[1] = {{10, 10, 100, 10, 0}, {100, 10, 100, 100, 0}, {5000, 0, 200, 200, 0},
                                {200, 200, 300, 200, 0}};
    QImage img = image(400, 300);
    {
        Canevas c(img);
        c.pen_couleur = kNoir;
        c.pen_epaisseur = 1;
        dessine_couche_zoom(c, v, 1);
    }
    EXPECT_EQ(at(img, 50, 10), kNoir);
    EXPECT_EQ(at(img, 100, 50), kNoir);
    EXPECT_EQ(at(img, 150, 125), kBlanc); // no line from (100, 100) on to (300, 200)
    EXPECT_EQ(at(img, 150, 105), kBlanc); // nor towards the skipped segment
    EXPECT_EQ(at(img, 250, 200), kNoir);  // the segment after it starts a new line
}

// The casing (black) is wider than the core (query colour); a thin run
// has neither.
TEST(SectionsZoom, GaineNoirePlusLargeQueLeCoeur) {
    Carte carte(1);
    const VueZoom v = vue(1, 4, 800, 400);
    const PlumesSections p = plumes_sections(v);
    ASSERT_GT(p.gaine, p.coeur + 3);
    EXPECT_NEAR(static_cast<double>(p.gaine) / p.coeur, 3.8 / 2.8, 0.15);

    liste_noeuds_sections = {noeud(10, 20, 60, 20, 4), noeud(60, 20, 190, 20, 4),
                             noeud(10, 70, 190, 70, 8, 1)};
    const ListeVisible l = selectionne_sections_visibles(v);
    QImage img = image(800, 400);
    {
        Canevas c(img);
        dessine_sections_zoom(c, v, l);
    }
    // Pixel rows of the first road at x = 400 (map x 100): count each colour.
    int rouge = 0, noir = 0, autre = 0;
    for (int y = 0; y < 160; ++y) {
        const TColor t = at(img, 400, y);
        if (t == kRouge) ++rouge;
        else if (t == kNoir) ++noir;
        else if (t != kBlanc) ++autre;
    }
    EXPECT_EQ(at(img, 400, 80), kRouge); // on the axis
    EXPECT_NEAR(rouge, p.coeur, 1);
    EXPECT_NEAR(rouge + noir, p.gaine, 1);
    EXPECT_EQ(autre, 0);
    // Black on both sides of the core.
    EXPECT_EQ(at(img, 400, 80 - (p.coeur + p.gaine) / 4), kNoir);
    EXPECT_EQ(at(img, 400, 80 + (p.coeur + p.gaine) / 4), kNoir);
    // The run of width 1 is one green pixel thick.
    EXPECT_EQ(at(img, 400, 280), kVert);
    EXPECT_EQ(at(img, 400, 279), kBlanc);
    EXPECT_EQ(at(img, 400, 281), kBlanc);
}

// Node colours past the palette are drawn as entry 27 and never read past it.
TEST(SectionsZoom, CouleurHorsPaletteDessineeEn27) {
    Carte carte(1);
    palette[27] = 0x123456;
    const VueZoom v = vue(1, 4, 400, 200);
    struct Cas {
        int couleur;
        TColor attendu;
    } cas[] = {{4, kRouge}, {27, 0x123456}, {28, 0x123456}, {100, 0x123456}, {255, 0x123456}};
    for (const Cas& c : cas) {
        EXPECT_EQ(couleur_zoom(c.couleur), c.attendu) << c.couleur;
        liste_noeuds_sections = {noeud(10, 20, 90, 20, c.couleur)};
        QImage img = image(400, 200);
        {
            Canevas cv(img);
            dessine_sections_zoom(cv, v, selectionne_sections_visibles(v));
        }
        EXPECT_EQ(at(img, 200, 80), c.attendu) << c.couleur;
    }
}

// A unit-counted characteristic puts a dot in the class colour at the start
// of every classed section, none on the unqueried or unclassed ones.
TEST(SymbolesZoom, PointsSurLesSectionsClassees) {
    Carte carte(1);
    const VueZoom v = vue(1, 4, 400, 200);
    liste_noeuds_sections = {noeud(10, 10, 10, 10, 4), noeud(40, 10, 40, 10, 13), noeud(70, 10, 70, 10, 14)};
    const ListeVisible l = selectionne_sections_visibles(v);
    for (bool unitaire : {false, true}) {
        caracteristique_requete = 3;
        caracteristiques_unitaires[3] = unitaire ? 1 : 0;
        QImage img = image(400, 200);
        {
            Canevas c(img);
            dessine_symboles_zoom(c, v, l);
        }
        EXPECT_EQ(at(img, 40, 40), unitaire ? kRouge : kBlanc);
        EXPECT_EQ(at(img, 160, 40), kBlanc);
        EXPECT_EQ(at(img, 280, 40), kBlanc);
    }
}

// PR posts appear only for the directions switched on, with their yellow
// dome above the white box.
TEST(PrZoom, PostesSelonLesSensAllumes) {
    Carte carte(1);
    const VueZoom v = vue(1, 2, 800, 600); // k = 0.5: dome from 60 to 35 map units above the tick
    couche_pr_record plus, moins, ordinaire;
    // Post at map (20, 150), tick end at (100, 150): pixels (40, 300) and (200, 300).
    plus.x = 20; plus.y = 150; plus.x_trait_court = 100; plus.y_trait_court = 150;
    plus.numero_pr = 12; plus.sens = 0; plus.voie_lente = 1;
    moins = plus;
    moins.x = 220; moins.x_trait_court = 300; moins.sens = 1;
    moins.voie_lente = 0; moins.bidirectionnelle = 1;
    ordinaire = plus; // neither slow lane nor two-way: never drawn
    ordinaire.y = ordinaire.y_trait_court = 270; ordinaire.voie_lente = 0;
    liste_noeuds_pr = {plus, moins, ordinaire};

    struct Cas {
        std::uint8_t pr_plus, pr_moins;
        bool voit_plus, voit_moins;
    } cas[] = {{1, 0, true, false}, {1, 1, true, true}, {0, 1, false, true}, {0, 0, false, false}};
    for (const Cas& c : cas) {
        InterrupteursCouches couches;
        couches.couche_pr_plus = c.pr_plus;
        couches.couche_pr_moins = c.pr_moins;
        QImage img = image(800, 600);
        {
            Canevas cv(img);
            dessine_pr_zoom(cv, v, couches);
        }
        SCOPED_TRACE(testing::Message() << int(c.pr_plus) << int(c.pr_moins));
        // The dome spans rows 180..299 and the box starts at row 230: the
        // yellow cap shows between them.
        EXPECT_EQ(at(img, 200, 205), c.voit_plus ? kJaune : kBlanc);
        EXPECT_EQ(at(img, 600, 205), c.voit_moins ? kJaune : kBlanc);
        // Tick line from the post to the box, and the box's left edge.
        EXPECT_EQ(at(img, 70, 300), c.voit_plus ? kNoir : kBlanc);
        EXPECT_EQ(at(img, 470, 300), c.voit_moins ? kNoir : kBlanc);
        EXPECT_EQ(at(img, 100, 250), c.voit_plus ? kNoir : kBlanc);
        EXPECT_EQ(at(img, 299, 250), c.voit_plus ? kNoir : kBlanc);
        // The ordinary post: no dome, no box.
        EXPECT_EQ(at(img, 200, 445), kBlanc);
        EXPECT_EQ(at(img, 100, 500), kBlanc);
    }
    // The number sits in the box, centred on the tick end.
    InterrupteursCouches couches;
    QImage img = image(800, 600);
    {
        Canevas cv(img);
        dessine_pr_zoom(cv, v, couches);
    }
    int gauche = 800, droite = -1;
    for (int y = 240; y < 370; ++y)
        for (int x = 105; x < 295; ++x)
            if (at(img, x, y) == kNoir) {
                gauche = std::min(gauche, x);
                droite = std::max(droite, x);
            }
    ASSERT_GE(droite, gauche);
    EXPECT_NEAR((gauche + droite) / 2.0, 200, 6);
}

// The PR number height is the smallest from 8 whose "999" spans 130 map units.
TEST(PrZoom, HauteurDuNumero) {
    Carte carte(50);
    for (double zoom : {50.0 / 3, 33.333333333333336, 133.33333333333334, 2.0}) {
        const VueZoom v = vue(50, zoom, 800, 600);
        const std::int32_t h = hauteur_fonte_pr(v);
        QImage essai(1, 1, QImage::Format_RGB32);
        Canevas c(essai);
        auto largeur = [&](std::int32_t hh) {
            c.police = PoliceCanevas{};
            c.police.hauteur = hh;
            return c.text_width(QStringLiteral("999"));
        };
        const double cible = 130 * v.echelle;
        EXPECT_GE(h, 8);
        if (h > 8) {
            EXPECT_GE(largeur(h), cible) << zoom;
            EXPECT_LT(largeur(h - 1), cible) << zoom;
        } else {
            EXPECT_GE(largeur(8), cible) << zoom;
        }
    }
}

// Labels are written when their kind is switched on and they lie in the margin.
TEST(TextesZoom, EtiquettesSelonLesCouches) {
    Carte carte(1);
    const VueZoom v = vue(1, 1, 400, 300);
    // World points: map x = x - limite_x, map y = limite_y - y.
    liste_noeuds_textes[2] = {{600020, 4900000 - 20, 0, "OOOO"}};
    liste_noeuds_textes[3] = {{600020, 4900000 - 150, 0, "OOOO"}, {600000 + 900, 4900000 - 150, 0, "OOOO"}};
    auto encre = [](const QImage& img, QRect r, TColor col) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += at(img, x, y) == col;
        return n;
    };
    struct Cas {
        std::uint8_t communes, voies;
    } cas[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const Cas& c : cas) {
        InterrupteursCouches couches;
        couches.couche_texte_commune = c.communes;
        couches.couche_texte_voie = c.voies;
        QImage img = image(400, 300);
        {
            Canevas cv(img);
            ecrit_textes_zoom(cv, v, couches);
        }
        // Commune labels are red in this application, road labels black.
        EXPECT_EQ(encre(img, QRect(20, 20, 80, 20), kRouge) > 0, c.communes == 1);
        EXPECT_EQ(encre(img, QRect(20, 150, 80, 20), kNoir) > 0, c.voies == 1);
    }
}

namespace {

struct Rec {
    const char* voie;
    const char* feuille;
    char classe; // class of characteristic 1
};

// sections.dat built record by record, with the nodes that go with it.
QByteArray fichier_sections_de(const std::vector<Rec>& recs) {
    QByteArray out;
    for (const Rec& r : recs) {
        std::uint8_t b[Tsection::kSize] = {};
        const std::size_t lv = std::strlen(r.voie);
        b[24] = static_cast<std::uint8_t>(lv);
        std::memcpy(b + 25, r.voie, lv);
        b[35] = 2;
        std::memcpy(b + 36, r.feuille, 2);
        b[100] = 30;
        for (int k = 1; k <= 30; ++k) b[100 + k] = '0';
        b[100 + 2] = static_cast<std::uint8_t>(r.classe);
        out.append(reinterpret_cast<const char*>(b), Tsection::kSize);
    }
    return out;
}

} // namespace

// Colouring one sheet: code 8 puts every other node back to "not queried",
// code 100 takes the class of characteristic 1; classes without a colour
// and roads after the asked one are left out.
TEST(CouleurFeuille, Codes8Et100) {
    Carte carte(1);
    const std::vector<Rec> recs = {{"A1", "01", '1'}, {"D1", "01", '2'}, {"D1", "02", '2'}, {"D1", "02", '3'},
                                   {"D1", "02", '0'}, {"D1", "02", '7'}, {"D1", "03", '1'}, {"D2", "02", '1'},
                                   {"D1", "02", '2'}};
    const QString chemin = carte.dir.write("2024/sections.dat", fichier_sections_de(recs));
    RecordFile f(Tsection::kSize);
    f.assign(chemin);
    ASSERT_TRUE(f.resetReadOnly(Tsection::kSize));

    struct Cas {
        int code;
        std::vector<int> couleurs; // after, starting from all 5
    } cas[] = {
        {8, {13, 13, 8, 8, 8, 8, 13, 13, 13}},
        {100, {5, 5, 4, 3, 14, 14, 5, 5, 5}},
        {60, {5, 5, 60, 60, 60, 60, 5, 5, 5}},
    };
    const VueZoom base = vue(1, 1, 400, 300);
    for (const Cas& c : cas) {
        liste_noeuds_sections.clear();
        for (int i = 0; i < static_cast<int>(recs.size()); ++i)
            liste_noeuds_sections.push_back(noeud(20 * i + 10, 50, 20 * i + 20, 50, 5, 2, i));
        VueZoom v = base;
        const ResultatCouleurFeuille r = colore_feuille(v, 1, "D1", c.code, "02", f);
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(r.noeud_trouve.has_value());
        EXPECT_EQ(*r.noeud_trouve, 1u);
        EXPECT_FALSE(r.recentre);
        for (std::size_t i = 0; i < recs.size(); ++i)
            EXPECT_EQ(liste_noeuds_sections[i].couleur, c.couleurs[i]) << "node " << i;
    }

    // Drawn: code 100 with class "2" is red, class "7" silver (no class), code 8 green.
    VueZoom v = vue(1, 4, 800, 400);
    liste_noeuds_sections.clear();
    for (int i = 0; i < static_cast<int>(recs.size()); ++i)
        liste_noeuds_sections.push_back(noeud(20 * i + 10, 50, 20 * i + 20, 50, 13, 2, i));
    colore_feuille(v, 1, "D1", 100, "02", f);
    QImage img = image(800, 400);
    {
        Canevas cv(img);
        dessine_sections_zoom(cv, v, selectionne_sections_visibles(v));
    }
    EXPECT_EQ(at(img, 4 * 55, 200), kRouge);        // node 2, class "2"
    EXPECT_EQ(at(img, 4 * 115, 200), 0xC0C0C0u);    // node 5, class "7"
    colore_feuille(v, 1, "D1", 8, "02", f);
    QImage img8 = image(800, 400);
    {
        Canevas cv(img8);
        dessine_sections_zoom(cv, v, selectionne_sections_visibles(v));
    }
    EXPECT_EQ(at(img8, 4 * 55, 200), kVert);
    EXPECT_EQ(at(img8, 4 * 135, 200), palette[13]); // node 6, sheet 03
}

// The first node of the road off the picture moves the centre to its start;
// a road that is not in the file colours nothing and keeps the centre.
TEST(CouleurFeuille, RecentrageEtVoieAbsente) {
    Carte carte(10);
    const std::vector<Rec> recs = {{"A1", "01", '1'}, {"D1", "01", '2'}, {"D1", "01", '2'}};
    const QString chemin = carte.dir.write("2024/sections.dat", fichier_sections_de(recs));
    RecordFile f(Tsection::kSize);
    f.assign(chemin);
    ASSERT_TRUE(f.resetReadOnly(Tsection::kSize));

    struct Cas {
        std::int32_t x1, y1;
        bool recentre;
    } cas[] = {{500, 500, false}, {20000, 500, true}, {500, -40, true}, {-15, 500, true},
               {-5, 500, false},   // -0.5 pixel cuts to 0: on the picture
               {3990, 2990, false}, {4001, 500, true}}; // an end at pixel 400 is on it, 401 is not
    for (const Cas& c : cas) {
        liste_noeuds_sections = {noeud(0, 0, 10, 0, 13, 2, 0), noeud(c.x1, c.y1, c.x1 + 10, c.y1, 13, 2, 1),
                                 noeud(c.x1 + 10, c.y1, c.x1 + 20, c.y1, 13, 2, 2)};
        VueZoom v = vue(10, 1, 400, 300); // centre (200, 150): map 0..4000 x 0..3000 on screen
        const ResultatCouleurFeuille r = colore_feuille(v, 1, "D1", 8, "01", f);
        EXPECT_EQ(r.recentre, c.recentre) << c.x1 << "," << c.y1;
        if (c.recentre) {
            EXPECT_EQ(v.centre_x, c.x1 / 10);
            EXPECT_EQ(v.centre_y, c.y1 / 10);
        } else {
            EXPECT_EQ(v.centre_x, 200);
            EXPECT_EQ(v.centre_y, 150);
        }
        EXPECT_EQ(liste_noeuds_sections[1].couleur, 8);
    }

    // A road that is not in the list: its first record lies nowhere.
    for (std::int32_t premier : {-1, 3, 1000}) {
        liste_noeuds_sections = {noeud(0, 0, 10, 0, 4, 2, 0), noeud(9000, 0, 9010, 0, 4, 2, 1),
                                 noeud(9010, 0, 9020, 0, 4, 2, 2)};
        VueZoom v = vue(10, 1, 400, 300);
        const ResultatCouleurFeuille r = colore_feuille(v, premier, "C9", 3, "01", f);
        for (const auto& n : liste_noeuds_sections) EXPECT_EQ(n.couleur, 4);
        EXPECT_EQ(v.centre_x, 200);
        EXPECT_EQ(v.centre_y, 150);
        EXPECT_FALSE(r.noeud_trouve.has_value());
    }
    VueZoom v = vue(10, 1, 400, 300);

    // A closed file colours nothing.
    RecordFile ferme(Tsection::kSize);
    const ResultatCouleurFeuille rf = colore_feuille(v, 1, "D1", 3, "01", ferme);
    EXPECT_FALSE(rf.noeud_trouve.has_value());
    for (const auto& n : liste_noeuds_sections) EXPECT_EQ(n.couleur, 4);
}

TEST(PlacementZoom, BorneSousLaCarteDesRequetes) {
    const QRect carte(0, 120, 1280, 870); // the query window's map on screen
    struct Cas {
        QRect fenetre;
        int haut, hauteur;
        bool change;
    } cas[] = {
        {QRect(100, 200, 600, 500), 200, 500, false}, // below the map top: free
        {QRect(100, 120, 600, 500), 120, 500, false}, // on it
        {QRect(100, 50, 600, 500), 120, 500, true},   // above: brought down
        {QRect(100, 10, 600, 1000), 120, 870, true},  // brought down and reaching the bottom
        {QRect(100, 10, 600, 960), 120, 870, true},   // exactly at the bottom
        {QRect(100, 10, 600, 959), 120, 959, true},   // one pixel short of it
    };
    for (const Cas& c : cas) {
        const PlacementZoom p = borne_deplacement_zoom(c.fenetre, carte, 1080);
        EXPECT_EQ(p.haut, c.haut) << c.fenetre.top() << " " << c.fenetre.height();
        EXPECT_EQ(p.hauteur, c.hauteur) << c.fenetre.top() << " " << c.fenetre.height();
        EXPECT_EQ(p.change, c.change);
    }
}

// The whole picture: background layer 2 only while its switch is on; black
// borders always; white everywhere else.
TEST(DessinZoom, CoucheRoutesSelonSonInterrupteur) {
    Carte carte(1);
    const VueZoom v = vue(1, 1, 400, 300);
    liste_noeuds_segments[1] = {{0, 250, 400, 250, 0}};
    liste_noeuds_segments[2] = {{0, 30, 400, 30, 0}};
    for (std::uint8_t routes : {1, 0}) {
        InterrupteursCouches couches;
        couches.couche_routes_ign = routes;
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::red);
        {
            Canevas c(img);
            dessine_zoom(c, v, {}, couches);
        }
        EXPECT_EQ(at(img, 200, 30), routes ? kGris : kBlanc);
        EXPECT_EQ(at(img, 200, 250) == kNoir || at(img, 200, 249) == kNoir, true);
        EXPECT_EQ(at(img, 5, 5), kBlanc);
        EXPECT_EQ(at(img, 399, 299), kBlanc);
    }
}

// The picture painted in bands against the one-canvas picture, on a
// generated year with its layers, labels and posts, at several zooms and
// sizes, with query colours and unit dots, both road-layer states, and
// after a pan in each direction.
TEST(DessinZoom, BandesIdentiquesAuDessinDUnSeulTenant) {
    Scratch dir;
    ASSERT_TRUE(aide::charge_annee_generee(dir.path() + "/app", 3000, 30000, 2031));
    ASSERT_GT(liste_noeuds_sections.size(), 2000u);
    ASSERT_FALSE(liste_noeuds_pr.empty());
    // A query: colours by stretches, some sections left out, unit dots.
    for (std::size_t i = 0; i < liste_noeuds_sections.size(); ++i)
        liste_noeuds_sections[i].couleur = static_cast<std::uint8_t>((i / 37) % 3 == 0 ? kCouleurNonRequetee : (i / 11) % 30);
    caracteristique_requete = 4;
    caracteristiques_unitaires[4] = 1;

    struct Cas { double zoom; int w, h; std::uint8_t routes; };
    for (const Cas& cas : {Cas{1, 640, 400, 1}, Cas{46.0 / 3, 640, 400, 1}, Cas{46.0 / 3, 333, 517, 0},
                           Cas{46.0 / 3 * 4, 500, 300, 1}}) {
        VueZoom v;
        v.prend_cadre();
        v.zoom = cas.zoom;
        v.largeur_image = cas.w;
        v.hauteur_image = cas.h;
        const Tnoeud_section& milieu = liste_noeuds_sections[liste_noeuds_sections.size() / 2];
        v.centre_sur(milieu.x1 / divide, milieu.y1 / divide);
        InterrupteursCouches couches;
        couches.couche_routes_ign = cas.routes;
        couches.couche_pr_moins = 1;
        for (QPoint pas : {QPoint(0, 0), QPoint(120, 0), QPoint(-120, 0), QPoint(0, 90), QPoint(0, -90)}) {
            const QPoint c = v.centre_apres_glissement(cas.w / 2, cas.h / 2, cas.w / 2 + pas.x(), cas.h / 2 + pas.y());
            v.centre_sur(c.x(), c.y());
            const ListeVisible l = selectionne_sections_visibles(v);
            QImage attendu = image(cas.w, cas.h);
            {
                Canevas cv(attendu);
                dessine_zoom(cv, v, l, couches);
            }
            int encre = 0;
            for (int y = 0; y < cas.h; ++y)
                for (int x = 0; x < cas.w; ++x) encre += at(attendu, x, y) != kBlanc;
            ASSERT_GT(encre, cas.w * cas.h / 100) << cas.zoom;
            for (int bandes : {1, 3, 8}) {
                QImage img = image(cas.w, cas.h);
                dessine_zoom(img, v, l, couches, bandes);
                EXPECT_TRUE(img == attendu) << "zoom " << cas.zoom << " " << cas.w << "x" << cas.h << " pas "
                                            << pas.x() << "," << pas.y() << " bandes " << bandes;
            }
        }
    }
}

// The bands whiten the picture themselves and the layers, sections, labels
// and posts are written down on several threads: a picture full of noise,
// the size of the view or bigger (only the view is whitened then), at
// several zooms and after a pan in each direction, comes out as the
// one-canvas drawing over the same noise, with the label settings left
// as that drawing leaves them.
TEST(DessinZoom, BandesSurUneImageQuelconqueCommeLeDessinDUnSeulTenant) {
    Scratch dir;
    ASSERT_TRUE(aide::charge_annee_generee(dir.path() + "/app", 3000, 30000, 2033));
    ASSERT_FALSE(liste_noeuds_pr.empty());
    for (std::size_t i = 0; i < liste_noeuds_sections.size(); ++i)
        liste_noeuds_sections[i].couleur =
            static_cast<std::uint8_t>((i / 13) % 5 == 0 ? kCouleurNonRequetee : (i / 7) % 28);
    caracteristique_requete = 4;
    caracteristiques_unitaires[4] = 1;
    auto bruit = [](int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        std::uint32_t g = 12345;
        for (int y = 0; y < h; ++y) {
            auto* l = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) l[x] = 0xFF000000u | ((g = g * 1103515245u + 12345u) >> 8);
        }
        return img;
    };
    struct Cas { double zoom; int w, h, marge_x, marge_y; };
    for (const Cas& cas : {Cas{46.0 / 3, 480, 320, 0, 0}, Cas{46.0 / 3 * 4, 401, 257, 0, 0},
                           Cas{46.0 / 3, 300, 200, 37, 0}, Cas{2, 256, 300, 0, 21}}) {
        VueZoom v;
        v.prend_cadre();
        v.zoom = cas.zoom;
        v.largeur_image = cas.w;
        v.hauteur_image = cas.h;
        const Tnoeud_section& milieu = liste_noeuds_sections[liste_noeuds_sections.size() / 3];
        v.centre_sur(milieu.x1 / divide, milieu.y1 / divide);
        InterrupteursCouches couches;
        couches.couche_pr_moins = 1;
        for (QPoint pas : {QPoint(0, 0), QPoint(90, 0), QPoint(-90, 0), QPoint(0, 70), QPoint(0, -70)}) {
            const QPoint c = v.centre_apres_glissement(cas.w / 2, cas.h / 2, cas.w / 2 + pas.x(), cas.h / 2 + pas.y());
            v.centre_sur(c.x(), c.y());
            const ListeVisible l = selectionne_sections_visibles(v);
            QImage attendu = bruit(cas.w + cas.marge_x, cas.h + cas.marge_y);
            {
                Canevas cv(attendu);
                dessine_zoom(cv, v, l, couches);
            }
            const TFonteHabillage fonte_attendue = fonte_dialogue;
            const double coeff_attendu = coeff_fonte;
            int blanc = 0;
            for (int y = 0; y < cas.h; ++y)
                for (int x = 0; x < cas.w; ++x) blanc += at(attendu, x, y) == kBlanc;
            ASSERT_GT(blanc, cas.w * cas.h / 3) << cas.zoom;
            for (int bandes : {0, 1, 2, 5}) {
                // Layers cut in pieces of a thread each: few, many, a few segments each.
                segments_par_morceau = bandes == 0 ? 20000 : bandes == 1 ? 3000 : bandes == 2 ? 700 : 97;
                fonte_dialogue = TFonteHabillage{};
                coeff_fonte = 7;
                QImage img = bruit(cas.w + cas.marge_x, cas.h + cas.marge_y);
                dessine_zoom(img, v, l, couches, bandes);
                const std::string quoi = "zoom " + std::to_string(cas.zoom) + " " + std::to_string(img.width()) + "x" +
                                         std::to_string(img.height()) + " pas " + std::to_string(pas.x()) + "," +
                                         std::to_string(pas.y()) + " bandes " + std::to_string(bandes);
                EXPECT_TRUE(img == attendu) << quoi;
                EXPECT_EQ(fonte_dialogue.hauteur, fonte_attendue.hauteur) << quoi;
                EXPECT_EQ(fonte_dialogue.nom, fonte_attendue.nom) << quoi;
                EXPECT_EQ(fonte_dialogue.couleur, fonte_attendue.couleur) << quoi;
                EXPECT_EQ(coeff_fonte, coeff_attendu) << quoi;
            }
            segments_par_morceau = 20000;
        }
    }
}

// Both layers written by pieces of a thread each: chains of every length
// (some past the polyline's point limit), segments left out beyond the
// 1600-pixel limit inside chains and between them, the road layer crossing
// the borders. Every cut of the lists into pieces paints what the walk of
// the whole lists paints.
TEST(CoucheZoom, MorceauxDesCouchesCommeLaListeEntiere) {
    Carte carte(1);
    const VueZoom v = vue(1, 1, 360, 240);
    std::mt19937 g(4);
    std::uniform_int_distribution<int> px(0, 359), py(0, 239), pas(-9, 9), longueur(1, 60), loin(0, 9);
    for (int couche : {1, 2}) {
        auto& l = liste_noeuds_segments[static_cast<std::size_t>(couche)];
        for (int chaine = 0; chaine < (couche == 1 ? 30 : 120); ++chaine) {
            int x = px(g), y = py(g);
            const int n = chaine % 17 == 3 ? 1700 : longueur(g);
            for (int i = 0; i < n; ++i) {
                if (loin(g) == 0) {
                    // Starts beyond the limit: left out, the chain goes on after it.
                    l.push_back(Tnoeud_segment{5000, y, x, y, 0});
                    continue;
                }
                const int nx = std::clamp(x + pas(g), 0, 359), ny = std::clamp(y + pas(g), 0, 239);
                l.push_back(Tnoeud_segment{x, y, nx, ny, 0});
                x = nx;
                y = ny;
            }
        }
    }
    ++version_listes_carte;
    InterrupteursCouches couches;
    couches.couche_texte_commune = couches.couche_texte_voie = 0;
    QImage attendu = image(360, 240);
    {
        Canevas c(attendu);
        dessine_zoom(c, v, {}, couches);
    }
    int noir = 0, gris = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x) {
            noir += at(attendu, x, y) == kNoir;
            gris += at(attendu, x, y) == kGris;
        }
    ASSERT_GT(noir, 2000);
    ASSERT_GT(gris, 2000);
    for (std::size_t par_morceau : {std::size_t{20000}, std::size_t{1000}, std::size_t{150}, std::size_t{7}}) {
        segments_par_morceau = par_morceau;
        for (int bandes : {1, 4}) {
            QImage img = image(360, 240);
            dessine_zoom(img, v, {}, couches, bandes);
            EXPECT_TRUE(img == attendu) << "par morceau " << par_morceau << " bandes " << bandes;
        }
    }
    segments_par_morceau = 20000;
}

// Labels written down and painted band by band: long labels at every angle
// across the band edges, some past the picture's edges, changing angle
// from one label to the next or not, both kinds, at two zooms: the same
// pixels as the labels written on one canvas.
TEST(TextesZoom, EtiquettesEnBandesCommeSurUneSeuleToile) {
    Carte carte(1);
    std::mt19937 g(8);
    std::uniform_int_distribution<int> px(-60, 460), py(-60, 360), angle(0, 71);
    const char* noms[] = {"Saint-Hippolyte-du-Fort", "RD 999", "Nîmes", "Le Vigan", "Aigues-Mortes", "D6110"};
    for (int type : {2, 3}) {
        for (int i = 0; i < 40; ++i) {
            const int a = i % 3 == 0 ? 0 : angle(g) * 50;
            liste_noeuds_textes[static_cast<std::size_t>(type)].push_back(
                {600000 + px(g), 4900000 - py(g), a, cp1252::encode(QString::fromUtf8(noms[i % 6]))});
            if (i % 4 == 1) liste_noeuds_textes[static_cast<std::size_t>(type)].push_back(
                {600000 + px(g), 4900000 - py(g), a, "OOOOOOOOOOOO"});
        }
    }
    InterrupteursCouches couches;
    couches.couche_routes_ign = 0;
    for (double zoom : {1.0, 2.5}) {
        const VueZoom v = vue(1, zoom, 400, 300);
        QImage attendu = image(400, 300);
        {
            Canevas c(attendu);
            dessine_zoom(c, v, {}, couches);
        }
        int encre = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) encre += at(attendu, x, y) != kBlanc;
        ASSERT_GT(encre, 3000) << zoom;
        for (int bandes : {2, 7, 23}) {
            QImage img = image(400, 300);
            dessine_zoom(img, v, {}, couches, bandes);
            EXPECT_TRUE(img == attendu) << "zoom " << zoom << " bandes " << bandes;
        }
    }
}
