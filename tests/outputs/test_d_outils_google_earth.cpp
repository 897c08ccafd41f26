// The online-map tool window: its two buttons, the browser address of the
// page (through the desktop opener's recorder) and the save box.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "core/u_coord.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/variables.h"
#include "outputs/d_outils_google_earth.h"
#include "platform/desktop.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "support/test_support.h"

namespace {
// Walks the map window through one session, with the desktop opener replaced by a recorder so that
// no browser starts. A click on the page button writes a page under the start folder's temp
// directory and hands its address to the opener; the save button then copies that page and reports
// in a message box. The steps build on each other: the page number, the count of boxes and the
// files on disk carry over from one block to the next, so their order matters. The recorder puts
// the earlier opener back when it goes out of scope.
struct Ouvertures {
    std::vector<QUrl> vues;
    bool reussit = true;
    desktop::Opener precedent;
    Ouvertures() {
        // The callback holds this object's address, so the recorder must stay where it was built
        // while it is installed.
        precedent = desktop::install([this](const QUrl& u) {
            vues.push_back(u);
            return reussit;
        });
    }
    ~Ouvertures() { desktop::install(precedent); }
};
} // namespace

TEST(DialogueOutilsGE, PageOpensInTheBrowserFromAFolderWithBlanksAndHashes) {
    testsupport::Scratch s;
    // The blank, #, % and ? each have to be percent-encoded in a file address; left raw, # would
    // start a fragment and ? a query, cutting the path short.
    QDir(s.path()).mkpath("a b#c%d?e");
    QDir(s.path()).mkpath("app/2024");
    repertoire_depart = s.path() + "/a b#c%d?e";
    repertoire_programme = s.path() + "/";
    repertoire_application = s.path() + "/app/";
    annee_ouverte = "2024";
    fuseau_application = 31;
    hemisphere_sud = false;
    limite_x = 500000;
    limite_y = 5000000;
    Tsection t = Tsection::nouvelle();
    const auto b = t.bytes();
    // A single record is enough: road D1 starts at record 0.
    s.write("app/2024/sections.dat", QByteArray(reinterpret_cast<const char*>(b.data()), Tsection::kSize));
    liste_noeuds_sections = {Tnoeud_section{}};
    liste_noeuds_sections[0].x2 = 100;
    liste_noeuds_voies = {{"D1", 0}};
    liste_noeuds_pr.clear();

    Tdialogue_outils_GE d;
    EXPECT_EQ(d.windowTitle(), "Google Maps");
    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(d.y(), 0);
    EXPECT_FALSE(d.ToolButton_fenetre_ge->isEnabled());
    EXPECT_FALSE(d.ToolButton_sauve_web->isEnabled());
    EXPECT_EQ(d.ToolButton_fenetre_ge->toolTip(), "Google Maps");
    EXPECT_EQ(d.ToolButton_sauve_web->toolTip(), QString::fromUtf8("Sauvegarde dernière exploitation Google Maps"));
    // Both buttons fit: none goes into the toolbar's overflow menu.
    d.show();
    // Lets the pending layout and show events run, so the geometry read below is the final one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.ToolButton_fenetre_ge->isVisible());
    EXPECT_TRUE(d.ToolButton_sauve_web->isVisible());
    EXPECT_LE(d.ToolButton_sauve_web->geometry().right(), d.ToolBar_GE->width());

    Ouvertures o;
    msg::Scripted boites;
    // click() does nothing on a disabled button, and the window starts with both disabled.
    d.ToolButton_fenetre_ge->setEnabled(true);
    d.ToolButton_fenetre_ge->click();
    ASSERT_EQ(o.vues.size(), 1u) << boites.texts().join("|").toStdString();
    const QByteArray adresse = o.vues[0].toEncoded();
    EXPECT_TRUE(adresse.startsWith("file:///"));
    EXPECT_TRUE(adresse.contains("/a%20b%23c%25d%3Fe/temp/Script_ORVEL1.html")) << adresse.toStdString();
    EXPECT_EQ(o.vues[0].toLocalFile(), repertoire_depart + "/temp/Script_ORVEL1.html");
    EXPECT_TRUE(d.ToolButton_sauve_web->isEnabled());
    // The key is a setting, empty until the user gives one.
    EXPECT_EQ(ini::readString(chemin_ini_produit(), "CARTE_EN_LIGNE", "cle_api", "absente", 100), "");

    d.ToolButton_sauve_web->click();
    // A count of one also proves that opening the page raised no box of its own.
    ASSERT_EQ(boites.shown.size(), 1u);
    EXPECT_EQ(boites.shown[0].icon, msg::Icon::Information);
    EXPECT_TRUE(boites.shown[0].text.startsWith("Sauvegarde WEB dans: "));

    // A failed copy is an error, never the success box.
    QDir(repertoire_depart + "/temp/save_1").removeRecursively();
    // A plain file now holds the name save_1, so the folder of that name cannot be created.
    s.write("a b#c%d?e/temp/save_1", "fichier");
    d.ToolButton_sauve_web->click();
    ASSERT_EQ(boites.shown.size(), 2u);
    EXPECT_EQ(boites.shown[1].icon, msg::Icon::Error);
    EXPECT_TRUE(boites.shown[1].text.startsWith(QString::fromUtf8("Impossible de créer le dossier")));

    // The browser that will not start: the page is written all the same,
    // the message says so and the save copies it.
    QFile::remove(repertoire_depart + "/temp/save_1");
    o.reussit = false;
    // Disabled by hand, so that finding it enabled below proves the page click did it, although
    // the opener failed.
    d.ToolButton_sauve_web->setEnabled(false);
    d.ToolButton_fenetre_ge->click();
    ASSERT_EQ(boites.shown.size(), 3u);
    EXPECT_EQ(boites.shown[2].icon, msg::Icon::Error);
    EXPECT_TRUE(boites.shown[2].text.startsWith("Impossible d'ouvrir la page")) << boites.shown[2].text.toStdString();
    EXPECT_TRUE(boites.shown[2].text.contains(QString::fromUtf8("Sauvegarde dernière exploitation Google Maps")));
    ASSERT_TRUE(d.ToolButton_sauve_web->isEnabled());
    d.ToolButton_sauve_web->click();
    ASSERT_EQ(boites.shown.size(), 4u);
    EXPECT_EQ(boites.shown[3].icon, msg::Icon::Information) << boites.shown[3].text.toStdString();
    EXPECT_TRUE(boites.shown[3].text.startsWith("Sauvegarde WEB dans: "));
    // This was the second page written, so both the page and its save folder carry the number 2.
    EXPECT_TRUE(QFile::exists(repertoire_depart + "/temp/save_2/Script_ORVEL2.html"));

    // No page at all: nothing to save.
    liste_noeuds_sections.clear();
    liste_noeuds_voies.clear();
    // The earlier pages go too, because a generator without sections otherwise hands back its
    // previous page, which could still be saved.
    QDir(repertoire_depart + "/temp").removeRecursively();
    d.ToolButton_fenetre_ge->click();
    EXPECT_TRUE(boites.saw("Pas de données  pour Google Maps"));
    EXPECT_FALSE(d.ToolButton_sauve_web->isEnabled());
}
