#pragma once
// Locating the outside programs the exports are opened in (a spreadsheet,
// a GIS program): the kinds of program, the filter that tells a program's
// executable among the files of a folder, the usual install folders, and
// the search of a folder tree for an executable. The launch itself is
// t_fonctions_procedures::lance_programme (u_fonpro.h); the browse dialog
// that lets the user locate a program is core/d_browse.*.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QFileInfo;

// One kind of outside program.
struct Tprogramme_exterieur {
    int type = 0;            // 1 spreadsheet "excel", 2 GIS "mapinfow", 3 spreadsheet "scalc"
    QString cle;             // key of [embedding] in Orvel.ini
    QString titre;           // caption of the browse dialog
    QStringList executables; // file names of the program, most wanted first
    bool tout_executable = false; // any executable may be chosen (no one GIS program is required)
};

// Nullptr for an unknown kind or key.
const Tprogramme_exterieur* programme_par_type(int type);
const Tprogramme_exterieur* programme_par_cle(const QString& cle);

// True when the file is an executable of the kind: one of its names
// (without regard to case), a file, executable. For a kind that takes any
// executable, every executable file is accepted.
bool element_accepte(const Tprogramme_exterieur& programme, const QFileInfo& fichier);

// The items of a folder shown in the browse dialog's list, full paths. For
// a kind with named executables, only the most wanted one present, so that
// the list holds one item when the program is there. For a kind that takes
// any executable, its named executables when present, else every
// executable file of the folder in name order.
QStringList elements_filtres(const Tprogramme_exterieur& programme, const QString& dossier);

// The usual install folders, most likely first, under `racine` ("/" on a
// real system): /usr/bin, /usr/lib/libreoffice/program, the program
// folders of /opt (newest name first) and /opt itself, /snap/bin.
QStringList dossiers_installation(const QString& racine = "/");
// The first usual folder holding an executable of the kind; when none
// does, the first one that exists; empty when none exists.
QString dossier_chance(const Tprogramme_exterieur& programme, const QString& racine = "/");

// The searcher of one browse dialog.
struct tscruteur_executable {
    QString nom_fichier;        // file name looked for (up to 24 characters)
    std::uint8_t trouve = 0;
    std::uint8_t annule = 0;
    QString repertoire_trouve;  // with its trailing separator
    QString chemin_complet;
    // Called with the folder when the file is found (the dialog opens its
    // tree there), and once per folder visited (the dialog lets its
    // "Annuler recherche" button through).
    std::function<void(const QString& dossier)> sur_trouve;
    std::function<void()> pendant;
};

// Searches the tree under `dossier` for the searcher's file, depth first,
// sub-folders before the folder itself; the first copy found ends the walk
// (`trouve` is then the folder, else empty). Folder links are not
// followed and the kernel's virtual folders are left out, so the walk ends
// on any tree. A raised cancel flag stops it.
void recherche_fichier(tscruteur_executable& scruteur, QString dossier, QString& trouve);

// How a program whose path is not known is located: the browse dialog in
// the program, a script in tests. True with the path when the user saved
// one; false when the user gave up.
using Localisateur = std::function<bool(const Tprogramme_exterieur& programme, const QString& repertoire_initial,
                                        QString& chemin_trouve)>;
// Installs the locator; returns the previous one. Without one, a program
// whose path is unknown is not started.
Localisateur installe_localisateur(Localisateur l);

// A LibreOffice program (soffice, localc, libreoffice...), told by its file
// name, any case.
bool programme_libreoffice(const QString& programme);

// The program's executables as the first search names them ("localc ou
// soffice"): the names this system knows it by.
QString noms_recherches(const Tprogramme_exterieur& programme);

// What the user is told when a located program could not open its files:
// the files alone, never the options it was given.
QString message_ouverture_impossible(const QString& programme, const QStringList& fichiers, const QString& raison);
