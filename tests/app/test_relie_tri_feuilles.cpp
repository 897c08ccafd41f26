// The sheet order and the PR table reached through the program's own menus
// on the demo year: the recording window's "Ordonner les feuilles ..." and
// the main window's "Saisies" > "&Table des PR par feuille".
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QApplication>
#include <QToolButton>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/f_saisie.h"
#include "capture/u_gps.h"
#include "capture/variables.h"
#include "core/d_feuill.h"
#include "core/d_table_pr_voie.h"
#include "core/d_tri_liste_feuilles.h"
#include "core/f_princi.h"
#include "core/u_ordre_sections.h"
#include "core/u_sauvegarde.h"
#include "core/u_tri_feuilles.h"
#include "core/variables.h"
#include "maps/f_super.h"
#include "maps/u_demo.h"
#include "platform/messages.h"
#include "support/test_support.h"

TEST(RelieTriFeuilles, BothEntriesOpenTheirDialogsOnTheDemoYear) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        ouvre_annee_choisie(*fenetre_principale, dossier.file("demo"), kTitreDemo, "2024", 0);
        ASSERT_EQ(annee_ouverte, "2024");
        const QByteArray avant = testsupport::readAll(chemin_sections());

        // The PR table, in the manual mode.
        fenetre_principale->actualise_entrees();
        ASSERT_TRUE(fenetre_principale->menuitem_table_pr->isEnabled());
        mode_gps_seul = true;
        bool table = false;
        testsupport::DialogAnswer rt(testsupport::dialogOf<Tdialogue_table_pr_voie>([&](Tdialogue_table_pr_voie* d) {
            table = d->windowTitle() == "Tables des PR" && !d->StringGrid_pr->isEnabled();
            d->reject();
        }));
        fenetre_principale->menuitem_table_pr->trigger();
        EXPECT_TRUE(rt.answered());
        EXPECT_TRUE(table);
        EXPECT_TRUE(mode_manuel);
        EXPECT_FALSE(mode_gps_seul);

        emit fenetre_principale->caracteristiques_terrain_demandees();
        ASSERT_TRUE(fenetre_saisie->isVisible());
        emit fenetre_saisie->PopupMenu_feuilles->aboutToShow();
        ASSERT_TRUE(fenetre_saisie->MENUITEM_Ordonner_les_feuilles->isEnabled());

        // A sheet of the first road opened through "Ouvrir ...", as the
        // operator does before ordering: the window shows it.
        ASSERT_NE(fenetre_saisie->fenetre_feuille(), nullptr);
        fenetre_saisie->fenetre_feuille()->execute_dialogues_par([](QDialog& d) {
            auto* df = qobject_cast<Tdialogue_feuilles*>(&d);
            if (!df) return int(QDialog::Rejected);
            df->list_voies->setCurrentIndex(0);
            df->list_voiesChange(false);
            df->Liste_feuillesChange(false);
            df->bouton_okclick();
            return df->result();
        });
        fenetre_saisie->MenuItem_Ouvrir->trigger();
        ASSERT_TRUE(feuille_chargee);
        const std::string voie_ouverte = feuille_sections[1].voie.str();
        ASSERT_EQ(fenetre_saisie->ComboBox_voies->currentText().toStdString(), voie_ouverte);

        // The last sheet of the list chosen, then the list closed by its
        // button: the sheet stays loaded, and the strip's sheets dialog, which
        // the cut, the rename and the delete show, stands on it.
        std::string voie_choisie, numero_choisi, premiere_voie;
        testsupport::DialogAnswer rf(testsupport::dialogOf<Tdialogue_tri_liste_feuilles>([&](Tdialogue_tri_liste_feuilles* d) {
            const int derniere = d->grille().feuilles();
            d->choisit_ligne(derniere);
            voie_choisie = d->grille().entree(derniere).voie;
            numero_choisi = d->grille().entree(derniere).numero;
            premiere_voie = d->grille().entree(1).voie;
            d->bouton_fermer->click();
        }));
        fenetre_saisie->MENUITEM_Ordonner_les_feuilles->trigger();
        EXPECT_TRUE(rf.answered());
        ASSERT_NE(voie_choisie, premiere_voie);
        ASSERT_NE(numero_choisi, "01");
        EXPECT_EQ(testsupport::readAll(chemin_sections()), avant);
        ASSERT_TRUE(feuille_chargee);
        EXPECT_EQ(feuille_sections[1].voie.str(), voie_choisie);
        EXPECT_EQ(feuille_sections[1].numero_feuille.str(), numero_choisi);
        ASSERT_NE(fenetre_saisie->fenetre_feuille(), nullptr);
        const Tdialogue_feuilles* feuilles = fenetre_saisie->fenetre_feuille()->dialogue();
        EXPECT_EQ(feuilles->voie().toStdString(), voie_choisie);
        ASSERT_NE(feuilles->Liste_feuilles->currentItem(), nullptr);
        EXPECT_EQ(feuilles->Liste_feuilles->currentItem()->text().mid(12, 2).toStdString(), numero_choisi);
        // The recording window shows it as after its opening: its road in the
        // road box, the PR of its first section, that section on the live
        // diagram, "Debut Enr." to record it and, in the manual mode, the
        // operations on it.
        ASSERT_NE(voie_choisie, voie_ouverte);
        EXPECT_EQ(fenetre_saisie->ComboBox_voies->currentText().toStdString(), voie_choisie);
        EXPECT_EQ(fenetre_saisie->section_affichee.voie.str(), voie_choisie);
        EXPECT_EQ(fenetre_saisie->section_affichee.numero_feuille.str(), numero_choisi);
        EXPECT_EQ(fenetre_saisie->Edit_pr_deb->text().trimmed(), QString::number(feuille_sections[1].pr));
        EXPECT_EQ(fenetre_saisie->Edit_inter_pr_deb->text().trimmed(), QString::number(feuille_sections[1].abscisse_pr));
        EXPECT_FALSE(fenetre_saisie->bouton_debute_enregistrement->isHidden());
        EXPECT_TRUE(fenetre_saisie->MenuItem_Renommer->isEnabled());
        const QImage schema = fenetre_saisie->Image_si->pixmap().toImage();
        fenetre_saisie->dessine_schema_courant();
        EXPECT_EQ(schema, fenetre_saisie->Image_si->pixmap().toImage());

        // The sheet order, from the recording window's menu: a move saved.
        int lignes = 0;
        testsupport::DialogAnswer ro(testsupport::dialogOf<Tdialogue_tri_liste_feuilles>([&](Tdialogue_tri_liste_feuilles* d) {
            lignes = d->StringGrid1->rowCount();
            d->choisit_ligne(2);
            if (d->grille().peut_monter(2)) d->ToolButton_vers_hautClick();
            d->BitBtn_sauve_triClick();
        }));
        fenetre_saisie->MENUITEM_Ordonner_les_feuilles->trigger();
        EXPECT_TRUE(ro.answered());
        EXPECT_GT(lignes, 1);
        const QByteArray apres = testsupport::readAll(chemin_sections());
        EXPECT_NE(apres, avant);
        EXPECT_EQ(apres.size(), avant.size());
        EXPECT_TRUE(verifie_ordre_sections(apres).empty());
        ASSERT_NE(fenetre_saisie->fenetre_feuille(), nullptr);
        EXPECT_TRUE(fenetre_saisie->fenetre_feuille()->fichier_sections().isOpen());
        // Every trace runs from its sheet's start to its end, where the order put the sheet.
        const LectureFeuilles triees = lit_feuilles(chemin_sections());
        ASSERT_FALSE(triees.entrees.empty());
        for (const EntreeTri& e : triees.entrees) {
            SCOPED_TRACE(e.voie + "_" + e.numero);
            std::vector<Tpoint_gps> points;
            ASSERT_EQ(lit_trace_gps(chemin_trace(chemin_sections(), QString::fromStdString(e.voie), QString::fromStdString(e.numero)), points),
                      LectureTrace::Ok);
            ASSERT_FALSE(points.empty());
            EXPECT_NEAR(points.front().distance, e.debut.pk_debut * 1000, 0.5);
            EXPECT_NEAR(points.back().distance, e.fin.pk_fin * 1000, 0.5);
        }

        fenetre_saisie->bouton_quitterClick();
        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
}
