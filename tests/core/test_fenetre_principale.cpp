/*
 * Builds real main windows inside a scratch folder and checks them from outside: menu texts and
 * tags, the files written at start and removed at close, the ways of leaving, the painted title.
 * The tests play the rest of the program by connecting to the window's signals, since an entry is
 * enabled according to whether its signal has a receiver, and that is worked out when its menu is
 * about to show. Process-wide variables such as etat_sortie and the opened year carry over between
 * tests, so each change has to be undone. The about box and the long-lived window are tested
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QUrlQuery>

#include "core/d_a_propos.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "core/w_fenetre_durable.h"
#include "platform/desktop.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Runs the main window's creation with a scratch folder as start and
// program folder.
class FenetrePrincipale : public ::testing::Test {
protected:
    // Building a window already reads and writes files, so the folder has to be in place before a
    // test body creates one.
    void SetUp() override {
        ancien_ = QDir::currentPath();
        QDir::setCurrent(dossier_.path());
        repertoire_depart = dossier_.path();
        // etat_sortie is a global: with 0 a long-lived window refuses to close, and the Quit entry
        // sets it to 2.
        etat_sortie = 0;
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the process has left the
        // scratch folder by the time dossier_ goes.
        QDir::setCurrent(ancien_);
        etat_sortie = 0;
    }
    // Separators become "-", so one list comparison checks texts, order and grouping together. A
    // submenu counts as a single entry here; its own entries need another call on that submenu.
    QStringList textes(QMenu* m) {
        QStringList t;
        for (QAction* a : m->actions()) t << (a->isSeparator() ? "-" : a->text());
        return t;
    }
    Scratch dossier_;
    QString ancien_;
};

// The tests compare the whole file with this, so the order of the rows, each CR LF and the one
// after the last row all count.
QByteArray table_attendue() {
    // Written by hand: Windows-1252 bytes (0xB0 degree sign, 0xE9 e acute, 0xE7 c cedilla), CR LF.
    QByteArray b;
    b += "Paris=2.2014025\xB0\r\n";
    b += "Pivot=WGS84\r\n";
    b += "ED50=European Datum 1950 (ED50),0,ED50,4,0,0,-84,-97,-117\r\n";
    b += "WGS84=World Geodetic System 1984 (WGS84),0,WGS84,12,0,0,0,0,0\r\n";
    b += "LT2E=Lambert Zone II \xE9tendu,4,NTF,-1,6378249.2,6356515,45.5356108\xB0,47.4145652\xB0,2.2014025\xB0,52g,6e5,2.2e6\r\n";
    b += "LT72=Lambert 72 Belgique,32,BD72,26,0,0,49.50\xB0,51.10\xB0,4.2124983\xB0,90\xB0,150000.01,5400088.44\r\n";
    b += "LT93=Lambert 93,4,RGF93,8,0,0,44\xB0,49\xB0,3\xB0,46.30\xB0,7e5,6.6e6\r\n";
    // The literal is cut after \xE7 because a hex escape takes every hex digit that follows: the
    // "a" of "aise" would be read as part of the number. \xE9 before "tendu" needs no cut, as "t"
    // is not a hex digit.
    b += "NTF=Nouvelle Triangulation Fran\xE7""aise (NTF),0,NTF,-1,6378249.2,6356515,-168,-60,320\r\n";
    b += "RGF93=R\xE9seau G\xE9od\xE9sique Fran\xE7""ais 1993 (RGF93),0,RGF93,8,0,0,0,0,0\r\n";
    b += "BD72=Belgique 1972 (BD72),0,BD72,26,0,0,-125.8,79.9,-100.5\r\n";
    b += "UTM30=UTM / WGS84 Zone 30 (UTM 30),1,WGS84,12,0,0,0,30,0\r\n";
    b += "UTM31=UTM / WGS84 Zone 31 (UTM 31),1,WGS84,12,0,0,0,31,0\r\n";
    b += "UTM32=UTM / WGS84 Zone 32 (UTM 32),1,WGS84,12,0,0,0,32,0\r\n";
    // The three rows ending in E repeat zones 30 to 32 on ED50, with the same 4 as in the ED50 row
    // where the WGS84 rows have 12.
    b += "UTM30E=UTM / ED50 Zone 30 (UTM 30),1,ED50,4,0,0,0,30,0\r\n";
    b += "UTM31E=UTM / ED50 Zone 31 (UTM 31),1,ED50,4,0,0,0,31,0\r\n";
    b += "UTM32E=UTM / ED50 Zone 32 (UTM 32),1,ED50,4,0,0,0,32,0\r\n";
    return b;
}

} // namespace

TEST_F(FenetrePrincipale, MenusCarryTheirTextsAndStates) {
    // Declared before the window, so it is there to catch messages during construction and is
    // destroyed after the window.
    msg::Scripted m;
    TFenetre_Principale f;
    // The "&" marks are the keyboard mnemonics and belong to the text that QAction returns, so
    // moving one changes the expected list.
    EXPECT_EQ(textes(f.PopupMenu_fichiers),
              QStringList({"&Ouvrir ...", "-", QString::fromUtf8("Sauvegarde données disque amovible ..."),
                           QString::fromUtf8("Récupération données disque amovible..."), "-", "Export", "-", "&Quitter"}));
    EXPECT_EQ(textes(f.menuitem_Export),
              QStringList({QString::fromUtf8("Fichier sectionné ..."), "Fichier par classe ...", "MID MIF"}));
    EXPECT_FALSE(f.menuitem_Sauvegarde_donnees->isEnabled());
    EXPECT_FALSE(f.menuitem_Export->isEnabled());
    EXPECT_EQ(textes(f.PopupMenu_saisies),
              QStringList({QString::fromUtf8("&Caractéristiques terrain"), "&habillage Texte", "-",
                           "&Reprise Cartographie", "-", "&Table des PR par feuille", "-",
                           "Configuration ports SERIE ...", "-", QString::fromUtf8("Déduire Etat Surface"),
                           QString::fromUtf8("Déduire Etat Structure")}));
    EXPECT_EQ(textes(f.MenuItem_habillage_texte), QStringList({"Co&mmunes", "&Voies"}));
    EXPECT_EQ(textes(f.menu_Reprise_Cartographie),
              QStringList({QString::fromUtf8("levé initial GPS"), QString::fromUtf8("Levé lissé"), "Retard GPS"}));
    EXPECT_FALSE(f.MenuItem_deduire_surface->isEnabled());
    EXPECT_FALSE(f.MenuItem_deduire_structure->isEnabled());
    // The tag stored in an entry is what its signal later carries: Voies holds 3 and gives "texte
    // 3" in the next test. Voies and Retard GPS both hold 3, so a tag identifies an entry only
    // together with its menu.
    EXPECT_EQ(f.MenuItem_Caracteristiques_terrain->data().toInt(), 4);
    EXPECT_EQ(f.MenuItem_Communes->data().toInt(), 2);
    EXPECT_EQ(f.MenuItem_Voies->data().toInt(), 3);
    EXPECT_EQ(f.MenuItem_retard_gps->data().toInt(), 3);

    struct Bouton { QToolButton* b; QString texte; int largeur; bool cache; };
    const Bouton boutons[] = {
        {f.bouton_fichier, "Application", 160, false},
        {f.bouton_requetes, QString::fromUtf8("Requêtes "), 160, true},
        {f.bouton_saisies, "Saisies", 160, true},
        {f.bouton_si, QString::fromUtf8("Schéma Itinéraire"), 160, true},
        {f.bouton_aide, "A propos de ...", 160, false},
        {f.bouton_quitter, "", 60, false},
    };
    for (const Bouton& b : boutons) {
        EXPECT_EQ(b.b->text(), b.texte);
        EXPECT_EQ(b.b->width(), b.largeur) << b.texte.toStdString();
        // The window is not shown in this test, so isVisible() would be false for all the buttons.
        // isHidden() tells which ones were hidden explicitly.
        EXPECT_EQ(b.b->isHidden(), b.cache) << b.texte.toStdString();
    }
    EXPECT_EQ(f.bouton_quitter->toolTip(), QString::fromUtf8("Ferme fenêtre"));
    EXPECT_TRUE(m.shown.empty());
}

TEST_F(FenetrePrincipale, EntriesCallTheirWiredActionsWithTheirTags) {
    msg::Scripted m;
    TFenetre_Principale f;
    // The three receivers write to one list, so the final comparison checks the order of the calls
    // as well as their tags.
    QStringList appels;
    QObject::connect(&f, &TFenetre_Principale::ports_serie_demandes, [&] { appels << "ports"; });
    QObject::connect(&f, &TFenetre_Principale::habillage_texte_demande,
                     [&](int tag) { appels << QString("texte %1").arg(tag); });
    QObject::connect(&f, &TFenetre_Principale::reprise_cartographie_demandee,
                     [&](int tag) { appels << QString("reprise %1").arg(tag); });
    emit f.PopupMenu_saisies->aboutToShow(); // the entries follow the wiring when the menu opens
    EXPECT_FALSE(f.menuitem_table_pr->isEnabled());
    f.menuitem_Configuration_ports_SERIE->trigger();
    f.MenuItem_Voies->trigger();
    f.MenuItem_leve_lisse->trigger();
    // QAction::trigger() emits nothing on a disabled action, so the list ends with three calls for
    // four triggers.
    f.menuitem_table_pr->trigger(); // not wired: nothing happens
    EXPECT_EQ(appels, QStringList({"ports", "texte 3", "reprise 2"}));
}

TEST_F(FenetrePrincipale, StartCreatesAnEmptyProductIniAndTheCoordinateTable) {
    msg::Scripted m;
    {
        TFenetre_Principale f;
        EXPECT_TRUE(f.table_systemes_enregistree());
        EXPECT_TRUE(QFile::exists(dossier_.file("Orvel.ini")));
        // Any empty array equals QByteArray(), so this line checks the length alone; that the file
        // exists is settled by the line before.
        EXPECT_EQ(testsupport::readAll(dossier_.file("Orvel.ini")), QByteArray());
        EXPECT_EQ(testsupport::readAll(dossier_.file("temp/KVT_convers.txt")), table_attendue());
        // The table is looked for while the window object still exists, which ties its removal to
        // the close and not to the destructor.
        f.close();
        EXPECT_FALSE(QFile::exists(dossier_.file("temp/KVT_convers.txt")));
    }
    EXPECT_TRUE(m.shown.empty());
}

TEST_F(FenetrePrincipale, StartKeepsAnExistingIniAndReplacesAnOldTable) {
    msg::Scripted m;
    const QByteArray ini = "[INITIALISATION]\r\n1=Demo,/data/demo/\r\n";
    // The old files are laid down before the window is built, because construction is what keeps,
    // replaces or deletes them.
    dossier_.write("Orvel.ini", ini);
    dossier_.write("temp/KVT_convers.txt", "old");
    dossier_.write("temp/script_kvt_google_earth.htm", "<html>");
    TFenetre_Principale f;
    EXPECT_EQ(testsupport::readAll(dossier_.file("Orvel.ini")), ini);
    EXPECT_EQ(testsupport::readAll(dossier_.file("temp/KVT_convers.txt")), table_attendue());
    EXPECT_FALSE(QFile::exists(dossier_.file("temp/script_kvt_google_earth.htm")));
}

TEST_F(FenetrePrincipale, FailedRegistrationIsToldOnceAndTheWindowStillComes) {
    msg::Scripted m;
    // A plain file named "temp" prevents a folder of that name from being made, so the
    // registration fails without any change of access rights.
    dossier_.write("temp", "a file where the folder should be");
    TFenetre_Principale f;
    f.show();
    EXPECT_FALSE(f.table_systemes_enregistree());
    // Counted after show(), so a second message from showing the window would fail here too. The
    // ASSERT also protects the access to shown[0] below.
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, dossier_.path() + QString::fromUtf8("/temp/KVT_Convers.txt non trouvé"));
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FenetrePrincipale, QuitClosesTheLongLivedWindowsButTheQuitButtonDoesNot) {
    msg::Scripted m;
    // One counter serves both windows: still 0 after the quit button, 1 after the menu entry.
    int fermetures = 0;
    {
        TFenetre_Principale f;
        QObject::connect(&f, &TFenetre_Principale::quitter_demande, [&] { ++fermetures; });
        f.show();
        f.bouton_quitter->click();
        EXPECT_EQ(fermetures, 0);
        EXPECT_EQ(etat_sortie, 0);
        EXPECT_FALSE(f.isVisible());
    }
    {
        TFenetre_Principale f;
        QObject::connect(&f, &TFenetre_Principale::quitter_demande, [&] { ++fermetures; });
        f.show();
        f.MenuItem_Quitter->trigger();
        EXPECT_EQ(fermetures, 1);
        // 2 is the value with which a long-lived window accepts to close, as the last test shows;
        // TearDown puts 0 back.
        EXPECT_EQ(etat_sortie, 2);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_TRUE(fonctions_procedures != nullptr); // released only after the windows
}

TEST_F(FenetrePrincipale, RestoreEntryResetsTheWindowToNoApplication) {
    msg::Scripted m;
    TFenetre_Principale f;
    // Puts the window by hand in the state of an opened application. These three buttons start
    // hidden, so without this the checks for hidden buttons would pass even if the entry did
    // nothing.
    f.bouton_requetes->show();
    f.bouton_saisies->show();
    f.bouton_si->show();
    f.menuitem_Sauvegarde_donnees->setEnabled(true);
    f.ecrit_titre("Divirer Oreded: Demo  - Année : 2026");
    bool restauration = false;
    // The connection has to come before aboutToShow: without a receiver the entry would be
    // disabled and the trigger below would do nothing.
    QObject::connect(&f, &TFenetre_Principale::recuperation_amovible_demandee, [&] { restauration = true; });
    emit f.PopupMenu_fichiers->aboutToShow();
    ASSERT_TRUE(f.menuitem_recuperation_donnees->isEnabled());
    f.menuitem_recuperation_donnees->trigger();
    EXPECT_TRUE(f.bouton_requetes->isHidden());
    EXPECT_TRUE(f.bouton_saisies->isHidden());
    EXPECT_TRUE(f.bouton_si->isHidden());
    EXPECT_FALSE(f.menuitem_Sauvegarde_donnees->isEnabled());
    EXPECT_EQ(f.Label_titre->text(), "Gestion Application: ");
    EXPECT_TRUE(restauration);
}

// An entry whose action is not built is off, and running its handler
// anyway lets go of nothing: the opened year stays on show.
TEST_F(FenetrePrincipale, UnbuiltEntriesAreOffAndDoNothing) {
    msg::Scripted m;
    TFenetre_Principale f;
    // An empty receiver is enough to count as wired. It is the only one connected here, so
    // "Ouvrir" is enabled while the entries in the loop below are off.
    QObject::connect(&f, &TFenetre_Principale::ouverture_demandee, [] {});
    annee_ouverte = "2026";
    annee_saisie = "2026";
    f.montre_application_ouverte("Demo");
    f.show();
    emit f.PopupMenu_fichiers->aboutToShow();
    emit f.PopupMenu_saisies->aboutToShow();
    EXPECT_TRUE(f.MenuItem_ouvrir->isEnabled());
    // Export is disabled in a new window and enabled once an application is open, even though its
    // three entries are off for want of a receiver.
    EXPECT_TRUE(f.menuitem_Export->isEnabled());
    for (QAction* a : {f.menuitem_recuperation_donnees, f.menuitem_Sauvegarde_donnees, f.menuitem_fichier_sectionne,
                       f.menuitem_fichier_par_classe, f.menutiem_export_mid_mif, f.MenuItem_Caracteristiques_terrain,
                       f.MenuItem_Communes, f.MenuItem_leve_initial, f.menuitem_table_pr,
                       f.menuitem_Configuration_ports_SERIE})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(f.bouton_requetes->isEnabled());
    EXPECT_FALSE(f.bouton_si->isEnabled());
    const QString titre = f.Label_titre->text();
    f.menuitem_recuperation_donnees->trigger();
    // The handler is called directly because the disabled action above does not reach it. With a
    // receiver the same entry resets the title and hides the three buttons, so their staying put
    // shows that the handler checks the wiring itself.
    f.menuitem_recuperation_donneesClick();
    EXPECT_EQ(f.Label_titre->text(), titre);
    EXPECT_FALSE(f.bouton_requetes->isHidden());
    EXPECT_FALSE(f.bouton_saisies->isHidden());
    EXPECT_FALSE(f.bouton_si->isHidden());
    EXPECT_TRUE(m.shown.empty());
    // TearDown does not reset the year globals. The checks above are EXPECTs, which do not leave
    // the test on failure, so these lines are still reached.
    annee_ouverte.clear();
    annee_saisie.clear();
}

TEST_F(FenetrePrincipale, PaintsTheTitleInBlueOverItsSilverShadow) {
    msg::Scripted m;
    TFenetre_Principale f;
    f.resize(800, 600);
    QImage image(800, 600, QImage::Format_RGB32);
    f.render(&image);
    int bleus = 0, argents = 0;
    // The area scanned is 500 by 200 pixels in the middle of the window, 100000 in all. Only exact
    // colours count, so blended glyph edges are left out and the thresholds can stay low.
    for (int y = 200; y < 400; ++y)
        for (int x = 150; x < 650; ++x) {
            const QRgb c = image.pixel(x, y);
            if (c == qRgb(0, 0, 255)) ++bleus;
            if (c == qRgb(0xC0, 0xC0, 0xC0)) ++argents;
        }
    EXPECT_GT(bleus, 500);
    EXPECT_GT(argents, 50); // the shadow shows right and below the blue text
    EXPECT_NE(image.pixel(5, 5), qRgb(0, 0, 255));
}

TEST(AboutBox, MailLinkIsPercentEncodedAndOpenedWithoutAShell) {
    // The program name holds a space, "&" and "?" on purpose: a raw "&" would end the subject at
    // "orvel " and start another query item.
    const QUrl url = Tdialogue_a_propos::lien_courriel("auteur@exemple.fr", "orvel & co?.exe");
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), "auteur@exemple.fr");
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "orvel & co?.exe");
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), QString::fromUtf8("Version N°: 9.05.20"));
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(' '));

    Scratch s;
    // Has to be set, and the address written, before the box is created and its label clicked,
    // since the address comes from this ini file.
    repertoire_programme = s.path();
    ini::writeString(s.file("Orvel.ini"), "A propos", "email", "auteur@exemple.fr");
    QList<QUrl> ouverts;
    // install() hands back the previous opener. The replacement refers to the local list, so it
    // must not stay installed after this test.
    auto ancien = desktop::install([&](const QUrl& u) { ouverts << u; return true; });
    Tdialogue_a_propos a;
    EXPECT_EQ(a.label_Version->text(), "\tVersion: 9.05.20");
    a.label_auteurClick();
    // Put back before the ASSERT below, which would leave the function on failure with the
    // replacement still installed.
    desktop::install(ancien);
    ASSERT_EQ(ouverts.size(), 1);
    EXPECT_EQ(ouverts[0].path(), "auteur@exemple.fr");
}

TEST(FenetreDurable, RefusesToCloseUntilQuit) {
    etat_sortie = 0;
    // On the heap because an accepted close deletes the window; w must not be used after that.
    auto* w = new FenetreDurable;
    w->show();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    etat_sortie = 2;
    EXPECT_TRUE(w->close()); // and frees itself
    etat_sortie = 0;
}
