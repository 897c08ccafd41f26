// The zoom map window: its tools, the zoom buttons and their bounds, the
// mouse per mode, panning by drag, the road tip, closing, the move clamp,
// the sheet colouring and the layers dialog on either map.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <QToolButton>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/d_couche.h"
#include "maps/f_super.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "platform/numbers.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

constexpr TColor kBlanc = 0xFFFFFF;
constexpr TColor kGris = 0x808080;

TColor at(const QImage& img, int x, int y) { return tcolor_de(img.pixel(x, y)); }

Tnoeud_section noeud(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int couleur,
                     std::int32_t numero) {
    Tnoeud_section n;
    n.x1 = x1; n.y1 = y1; n.x2 = x2; n.y2 = y2;
    n.couleur = static_cast<std::uint8_t>(couleur);
    n.epaisseur = 2;
    n.numero_enregistrement = numero;
    return n;
}

// An opened application with two roads and a background road map; the
// zoom window created as at start-up, with a fixed 400 x 300 picture.
struct Fenetre {
    Scratch dir;
    Tfenetre_super_zoom* z = nullptr;
    Fenetre() {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        dir.write("configur.ini", "[habillage voie]\r\nfonte=Arial,10,0,0,0,0,0\r\n");
        divide = 10;
        limite_x = 600000;
        limite_y = 4900000;
        maxix = 400;
        maxiy = 300;
        etat_sortie = 0;
        palette = kPaletteInitiale;
        caracteristique_requete = 0;
        caracteristiques_unitaires.fill(0);
        for (auto& l : liste_noeuds_segments) l.clear();
        for (auto& l : liste_noeuds_textes) l.clear();
        liste_noeuds_pr.clear();
        // Road D1 along map y 1500 (general pixel row 150), road D2 along y 2500.
        liste_noeuds_sections = {noeud(200, 1500, 2000, 1500, 13, 0), noeud(2000, 1500, 3800, 1500, 13, 1),
                                 noeud(200, 2500, 3800, 2500, 13, 2)};
        liste_noeuds_voies = {{"D1", 0}, {"D2", 2}};
        liste_noeuds_segments[2] = {{0, 500, 4000, 500, 0}};
        z = new Tfenetre_super_zoom;
        fenetre_super_zoom = z;
        z->regle_taille_image(400, 300);
        z->regle_zoom(1);
    }
    ~Fenetre() {
        etat_sortie = 2;
        delete z;
        fenetre_super_zoom = nullptr;
        etat_sortie = 0;
    }
};

} // namespace

TEST(FenetreSuperZoom, CreationEtBoutons) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    EXPECT_EQ(z.couche_routes_ign, 1);
    EXPECT_EQ(z.couche_texte_voie, 1);
    EXPECT_EQ(z.couche_texte_commune, 1);
    EXPECT_EQ(z.couche_pr_plus, 1);
    EXPECT_EQ(z.couche_pr_moins, 0);
    EXPECT_EQ(z.glissement, 0);
    EXPECT_TRUE(z.bouton_curseur1->isChecked());
    struct Cas {
        QToolButton* b;
        const char* bulle;
    } cas[] = {{z.bouton_curseur1, "Selection"}, {z.BOUTON_CURSEUR2, "Déplace"}, {z.bouton_zoom_plus, "Zoom +"},
               {z.Bouton_zoom_moins, "Zoom -"}, {z.bouton_couches, "Contrôle des couches"},
               {z.BitBtn_nouveau_application, "Crée une nouvelle application avec le contenu de la fenêtre"},
               {z.bouton_quitter, "Ferme fenêtre"}};
    for (const Cas& c : cas) EXPECT_EQ(c.b->toolTip(), QString::fromUtf8(c.bulle));
    EXPECT_TRUE(z.windowFlags() & Qt::WindowStaysOnTopHint);

    // The new-application button shows only on the query window's zoom
    // with an application open.
    for (int ouverte : {-1, 0}) {
        indice_application_ouverte = ouverte;
        for (int mode : {-1, 1, 2, 3}) {
            z.mode_zoom = mode;
            z.show();
            EXPECT_EQ(z.BitBtn_nouveau_application->isHidden(), mode != 1 || ouverte < 0) << mode << " " << ouverte;
            z.hide();
        }
    }
    z.ouvre_depuis_requetes();
    EXPECT_FALSE(z.BitBtn_nouveau_application->isHidden());
    EXPECT_FALSE(z.BitBtn_nouveau_application->isEnabled()); // nothing wired to it here
    z.initialise_apres_ouverture();
    EXPECT_TRUE(z.BitBtn_nouveau_application->isHidden());
    z.hide();
    indice_application_ouverte = -1;
    z.ouvre_depuis_requetes();
    EXPECT_TRUE(z.BitBtn_nouveau_application->isHidden());
    // Showing selects the move tool.
    EXPECT_TRUE(z.BOUTON_CURSEUR2->isChecked());
    EXPECT_TRUE(z.outil_deplacement());
}

