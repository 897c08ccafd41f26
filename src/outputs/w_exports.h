#pragma once
// The main window's "Export" entries "Fichier sectionné ..." and "Fichier
// par classe ...": the save dialog, the progress label, and the messages.
#include <QString>
#include <functional>

class QWidget;
class TFenetre_Principale;

// Asks for the file to write: empty when the user cancels. The save
// dialog unless a test replaces it.
using ChoixFichierExport =
    std::function<QString(QWidget* parent, const QString& nom_propose, const QString& filtre)>;
ChoixFichierExport installe_choix_fichier_export(ChoixFichierExport choix);

void menuitem_export_par_sectionClick(TFenetre_Principale& f);
void menu_Fichier_export_par_classeClick(TFenetre_Principale& f);
