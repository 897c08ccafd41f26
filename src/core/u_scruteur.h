#pragma once
// The file scanner: walks a folder tree, or every mounted volume, looking
// for every copy of one file name (configur.ini when applications are
// registered, the backup files when an application is restored).
#include <QString>
#include <QStringList>
#include <functional>

class tscruteur_fichier {
public:
    explicit tscruteur_fichier(QString nom_fichier) : nom_(std::move(nom_fichier)) {}

    // Called with each folder as the walk enters it.
    std::function<void(const QString& dossier)> progression;

    // Walks the tree below `depart`, depth first, folders in name order.
    // With a list, every copy found is appended as a full path; without,
    // the walk stops at the first copy, kept in resultat(). Names match
    // without regard to case (data folders often come from Windows).
    // Dot-folders are not entered, symbolic links are not followed, and the
    // walk stays on the file system it started on. The process's current
    // folder is not changed.
    void scrute_dossier(const QString& depart, QStringList* liste = nullptr);
    // Walks the root of every mounted volume holding ordinary files (the
    // drives of other systems); with no list, stops at the first copy.
    void scrute_lecteurs(QStringList* liste = nullptr);

    bool trouve() const { return trouve_; }
    const QString& resultat() const { return resultat_; }

private:
    bool parcourt(const QString& dossier, unsigned long long peripherique, QStringList* liste);

    QString nom_;
    QString resultat_;
    bool trouve_ = false;
};
