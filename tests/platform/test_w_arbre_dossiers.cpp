// A folder tree opened on one folder follows its row while the folders above
// it are read, and lets go as soon as the user chooses another row.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileSystemModel>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "platform/w_arbre_dossiers.h"
#include "support/arbre_dossiers.h"
#include "support/test_support.h"

TEST(ArbreDossiers, FollowsTheFolderUntilTheUserChoosesAnother) {
    testsupport::Scratch s;
    testsupport::dossiers_au_dessus_de_z(s.path(), "cible");
    const QString cible = QDir(s.file("z/cible")).absolutePath();
    QFileSystemModel modele;
    modele.setFilter(QDir::Dirs | QDir::NoDotAndDotDot);
    modele.setRootPath(QDir::rootPath());
    QTreeView arbre;
    arbre.setModel(&modele);
    arbre.resize(300, 240);
    arbre_dossiers::ouvre_sur(&arbre, &modele, cible);
    arbre.show();
    auto en_vue = [&](const QModelIndex& i) { return arbre.viewport()->rect().contains(arbre.visualRect(i)); };
    auto premier = [&] { return modele.index(s.file("a00")); };
    ASSERT_TRUE(testsupport::ligne_courante_en_vue(&arbre, s.path()));
    EXPECT_EQ(modele.filePath(arbre.currentIndex()), cible);
    EXPECT_TRUE(arbre.isExpanded(modele.index(s.path())));
    EXPECT_FALSE(en_vue(premier())); // 40 rows above it

    // The user clicks a folder at the top: a folder made above it no longer
    // takes the tree back.
    arbre.scrollTo(premier());
    QTest::mouseClick(arbre.viewport(), Qt::LeftButton, {}, arbre.visualRect(premier()).center());
    ASSERT_EQ(arbre.currentIndex(), premier());
    const int haut = arbre.verticalScrollBar()->value();
    ASSERT_TRUE(modele.mkdir(modele.index(s.path()), "a").isValid());
    EXPECT_EQ(arbre.currentIndex(), premier());
    EXPECT_EQ(arbre.verticalScrollBar()->value(), haut);
}
