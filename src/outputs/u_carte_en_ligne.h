#pragma once
// The online-map page: an HTML page that draws every section of the opened
// year on the maps service's JavaScript API in the colours of the current
// query, with the PR milestones, a title image, a legend image and a road
// selector; and the copy of the last page into a numbered save folder.
// Plain code over the shared state: the tool window only gathers the
// legend's texts and shows the results.
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "maps/u_couleurs.h"

// Settings of the page, in Orvel.ini [CARTE_EN_LIGNE]: the maps service's
// script address, the API key (empty by default) and the initial centre.
struct ReglagesCarteEnLigne {
    QString adresse_script = QStringLiteral("https://maps.googleapis.com/maps/api/js");
    QString cle;
    double latitude_centre = 46.5;
    double longitude_centre = 2.5;
};
// Reads the settings, writing the missing keys with their defaults so the
// user can find them. An address that is not an http(s) or file URL, or a
// centre that is not a pair of numbers in range, keeps the default.
ReglagesCarteEnLigne lit_reglages_carte_en_ligne(const QString& ini_produit);

// Escapers, one per place a data text goes.
// HTML text and attribute values: & < > ".
QString echappe_html(const QString& texte);
// Inside a double-quoted JavaScript string: \ " control characters, and
// "<" as \x3C so that no "</script>" can end the script block.
QString echappe_js(const QString& texte);

// One section node with its two ends in world metres and WGS84 degrees.
struct Tnoeud_trace {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double lat1 = 0, lng1 = 0, lat2 = 0, lng2 = 0;
};
// One item of the road selector: the road's name and the start of its
// first section, world metres as stored.
struct VoiePage {
    std::string nom; // raw Windows-1252 bytes
    double x = 0, y = 0;
};

// The traces of liste_noeuds_sections, in list order (map to world:
// X = limite_x + x, Y = limite_y - y).
std::vector<Tnoeud_trace> prepare_trace_NOTE_xy_virtuel();
// The road selector's items from liste_noeuds_voies and the first record of
// each run in sections.dat. Nullopt, with a French text in `erreur`, when
// the file cannot be read or a run's record lies past its end.
std::optional<std::vector<VoiePage>> lit_voies_page(QString* erreur);

// The page text (UTF-8, as its meta charset says, every line ending in
// CR LF) from the traces, the
// road items, the PR posts of liste_noeuds_pr and the title panel's text.
QByteArray REQUETE_MAPS(int numero_page, const std::vector<Tnoeud_trace>& traces, const std::vector<VoiePage>& voies,
                        const ReglagesCarteEnLigne& reglages, const QString& titre_panel);

// What the legend window shows, for the two images.
struct LegendePage {
    QStringList lignes;   // lines of the legend list
    QFont police;         // the legend's font
    int largeur_liste = 230;
    QString totaux;       // the totals line
    QString titre;        // the legend window's caption
    QString situation;
    QString voie;
};
// Colour of legend line i: the legend's rule, else black.
QColor couleur_ligne_legende(int ligne);
// Share of class i of the last query in percent, 0 when there is no total.
double part_classe(int classe);
QImage image_legende(const LegendePage& l);
// The caption on blue, the situation and the road, centred on a 70 pixel
// high card 200 pixels wide, or as wide as its longest line needs.
QImage image_titre(const LegendePage& l);

// The file names of page N, one helper for writing, opening and saving.
QString nom_page(int n);
QString nom_legende(int n);
QString nom_titre(int n);

// The page generator of the tool window: the page counter and the last
// traces live as long as the window.
class Tpage_carte_en_ligne {
public:
    struct Resultat {
        QString page;       // page to open; empty when there is none
        QImage legende;     // images written with it (null when not)
        QImage titre;
        bool erreur = false; // a French message was shown
    };
    // Writes the page (when there are section nodes), then its two images,
    // into `dossier_depart`/temp; the previous page's images are left alone
    // when there are no sections. Shows the messages itself.
    Resultat genere(const QString& dossier_depart, const LegendePage& legende, const ReglagesCarteEnLigne& reglages,
                    const QString& titre_panel);
    // Copies page N and its images into temp/save_N; the French text of
    // the information box or of the error, and whether it succeeded.
    bool sauve(const QString& dossier_depart, QString& texte) const;
    int numero_page() const { return numero_page_; }
    const std::vector<Tnoeud_trace>& liste_traces() const { return liste_traces_; }

private:
    int numero_page_ = 0;
    std::vector<Tnoeud_trace> liste_traces_;
};
