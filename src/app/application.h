#pragma once
// The program as one object: what happened in it, told to whoever listens.
//
// How a window is wired:
// - The window offers signals for what its user asked ("..._demande") and
//   public methods for what others may ask of it; it never reaches another
//   window's widgets or fields, nor a window global.
// - An entry or button whose signal nobody listens to is disabled
//   (isSignalConnected, checked when its menu opens or the window shows).
// - A file src/app/relie_<area>.cpp with `void relie_<area>(...)` connects
//   the signals to the receiving window's methods, always with the receiving
//   window as context: QObject::connect(sender, &S::signal, receiver, ...),
//   so the connection dies with either side. A lambda captures only the
//   sender, the receiver or QPointers. demarrage.cpp calls it in one line.
// - What happened to the program as a whole (a year opened, sections.dat
//   saved, the sheet strip ended) goes through the signals below: windows
//   relay their own signals here and listen here, not to each other.
// - Logic that must ask the program something takes a small interface or a
//   callback with a context object (see SuiviSauvegarde, TracesFeuille).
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
