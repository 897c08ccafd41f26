// Wiring of the online-map window and of "MID MIF" on the demo year.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>

#include "app/application.h"
#include "app/demarrage.h"
#include "app/relie.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/f_legend.h"
#include "maps/f_requet.h"
#include "maps/u_demo.h"
#include "maps/u_ouverture.h"
#include "outputs/d_outils_google_earth.h"
#include "platform/desktop.h"
#include "platform/messages.h"
#include "support/test_support.h"

// Drives the online-map tool window and the "MID MIF" export through the program's own buttons and
// menu actions, on a demo year written to a scratch folder. One sequence runs on shared global
// windows: start the program, open the year, show the query window, write the page, export, quit.
// Each step relies on the state left by the one before. Message boxes are scripted and the opening
// of URLs is replaced by a recorder. The current folder is put back and etat_sortie is set to 0 at
// the end.
TEST(RelieCarteEnLigne, QueryWindowShowsThePageToolAndMidMifExportsTheYear) {
    testsupport::Scratch dossier;
    const QString ancien = QDir::currentPath();
    QDir::setCurrent(dossier.path());
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        // No answer is queued in this test, so the "Lancer MAPINFO ?" question met during the
        // export gets this No.
        m.setFallback(msg::Answer::No);
        // The page button follows the opened year.
        EXPECT_FALSE(dialogue_outils_GE->ToolButton_fenetre_ge->isEnabled());
        // A closing signal with no year open must leave the button disabled, so its handler has to
        // cope with having nothing to close.
        emit application_orvel()->annee_fermee();
        EXPECT_FALSE(dialogue_outils_GE->ToolButton_fenetre_ge->isEnabled());
        ouvre_annee_choisie(*fenetre_principale, dossier.file("demo"), kTitreDemo, "2024", 0);
        EXPECT_TRUE(dialogue_outils_GE->ToolButton_fenetre_ge->isEnabled());
        // "MID MIF" is wired, so the menu offers it.
        fenetre_principale->actualise_entrees();
        EXPECT_TRUE(fenetre_principale->menutiem_export_mid_mif->isEnabled());

        fenetre_principale->bouton_requetes->click();
        EXPECT_TRUE(dialogue_outils_GE->isVisible());
        // The coordinates under the mouse stay clear of the tool window,
        // which stands at the top right of the screen over the query
        // window's title strip: on this screen and on laptop screens.
        {
            Tfenetre_requetes& r = *fenetre_requetes;
            auto lecture_degagee = [&](const char* ecran) {
                SCOPED_TRACE(ecran);
                // Redoes a pending layout at once, without waiting for the event loop, so that the
                // label's position and size read next are current.
                r.layout()->activate();
                const QRect lecture(r.Label_souris->mapToGlobal(QPoint(0, 0)), r.Label_souris->size());
                // In screen coordinates, like lecture, and with the window's frame. QRect::right()
                // is left + width - 1: a label ending at 599 needs outil.left() at 610 or more.
                const QRect outil = dialogue_outils_GE->frameGeometry();
                // A failed ASSERT leaves only the lambda, so the other screens are still measured.
                ASSERT_TRUE(r.Label_souris->isVisible());
                // Apart across the screen, with room for the tool window's frame.
                EXPECT_TRUE(lecture.right() + 10 < outil.left() || outil.right() + 10 < lecture.left())
                    << lecture.left() << ".." << lecture.right() << " / " << outil.left() << ".." << outil.right();
                EXPECT_GE(lecture.width(), 200);
            };
            lecture_degagee("this screen");
            const QRect ici = r.geometry();
            // Laptop screens are simulated: the query window takes the whole rectangle and the
            // tool window places itself for it. The real geometry, kept in ici, is put back
            // afterwards.
            for (const QRect ecran : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 800)}) {
                r.setGeometry(ecran);
                dialogue_outils_GE->place_sur(ecran);
                lecture_degagee(ecran.width() == 1024 ? "1024 x 768" : "1280 x 800");
            }
            r.setGeometry(ici);
        }
        // The page takes the legend and the title from their windows, as wired.
        EXPECT_FALSE(dialogue_outils_GE->titre_courant().isEmpty());
        EXPECT_EQ(dialogue_outils_GE->titre_courant(), fenetre_principale->titre());
        ASSERT_NE(fenetre_legende, nullptr);
        // Changed after the tool window opened: legende_courante() must follow the legend window,
        // not keep the title it had at opening.
        fenetre_legende->setWindowTitle("Déformations");
        EXPECT_EQ(dialogue_outils_GE->legende_courante().titre, "Déformations");

        std::vector<QUrl> ouvertes;
        // Records the URL and reports success. The lambda holds ouvertes by reference, so the
        // previous handler is put back right after the click.
        auto precedent = desktop::install([&](const QUrl& u) {
            ouvertes.push_back(u);
            return true;
        });
        dialogue_outils_GE->ToolButton_fenetre_ge->click();
        desktop::install(precedent);
        ASSERT_EQ(ouvertes.size(), 1u) << m.texts().join("|").toStdString();
        EXPECT_TRUE(QFile::exists(ouvertes[0].toLocalFile()));

        fenetre_principale->menutiem_export_mid_mif->trigger();
        for (const char* f : {"Donnees_Route.mif", "Donnees_Route.mid", "Donnees_PR.mif", "Donnees_PR.mid",
                              "Frontieres.mif", "Orvel.wor"})
            EXPECT_TRUE(QFile::exists(dossier.file(QString("demo/2024/mapinfo/") + f))) << f;
        EXPECT_TRUE(m.saw("Lancer MAPINFO ?"));
        EXPECT_FALSE(fenetre_principale->Panel_dos->isVisible());
        EXPECT_NE(fenetre_principale->Panel_dos->findChild<QProgressBar*>("Animate_copy"), nullptr);
        EXPECT_TRUE(fenetre_principale->Memo_fichiers->toPlainText().contains("Frontieres.mif"));
        // A null cursor means that each override cursor set during the export was also taken off.
        EXPECT_FALSE(QApplication::overrideCursor());

        fenetre_principale->MenuItem_Quitter->trigger();
        // No event loop runs here, so objects released with deleteLater() are deleted only when
        // these events are delivered by hand, before the program is stopped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
    QDir::setCurrent(ancien);
}
