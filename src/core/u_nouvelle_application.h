#pragma once
// The arithmetic and checks of cutting a new application out of the zoom
// map's view: its frame and map size, the clip of what is copied, the new
// folder's path, the refusal of names, and the label fonts it starts with.
// Plain code: the dialog (core/d_nouvea) only asks for the names and the
// parent folder and shows the outcome.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/messages.h"

// The zoom map's view, as the window holds it.
struct VueZoomNouvelle {
    double zoom = 1.0;
    double echelle = 1.0;  // map coordinate to zoom pixel
    int divide = 1;        // the opened application's metres per map unit
    int largeur = 0;       // zoom image, pixels
    int hauteur = 0;
    int centre_x = 0;      // view centre, full-map pixels
    int centre_y = 0;
    int decalage_x = 0;    // view offset, pixels
    int decalage_y = 0;
    int limite_x = 0;      // world metres of the map's top-left corner
    int limite_y = 0;
};

struct CadreNouveau {
    int gauche = 0, haut = 0, droite = 0, bas = 0; // world metres
    int divide = 1;
    int maxix = 0, maxiy = 0;                      // halved, as configur.ini keeps them
};

// The new frame: the view in world metres, its divisor so that the map fits
// 1280 x 870, and the map size.
CadreNouveau cadre_nouvelle_application(const VueZoomNouvelle& v);
// The zoom pixel of a map coordinate (rounded), and of a label (truncated).
QPoint pixel_zoom(const VueZoomNouvelle& v, double x, double y);
QPoint pixel_etiquette(const VueZoomNouvelle& v, double x, double y);
// True inside the view less 20 pixels on each side (right and bottom edges out).
bool dans_decoupe(const VueZoomNouvelle& v, QPoint p);

// The new folder: parent and name with one separator between them.
QString dossier_nouvelle_application(const QString& parent, const QString& nom);

// The refusal of the names typed (a French message), empty when they can be
// used: every check runs before anything is created.
QString refus_nouvelle_application(const QString& nom_application, const QString& nom_dossier,
                                   const QString& parent, const QString& ini_produit,
                                   const QString& configur_source);

// The label font value for a height: an existing value keeps its fields but
// the height; a missing one takes Arial, bold, blue.
QString fonte_habillage(const QString& actuelle, int hauteur);

// What the zoom map shows, in map units of the opened year (x from the
// map's left edge, y downwards), with the view it is shown in.
struct SegmentNouvelle {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct SectionNouvelle {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int32_t numero_enregistrement = 0; // 0-based record of the year's sections.dat
};
struct ContenuNouvelle {
    VueZoomNouvelle vue;
    std::vector<SegmentNouvelle> frontieres; // fron_ign.kvt, in list order
    std::vector<SegmentNouvelle> carte;      // cart_ign.kvt, in list order
    std::vector<SectionNouvelle> sections;   // in list order
};

// The opened application the new one is cut from.
struct SourceNouvelle {
    QString repertoire_application; // ends with its separator
    QString annee_ouverte;
    QString section_application;    // its section in configur.ini
    QString ini_produit;            // the register, Orvel.ini
};

// What the user typed and chose.
struct DemandeNouvelle {
    QString nom_application;
    QString nom_dossier;
    QString parent;   // the folder chosen to hold the new folder
    QString annee;    // the current calendar year, the new year folder
};

// The year folder of the new application: the frame and the border layer,
// the road map, the sections, the road list and the two label files, each
// replaced whole. Empty when all were written, else a French message naming
// the file that failed (the files after it are not written).
QString ecrit_annee_nouvelle(const QString& dossier_annee, const CadreNouveau& cadre, const ContenuNouvelle& contenu,
                             const QString& dossier_annee_source);

struct ResultatNouvelle {
    bool cree = false;
    QString dossier;  // the new folder, once created
    QString message;  // shown to the user: refusal, failure or success
    msg::Icon icone = msg::Icon::Error;
};

// Creates the new application: the names are checked first (nothing is
// created on a refusal), then the folder (an existing one is refused), its
// configur.ini (the opened application's, with the new section in place of
// the old one and the label fonts set), the year folder and its files; the
// application is registered last, so that a failure never leaves a
// registered application with missing files.
ResultatNouvelle cree_nouvelle_application(const DemandeNouvelle& demande, const SourceNouvelle& source,
                                           const ContenuNouvelle& contenu);
