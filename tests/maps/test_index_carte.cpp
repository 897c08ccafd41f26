// The grids that find the items near a view: never miss one, and the zoom
// map drawn through them is the map drawn from the whole lists.
#include <gtest/gtest.h>

#include "aide_carte.h"

#include <QImage>
#include <random>

#include "maps/u_carte.h"
#include "maps/u_demo.h"
#include "maps/u_dessin_zoom.h"
#include "maps/u_index_carte.h"
#include "maps/variables.h"
#include "support/test_support.h"

using testsupport::Scratch;

TEST(GrilleCarte, RendTousLesPointsDeLaBoiteTriesUneFois) {
    std::mt19937 g(5);
    std::uniform_int_distribution<std::int32_t> coord(-50000, 50000);
    std::vector<std::int32_t> x, y;
    for (int i = 0; i < 4000; ++i) {
        // Pairs of keys per item, some on the same spot, some far apart.
        const std::int32_t a = coord(g), b = coord(g);
        x.push_back(a);
        y.push_back(b);
        x.push_back(i % 3 == 0 ? a : coord(g));
        y.push_back(i % 3 == 0 ? b : coord(g));
    }
    GrilleCarte grille;
    grille.construit(x, y, 2);
    struct Boite { std::int64_t x1, y1, x2, y2; };
    std::vector<Boite> boites = {{-100, -100, 100, 100},       {-60000, -60000, -50001, 60000},
                                 {50000, 50000, 50000, 50000}, {-4000000000LL, 0, -3000000000LL, 10},
                                 {10, 10, 5, 20},              {-50000, 40000, 50000, 50000}};
    for (int i = 0; i < 30; ++i) {
        const std::int32_t a = coord(g), b = coord(g), l = coord(g) / 5 + 10000;
        boites.push_back({a, b, static_cast<std::int64_t>(a) + l, static_cast<std::int64_t>(b) + l / 2});
    }
    for (const Boite& b : boites) {
        std::vector<std::uint32_t> items;
        const bool partiel = grille.cherche(b.x1, b.y1, b.x2, b.y2, items);
        std::vector<std::uint32_t> attendus;
        for (std::size_t k = 0; k < x.size(); ++k)
            if (x[k] >= b.x1 && x[k] <= b.x2 && y[k] >= b.y1 && y[k] <= b.y2 &&
                (attendus.empty() || attendus.back() != k / 2))
                attendus.push_back(static_cast<std::uint32_t>(k / 2));
        if (!partiel) continue; // the caller walks the whole list
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end())) << b.x1;
        EXPECT_TRUE(std::adjacent_find(items.begin(), items.end()) == items.end()) << b.x1;
        EXPECT_TRUE(std::includes(items.begin(), items.end(), attendus.begin(), attendus.end())) << b.x1 << " " << b.y1;
    }
}

// A generated year big enough for the grids, views all over it and beyond,
// at every zoom: the same visible list and the same picture as without them.
TEST(GrilleCarte, CarteZoomIdentiqueSansLesGrilles) {
    Scratch dir;
    ASSERT_TRUE(aide::charge_annee_generee(dir.path() + "/app", 25000, 60000, 2032));
    ASSERT_GE(liste_noeuds_sections.size(), 20000u);
    ASSERT_GE(liste_noeuds_segments[2].size(), 20000u);
    std::mt19937 g(11);
    std::uniform_int_distribution<std::size_t> noeud(0, liste_noeuds_sections.size() - 1);
    std::uniform_int_distribution<int> ecart(-3000, 3000);
    InterrupteursCouches couches;
    int vues_partielles = 0;
    for (double zoom : {1.0, 46.0 / 3, 46.0 / 3 * 4, 80.0, 160.0, 1.0 / 64}) {
        for (int essai = 0; essai < 4; ++essai) {
            VueZoom v;
            v.prend_cadre();
            v.zoom = zoom;
            v.largeur_image = 400;
            v.hauteur_image = 300;
            const Tnoeud_section& n = liste_noeuds_sections[noeud(g)];
            v.centre_sur(n.x1 / divide + (essai == 3 ? ecart(g) : 0), n.y1 / divide + (essai == 3 ? ecart(g) : 0));
            grilles_carte_actives = false;
            const ListeVisible sans = selectionne_sections_visibles(v);
            QImage image_sans(400, 300, QImage::Format_RGB32);
            dessine_zoom(image_sans, v, sans, couches, 1);
            grilles_carte_actives = true;
            const ListeVisible avec = selectionne_sections_visibles(v);
            QImage image_avec(400, 300, QImage::Format_RGB32);
            dessine_zoom(image_avec, v, avec, couches, 1);
            EXPECT_EQ(avec, sans) << "zoom " << zoom << " essai " << essai;
            EXPECT_TRUE(image_avec == image_sans) << "zoom " << zoom << " essai " << essai;
            std::vector<std::uint32_t> proches;
            vues_partielles += sections_pres_de(v, VueZoom::kMarge, proches) ? 1 : 0;
        }
    }
    // The close views went through the grids.
    EXPECT_GE(vues_partielles, 8);
}
