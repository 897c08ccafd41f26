// The window that finds and registers applications.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include "core/d_liste_applications.h"
#include "core/u_liste_applications.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "support/arbre_dossiers.h"
#include "support/test_support.h"

using testsupport::Scratch;

// Follows one application from search to registration: the search fills the list, choosing a row
// enables the add button, and adding writes a line to Orvel.ini and emits application_ajoutee.
TEST(DialogueListeApplications, RechercheEtAjout) {
    Scratch s;
    // Key 1 is taken, so the application added gets key 2.
    s.write("Orvel.ini", "[INITIALISATION]\r\n1=Autre,/autre/\r\n");
    s.write("apps/Gard/configur.ini", "[Gard]\r\ntitre=Gard\r\n");
    // A configur.ini under a folder whose name starts with a dot must not turn up in the search,
    // hence the single result below.
    s.write("apps/.corbeille/configur.ini", "titre=Jetee\r\n");
    // Both globals are set before the dialog is built, as its tree already stands on
    // repertoire_depart when the constructor returns.
    repertoire_programme = s.path();
    repertoire_depart = s.file("apps");
    Tdialogue_liste_applications d;
    EXPECT_EQ(d.dossier_selectionne(), QDir(s.file("apps")).absolutePath());
    EXPECT_FALSE(d.BitBtn_ajouter->isEnabled());

    msg::Scripted script;
    d.BitBtn_rechercherClick();
    ASSERT_EQ(d.ListBox_configur_ini->count(), 1);
    EXPECT_EQ(d.ListBox_configur_ini->item(0)->text(), QDir(s.file("apps/Gard")).absolutePath() + "/configur.ini");
    EXPECT_TRUE(script.shown.empty());
    EXPECT_FALSE(d.BitBtn_ajouter->isEnabled());
    d.ListBox_configur_ini->setCurrentRow(0);
    EXPECT_TRUE(d.BitBtn_ajouter->isEnabled());

    QStringList ajoutes;
    QObject::connect(&d, &Tdialogue_liste_applications::application_ajoutee, [&](const QString& t) { ajoutes << t; });
    d.BitBtn_ajouterClick();
    EXPECT_EQ(ajoutes, QStringList{"Gard"});
    EXPECT_TRUE(script.saw("L'application a été ajoutée"));
    const auto apps = lit_applications(s.file("Orvel.ini"));
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[1].cle, 2);
    EXPECT_EQ(apps[1].titre, "Gard");

    // A second add of the same application is refused and not announced.
    d.BitBtn_ajouterClick();
    // The row is still selected, so the second call offers the same application; the count stays
    // at 1 as the signal did not fire again.
    EXPECT_EQ(ajoutes.size(), 1);
    EXPECT_TRUE(script.saw("L'application est déjà mémorisée"));
}

TEST(DialogueListeApplications, DossierSansApplicationOuDisparu) {
    Scratch s;
    s.write("vide/a/b.txt", "x");
    repertoire_programme = s.path();
    repertoire_depart = s.file("vide");
    Tdialogue_liste_applications d;
    {
        // Each search has its own recorder, so that the count of 1 concerns that search alone.
        msg::Scripted script;
        d.BitBtn_rechercherClick();
        EXPECT_EQ(d.ListBox_configur_ini->count(), 0);
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].text, QStringLiteral("Pas d'applications trouvées"));
    }
    // The folder goes after the dialog has selected it, so the search starts from a path that no
    // longer exists.
    QDir(s.file("vide")).removeRecursively();
    {
        msg::Scripted script;
        d.BitBtn_rechercherClick();
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].text, QStringLiteral("Dossier interdit !!!\n\nFIn de recheche"));
        EXPECT_EQ(script.shown[0].icon, msg::Icon::Error);
    }
}

TEST(DialogueListeApplications, FondEnBandes) {
    Scratch s;
    repertoire_programme = s.path();
    repertoire_depart = s.path();
    Tdialogue_liste_applications d;
    d.resize(400, 600);
    const QImage img = d.grab().toImage();
    const int x = img.width() - 2;
    // From top to bottom the colour goes from blue towards green, the two parts adding up to 255
    // each time: 0 + 255, 4 + 251, 236 + 19.
    struct { int y; QColor c; } sondes[] = {{1, QColor(0, 0, 255)}, {15, QColor(0, 4, 251)},
                                            {img.height() - 2, QColor(0, 236, 19)}};
    for (auto s2 : sondes) EXPECT_EQ(img.pixelColor(x, s2.y), s2.c) << s2.y;
}

// The tree opens on the start folder: its row chosen and in view, also once
// the folders above it, which the tree reads after it shows, have filled in
// the rows above it.
TEST(DialogueListeApplications, ArbreOuvertSurLeDossierDeDepart) {
    Scratch s;
    testsupport::dossiers_au_dessus_de_z(s.path(), "depart");
    repertoire_programme = s.path();
    repertoire_depart = s.file("z/depart");
    Tdialogue_liste_applications d;
    d.show();
    // A failure prints the row's vertical position in the viewport, negative when it lies above
    // the visible part.
    EXPECT_TRUE(testsupport::ligne_courante_en_vue(d.ShellTreeView1, s.path()))
        << d.ShellTreeView1->visualRect(d.ShellTreeView1->currentIndex()).y();
    EXPECT_EQ(d.dossier_selectionne(), QDir(s.file("z/depart")).absolutePath());
}
