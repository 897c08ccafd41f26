#pragma once
// A folder tree opened on one folder: that folder's row chosen, the folders
// above it open and the row in the middle of the view.
#include <QString>

class QFileSystemModel;
class QTreeView;

namespace arbre_dossiers {

// The model reads each folder in the background, after the tree is shown;
// every folder read on the way down moves the row, so the tree follows it
// until the user chooses, opens, closes or scrolls anything.
void ouvre_sur(QTreeView* arbre, QFileSystemModel* modele, const QString& dossier);

} // namespace arbre_dossiers
