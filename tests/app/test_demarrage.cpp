/*
 * Runs the whole program from start to stop in a scratch folder and checks what the user would see
 * of its windows. Each test makes the scratch folder current, calls demarre_orvel(), puts a
 * scripted message service in place, then drives the windows through the global pointers that the
 * start fills. The end has a fixed order: trigger "Quitter", deliver the deferred deletions, call
 * arrete_orvel(), remove the scripted service. The windows and etat_sortie are globals shared by
 * the tests, so each test also sets etat_sortie back to 0.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <clocale>

#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "core/f_feuill.h"
#include "core/d_fichie.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_demo.h"
#include "maps/u_ouverture.h"
#include "platform/ini.h"
#include "outputs/d_outils_google_earth.h"
#include "platform/messages.h"
#include "support/test_support.h"

TEST(Demarrage, CreatesTheFiveLongLivedWindowsAndQuitsInOrder) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    {
        // setlocale() returns null and changes nothing when the machine lacks this locale; the
        // check after the start is then skipped.
        msg::Scripted m;
        // As QApplication leaves it for a user whose locale is French.
        const bool francaise = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
        demarre_orvel();
        msg::install(&m); // the start installs the widget service; answer here instead
        if (francaise) {
            // With a null locale, setlocale() only reads the current setting. The start must have
            // put numbers back to "C", or C functions would write and expect 1,5 in place of 1.5.
            EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        }
        ASSERT_NE(fenetre_principale, nullptr);
        EXPECT_NE(dialogue_outils_GE, nullptr);
        EXPECT_NE(fenetre_requetes, nullptr);
        EXPECT_NE(fenetre_saisie, nullptr);
        EXPECT_NE(fenetre_super_zoom, nullptr);
        EXPECT_EQ(repertoire_depart, dossier.path());
        EXPECT_EQ(repertoire_programme, dossier.path());
        EXPECT_TRUE(fenetre_principale->isVisible());
        EXPECT_FALSE(fenetre_requetes->isVisible());
        EXPECT_TRUE(QFile::exists(dossier.file("temp/KVT_convers.txt")));
        // A null override cursor means that no wait cursor is left over from the start.
        EXPECT_FALSE(QApplication::overrideCursor());

        // Before "Quitter" the query window refuses to close.
        fenetre_requetes->show();
        EXPECT_FALSE(fenetre_requetes->close());
        fenetre_principale->MenuItem_Quitter->trigger();
        // No event loop runs here, so objects given to deleteLater() would stay alive; delivering
        // the DeferredDelete events by hand frees them before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(etat_sortie, 2);
        EXPECT_EQ(fenetre_requetes, nullptr); // freed by its close
        EXPECT_FALSE(QFile::exists(dossier.file("temp/KVT_convers.txt")));
        arrete_orvel();
        EXPECT_EQ(fonctions_procedures, nullptr);
        EXPECT_TRUE(m.shown.empty());
        // The service holds a pointer to m, which dies at the end of this block, so it is taken
        // out first.
        msg::install(nullptr);
    }
    etat_sortie = 0;
}

TEST(Demarrage, OuvrirMontreLeDialogueDesApplications) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    // An entry is "number=name,folder"; the dialog is expected to list the name alone, here
    // "Causse".
    dossier.write("Orvel.ini", "[INITIALISATION]\r\n1=Causse," + dossier.path().toLatin1() + "/causse/\r\n");
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        QStringList listees;
        QString titre;
        // Armed before the trigger, since the callback has to act while the dialog is up. It
        // copies the title and the entries out, then rejects the dialog so that the trigger can
        // return.
        testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_fichiers>([&](Tdialogue_fichiers* d) {
            titre = d->windowTitle();
            for (int i = 0; i < d->Liste_applications->count(); ++i) listees << d->Liste_applications->item(i)->text();
            d->reject();
        }));
        fenetre_principale->MenuItem_ouvrir->trigger();
        EXPECT_TRUE(reponse.answered());
        EXPECT_EQ(titre, "Ouvrir application");
        EXPECT_EQ(listees, QStringList({"Causse"}));
        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
}

// Opening the demo year draws the whole map into the query window at the
// doubled image size and puts the zoom window back to its full view.
TEST(Demarrage, OuvertureDessineLaCarteDansLaFenetreDesRequetes) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    const QString configur = dossier.file("demo/configur.ini");
    // The half sizes come from the settings just written, so the test follows the demo if its size
    // changes: a maxix of 320 would call for an image 640 wide. A missing key gives 0, which the
    // assertion below stops.
    const int demi_x = ini::readInt(configur, kTitreDemo, "maxix", 0);
    const int demi_y = ini::readInt(configur, kTitreDemo, "maxiy", 0);
    ASSERT_GT(demi_x, 0);
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        // Set to another value first, so that the -1 found afterwards can only come from the
        // opening.
        fenetre_super_zoom->mode_zoom = 1;
        ouvre_annee_choisie(*fenetre_principale, dossier.file("demo"), kTitreDemo, "2024", 0);
        ASSERT_EQ(annee_ouverte, "2024");
        EXPECT_FALSE(fenetre_principale->bouton_requetes->isHidden());
        EXPECT_EQ(fenetre_requetes->image().size(), QSize(2 * demi_x, 2 * demi_y));
        EXPECT_EQ(fenetre_super_zoom->mode_zoom, -1);
        // Something was drawn: the image is not one flat colour.
        const QImage& im = fenetre_requetes->image();
        bool varie = false;
        // Samples one pixel in seven each way against the top left corner. Both loops must stop at
        // the first difference, because the next pixel would overwrite varie and could turn it
        // back to false.
        for (int y = 0; y < im.height() && !varie; y += 7)
            for (int x = 0; x < im.width() && !varie; x += 7) varie = im.pixel(x, y) != im.pixel(0, 0);
        EXPECT_TRUE(varie);
        EXPECT_TRUE(m.shown.empty());
        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
}

TEST(Demarrage, CaracteristiquesTerrainMontreLaTabletteEtLaFenetreDeSaisieLaLibere) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        // Emits the main window's request directly, without going through its menu entry.
        emit fenetre_principale->caracteristiques_terrain_demandees();
        EXPECT_TRUE(fenetre_saisie->isVisible());
        ASSERT_NE(dialogue_tablette, nullptr);
        EXPECT_TRUE(dialogue_tablette->isVisible());
        // The strip's panel buttons: "+" scales it up, "-" stops at its smallest width.
        Tfenetre_Feuille* bande = fenetre_saisie->fenetre_feuille();
        ASSERT_NE(bande, nullptr);
        EXPECT_TRUE(bande->bouton_zoom_plus->isEnabled());
        EXPECT_TRUE(bande->bouton_config_saisie->isEnabled());
        // The live diagram (with its bands) and the docked map start right
        // of the panel, 290 px in at its own size, further while it is
        // enlarged; the panel grows no further than leaves them room.
        const QRect ecran = fenetre_saisie->screen()->geometry();
        // Checks the layout for a given left edge, in screen coordinates so that separate windows
        // can be compared. The bands and the map share that edge, clear of the panel, and the map
        // reaches the screen's last column with at least 300 px left to it.
        auto degages = [&](int gauche_attendue) {
            const QRect tablette = dialogue_tablette->frameGeometry();
            const int bandes = fenetre_saisie->Image_bout->mapToGlobal(QPoint(0, 0)).x();
            const QRect carte = fenetre_super_zoom->geometry();
            EXPECT_EQ(bandes, gauche_attendue);
            EXPECT_EQ(carte.left(), gauche_attendue);
            EXPECT_GT(bandes, tablette.right());
            EXPECT_GT(carte.left(), tablette.right());
            EXPECT_EQ(carte.right(), ecran.right());
            EXPECT_GE(carte.width(), 300);
            // The diagram to the window's right edge, drawn at its width.
            const QRect schema(fenetre_saisie->Image_si->mapToGlobal(QPoint(0, 0)), fenetre_saisie->Image_si->size());
            EXPECT_EQ(schema.left(), bandes + fenetre_saisie->Image_bout->width());
            EXPECT_EQ(fenetre_saisie->image_si.width(), schema.width());
        };
        // The panel is 288 wide at its own size and the rest starts 2 px after it: 288 + 2 = 290,
        // and later 356 + 2 = 358.
        degages(290);
        bande->bouton_zoom_plusClick();
        EXPECT_GT(dialogue_tablette->width(), 288);
        bande->bouton_zoom_plusClick();
        ASSERT_EQ(dialogue_tablette->width(), 356);
        degages(358);
        // More presses than the screen has room for, so the width settles at its upper limit.
        for (int i = 0; i < 12; ++i) bande->bouton_zoom_plusClick();
        const int plus_large = dialogue_tablette->width();
        EXPECT_LT(plus_large, ecran.width() - 300);
        degages(plus_large + 2);
        // Presses made at the limit must not add up: if they did, the first "-" would only undo a
        // hidden step and the width would not move.
        bande->Bouton_zoom_moinsClick(); // smaller at the first press
        EXPECT_LT(dialogue_tablette->width(), plus_large);
        // Calls the handler itself, which still runs once the button is disabled, so this also
        // shows that the width never drops below 288.
        for (int i = 0; i < 20; ++i) bande->Bouton_zoom_moinsClick();
        EXPECT_EQ(dialogue_tablette->width(), 288);
        EXPECT_FALSE(bande->Bouton_zoom_moins->isEnabled());
        degages(290);
        // Quitting the recording window also frees the panel, and its global pointer must return
        // to null.
        fenetre_saisie->bouton_quitterClick();
        EXPECT_EQ(dialogue_tablette, nullptr);
        EXPECT_TRUE(fenetre_principale->isVisible());
        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
}