// "Zoom carte": the view centred on the middle of the general map, the
// caption giving its extent, the roads drawn.
// The tool buttons show pictures, not symbols of a font that may lack them:
// each button painted as the user sees it shows dark picture pixels in its
// middle, and the pan tool's picture is not the arrow's.
TEST(FenetreSuperZoom, ToolButtonsShowTheirPictures) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.show();
    auto sombres = [](const QImage& im) {
        int n = 0;
        for (int y = im.height() / 4; y < im.height() * 3 / 4; ++y)
            for (int x = im.width() / 4; x < im.width() * 3 / 4; ++x) n += qGray(im.pixel(x, y)) < 100;
        return n;
    };
    QImage images[6];
    int i = 0;
    for (QToolButton* b : {z.bouton_curseur1, z.BOUTON_CURSEUR2, z.bouton_zoom_plus, z.Bouton_zoom_moins, z.bouton_couches,
                           z.bouton_quitter}) {
        SCOPED_TRACE(b->objectName().toStdString());
        ASSERT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->icon().pixmap(24, 24).isNull());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        images[i] = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The red cross of "quit" is dark only in its red channel.
        if (b != z.bouton_quitter) {
            EXPECT_GT(sombres(images[i]), 8);
        }
        ++i;
    }
    EXPECT_NE(images[0], images[1]);
    z.hide();
}

TEST(FenetreSuperZoom, ZoomCarteCentreSurLeReseau) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.regle_zoom(2);
    fenetre_super_zoom = &z;
    z.ouvre_depuis_requetes();
    EXPECT_TRUE(z.isVisible());
    EXPECT_EQ(z.mode_zoom, 1);
    EXPECT_EQ(z.vue().centre_x, 200);
    EXPECT_EQ(z.vue().centre_y, 150);
    EXPECT_EQ(z.vue().largeur_image, z.Image_zoom->width());
    EXPECT_EQ(z.vue().hauteur_image, z.Image_zoom->height());
    EXPECT_EQ(z.windowTitle(), QString("Zoom : %1 m x %2 m")
                                   .arg(num::grouped(5.0 * z.vue().largeur_image, 0))
                                   .arg(num::grouped(5.0 * z.vue().hauteur_image, 0)));
    // Road D1 at general row 150 crosses the picture's middle row.
    const QImage& img = z.Image_zoom->picture;
    const int ym = z.vue().hauteur_image / 2;
    EXPECT_NE(at(img, z.vue().largeur_image / 2, ym), kBlanc);
    ASSERT_FALSE(z.liste_visible.empty());
    EXPECT_EQ(z.liste_visible.front(), 0u);
}

TEST(FenetreSuperZoom, BoutonsDeZoomEtLeursBornes) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    divide = 50;
    z.regle_zoom(50.0 / 3);
    const double attendus[] = {33.3333, 66.6667, 133.3333};
    for (double a : attendus) {
        ASSERT_TRUE(z.bouton_zoom_plus->isEnabled());
        z.bouton_zoom_plus->click();
        EXPECT_NEAR(z.vue().zoom, a, 1e-3);
        EXPECT_DOUBLE_EQ(z.vue().echelle, z.vue().zoom / 50);
    }
    EXPECT_FALSE(z.bouton_zoom_plus->isEnabled());
    EXPECT_TRUE(z.Bouton_zoom_moins->isEnabled());

    z.regle_zoom(1.5);
    z.Bouton_zoom_moins->click();
    EXPECT_DOUBLE_EQ(z.vue().zoom, 0.75);
    EXPECT_FALSE(z.Bouton_zoom_moins->isEnabled());
    EXPECT_TRUE(z.bouton_zoom_plus->isEnabled());
    // A click on the disabled state's handler changes nothing.
    z.ZoomClick(2);
    EXPECT_DOUBLE_EQ(z.vue().zoom, 0.75);
}

