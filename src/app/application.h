#pragma once
// The program as one object: what happened in it, told to whoever listens.
// Windows never call one another; each offers signals for what its user
// asked and methods for what others may ask of it, and the relie_*.cpp
// files connect them here with the receiving window as context, so that a
// connection goes with either side.
#include <QObject>
#include <QString>

class ApplicationOrvel : public QObject {
    Q_OBJECT
public:
    explicit ApplicationOrvel(QObject* parent = nullptr) : QObject(parent) {}

signals:
    // A year of an application was opened (its title as shown), or the
    // open left no usable application.
    void annee_ouverte(const QString& titre_affiche);
    void annee_fermee();
    // sections.dat was rewritten (a sheet saved, renamed, cut, deleted).
    void sections_enregistrees();
    // The sheet tool strip ended: its road list rewritten, sections.dat closed.
    void bande_feuilles_terminee();
    // The section lists of the maps were read again from sections.dat.
    void cartes_rechargees();

public:
    // sections.dat changed since the maps last read it (a join, which the
    // maps follow at the strip's end).
    bool cartes_a_recharger = false;
};

// The one application object, created by the start and gone at the stop;
// nullptr outside them.
ApplicationOrvel* application_orvel();
void installe_application_orvel(ApplicationOrvel* a);
