#pragma once
// Shared state of the applications and road data: the folders, the opened
// application and year, the sections file and the sheet buffer. Other
// folders keep their own shared state in their own variables.h.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/u_section.h"
#include "platform/record_file.h"

class t_fonctions_procedures;
class Tobj_dessin;

// Folders. Folder variables end with their separator, as the program joins
// file names straight onto them.
inline QString repertoire_depart;      // current folder at start; holds temp/
inline QString repertoire_programme;   // holds Orvel.ini
inline QString repertoire_application; // opened application, ends with '/'
inline QString annee_ouverte;          // opened survey year, 4 characters
inline QString annee_saisie;           // the application's capture year
inline QString titre_application;      // title as listed
inline QString section_application;    // its section in configur.ini

inline std::int32_t indice_application_ouverte = -1;

// Close action of the long-lived windows: 0 refused until "Quitter", then 2.
inline std::uint8_t etat_sortie = 0;

// Map frame of the opened application.
inline std::int32_t limite_x = 0;
inline std::int32_t limite_y = 0;
inline std::int32_t divide = 0;
inline std::uint16_t maxix = 0;
inline std::uint16_t maxiy = 0;
inline bool hemisphere_sud = false;

// The helper objects created with the main window.
inline std::shared_ptr<t_fonctions_procedures> fonctions_procedures;
inline std::shared_ptr<Tobj_dessin> obj_dessin;

// The one-record buffer of the sections file, and the sheet being edited.
// There is no shared sections file variable: the sheet window owns the file
// it keeps open while its tools run and hands it to them and to the save;
// every other reader opens a file of its own.
inline Tsection enreg_section;
constexpr int kCapaciteFeuille = 3500;
inline std::vector<Tsection> feuille_sections; // index 1..nb_sections used, as the program counts
inline std::int32_t nb_sections = 0;
inline bool feuille_chargee = false;
// The sheet operation under way ("Nouvelle", "Ouvrir", "Renommer",
// "Effacer", "Couper en deux", "Modifier sectionnement PR"), read by the
// sheets dialog and the save; empty when none.
inline QString etat_feuille;
// Record of the sheet buffer the recording stands on (1-based).
inline std::int32_t section_courante = 1;

// Paths of the opened year.
QString dossier_annee();                 // repertoire_application + annee_ouverte + '/'
QString chemin_sections();               // .../sections.dat
QString chemin_fichvoie();               // .../fichvoie.dat
// Empty when a name could lead outside the traces folder (paths::isSafeName).
QString chemin_trace_gps(const QString& voie, const QString& numero_feuille, const QString& extension = "gps");
QString chemin_sauvegarde_sections(char slot); // temposec.ba<slot>
QString chemin_ini_produit();            // repertoire_programme + Orvel.ini
QString chemin_configur();               // repertoire_application + configur.ini
