// The volume and application dialogs of the removable-disk backup, and the
// backup and restore run through them as the menu runs them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/d_stockage_donnees.h"
#include "core/aide_backup.h"
#include "core/u_backup.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/volumes.h"
#include "support/test_support.h"

using testsupport::DialogAnswer;
using testsupport::dialogOf;
using testsupport::readAll;
using testsupport::Scratch;

TEST(DialogueStockageDonnees, ListsRemovableVolumesThenEveryOther) {
    Scratch s;
    volumes::Fixe fixe({{"/", "", "/dev/vda1", "ext4", false},
                        {s.file("cle"), "MACLE", "/dev/sdb1", "vfat", true},
                        {s.file("disque"), "", "/dev/vda2", "ext4", false}});
    Tdialogue_stockage_donnees d;
    EXPECT_FALSE(d.bouton_ok->isEnabled());
    d.show();
    ASSERT_EQ(d.ComboBox_drive->count(), 1);
    EXPECT_EQ(d.ComboBox_drive->itemText(0), s.file("cle") + " MACLE");
    EXPECT_FALSE(d.ComboBox_drive->itemIcon(0).isNull());
    EXPECT_TRUE(d.bouton_ok->isEnabled());
    EXPECT_EQ(d.volume_choisi(), s.file("cle"));
    EXPECT_EQ(d.BitBtn_cle_invisible->toolTip(), QStringLiteral("Je ne vois pas ma clé"));
    d.BitBtn_cle_invisible->click();
    ASSERT_EQ(d.ComboBox_drive->count(), 2);
    EXPECT_EQ(d.ComboBox_drive->itemText(1), s.file("disque"));
    EXPECT_EQ(d.ComboBox_drive->maxVisibleItems(), 25);
    {
        volumes::Fixe aucun({{"/", "", "/dev/vda1", "ext4", false}});
        d.FormActivate();
        EXPECT_EQ(d.ComboBox_drive->count(), 0);
        EXPECT_FALSE(d.bouton_ok->isEnabled());
        EXPECT_EQ(d.volume_choisi(), "");
    }
}

// "Je ne vois pas ma clé" on a system without a removable volume: the
// volumes that may be a disk are listed, none of the system's, and none is
// chosen for the user; any folder can then be chosen in a folder chooser.
TEST(DialogueStockageDonnees, TheKeyNotSeenChoosesNothingButARemovableVolumeOrAFolder) {
    Scratch s;
    volumes::Fixe fixe({{"/", "", "/dev/vda1", "ext4", false},
                        {"/dev/shm", "", "tmpfs", "tmpfs", false},
                        {"/mnt/sandboxing/outils", "", "outils", "tmpfs", false},
                        {"/sys/fs/cgroup", "", "tmpfs", "tmpfs", false},
                        {s.file("disque"), "", "/dev/vda2", "ext4", false}});
    Tdialogue_stockage_donnees d;
    QStringList departs;
    std::optional<QString> reponse;
    d.demande_dossier = [&](const QString& depart) {
        departs << depart;
        return reponse;
    };
    d.show();
    EXPECT_EQ(d.ComboBox_drive->count(), 0);
    d.BitBtn_cle_invisible->click();
    ASSERT_EQ(d.ComboBox_drive->count(), 1);
    EXPECT_EQ(d.ComboBox_drive->itemText(0), s.file("disque"));
    EXPECT_EQ(d.ComboBox_drive->currentIndex(), -1);
    EXPECT_FALSE(d.bouton_ok->isEnabled());
    EXPECT_EQ(d.volume_choisi(), "");
    // The user picks the listed disk himself.
    d.ComboBox_drive->setCurrentIndex(0);
    EXPECT_TRUE(d.bouton_ok->isEnabled());
    EXPECT_EQ(d.volume_choisi(), s.file("disque"));

    // A folder chooser cancelled changes nothing; a folder chosen is listed and chosen.
    d.bouton_dossier->click();
    EXPECT_EQ(d.ComboBox_drive->count(), 1);
    EXPECT_EQ(d.volume_choisi(), s.file("disque"));
    reponse = s.file("cle/sous dossier");
    d.bouton_dossier->click();
    ASSERT_EQ(d.ComboBox_drive->count(), 2);
    EXPECT_EQ(d.volume_choisi(), s.file("cle/sous dossier"));
    EXPECT_TRUE(d.bouton_ok->isEnabled());
    // Chosen again, it is not listed twice.
    d.bouton_dossier->click();
    EXPECT_EQ(d.ComboBox_drive->count(), 2);
    // The chooser opens on the volume chosen.
    EXPECT_EQ(departs, QStringList({s.file("disque"), s.file("disque"), s.file("cle/sous dossier")}));
    EXPECT_EQ(d.bouton_dossier->text(), QStringLiteral("Autre dossier ..."));
}

