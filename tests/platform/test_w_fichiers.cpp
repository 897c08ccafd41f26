// Qt's file dialog in the program's words: dates, sizes and kinds of files
// in French, whatever the process locale.
#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>

#include "platform/date_texte.h"
#include "platform/w_fenetres.h"
#include "platform/w_fichiers.h"
#include "support/test_support.h"

using testsupport::Scratch;

// What the detail view of a file dialog shows, as the user sees it.
TEST(TextesFichiers, UnDialogueDeFichiersMontreDatesTaillesEtGenresEnFrancais) {
    Scratch s;
    const QString releve = s.write("releve.csv", QByteArray(1536, 'x'));
    const QString note = s.write("note", "ab");
    QDir().mkpath(s.file("2024"));
    testsupport::dateFichier(releve, QDateTime(QDate(2025, 12, 18), QTime(10, 15, 2)));
    testsupport::dateFichier(note, QDateTime(QDate(2025, 2, 3), QTime(8, 5, 4)));

    // The rules go in before the dialog is built, so that the dialog and its model are created
    // with them in place.
    fenetres::installe_regles();
    QFileDialog d(nullptr, "Choix", s.path());
    // A native dialog would have no Qt child widgets, and the findChild() calls below would return
    // null.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* vue = d.findChild<QTreeView*>("treeView");
    auto* fichiers = d.findChild<QFileSystemModel*>();
    ASSERT_NE(vue, nullptr);
    ASSERT_NE(fichiers, nullptr);
    const QAbstractItemModel* vu = vue->model();
    // Reads one cell as the view shows it: the index is found by path in the file-system model,
    // then mapped through the proxy when the view sits on one, because an index is valid only for
    // the model that made it. Columns are 0 name, 1 size, 2 kind, 3 date.
    auto texte = [&](const QString& chemin, int colonne) {
        QModelIndex i = fichiers->index(chemin, colonne);
        if (auto* p = qobject_cast<const QAbstractProxyModel*>(vu)) i = p->mapFromSource(i);
        return vu->data(i).toString();
    };
    // The model reads the folder in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texte(note, 3).isEmpty() && !texte(s.file("2024"), 3).isEmpty(); }, 10000));
    EXPECT_EQ(texte(releve, 3), QString("18/12/2025 10:15:02"));
    EXPECT_EQ(texte(note, 3), QString("03/02/2025 08:05:04"));
    EXPECT_EQ(texte(s.file("2024"), 3), date_heure_courte(QFileInfo(s.file("2024")).lastModified()));
    EXPECT_EQ(texte(releve, 1), QString("1.5 Ko"));
    EXPECT_EQ(texte(note, 1), QString("2 octets"));
    // A folder's size cell is empty, not "0 octets".
    EXPECT_EQ(texte(s.file("2024"), 1), QString());
    EXPECT_EQ(texte(releve, 2), QString("Fichier CSV"));
    EXPECT_EQ(texte(note, 2), QString("Fichier"));
    EXPECT_EQ(texte(s.file("2024"), 2), QString("Dossier"));
    EXPECT_EQ(texte(releve, 0), QString("releve.csv"));
    d.hide();
}

TEST(TextesFichiers, TaillesEnOctetsKoMoGo) {
    // Each unit starts exactly at its power of 1024: 1023 stays in octets, 1024 becomes 1.0 Ko.
    // The last case is 2.5 times 1024^3, and Go shows two decimals where Ko and Mo show one.
    const std::pair<qint64, const char*> cas[] = {
        {0, "0 octets"},          {1023, "1023 octets"},         {1024, "1.0 Ko"},
        {1536, "1.5 Ko"},         {1048576, "1.0 Mo"},           {5LL * 1073741824 / 2, "2.50 Go"}};
    for (const auto& [octets, attendu] : cas) EXPECT_EQ(fenetres::taille_fichier(octets), QString(attendu)) << octets;
}
