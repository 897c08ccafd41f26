#pragma once
// The arithmetic and checks of cutting a new application out of the zoom
// map's view: its frame and map size, the clip of what is copied, the new
// folder's path, the refusal of names, and the label fonts it starts with.
// Plain code: the dialog that asks for the names is not built yet.
#include <QPoint>
#include <QString>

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
