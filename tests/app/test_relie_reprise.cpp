// The map rework as the program wires it, on the demo application: the
// three entries of "Reprise Cartographie", the save from the menu (which
// writes no trace and opens no other rework), and the rework that a sheet
// save opens after a GPS capture.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>

#include "aide_programme.h"
#include "app/application.h"
#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/d_repcar.h"
#include "capture/f_saisie.h"
#include "capture/u_gps.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "maps/u_demo.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "support/test_support.h"

using testsupport::readAll;

namespace {

// Fixture for the rework tests, built on the one that opens the demo. It adds only the path of a
// GPS trace in the open year, which the menu test uses to compare the trace before and after a
// save.
class RepriseProgramme : public ProgrammeDemoOuvert {
protected:
    // Two look-ups in a row, the folder and then the file in it, so neither name has to match the
    // case found on disk.
    QString trace(const QString& nom) const { return paths::findNoCase(paths::findNoCase(dossier_annee(), "levesGPS"), nom); }
};

TEST_F(RepriseProgramme, TheThreeEntriesAreWired) {
    // Stands for the user opening the menu, so that the entries are in the state the user would
    // find.
    emit fenetre_principale->PopupMenu_saisies->aboutToShow();
    EXPECT_TRUE(fenetre_principale->menu_Reprise_Cartographie->isEnabled());
    for (QAction* a : {fenetre_principale->MenuItem_leve_initial, fenetre_principale->MenuItem_leve_lisse,
                       fenetre_principale->MenuItem_retard_gps})
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

    // The three entries must open the same dialog with mode_reprise 1, 2 and 3 in turn. mode and
    // automatique start at values opposite to those expected, so a dialog that never appears
    // cannot pass.
    for (int tag : {1, 2, 3}) {
        int mode = 0;
        bool automatique = true;
        testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_reprise_cartographie>(
            [&](Tdialogue_reprise_cartographie* d) {
                mode = d->mode_reprise;
                automatique = d->reprise_automatique;
                d->bouton_quitter->click();
            }));
        QAction* a = tag == 1 ? fenetre_principale->MenuItem_leve_initial
                     : tag == 2 ? fenetre_principale->MenuItem_leve_lisse
                                : fenetre_principale->MenuItem_retard_gps;
        a->trigger();
        EXPECT_TRUE(reponse.answered());
        EXPECT_EQ(mode, tag);
        EXPECT_FALSE(automatique);
    }
}

TEST_F(RepriseProgramme, AMenuSaveWritesNoTraceAndReloadsTheMaps) {
    // A track left in the GPS link by an earlier capture.
    tcomm_gps gps;
    // The program reaches the capture through this global pointer, so gps has to outlive the save.
    comm_gps = &gps;
    gps.nb_points = 3;
    // Points are filled from index 1: x runs from 600001 to 600003 and the last field takes 10, 20
    // and 30.
    for (int i = 1; i <= 3; ++i) gps.point(i) = Tpoint_gps{600000 + i, 4800000, 1.0f, '1', 10.0f * i};
    // The same two flags as in the capture test below, where a save opens the rework by itself.
    // Here they must cause neither a second dialog nor a rewritten trace.
    mode_manuel = false;
    mode_gps_seul = true;
    const QByteArray trace_avant = readAll(trace("D979_01.gps"));
    const QByteArray avant = readAll(chemin_sections());
    int rechargements = 0;
    QObject::connect(application_orvel(), &ApplicationOrvel::cartes_rechargees, [&] { ++rechargements; });
    int reprises = 0;
    bool sauve = false;
    testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_reprise_cartographie>(
        [&](Tdialogue_reprise_cartographie* d) {
            ++reprises;
            // The track is chosen and its handler run before d->reprise is touched, so that the
            // change applies to D979_01.
            d->ComboBox_fichiers_lisses->setCurrentIndex(d->ComboBox_fichiers_lisses->findText("D979_01"));
            d->ComboBox_fichiers_lissesChange();
            // Alters the loaded track so that the save has something to write: the sections file
            // must then differ, while the trace file stays as it was.
            ecarte_trace(d->reprise, 15);
            sauve = d->bouton_sauveClick();
            d->bouton_quitter->click();
        }));
    fenetre_principale->MenuItem_leve_lisse->trigger();
    ASSERT_TRUE(reponse.answered());
    EXPECT_TRUE(sauve);
    // Counts each run of the callback, so a second rework opened by the save would show here.
    EXPECT_EQ(reprises, 1);
    EXPECT_FALSE(mode_gps_seul);
    EXPECT_EQ(readAll(trace("D979_01.gps")), trace_avant);
    EXPECT_NE(readAll(chemin_sections()), avant);
    EXPECT_EQ(rechargements, 1);
    EXPECT_FALSE(feuille_chargee);
}