TEST(DialogueListingConfigur, OkOnlyOnceAnItemIsClicked) {
    Tdialogue_listing_configur d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Liste des applications sur disque amovible"));
    d.ListBox_configur->addItems({"/cle/a/configur.ini", "/cle/b/configur.ini"});
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.ListBox_configur->setCurrentRow(1);
    d.ListBox_configurClick();
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_EQ(d.configur_choisi(), "/cle/b/configur.ini");
}

TEST(DialogueStockageDonnees, BackupAndRestoreThroughTheDialogs) {
    Scratch s;
    const QString app = s.file("Gard");
    ASSERT_TRUE(ecrit_application_test(app));
    QDir().mkpath(s.file("cle"));
    volumes::Fixe fixe({{s.file("cle"), "CLE", "/dev/sdb1", "vfat", true}});
    QWidget fenetre;
    QFrame panneau(&fenetre);
    QPlainTextEdit memo(&panneau);
    memo.setPlainText("ancien");

    {
        t_outil_backup o;
        o.repertoire_application = app + "/";
        o.annee_ouverte = "2024";
        o.ini_produit = s.file("Orvel.ini");
        prepare_outil_backup(o, &fenetre, &panneau, &memo);
        QString titre;
        DialogAnswer r(dialogOf<Tdialogue_stockage_donnees>([&](Tdialogue_stockage_donnees* d) {
            titre = d->windowTitle();
            d->bouton_ok->click();
        }));
        msg::Scripted m;
        o.sauvegarde();
        EXPECT_TRUE(r.answered());
        EXPECT_EQ(titre, QStringLiteral("Disque destination des données"));
        EXPECT_TRUE(m.saw("Sauvegarde OK"));
        EXPECT_EQ(memo.toPlainText().split('\n').size(), 10);
        EXPECT_FALSE(panneau.isVisibleTo(&fenetre));
        EXPECT_EQ(readAll(s.file("cle") + app + "/configur.ini"), readAll(app + "/configur.ini"));
    }
    // Cancelled in the volume dialog: nothing is asked or copied.
    {
        t_outil_backup o;
        prepare_outil_backup(o, &fenetre, &panneau, &memo);
        DialogAnswer r(dialogOf<Tdialogue_stockage_donnees>([](Tdialogue_stockage_donnees* d) { d->bouton_annuler->click(); }));
        msg::Scripted m;
        o.recuperation();
        EXPECT_TRUE(r.answered());
        EXPECT_TRUE(m.shown.empty());
    }
    // The restore: the volume, then the application found on it, then, as
    // it is not registered, the folder it goes to (made new in the chooser).
    const QByteArray sections = readAll(app + "/2024/sections.dat");
    ASSERT_TRUE(QDir(app).removeRecursively());
    const QString neuf = s.file("Gard récupéré");
    t_outil_backup o;
    o.ini_produit = s.file("Orvel.ini");
    prepare_outil_backup(o, &fenetre, &panneau, &memo);
    QStringList listes;
    QString titre_choix;
    DialogAnswer r1(dialogOf<Tdialogue_stockage_donnees>([](Tdialogue_stockage_donnees* d) { d->bouton_ok->click(); }));
    DialogAnswer r2(dialogOf<Tdialogue_listing_configur>([&](Tdialogue_listing_configur* d) {
        for (int i = 0; i < d->ListBox_configur->count(); ++i) listes << d->ListBox_configur->item(i)->text();
        d->ListBox_configur->setCurrentRow(0);
        d->ListBox_configurClick();
        d->OKBtn->click();
    }));
    DialogAnswer r3(dialogOf<QFileDialog>([&](QFileDialog* d) {
        titre_choix = d->windowTitle();
        QDir().mkpath(neuf);
        d->setDirectory(neuf);
        static_cast<QDialog*>(d)->accept(); // as "Choisir" does
    }));
    msg::Scripted m;
    o.recuperation();
    EXPECT_TRUE(r1.answered());
    EXPECT_TRUE(r2.answered());
    EXPECT_TRUE(r3.answered());
    EXPECT_EQ(titre_choix, QStringLiteral("Dossier où récupérer l'application ") + kTitreTest);
    EXPECT_EQ(listes, QStringList{s.file("cle") + app + "/configur.ini"});
    EXPECT_TRUE(m.saw(QStringLiteral("Dossier de destination : ") + neuf + "/")) << m.texts().join(" | ").toStdString();
    EXPECT_TRUE(m.saw(QStringLiteral("Récupération OK"))) << m.texts().join(" | ").toStdString();
    EXPECT_EQ(readAll(neuf + "/2024/sections.dat"), sections);
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_EQ(ini::readString(s.file("Orvel.ini"), "INITIALISATION", "1", ""), kTitreTest + "," + neuf + "/");
}

