#pragma once
// The MapInfo export of the opened survey year: every section as a line of
// the road table, every PR record as a point of the PR table, the border
// layer as lines, in MapInfo Interchange Format (MIF with its MID file),
// and a workspace that imports them and builds a thematic map. Plain code
// over the shared state; the main window only shows the progress.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "core/u_coord.h"
#include "core/u_section.h"

// What the window is told while the export runs.
struct SuiviMidMif {
    std::function<void(const QString& ligne)> annonce; // "Création " + a full path
    std::function<void()> pas;                           // every 20 records or segments
    std::function<void()> fin;                           // the files are written or given up
};

// The busy cursor's cycle over the four sizing cursors, with the classic
// cursor numbers (-9 west-east, -8 north-west/south-east, -7 north-south,
// -6 north-east/south-west): ((old + 10) mod 4, sign of the dividend) - 9.
int curseur_suivant(int ancien);

// Column name of characteristic k (0..9) in the road table: the name, or
// "Non défini_" + k when it is empty; trailing blanks and ")" dropped; every
// character other than a letter, a digit or "_" becomes "_"; a leading digit
// gets "_" in front; at most 31 characters. An empty result takes the name
// of an empty characteristic.
QString nom_colonne_brut(const QString& nom, int k);
// The ten class column names of the road table, each different from the
// others and from the fixed columns (a repeat gets "_" + k), compared
// without regard to case as MapInfo does.
std::array<QString, 10> noms_colonnes_classes();

class Tobj_exporte_midmif {
public:
    // The whole export into the year's "mapinfo" folder, created when
    // missing, then the offer to start MapInfo. False after a French message
    // when a file could not be written or the data cannot be exported;
    // nothing is then offered.
    bool exporte_midmif(const SuiviMidMif& suivi = {});

    // The four files into `dossier`. Every record is checked before any
    // file is replaced. False after a French message naming the file or the
    // record at fault.
    bool ecrit_fichiers(const QString& dossier, const SuiviMidMif& suivi = {});

    // Header of kind 1 (road table), 2 (PR table) or 3 (border table).
    static QByteArray ecrit_entete_mif(int kind);
    // The MID row of a record: kind 1 for a section, kind 2 for a PR
    // record (which then becomes the previous PR record).
    QByteArray ecrit_ligne_mid(int kind, const Tsection& s);
    // The workspace that imports the three files.
    static QByteArray espace_de_travail();

    // Starts the GIS program stored under "mapinfow" on the export: MapInfo
    // gets the workspace; any other program (MapInfo runs only on Windows)
    // gets the three MIF files. False when it could not be started.
    static bool lance_sig(const QString& dossier);

private:
    // The row with the record's ends already converted.
    QByteArray ligne_mid(int kind, const Tsection& s, const TCoord_geo& debut, const TCoord_geo& fin);
    // The quoted class labels of the MID rows, built once per export.
    void prepare_libelles();
    std::array<std::array<QByteArray, 10>, 10> libelles_mid_;
    bool libelles_prets_ = false;
    Tsection pr_precedent_;
    bool a_pr_precedent_ = false;
    std::array<QString, 10> colonnes_;
};
