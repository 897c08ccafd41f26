// The loaded sheet on the moving map: the lines by capture mode, the
// yellow section read last, the inner rectangle that recentres the view,
// and the pixels the recording window paints.
#include <gtest/gtest.h>

#include <QToolButton>

#include "aide_saisie.h"
#include "capture/f_saisie.h"
#include "capture/u_dessine_section.h"
#include "core/u_fichier_sections.h"
#include "maps/f_super.h"
#include "maps/u_carte.h"
#include "maps/u_dessin.h"
#include "platform/messages.h"

using namespace aide;

namespace {

Tsection troncon(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    Tsection s = rec("B", "01", 0, 0.1);
    s.x_debut = x1;
    s.y_debut = y1;
    s.x_fin = x2;
    s.y_fin = y2;
    return s;
}

std::vector<Tnoeud_section> liste_avec(std::int32_t numero) {
    Tnoeud_section n;
    n.x1 = 10;
    n.y1 = 11;
    n.x2 = 12;
    n.y2 = 13;
    n.numero_enregistrement = numero;
    return {n};
}

class PlanCarte : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        limite_x = 500000;
        limite_y = 5000000;
        charge_tampon({troncon(100, 100, 200, 200), troncon(200, 200, 300, 300), troncon(300, 300, 400, 400)});
    }
    void TearDown() override { remet_saisie(); }
    static int nombre(const PlanSection& p, unsigned couleur) {
        int n = 0;
        for (const TraitCarte& t : p.traits) n += t.couleur == couleur;
        return n;
    }
};

TEST_F(PlanCarte, LinesByModeAndTheYellowSectionReadLast) {
    struct Cas {
        const char* nom;
        int tag;
        bool consultation;
        const char* etat;
        int courante;
        std::int64_t position;
        std::int32_t numero_liste;
        int verts, rouges, jaunes;
    };
    const Cas cas[] = {
        {"new sheet: done sections and the current one to the vehicle", kTagGpsOdometre, false, "Nouvelle", 3, 5, 4, 3, 0, 0},
        {"opened sheet up to the current one, and the record read last", kTagGpsOdometre, false, "Ouvrir", 2, 5, 4, 2, 0, 1},
        {"opened sheet, file at its first record: no yellow", kTagOdometreSeul, false, "Ouvrir", 2, 0, -1, 2, 0, 0},
        {"opened sheet, the map list lacks the record: no yellow", kTagOdometreSeul, false, "Ouvrir", 2, 5, 9, 2, 0, 0},
        {"manual: the section shown in red", kTagManuel, false, "Ouvrir", 2, 5, 4, 0, 1, 0},
        {"consultation: the record read last", kTagManuel, true, "", 1, 8, 7, 0, 1, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        choisit_mode_saisie(c.tag);
        mode_consultation = c.consultation;
        etat_feuille = c.etat;
        section_courante = c.courante;
        x_gps = 350;
        y_gps = 350;
        const Tsection s = feuille_sections[static_cast<size_t>(c.courante)];
        const PlanSection p = plan_dessine_section(s, c.position, liste_avec(c.numero_liste));
        ASSERT_TRUE(p.dessine);
        EXPECT_EQ(nombre(p, 0x008000), c.verts);
        EXPECT_EQ(nombre(p, 0x0000FF), c.rouges);
        EXPECT_EQ(nombre(p, 0x00FFFF), c.jaunes);
        for (const TraitCarte& t : p.traits) {
            EXPECT_EQ(t.epaisseur, t.couleur == 0x00FFFF ? 6 : 4);
            // The yellow section from the map list's map coordinates (10, 11) .. (12, 13).
            if (t.couleur == 0x00FFFF) {
                EXPECT_EQ(t.x1, limite_x + 10);
                EXPECT_EQ(t.y1, limite_y - 11);
                EXPECT_EQ(t.x2, limite_x + 12);
                EXPECT_EQ(t.y2, limite_y - 13);
            }
        }
        mode_consultation = false;
    }
}

TEST_F(PlanCarte, NothingWithoutAFixAndNoLineThroughAPointAtZero) {
    choisit_mode_saisie(kTagGpsSeul);
    etat_feuille = "Ouvrir";
    x_gps = 0;
    y_gps = 500;
    EXPECT_FALSE(plan_dessine_section(feuille_sections[1], 5, liste_avec(4)).dessine);
    x_gps = 500;
    feuille_sections[1].x_fin = 0;
    section_courante = 1;
    const PlanSection p = plan_dessine_section(feuille_sections[1], 5, liste_avec(4));
    EXPECT_TRUE(p.dessine);
    EXPECT_EQ(p.x, 500);
    EXPECT_EQ(nombre(p, 0x008000), 0);
}

TEST(RepereZoom, AVehicle20PixelsFromTheEdgeLeavesTheInnerRectangleAt40ItStays) {
    RepereZoom r;
    r.limite_x = 1000;
    r.limite_y = 2000;
    r.echelle = 0.5;
    r.largeur_image = 400;
    r.hauteur_image = 300;
    EXPECT_EQ(r.pixel(1100, 1900), QPoint(50, 50));
    struct Cas {
        QPoint p;
        bool dedans;
    };
    for (const Cas c : {Cas{{20, 150}, false}, Cas{{40, 150}, true}, Cas{{380, 150}, false}, Cas{{360, 150}, true},
                        Cas{{200, 20}, false}, Cas{{200, 260}, true}, Cas{{200, 280}, false}})
        EXPECT_EQ(r.interieur(c.p), c.dedans) << c.p.x() << "," << c.p.y();
}

class CarteSuivie : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        messages.setFallback(msg::Answer::Yes);
        limite_x = 600000;
        limite_y = 4900000;
        divide = 10;
        z = new Tfenetre_super_zoom;
        fenetre = new Tfenetre_saisie;
        fenetre->suit_zoom(z);
    }
    void TearDown() override {
        delete fenetre;
        etat_sortie = 2;
        delete z;
        etat_sortie = 0;
        remet_saisie();
    }
    // Scale 0.1 pixel per metre, the map's origin at the image's corner.
    void place() {
        z->regle_taille_image(400, 300);
        z->regle_zoom(1.0);
        z->selection_sections_visibles(200, 150);
        ASSERT_DOUBLE_EQ(z->vue().echelle, 0.1);
        ASSERT_EQ(z->vue().decalage_x, 0);
        ASSERT_EQ(z->vue().decalage_y, 0);
        z->Image_zoom->picture = QImage(400, 300, QImage::Format_RGB32);
        z->Image_zoom->picture.fill(Qt::white);
    }
    msg::Scripted messages;
    Tfenetre_super_zoom* z = nullptr;
    Tfenetre_saisie* fenetre = nullptr;
};