TEST_F(RepriseProgramme, ASaveAfterAGpsCaptureOpensTheReworkAndWritesTheRelaidSections) {
    fenetre_principale->MenuItem_Caracteristiques_terrain->trigger();
    Tfenetre_Feuille* bande = fenetre_saisie->fenetre_feuille();
    ASSERT_NE(bande, nullptr);
    const QByteArray avant = readAll(chemin_sections());
    const std::vector<Tsection> vieille = feuille(avant, "D979", "01");
    ASSERT_GE(vieille.size(), 3u);

    // The sheet just recorded, and its track 30 m north of the old sections.
    ASSERT_TRUE(alloue_feuille_sections(static_cast<std::int32_t>(vieille.size())));
    // feuille_sections starts at index 1 and vieille at 0, hence the shift; the sheet is allocated
    // first for that many sections.
    for (size_t i = 0; i < vieille.size(); ++i) feuille_sections[i + 1] = vieille[i];
    tcomm_gps gps;
    comm_gps = &gps;
    // A sheet of n sections has n + 1 joints, the start of each one and the end of the last: 3
    // sections give 4 points.
    gps.nb_points = static_cast<std::int32_t>(vieille.size()) + 1;
    // Each point is a section's start moved by 30 in y, with its pk multiplied by 1000 as the
    // distance: pk 1.25 gives 1250. The end of the last section is added after the loop.
    for (size_t i = 0; i < vieille.size(); ++i)
        gps.point(static_cast<int>(i) + 1) =
            Tpoint_gps{vieille[i].x_debut, vieille[i].y_debut + 30, 1.2f, '1', vieille[i].pk_debut * 1000};
    gps.point(gps.nb_points) = Tpoint_gps{vieille.back().x_fin, vieille.back().y_fin + 30, 1.2f, '1',
                                          vieille.back().pk_fin * 1000};
    mode_manuel = false;
    mode_gps_seul = true;

    bool automatique = false;
    int points = 0;
    bool sauve_cache = false;
    // Must be in place before SAUVEGARDE, which opens the modal rework and returns only after it
    // has closed.
    testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_reprise_cartographie>(
        [&](Tdialogue_reprise_cartographie* d) {
            automatique = d->reprise_automatique;
            points = d->reprise.nb_points;
            sauve_cache = d->bouton_sauve->isHidden();
            d->bouton_quitter->click();
        }));
    ASSERT_TRUE(bande->SAUVEGARDE("Ouvrir"));
    ASSERT_TRUE(reponse.answered());
    EXPECT_TRUE(automatique);
    EXPECT_GE(points, static_cast<int>(vieille.size()));
    // The save button is hidden and the callback only presses bouton_quitter, yet the file read
    // next must hold the re-laid sections.
    EXPECT_TRUE(sauve_cache);
    const std::vector<Tsection> nouvelle = feuille(readAll(chemin_sections()), "D979", "01");
    ASSERT_EQ(nouvelle.size(), vieille.size());
    // Re-laid on the track (the old sheet 30 m north): every joint lies on it.
    auto ecart_trace = [&](double x, double y) {
        double meilleur = 1e18;
        // Takes the segments from point i to i + 1, so it stops one before the last point, and
        // keeps the shortest distance.
        for (int i = 1; i < gps.nb_points; ++i) {
            const double ax = gps.point(i).x, ay = gps.point(i).y;
            const double dx = gps.point(i + 1).x - ax, dy = gps.point(i + 1).y - ay;
            const double l2 = dx * dx + dy * dy;
            // t is the place of the nearest point along the segment, held between 0 and 1 so that
            // it never leaves it. For a segment from (0,0) to (10,0) and the point (13,4), 1.3
            // becomes 1 and the distance is 5. Two equal points give l2 = 0; t is then 0, which
            // avoids dividing by zero.
            const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
            meilleur = std::min(meilleur, std::hypot(x - ax - t * dx, y - ay - t * dy));
        }
        return meilleur;
    };
    for (size_t k = 0; k < nouvelle.size(); ++k) {
        EXPECT_LE(ecart_trace(nouvelle[k].x_debut, nouvelle[k].y_debut), 2.0) << k;
        // The track lies 30 north of the old joints; asking for more than 20 leaves 10 for a joint
        // that slides along it.
        EXPECT_GT(nouvelle[k].y_debut, vieille[k].y_debut + 20) << k;
    }
}

} // namespace
