// The browse dialog: its list, "J'ai de la chance", "&Rechercher" and
// "Annuler recherche", driven through its handlers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/d_browse.h"
#include "support/arbre_dossiers.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Writes a one-line shell script and gives its owner read, write and execute rights;
// setPermissions replaces the whole set, so group and others get none. The returned path is what
// the tests compare with chemin_trouve.
QString executable(const Scratch& s, const QString& nom) {
    const QString chemin = s.write(nom, "#!/bin/sh\n");
    QFile(chemin).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return chemin;
}

TEST(DialogueBrowse, AFolderHoldingTheProgramCanBeSaved) {
    Scratch s;
    const QString calc = executable(s, "lo/program/soffice");
    // A second executable in the same folder: the count of 1 below holds only if the list leaves
    // it out.
    executable(s, "lo/program/lowriter");
    QDir().mkpath(s.file("vide"));
    Tdialogue_browse d(3);
    EXPECT_EQ(d.windowTitle(), "Situer OPEN OFFICE TABLEUR");
    // With no folder opened yet, both buttons are off. Opening a folder turns the search on, while
    // saving also needs a program to have been found.
    EXPECT_FALSE(d.BitBtn_enregistrer->isEnabled());
    EXPECT_FALSE(d.BitBtn_rechercher->isEnabled());

    d.ouvre_dossier(s.file("lo/program"));
    EXPECT_EQ(QDir::fromNativeSeparators(d.Edit1->text()), s.file("lo/program"));
    ASSERT_EQ(d.ShellListView1->count(), 1);
    EXPECT_EQ(d.ShellListView1->item(0)->text(), "soffice");
    EXPECT_EQ(d.chemin_trouve, calc);
    EXPECT_TRUE(d.BitBtn_enregistrer->isEnabled());
    EXPECT_TRUE(d.BitBtn_rechercher->isEnabled());

    // Opening another folder on the same dialog must drop the previous result, otherwise the path
    // found in lo/program could still be saved.
    d.ouvre_dossier(s.file("vide"));
    EXPECT_EQ(d.ShellListView1->count(), 0);
    EXPECT_TRUE(d.chemin_trouve.isEmpty());
    EXPECT_FALSE(d.BitBtn_enregistrer->isEnabled());
}

TEST(DialogueBrowse, ShowingOpensTheInitialFolder) {
    Scratch s;
    const QString calc = executable(s, "ancien/localc");
    Tdialogue_browse d(1);
    d.repertoire_initial = s.file("ancien");
    // The handler is called directly, without showing the window; it reads repertoire_initial,
    // which therefore has to be set first.
    d.FormShow();
    EXPECT_EQ(d.chemin_trouve, calc);
    EXPECT_TRUE(d.BitBtn_enregistrer->isEnabled());
}

// Shown, the tree stands on the initial folder, its row in view also once
// the folders above it, read after the tree shows, have filled in.
TEST(DialogueBrowse, TheTreeShowsTheInitialFolder) {
    Scratch s;
    testsupport::dossiers_au_dessus_de_z(s.path(), "ancien");
    executable(s, "z/ancien/localc");
    Tdialogue_browse d(1);
    d.repertoire_initial = s.file("z/ancien");
    // A real show() is used here rather than FormShow(), because the position of a row in the view
    // means something only once the tree is laid out.
    d.show();
    EXPECT_TRUE(testsupport::ligne_courante_en_vue(d.ShellTreeView1, s.path()))
        << d.ShellTreeView1->visualRect(d.ShellTreeView1->currentIndex()).y();
    EXPECT_EQ(QDir::fromNativeSeparators(d.Edit1->text()), QDir(s.file("z/ancien")).absolutePath());
    EXPECT_EQ(d.chemin_trouve, s.file("z/ancien/localc"));
}

TEST(DialogueBrowse, LuckyButtonOpensTheUsualFolder) {
    Scratch s;
    QDir().mkpath(s.file("racine/usr/bin"));
    const QString calc = executable(s, "racine/opt/libreoffice7.6/program/soffice");
    Tdialogue_browse d(3);
    // Puts the lookup under the scratch folder, so the result doesn't depend on what the machine
    // has installed. usr/bin exists there but is empty, so the program has to come from the
    // versioned folder under opt.
    d.racine_installation = s.file("racine");
    d.Button_chanceClick();
    EXPECT_EQ(d.chemin_trouve, calc);
    EXPECT_TRUE(d.BitBtn_enregistrer->isEnabled());
    EXPECT_FALSE(d.BitBtn_rechercher->isEnabled());
    EXPECT_FALSE(d.Button_chance->isEnabled());

    // The same root without the opt folder. It takes a new dialog, since the first one has
    // disabled its button; the button ends up disabled on failure too.
    Scratch vide;
    QDir().mkpath(vide.file("racine/usr/bin"));
    Tdialogue_browse sans(1);
    sans.racine_installation = vide.file("racine");
    sans.Button_chanceClick();
    EXPECT_EQ(sans.ShellListView1->count(), 0);
    EXPECT_FALSE(sans.BitBtn_enregistrer->isEnabled());
    EXPECT_FALSE(sans.Button_chance->isEnabled());
}

