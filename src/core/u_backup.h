#pragma once
// Backup of an application to a removable volume and its restore. The
// settings and pictures of the application and the data files of one survey
// year are copied, all but configur.ini compressed as one zlib stream each.
// The windows only choose the volume and the application; everything else,
// messages included, is done here.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One entry of the copied list.
struct Tentree_backup {
    QString nom;      // relative to the application folder ("2024/sections.dat")
    QString stocke;   // its name on the volume ("2024/sections.daz")
    bool compresse = false;
};

// The ten entries, in copy order, for a year folder name.
QList<Tentree_backup> liste_fichiers_backup(const QString& annee);

// One zlib stream (level 9) of the whole data.
QByteArray compresse_zlib(const QByteArray& donnees);
// The data of a zlib stream, only when the stream is whole: its end reached,
// its checksum right and nothing after it. nullopt otherwise.
std::optional<QByteArray> decompresse_zlib(const QByteArray& flux);

// The greatest year of a folder: among its entries of at most four
// characters and no extension, the one whose leading digits are greatest.
// Empty when there is none or all count as 0.
QString annee_sur_volume(const QString& dossier);

class t_outil_backup {
public:
    // Takes the opened application, year and product INI file.
    t_outil_backup();

    QString dossier_source;       // folder the copy reads from, ending with '/'
    QString dossier_destination;  // folder the copy writes to, ending with '/'
    QString fichier_source;
    QString fichier_destination;
    QString nom_fichier;

    QString repertoire_application; // ends with '/'
    QString annee_ouverte;
    QString ini_produit;

    // The windows: choose a volume (its root; nullopt on cancel) under a
    // caption, choose one configur.ini of a list, show a copy line, show or
    // hide the progress panel. Without them nothing is chosen.
    std::function<std::optional<QString>(const QString& titre)> choisit_volume;
    std::function<std::optional<QString>(const QStringList& configurs)> choisit_configur;
    // The folder a restored application that is not registered goes to
    // (nullopt on cancel), asked with the application's displayed title.
    // Without it such an application is not restored.
    std::function<std::optional<QString>(const QString& titre)> choisit_dossier_application;
    std::function<void(const QString& ligne)> ligne_copie;
    std::function<void(bool visible)> progression;
    // Told before each file step of a copy: the step ("lecture", "ecriture",
    // "relecture", "securite", "renommage", "synchro") and the entry's name
    // on the side it is read from or written to. Lets a caller follow how
    // far a copy went; nothing is told without it.
    std::function<void(const QString& etape, const QString& fichier)> etape_copie;

    // The menu commands: choose, then copy; the outcome is told by message.
    void sauvegarde();
    void recuperation();

    // The backup onto a volume root already chosen; true on "Sauvegarde OK".
    bool sauvegarde_vers(const QString& racine);
    // The restore of a chosen configur.ini of a volume; true on "Récupération OK".
    // The files go only to the application's own folder: the one its title
    // is registered with, or, for a title not registered, a folder the user
    // chooses that is empty or already holds that application. The folder
    // on the volume never decides where anything is written.
    bool recupere(const QString& configur);

    // Copies the list: 1 backup, 2 restore. True when every file went through.
    bool copie_fichiers(int mode);
    // Creates the destination's year folder; false when it cannot.
    bool prepare_dossiers();
    // Every configur.ini on a volume, as full paths.
    QStringList cherche_configur(const QString& racine);

private:
    std::optional<QString> dossier_nouvelle_application(const QString& titre, const QString& titre_affiche,
                                                        const QString& copie);
    bool sauvegarde_liste();
    bool recupere_liste();
    void ligne(const QString& l);
    void etape(const QString& e, const QString& fichier);
    QString racine_destination_;
    QString erreur_;   // the file a failed copy stopped at
};