// A drag with the move tool: 40 pixels right at zoom 4 moves the centre 10
// general-map pixels left; during the drag the picture follows the mouse.
TEST(FenetreSuperZoom, GlissementAvecLOutilDeplace) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.regle_zoom(4);
    z.selection_sections_visibles(100, 150);
    z.noeud_section_trouve = 1;
    z.BOUTON_CURSEUR2->click();
    ASSERT_TRUE(z.outil_deplacement());

    struct Cas {
        QPoint de, a;
        std::int32_t cx, cy;
    } cas[] = {{{100, 100}, {140, 100}, 90, 150}, {{200, 50}, {200, 10}, 90, 160}, {{10, 10}, {10, 10}, 90, 160}};
    for (const Cas& c : cas) {
        z.Image_zoomMouseDown(Qt::LeftButton, c.de.x(), c.de.y());
        EXPECT_EQ(z.glissement, 1);
        const QImage avant = z.image_glissee;
        z.Image_zoomMouseMove(c.a.x(), c.a.y());
        // The picture moved with the mouse: a pixel of the copy shows at its shifted place.
        const QPoint d = c.a - c.de;
        for (int y = 0; y < 300; y += 7) {
            const int xs = 200, ys = y;
            if (xs + d.x() < 0 || xs + d.x() >= 400 || ys + d.y() < 0 || ys + d.y() >= 300) continue;
            ASSERT_EQ(z.Image_zoom->picture.pixel(xs + d.x(), ys + d.y()), avant.pixel(xs, ys)) << y;
        }
        z.Image_zoomMouseUp(Qt::LeftButton, c.a.x(), c.a.y());
        EXPECT_EQ(z.glissement, 0);
        EXPECT_EQ(z.vue().centre_x, c.cx);
        EXPECT_EQ(z.vue().centre_y, c.cy);
        EXPECT_FALSE(z.noeud_section_trouve.has_value());
    }
}

// With the selection tool in query mode: the left button hands the general
// pixel to the query window, the right button zooms in; in other modes nothing.
TEST(FenetreSuperZoom, SourisSelonLeMode) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.regle_zoom(2);
    z.selection_sections_visibles(100, 150);
    z.bouton_curseur1->click();
    ASSERT_FALSE(z.outil_deplacement());
    std::vector<QPoint> appuis;
    QSignalSpy emis(&z, &Tfenetre_super_zoom::appui_carte_requetes);
    QObject::connect(&z, &Tfenetre_super_zoom::appui_carte_requetes, &z,
                     [&](Qt::MouseButton, int gx, int gy) { appuis.emplace_back(gx, gy); });
    struct Cas {
        int mode;
        Qt::MouseButton bouton;
        std::size_t appuis;
        double zoom;
    } cas[] = {{1, Qt::LeftButton, 1, 2}, {1, Qt::RightButton, 1, 4}, {2, Qt::LeftButton, 1, 4},
               {3, Qt::RightButton, 1, 4}, {-1, Qt::LeftButton, 1, 4}, {1, Qt::MiddleButton, 1, 4}};
    for (const Cas& c : cas) {
        z.mode_zoom = c.mode;
        z.Image_zoomMouseDown(c.bouton, 240, 110);
        z.Image_zoomMouseUp(c.bouton, 240, 110);
        EXPECT_EQ(appuis.size(), c.appuis) << c.mode;
        EXPECT_DOUBLE_EQ(z.vue().zoom, c.zoom) << c.mode;
    }
    EXPECT_EQ(emis.size(), 1) << "told by the zoom window itself";
    // (240, 110) at zoom 2 around (100, 150): general pixel (120, 130).
    EXPECT_EQ(appuis.front(), QPoint(120, 130));
}