TEST(DialogueBrowse, SearchFindsTheProgramBelowTheFolderAndCancelClears) {
    Scratch s;
    const QString calc = executable(s, "arbre/a/b/localc");
    QDir().mkpath(s.file("arbre/c"));
    Tdialogue_browse d(1);
    d.ouvre_dossier(s.file("arbre"));
    ASSERT_TRUE(d.BitBtn_rechercher->isEnabled());
    // The handler returns only when the search is over, so the results can be checked at once.
    // Starting from arbre, it goes down to a/b and leaves that folder in Edit1.
    d.BitBtn_rechercherClick();
    EXPECT_EQ(d.chemin_trouve, calc);
    EXPECT_EQ(QDir::fromNativeSeparators(d.Edit1->text()), s.file("arbre/a/b"));
    EXPECT_TRUE(d.BitBtn_enregistrer->isEnabled());
    EXPECT_FALSE(d.BitBtn_annuler_rechercher->isEnabled());
    EXPECT_EQ(d.scruteur().trouve, 1);

    // Cancelling after a finished search still raises annule, and it clears the list and the path
    // that had been found.
    d.BitBtn_annuler_rechercherClick();
    EXPECT_EQ(d.ShellListView1->count(), 0);
    EXPECT_TRUE(d.chemin_trouve.isEmpty());
    EXPECT_FALSE(d.BitBtn_enregistrer->isEnabled());
    EXPECT_EQ(d.scruteur().annule, 1);
}

// Queues a left click at the widget's centre instead of delivering it: nothing happens until the
// event loop runs. Qt owns posted events and deletes them, hence no delete here. The release
// carries NoButton as its button state because the button is already up by then.
void clicPoste(QWidget* w) {
    const QPointF p(w->width() / 2.0, w->height() / 2.0);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

// The search lets the event loop run while it walks the tree: what the user
// types or clicks meanwhile reaches nothing but the cancel button.
TEST(DialogueBrowse, DuringTheSearchOnlyTheCancelButtonTakesUserInput) {
    Scratch s;
    executable(s, "arbre/a/b/localc");
    Tdialogue_browse d(1);
    d.show();
    d.ouvre_dossier(s.file("arbre"));
    QLineEdit ailleurs; // another window of the program
    ailleurs.show();
    // Queued before the search starts, so it comes up for delivery while the search is running the
    // event loop.
    QCoreApplication::postEvent(&ailleurs, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    int clics_chance = 0;
    QObject::connect(d.Button_chance, &QPushButton::clicked, [&] { ++clics_chance; });
    // A disabled button ignores clicks anyway, so it is enabled by force; otherwise a count of 0
    // would prove nothing about the search.
    d.Button_chance->setEnabled(true);
    clicPoste(d.Button_chance);
    d.BitBtn_rechercherClick();
    EXPECT_EQ(ailleurs.text(), "");
    EXPECT_EQ(clics_chance, 0);
    EXPECT_EQ(d.chemin_trouve, s.file("arbre/a/b/localc"));

    // A click on the cancel button stops the search through its flag.
    Tdialogue_browse e(1);
    e.show();
    e.ouvre_dossier(s.file("arbre"));
    // The click waits in the queue until the search runs the event loop. With trouve still 0 at
    // the end, the walk stopped before it reached a/b/localc.
    clicPoste(e.BitBtn_annuler_rechercher);
    e.BitBtn_rechercherClick();
    EXPECT_EQ(e.scruteur().annule, 1);
    EXPECT_EQ(e.scruteur().trouve, 0);
    EXPECT_TRUE(e.chemin_trouve.isEmpty());
    EXPECT_EQ(e.ShellListView1->count(), 0);
    EXPECT_FALSE(e.BitBtn_enregistrer->isEnabled());
}

// With two programs listed, none is chosen by default, and saving stays off until a row is
// selected.
TEST(DialogueBrowse, AGisProgramIsPickedInTheList) {
    Scratch s;
    const QString gvsig = executable(s, "sig/gvsig");
    executable(s, "sig/grass");
    Tdialogue_browse d(2);
    d.ouvre_dossier(s.file("sig"));
    ASSERT_EQ(d.ShellListView1->count(), 2);
    EXPECT_FALSE(d.BitBtn_enregistrer->isEnabled());
    // Row 1 is gvsig, although it was created first: grass comes before it in the list. Selecting
    // the item from code is enough to update chemin_trouve, without a mouse click.
    d.ShellListView1->item(1)->setSelected(true);
    EXPECT_EQ(d.chemin_trouve, gvsig);
    EXPECT_TRUE(d.BitBtn_enregistrer->isEnabled());
}

} // namespace
