// The program as wired at start, on the demo application: what one window
// does to the shared sections file, the maps and the zoom map as another
// window follows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTableWidget>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <functional>

#include "app/application.h"
#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/f_saisie.h"
#include "capture/variables.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/d_habill.h"
#include "maps/d_multip.h"
#include "maps/d_simple.h"
#include "maps/f_legend.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_carte_generale.h"
#include "maps/u_demo.h"
#include "maps/u_vue_zoom.h"
#include "outputs/d_listin.h"
#include "outputs/d_outils_google_earth.h"
#include "platform/messages.h"
#include "support/test_support.h"

namespace {

// The program started in a scratch folder with the demo year opened.
class ProgrammeDemo : public ::testing::Test {
protected:
    void SetUp() override {
        ancien_ = QDir::currentPath();
        QDir::setCurrent(dossier_.path());
        ParametresDemo p;
        p.annee = 2024;
        ASSERT_TRUE(ecrit_application_demo(dossier_.file("demo"), p));
        demarre_orvel();
        msg::install(&messages_); // the start installs the widget service; answer here instead
        ouvre_annee_choisie(*fenetre_principale, dossier_.file("demo"), kTitreDemo, "2024", 0);
        ASSERT_EQ(annee_ouverte, "2024");
    }
    void TearDown() override {
        if (fenetre_principale) fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
        etat_sortie = 0;
        QDir::setCurrent(ancien_);
    }
    // A pixel of the query map that lies on a drawn section.
    QPoint point_sur_section() {
        const QImage& im = fenetre_requetes->image();
        for (int y = 0; y < im.height(); y += 2)
            for (int x = 0; x < im.width(); x += 2)
                if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    const auto r = recherche_section(x, y, divide == 0 ? 1 : divide);
                    if (r && r->proche) return {x, y};
                }
        return {-1, -1};
    }

    testsupport::Scratch dossier_;
    QString ancien_;
    msg::Scripted messages_;
};

// Middle clicks on the query map read the section under the mouse and leave
// the shared sections file closed, also while the consultation they open runs:
// the listing and the sheet strip then open it without an "erreur N" box.
TEST_F(ProgrammeDemo, MiddleClicksLeaveTheSectionsFileToTheListingAndTheStrip) {
    fenetre_principale->bouton_requetes->click();
    ASSERT_TRUE(fenetre_requetes->isVisible());
    const QPoint p = point_sur_section();
    ASSERT_GE(p.x(), 0);
    const bool outil_avant = dialogue_outils_GE && dialogue_outils_GE->isVisible();
    EXPECT_TRUE(outil_avant) << "the query window shows its online-map tool";
    int consultations = 0;
    Tsection lue;
    QObject::connect(fenetre_requetes, &Tfenetre_requetes::consultation_demandee, [&](std::int32_t, const Tsection& s) {
        ++consultations;
        lue = s;
    });
    fenetre_requetes->Image_cartoMouseDown(Qt::MiddleButton, p.x(), p.y());
    fenetre_requetes->Image_cartoMouseDown(Qt::MiddleButton, p.x(), p.y());
    EXPECT_EQ(consultations, 2);
    EXPECT_FALSE(lue.voie.view().empty()) << "the record under the mouse was read";
    // The consultation shows the record and leaves the file closed.
    EXPECT_TRUE(fenetre_saisie->isVisible());
    EXPECT_TRUE(mode_consultation);
    EXPECT_EQ(fenetre_saisie->section_affichee.voie.view(), lue.voie.view());
    EXPECT_FALSE(fenetre_saisie->enregistrement.fichier_consultation().isOpen());
    // The online-map tool stepped aside for the consultation and comes back after it.
    const bool outil = dialogue_outils_GE && dialogue_outils_GE->isVisible();
    EXPECT_FALSE(outil);
    fenetre_saisie->bouton_quitter->click();
    if (outil_avant) {
        ASSERT_TRUE(dialogue_outils_GE);
        EXPECT_TRUE(dialogue_outils_GE->isVisible());
    }
    // "List." as the user presses it: the listing fills its table from
    // sections.dat through the program's wiring.
    ASSERT_TRUE(fenetre_requetes->bouton_listing->isEnabled());
    int lignes = -1;
    {
        testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_listing>([&](Tdialogue_listing* d) {
            lignes = d->tableau_listing->rowCount();
            d->reject();
        }));
        fenetre_requetes->bouton_listing->click();
        EXPECT_TRUE(reponse.answered());
    }
    EXPECT_GT(lignes, 0);
    fenetre_requetes->bouton_quitter->click();
    // "Saisies" > "Caractéristiques terrain": the sheet strip opens its own file.
    fenetre_principale->MenuItem_Caracteristiques_terrain->trigger();
    ASSERT_TRUE(fenetre_saisie->isVisible());
    Tfenetre_Feuille* bande = fenetre_saisie->fenetre_feuille();
    ASSERT_NE(bande, nullptr);
    EXPECT_TRUE(bande->fichier_sections().isOpen()) << "the strip holds the file while it runs";
    for (const auto& m : messages_.shown) ADD_FAILURE() << m.text.toStdString();
    bool fermee_a_la_fin = false;
    QObject::connect(bande, &Tfenetre_Feuille::terminee, [&] { fermee_a_la_fin = !bande->fichier_sections().isOpen(); });
    fenetre_saisie->bouton_quitter->click();
    EXPECT_TRUE(fermee_a_la_fin);
}