TEST_F(CarteSuivie, TheOpenedSheetIsDrawnGreenAndTheViewStaysWhileTheVehicleIsInside) {
    choisit_mode_saisie(kTagGpsOdometre);
    etat_feuille = "Ouvrir";
    // World 601000, 4898000 is pixel 100, 200; the section runs to pixel 200, 200.
    charge_tampon({troncon(601000, 4898000, 602000, 4898000), troncon(602000, 4898000, 603000, 4898000)});
    section_courante = 1;
    fenetre->section_affichee = feuille_sections[1];
    struct Cas {
        std::int32_t x_vehicule; // world X; pixel = (x - 600000) / 10
        bool recentre;
    };
    for (const Cas c : {Cas{603600, false}, Cas{603800, true}}) { // 40 and 20 px from the right edge
        SCOPED_TRACE(c.x_vehicule);
        place();
        x_gps = c.x_vehicule;
        y_gps = 4898500;
        const QImage& image = z->Image_zoom->picture;
        fenetre->DESSINE_SECTION();
        const bool bouge = z->vue().decalage_x != 0 || z->vue().decalage_y != 0;
        EXPECT_EQ(bouge, c.recentre) << fenetre->x_section_pixel;
        if (!c.recentre) {
            EXPECT_EQ(fenetre->x_section_pixel, (c.x_vehicule - 600000) / 10);
            EXPECT_EQ(image.pixel(150, 200), rgb_de(0x008000));
            EXPECT_EQ(image.pixel(150, 205), qRgb(255, 255, 255));
        }
    }
}

