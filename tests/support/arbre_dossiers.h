#pragma once
// A folder tree over a file-system model, looked at once it has read the
// folders it shows: 40 folders sorted above a folder "z" push the rows
// below them out of a tree of a dialog's height.
#include <QDir>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>

namespace testsupport {

// Folders a00 to a39 in `dossier`, and `sous_z` made below its folder "z".
inline void dossiers_au_dessus_de_z(const QString& dossier, const QString& sous_z) {
    for (int i = 0; i < 40; ++i) QDir(dossier).mkpath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')));
    QDir(dossier).mkpath(QStringLiteral("z/") + sous_z);
}

// Waits until the tree has read and sorted the folders of `dossier` (a00
// first, z last) and shows its current row; false when it does not within 10 s.
inline bool ligne_courante_en_vue(QTreeView* arbre, const QString& dossier) {
    auto* m = qobject_cast<QFileSystemModel*>(arbre->model());
    if (!m) return false;
    return QTest::qWaitFor(
        [&] {
            const QModelIndex p = m->index(dossier);
            return m->rowCount(p) == 41 && m->fileName(m->index(0, 0, p)) == QLatin1String("a00") &&
                   m->fileName(m->index(40, 0, p)) == QLatin1String("z") &&
                   arbre->viewport()->rect().contains(arbre->visualRect(arbre->currentIndex()));
        },
        10000);
}

} // namespace testsupport