// A save reloads the maps' sections at once; closing the strip afterwards
// does not read sections.dat again. A join is followed at the strip's end.
TEST_F(ProgrammeDemo, OneSaveThenTheStripsEndReloadTheMapsOnce) {
    int rechargements = 0;
    QObject::connect(application_orvel(), &ApplicationOrvel::cartes_rechargees, [&] { ++rechargements; });
    fenetre_principale->MenuItem_Caracteristiques_terrain->trigger();
    Tfenetre_Feuille* bande = fenetre_saisie->fenetre_feuille();
    ASSERT_NE(bande, nullptr);
    emit bande->sections_enregistrees(); // what the save tells its window
    EXPECT_EQ(rechargements, 1);
    fenetre_saisie->bouton_quitter->click();
    EXPECT_EQ(rechargements, 1);

    fenetre_principale->MenuItem_Caracteristiques_terrain->trigger();
    bande = fenetre_saisie->fenetre_feuille();
    ASSERT_NE(bande, nullptr);
    emit bande->dialogue()->sections_modifiees(); // a join
    EXPECT_EQ(rechargements, 1);
    fenetre_saisie->bouton_quitter->click();
    EXPECT_EQ(rechargements, 2);
    EXPECT_TRUE(fenetre_principale->isVisible()) << "the main window is back";
}

// The sheets dialog's zoom on a sheet goes through the zoom map's view, which
// keeps the factor within its bounds.
TEST_F(ProgrammeDemo, SheetZoomGoesThroughTheZoomView) {
    fenetre_principale->MenuItem_Caracteristiques_terrain->trigger();
    Tfenetre_Feuille* bande = fenetre_saisie->fenetre_feuille();
    ASSERT_NE(bande, nullptr);
    ASSERT_TRUE(fenetre_super_zoom->isVisible());
    fenetre_super_zoom->regle_zoom(VueZoom::kZoomMaxi * 0.75);
    ASSERT_TRUE(alloue_feuille_sections(1));
    feuille_sections[1] = Tsection::nouvelle();
    emit bande->dialogue()->zoom_sur_feuille(feuille_sections[1]);
    EXPECT_DOUBLE_EQ(fenetre_super_zoom->vue().zoom, VueZoom::kZoomMaxi);
    fenetre_super_zoom->regle_zoom(2);
    emit bande->dialogue()->zoom_sur_feuille(feuille_sections[1]);
    EXPECT_DOUBLE_EQ(fenetre_super_zoom->vue().zoom, 4);
    purge_tampon();
    // The road chosen in the dialog reaches the recording window's list.
    emit bande->dialogue()->voies_choisies({"D1", "D2"}, 1);
    EXPECT_EQ(fenetre_saisie->ComboBox_voies->currentText(), "D2");
}

} // namespace

namespace {

// A middle click on a section opens it in the recording window: the query
// colouring and the legend go, no box shows, and the shared file is left
// closed between the consultation's steps.
TEST_F(ProgrammeDemo, MiddleClickOpensTheConsultation) {
    fenetre_principale->bouton_requetes->click();
    const QPoint p = point_sur_section();
    ASSERT_GE(p.x(), 0);
    caracteristique_requete = 3;
    fenetre_requetes->bouton_legende->setChecked(true);
    fenetre_requetes->Image_cartoMouseDown(Qt::MiddleButton, p.x(), p.y());
    EXPECT_EQ(caracteristique_requete, 0);
    EXPECT_FALSE(fenetre_requetes->bouton_legende->isChecked());
    EXPECT_TRUE(fenetre_saisie->isVisible());
    EXPECT_TRUE(mode_consultation);
    EXPECT_FALSE(fenetre_saisie->enregistrement.fichier_consultation().isOpen());
    fenetre_saisie->bouton_suivantClick();
    EXPECT_FALSE(fenetre_saisie->enregistrement.fichier_consultation().isOpen());
    EXPECT_TRUE(messages_.shown.empty());
    fenetre_saisie->bouton_quitter->click();
    caracteristique_requete = 0;
}

// the docked zoom map, before and after the map draws itself again.
TEST_F(ProgrammeDemo, TheConsultedRecordIsYellowOnTheDockedMap) {
    fenetre_principale->bouton_requetes->click();
    const QPoint p = point_sur_section();
    ASSERT_GE(p.x(), 0);
    fenetre_requetes->Image_cartoMouseDown(Qt::MiddleButton, p.x(), p.y());
    ASSERT_TRUE(mode_consultation);
    ASSERT_TRUE(fenetre_super_zoom->isVisible());
    auto jaunes = [] {
        const QImage& im = fenetre_super_zoom->Image_zoom->picture;
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x) n += (im.pixel(x, y) & 0xFFFFFF) == 0xFFFF00;
        return n;
    };
    EXPECT_GT(jaunes(), 10);
    fenetre_super_zoom->bouton_zoom_plus->click();
    EXPECT_GT(jaunes(), 10);
    fenetre_saisie->bouton_precedent->click();
    EXPECT_GT(jaunes(), 10);
    fenetre_saisie->bouton_quitter->click();
}


