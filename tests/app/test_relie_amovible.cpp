// The main window's removable-disk entries open the volume dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include "app/demarrage.h"
#include "core/d_stockage_donnees.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "platform/volumes.h"
#include "support/test_support.h"

// Triggers the backup and restore entries in turn and rejects the volume dialog each time,
// checking that the title matches the direction of the copy and that cancelling changes nothing in
// the main window.
TEST(RelieAmovible, MenuEntriesOpenTheVolumeDialog) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    // Replaces the machine's disks with a single removable volume, so the count expected in the
    // dialog is 1 wherever the test runs. Declared outside the block, it outlives the program's
    // windows.
    volumes::Fixe fixe({{dossier.file("cle"), "CLE", "/dev/sdb1", "vfat", true}});
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        // Without an open application only the restore is offered.
        fenetre_principale->actualise_entrees();
        EXPECT_TRUE(fenetre_principale->menuitem_recuperation_donnees->isEnabled());
        EXPECT_FALSE(fenetre_principale->menuitem_Sauvegarde_donnees->isEnabled());
        struct Cas {
            QAction* entree;
            const char* titre;
        };
        const Cas cas[] = {{fenetre_principale->menuitem_Sauvegarde_donnees, "Disque destination des données"},
                           {fenetre_principale->menuitem_recuperation_donnees, "Disque origine des données"}};
        for (const Cas& c : cas) {
            QString titre;
            // Starts at -1, a count no list can give, so a dialog that never opened cannot pass
            // for an empty one.
            int volumes_listes = -1;
            testsupport::DialogAnswer r(testsupport::dialogOf<Tdialogue_stockage_donnees>([&](Tdialogue_stockage_donnees* d) {
                titre = d->windowTitle();
                volumes_listes = d->ComboBox_drive->count();
                d->reject();
            }));
            // QAction::trigger() does nothing on a disabled action, and the backup entry is off
            // while no application is open.
            c.entree->setEnabled(true);
            c.entree->trigger();
            EXPECT_TRUE(r.answered());
            EXPECT_EQ(titre, QString::fromUtf8(c.titre));
            EXPECT_EQ(volumes_listes, 1);
        }
        EXPECT_EQ(fenetre_principale->Label_titre->text(), "Gestion Application: ");
        EXPECT_TRUE(m.shown.empty());
        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
}