// Moving over a road shows its name 18 pixels above the mouse; the query
// window gets the world point.
TEST(FenetreSuperZoom, BulleEtPositionSouris) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.show();
    z.regle_taille_image(400, 300);
    z.regle_zoom(1);
    z.selection_sections_visibles(200, 150);
    QString position;
    QObject::connect(&z, &Tfenetre_super_zoom::position_souris, [&](const QString& t) { position = t; });
    // Road D1 runs along row 150 at zoom 1 (map y 1500, divide 10).
    ASSERT_NE(at(z.Image_zoom->picture, 100, 150), kBlanc);
    z.Image_zoomMouseMove(100, 150);
    EXPECT_FALSE(z.Label_info_bulle->isHidden());
    EXPECT_EQ(z.Label_info_bulle->text(), "D1");
    EXPECT_EQ(z.Label_info_bulle->pos(), QPoint(100, 132));
    EXPECT_EQ(position, "601000\t4898500");
    // Over white: no tip.
    z.Image_zoomMouseMove(100, 60);
    EXPECT_TRUE(z.Label_info_bulle->isHidden());
    EXPECT_EQ(position, "601000\t4899400");
}

TEST(FenetreSuperZoom, FermetureSelonLeBoutonQuitter) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.show();
    EXPECT_TRUE(z.close());      // quit button shown: closing hides
    EXPECT_FALSE(z.isVisible());
    z.bouton_quitter->hide();
    z.show();
    EXPECT_FALSE(z.close());     // docked: refused until the program quits
    EXPECT_TRUE(z.isVisible());
    z.bouton_quitter->show();
    z.bouton_quitter->click();
    EXPECT_FALSE(z.isVisible());
}