// The zoom map the query window takes back after another window used it
// (docked under the recording window, or under the label editor's bar) has
// its query form again: a title bar, the select and move tools, the quit
// button, the mouse on the map and a picture of the window's own size.
TEST_F(ProgrammeDemo, TheQueryZoomMapHasAllItsToolsAfterAnotherWindowUsedIt) {
    TFenetre_Principale& f = *fenetre_principale;
    Tfenetre_super_zoom& z = *fenetre_super_zoom;
    const std::function<void()> avant[] = {
        // "Caractéristiques terrain", then its quit button.
        [&] {
            f.MenuItem_Caracteristiques_terrain->trigger();
            ASSERT_TRUE(fenetre_saisie->isVisible());
            ASSERT_TRUE(z.bouton_quitter->isHidden());
            fenetre_saisie->bouton_quitter->click();
        },
        // A section consulted from the query map, then the recording window quit.
        [&] {
            f.bouton_requetes->click();
            const QPoint p = point_sur_section();
            ASSERT_GE(p.x(), 0);
            fenetre_requetes->Image_cartoMouseDown(Qt::MiddleButton, p.x(), p.y());
            ASSERT_TRUE(mode_consultation);
            fenetre_saisie->bouton_quitter->click();
            fenetre_requetes->bouton_quitter->click();
        },
        // The label editor opened and closed without saving.
        [&] {
            f.MenuItem_Communes->trigger();
            ASSERT_TRUE(dialogue_habille_texte);
            messages_.answer(msg::Answer::No);
            dialogue_habille_texte->bouton_quitter->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
    };
    const std::function<void()> prises[] = {
        [&] { fenetre_requetes->bouton_zoom->click(); },
        [&] {
            const QPoint p = point_sur_section();
            fenetre_requetes->Image_cartoMouseDown(Qt::LeftButton, p.x(), p.y());
        },
    };
    for (std::size_t a = 0; a < std::size(avant); ++a)
        for (std::size_t k = 0; k < std::size(prises); ++k) {
            SCOPED_TRACE(testing::Message() << "before " << a << ", taken by " << k);
            avant[a]();
            ASSERT_TRUE(f.isVisible());
            f.bouton_requetes->click();
            prises[k]();
            ASSERT_TRUE(z.isVisible());
            EXPECT_EQ(z.mode_zoom, 1);
            EXPECT_FALSE(z.windowFlags() & Qt::FramelessWindowHint);
            EXPECT_TRUE(z.windowFlags() & Qt::WindowTitleHint);
            EXPECT_TRUE(z.windowFlags() & Qt::WindowStaysOnTopHint);
            for (QToolButton* b : {z.bouton_curseur1, z.BOUTON_CURSEUR2, z.bouton_zoom_plus, z.Bouton_zoom_moins,
                                   z.bouton_couches, z.bouton_quitter})
                EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
            EXPECT_TRUE(z.Image_zoom->isEnabled());
            EXPECT_EQ(z.vue().largeur_image, z.Image_zoom->picture.width());
            EXPECT_EQ(z.Image_zoom->picture.width(), z.width() - z.barre_outils->width());
            // Its own close button hides it, as the query window's zoom.
            z.bouton_quitter->click();
            EXPECT_FALSE(z.isVisible());
            fenetre_requetes->bouton_quitter->click();
        }
}


} // namespace

// After the stop no window pointer is left dangling, the online-map tool
// window included.
TEST(Arret, NoWindowPointerOutlivesItsWindow) {
    testsupport::Scratch dossier;
    const QString ancien = QDir::currentPath();
    QDir::setCurrent(dossier.path());
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        ASSERT_NE(dialogue_outils_GE, nullptr);
        ASSERT_NE(application_orvel(), nullptr);
        fenetre_principale->bouton_requetes->show();
        arrete_orvel();
        EXPECT_EQ(fenetre_principale, nullptr);
        EXPECT_EQ(dialogue_outils_GE, nullptr);
        EXPECT_EQ(fenetre_requetes, nullptr);
        EXPECT_EQ(fenetre_saisie, nullptr);
        EXPECT_EQ(fenetre_super_zoom, nullptr);
        EXPECT_EQ(fenetre_legende, nullptr);
        EXPECT_EQ(dialogue_requetes_simples, nullptr);
        EXPECT_EQ(dialogue_requetes_multiples, nullptr);
        EXPECT_EQ(application_orvel(), nullptr);
        msg::install(nullptr);
    }
    etat_sortie = 0;
    QDir::setCurrent(ancien);
}
