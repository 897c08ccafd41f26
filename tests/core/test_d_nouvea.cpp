// "Nouvelle application": the fixed volumes, the folder chosen, the refusal
// that keeps the dialog open and the creation that closes it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "core/d_nouvea.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/volumes.h"
#include "support/test_support.h"

// Goes through one dialog from opening to creation; the second attempt reuses the folder name the
// refused one left in its field.
TEST(DialogueNouveau, VolumesFolderAndOutcome) {
    testsupport::Scratch s;
    clk::Fake horloge;
    // 2027 differs from the source's year 2024, so the folder created shows which of the two was
    // used.
    horloge.setDate(QDateTime(QDate(2027, 1, 15), QTime(10, 0)));
    QDir().mkpath(s.file("fixe/apps"));
    QDir().mkpath(s.file("autre"));
    // The last value marks a removable volume: the first entry is left out, so three volumes give
    // two rows, the second with its label after the path.
    volumes::Fixe fixe({{s.file("cle"), "CLE", "/dev/sdb1", "vfat", true},
                        {s.file("fixe"), "", "/dev/sda2", "ext4", false},
                        {s.file("autre"), "DATA", "/dev/sda3", "ext4", false}});
    // An opened application with nothing in view.
    s.write("gard/configur.ini", "[Gard]\r\ntitre=Gard\r\n");
    s.write("gard/2024/sections.dat", "");
    const QString ini = s.write("Orvel.ini", "[INITIALISATION]\r\n1=Gard," + s.file("gard/").toUtf8() + "\r\n");

    Tdialogue_nouveau d;
    EXPECT_EQ(d.windowTitle(), "Nouvelle application");
    ASSERT_EQ(d.ComboBox_drive->count(), 2);
    EXPECT_EQ(d.ComboBox_drive->itemText(0), s.file("fixe"));
    EXPECT_EQ(d.ComboBox_drive->itemText(1), s.file("autre") + " DATA");
    EXPECT_FALSE(d.ComboBox_drive->itemIcon(0).isNull());
    EXPECT_EQ(d.Edit_nom_application->maxLength(), 64);
    EXPECT_EQ(d.Edit_nom_repertoire->maxLength(), 255);
    EXPECT_TRUE(d.bouton_ok->isDefault());
    // Nothing selected: the volume's root; then the folder picked in the tree.
    EXPECT_EQ(d.dossier_choisi(), s.file("fixe"));
    d.ComboBox_drive->setCurrentIndex(1);
    EXPECT_EQ(d.dossier_choisi(), s.file("autre"));
    // Back to the first volume before a folder below it is chosen.
    d.ComboBox_drive->setCurrentIndex(0);
    d.choisit_dossier(s.file("fixe/apps"));
    EXPECT_EQ(d.dossier_choisi(), s.file("fixe/apps"));

    // Describes the opened application by its folder, year and section, and names the registry
    // that will receive the new line.
    d.source.repertoire_application = s.file("gard/");
    d.source.annee_ouverte = "2024";
    d.source.section_application = "Gard";
    d.source.ini_produit = ini;
    d.contenu.vue.largeur = 400;
    d.contenu.vue.hauteur = 300;
    d.contenu.vue.limite_x = 600000;
    d.contenu.vue.limite_y = 4900000;

    msg::Scripted m;
    // "Gard" is already registered under key 1. Only the name changes between the two attempts, so
    // the name alone causes the refusal.
    d.Edit_nom_application->setText("Gard");
    d.Edit_nom_repertoire->setText("nimes");
    d.bouton_okClick();
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "Pas d'application en double");
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The refusal comes before anything is written: not even the folder nimes exists.
    EXPECT_TRUE(QDir(s.file("fixe/apps")).isEmpty());

    d.Edit_nom_application->setText("Nimes");
    d.bouton_okClick();
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[1].text, QString::fromUtf8("Nouvelle application écrite"));
    EXPECT_EQ(m.shown[1].icon, msg::Icon::Information);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The year folder is the clock's year.
    EXPECT_TRUE(QDir(s.file("fixe/apps/nimes/2027")).exists());
    // Key 1 is in use, so the new line takes key 2, and the folder is stored with its closing
    // slash.
    EXPECT_EQ(ini::readString(ini, "INITIALISATION", "2", ""), "Nimes," + s.file("fixe/apps/nimes/"));
}