// A path typed in the chooser's box is taken by one click on "Choisir",
// also while the list of the folders matching it is open under the box.
TEST(DialogueStockageDonnees, OneClickOnChoisirTakesATypedPath) {
    Scratch s;
    const QString voulu = s.file("cle/sauve");
    ASSERT_TRUE(QDir().mkpath(voulu));
    bool liste_ouverte = false, un_clic = false;
    DialogAnswer r(dialogOf<QFileDialog>([&](QFileDialog* d) {
        auto* boite = d->findChild<QLineEdit*>("fileNameEdit");
        QPushButton* choisir = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Choisir") choisir = b;
        if (!boite || !boite->completer() || !choisir) {
            d->reject();
            return;
        }
        // The box has the focus as when the user types in it: the dialog
        // then leaves its text alone.
        d->activateWindow();
        if (!QTest::qWaitForWindowActive(d)) {
            d->reject();
            return;
        }
        boite->setFocus();
        QTest::keyClicks(boite, voulu);
        // The list of matching folders, open under the box as typing opens it.
        QAbstractItemView* liste = boite->completer()->popup();
        liste->setGeometry(QRect(boite->mapToGlobal(QPoint(0, boite->height())), QSize(boite->width(), 60)));
        liste->show();
        liste_ouverte = QApplication::activePopupWidget() == liste;
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, choisir->mapTo(d, choisir->rect().center()));
        un_clic = !d->isVisible();
        if (d->isVisible()) d->reject();
    }));
    const std::optional<QString> choisi = choisit_dossier(nullptr, QStringLiteral("Dossier"), s.file("cle"));
    EXPECT_TRUE(r.answered());
    EXPECT_TRUE(liste_ouverte);
    EXPECT_TRUE(un_clic);
    ASSERT_TRUE(choisi.has_value());
    EXPECT_EQ(QDir(*choisi).absolutePath(), voulu);
}

TEST(DialogueStockageDonnees, NoConfigurOnTheVolume) {
    Scratch s;
    QDir().mkpath(s.file("cle/rien"));
    volumes::Fixe fixe({{s.file("cle"), "", "/dev/sdb1", "vfat", true}});
    t_outil_backup o;
    prepare_outil_backup(o, nullptr, nullptr, nullptr);
    DialogAnswer r(dialogOf<Tdialogue_stockage_donnees>([](Tdialogue_stockage_donnees* d) { d->bouton_ok->click(); }));
    msg::Scripted m;
    o.recuperation();
    EXPECT_TRUE(r.answered());
    EXPECT_TRUE(m.saw(QStringLiteral("Fichier configur.ini introuvable sur disque amovible, récupération impossible")));
}
