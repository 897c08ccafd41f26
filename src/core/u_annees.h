#pragma once
// The survey years of a registered application: the year folders, the
// offer to create the current year's, and the choice the open dialog shows.
#include <QString>
#include <QStringList>

// Year folders of an application folder: sub-folders whose name is four
// digits above 1990, in ascending order (the newest last).
QStringList liste_annees(const QString& repertoire);

// Folder registered for a title in [INITIALISATION] of the product INI,
// walking the keys in file order: the first entry with that title wins.
// Empty when the title is not registered.
QString repertoire_enregistre(const QString& ini_produit, const QString& titre);

// An entry of the register that the open can use: a non-empty title that
// can name a section of configur.ini, and a non-empty folder.
bool entree_utilisable(const QString& titre, const QString& dossier);

// Creates the folder of `annee` in `repertoire`, then records it as the
// capture year in the application's section of configur.ini, then copies
// into it every ordinary file (no sub-folder) of the year folder
// `annee_modele`. False, after "Création sous_répertoire: ..." when the
// folder cannot be created; the settings are then left untouched. Files
// that could not be copied are named in one warning.
bool cree_annee(const QString& repertoire, const QString& section, const QString& annee,
                const QString& annee_modele);

// Choice of an application in the dialog: its folder and year list, after
// the offer to create the current year's folder.
struct ChoixApplication {
    QString repertoire;   // as registered
    QStringList annees;   // ascending; the newest is the one to select
    bool ouvrable = false; // false: "Ouverture impossible" was shown, or the creation failed
};
ChoixApplication choisit_application(const QString& ini_produit, const QString& titre, int annee_courante);