// The window may not rise above the query window's map.
TEST(FenetreSuperZoom, DeplacementBorneSousLaCarteDesRequetes) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.resize(400, 300);
    z.show();
    const QRect carte(0, 150, 800, 500);
    QObject contexte;
    z.suit_carte(&contexte, [&] { return std::optional<QRect>(carte); });
    z.move(50, 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(z.frameGeometry().top(), 150);
    z.move(60, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(z.frameGeometry().top(), 200);
    // No query window on screen: free.
    z.suit_carte(&contexte, [] { return std::optional<QRect>(); });
    z.move(60, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(z.frameGeometry().top(), 20);
}

// Colouring a sheet from the window: the sections file is read, the
// first node remembered, the picture redrawn in the code's colour.
TEST(FenetreSuperZoom, DessineEnCouleurFeuille) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    QByteArray octets;
    const char* voies[] = {"D1", "D1", "D2"};
    for (const char* v : voies) {
        std::uint8_t b[Tsection::kSize] = {};
        b[24] = 2; std::memcpy(b + 25, v, 2);
        b[35] = 2; std::memcpy(b + 36, "01", 2);
        b[100] = 30;
        for (int k = 1; k <= 30; ++k) b[100 + k] = '0';
        b[102] = '2';
        octets.append(reinterpret_cast<const char*>(b), Tsection::kSize);
    }
    f.dir.write("2024/sections.dat", octets);
    z.selection_sections_visibles(200, 150);

    for (int code : {8, 100}) {
        z.DESSINE_EN_COULEUR_FEUILLE(0, "D1", code, "01");
        ASSERT_TRUE(z.noeud_section_trouve.has_value());
        EXPECT_EQ(*z.noeud_section_trouve, 0u);
        const TColor attendu = code == 8 ? palette[8] : palette[4];
        EXPECT_EQ(at(z.Image_zoom->picture, 100, 150), attendu) << code;
        EXPECT_EQ(at(z.Image_zoom->picture, 300, 150), attendu) << code;
        EXPECT_EQ(at(z.Image_zoom->picture, 100, 250), palette[13]) << code;
    }
}

// The layers dialog on the zoom map: the boxes show its switches, OK copies
// them back and redraws without the switched-off layer.
TEST(DialogueCouches, PlanZoom) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.selection_sections_visibles(200, 150);
    ASSERT_EQ(at(z.Image_zoom->picture, 300, 50), kGris); // layer 2 at map y 500
    z.couche_pr_moins = 1;
    z.couche_texte_commune = 0;

    // Through the zoom map's "Couches" button: the map gives its switches to
    // the dialog and applies those chosen.
    bool montre = false;
    testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_controle_couches>([&](Tdialogue_controle_couches* d) {
        montre = true;
        EXPECT_EQ(d->windowTitle(), "Couches Plan zoom");
        EXPECT_TRUE(d->CheckBox_routes_ign->isChecked());
        EXPECT_TRUE(d->CheckBox_texte_voie->isChecked());
        EXPECT_FALSE(d->CheckBox_texte_commune->isChecked());
        EXPECT_TRUE(d->CheckBox_pr_plus->isChecked());
        EXPECT_TRUE(d->CheckBox_pr_moins->isChecked());
        EXPECT_EQ(d->CheckBox_routes_ign->text(), "Routes IGN");
        EXPECT_EQ(d->CheckBox_pr_moins->text(), "PR sens moins");
        d->CheckBox_routes_ign->setChecked(false);
        d->CheckBox_pr_plus->setChecked(false);
        d->bouton_ok->click();
    }));
    z.bouton_couchesClick();
    ASSERT_TRUE(montre);
    EXPECT_EQ(z.couche_routes_ign, 0);
    EXPECT_EQ(z.couche_pr_plus, 0);
    EXPECT_EQ(z.couche_pr_moins, 1);
    EXPECT_EQ(z.couche_texte_commune, 0);
    EXPECT_EQ(at(z.Image_zoom->picture, 300, 50), kBlanc);
    // The general map's switches are untouched.
    EXPECT_EQ(couches_carte_generale.couche_routes_ign, 1);

    // A zoom-map dialog given no switches changes nothing.
    Tdialogue_controle_couches seul;
    int choisies = 0;
    QObject::connect(&seul, &Tdialogue_controle_couches::couches_zoom_choisies, [&] { ++choisies; });
    seul.type_plan = 2;
    seul.FormShow();
    seul.bouton_ok->click();
    EXPECT_EQ(choisies, 0);
    EXPECT_EQ(z.couche_routes_ign, 0);
}

TEST(DialogueCouches, PlanGeneral) {
    Fenetre f;
    couches_carte_generale = InterrupteursCouches{};
    int redessins = 0;
    Tdialogue_controle_couches d;
    QObject::connect(&d, &Tdialogue_controle_couches::carte_generale_changee, [&] { ++redessins; });
    d.type_plan = 1;
    d.FormShow();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Couches Plan général"));
    EXPECT_FALSE(d.CheckBox_pr_moins->isChecked());
    d.CheckBox_texte_voie->setChecked(false);
    d.CheckBox_pr_moins->setChecked(true);
    d.bouton_ok->click();
    EXPECT_EQ(couches_carte_generale.couche_texte_voie, 0);
    EXPECT_EQ(couches_carte_generale.couche_pr_moins, 1);
    EXPECT_EQ(redessins, 1);
    EXPECT_EQ(f.z->couche_texte_voie, 1);
    couches_carte_generale = InterrupteursCouches{};
}

// In text mode the box of the kind being edited cannot be changed.
TEST(DialogueCouches, ModeTexteDesactiveLeTypeEdite) {
    Fenetre f;
    Tfenetre_super_zoom& z = *f.z;
    z.mode_zoom = 3;
    for (int type : {kHabillageCommune, kHabillageVoie}) {
        z.edite_habillage(type);
        bool commune = true, voie = true;
        QString titre;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Tdialogue_controle_couches*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            commune = d->CheckBox_texte_commune->isEnabled();
            voie = d->CheckBox_texte_voie->isEnabled();
            titre = d->windowTitle();
            d->reject();
        });
        z.bouton_couchesClick();
        EXPECT_EQ(commune, type != kHabillageCommune);
        EXPECT_EQ(voie, type != kHabillageVoie);
        EXPECT_EQ(titre, "Couches Plan zoom");
    }
}