TEST_F(CarteSuivie, NothingIsDrawnWithoutAFix) {
    choisit_mode_saisie(kTagGpsSeul);
    etat_feuille = "Ouvrir";
    charge_tampon({troncon(601000, 4898000, 602000, 4898000)});
    fenetre->section_affichee = feuille_sections[1];
    place();
    x_gps = 0;
    y_gps = 0;
    fenetre->DESSINE_SECTION();
    const QImage& image = z->Image_zoom->picture;
    for (int x = 0; x < 400; x += 10)
        for (int y = 0; y < 300; y += 10) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

// The record consulted from the query map is yellow on the docked map, and
// stays so when the map draws itself again (the window system resizing it,
// a zoom), and when the arrows step to the next record.
TEST_F(CarteSuivie, TheConsultedSectionStaysYellowThroughTheMapsRedraws) {
    testsupport::Scratch scratch;
    const std::vector<Tsection> f = {troncon(601000, 4898000, 602000, 4898000), troncon(602000, 4898000, 603000, 4898000)};
    annee(scratch, encode_sections(f));
    liste_noeuds_sections.clear();
    for (std::int32_t i = 0; i < 2; ++i) {
        Tnoeud_section n;
        // Map coordinates, as the map lists hold them: from the map's corner, y down.
        n.x1 = f[static_cast<size_t>(i)].x_debut - limite_x;
        n.y1 = limite_y - f[static_cast<size_t>(i)].y_debut;
        n.x2 = f[static_cast<size_t>(i)].x_fin - limite_x;
        n.y2 = limite_y - f[static_cast<size_t>(i)].y_fin;
        n.numero_enregistrement = i;
        liste_noeuds_sections.push_back(n);
    }
    QObject::connect(fenetre, &Tfenetre_saisie::zoom_a_docker, z, &Tfenetre_super_zoom::adapte_sous_saisie);
    // A quarter along the record; white when the map lost it.
    auto couleur = [&](const Tsection& s) {
        const RepereZoom r = RepereZoom::de(z->vue(), limite_x, limite_y);
        const QPoint p = r.pixel((3 * s.x_debut + s.x_fin) / 4, s.y_debut);
        EXPECT_TRUE(z->Image_zoom->picture.rect().contains(p));
        return z->Image_zoom->picture.pixel(p);
    };
    ASSERT_TRUE(fenetre->place_consultation(1));
    fenetre->montre_consultation();
    EXPECT_EQ(couleur(f[1]), rgb_de(0x00FFFF));
    z->FormResize();
    EXPECT_EQ(couleur(f[1]), rgb_de(0x00FFFF));
    z->bouton_zoom_plus->click();
    EXPECT_EQ(couleur(f[1]), rgb_de(0x00FFFF));
    fenetre->bouton_suivantClick(); // from the last record to the first
    EXPECT_EQ(fenetre->section_affichee.x_debut, 601000);
    EXPECT_EQ(couleur(f[0]), rgb_de(0x00FFFF));
    fenetre->hide();
    liste_noeuds_sections.clear();
}

// The vehicle's dots while it moves: 40 px from an edge a red dot at it and
// a green one where it was, the view kept; 20 px from an edge the view
// follows it and no dot is left at the edge.
TEST_F(CarteSuivie, TheDotsStayInsideAndTheViewFollowsAtTheEdge) {
    choisit_mode_saisie(kTagGpsOdometre);
    struct Cas {
        const char* bord;
        std::int32_t x, y;        // world; pixel = (x - 600000) / 10, (4900000 - y) / 10
        QPoint pixel;
        bool suit;
    };
    const Cas cas[] = {
        {"right, 40 px", 603600, 4898500, {360, 150}, false}, {"right, 20 px", 603800, 4898500, {380, 150}, true},
        {"top, 40 px", 602000, 4899600, {200, 40}, false},    {"top, 20 px", 602000, 4899800, {200, 20}, true},
        {"bottom, 40 px", 602000, 4897400, {200, 260}, false}, {"left, 20 px", 600200, 4898500, {20, 150}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.bord);
        place();
        const QImage& image = z->Image_zoom->picture;
        fenetre->suit_vehicule(602000, 4898500, c.x, c.y); // from the centre, pixel 200, 150
        const bool bouge = z->vue().decalage_x != 0 || z->vue().decalage_y != 0;
        EXPECT_EQ(bouge, c.suit);
        if (!c.suit) {
            EXPECT_EQ(image.pixel(c.pixel), rgb_de(0x0000FF));
            EXPECT_EQ(image.pixel(200, 150), rgb_de(0x008000));
            EXPECT_EQ(fenetre->x_section_pixel, c.pixel.x());
            EXPECT_EQ(fenetre->y_section_pixel, c.pixel.y());
        } else {
            // Redrawn around the vehicle from the (empty) map lists: no dot anywhere.
            for (int x = 0; x < 400; x += 5)
                for (int y = 0; y < 300; y += 5) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        }
    }
}

} // namespace
