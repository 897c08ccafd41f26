#pragma once
// The query window: the map of all roads of the opened year, its toolbar
// of query tools, the coordinates and the road name under the mouse.
#include <QImage>
#include <functional>

#include "core/w_fenetre_durable.h"
#include "maps/variables.h"

class QLabel;
class QScrollArea;
class QToolButton;
class QMouseEvent;
class Tdialogue_requetes_simples;
class Tdialogue_requetes_multiples;
class Tfenetre_legende;
class ImageCarte;

// What the window asks of windows built elsewhere; an empty hook does nothing.
struct CrochetsRequetes {
    std::function<void(int x, int y)> centre_zoom;           // left or right click: zoom map centred there
    std::function<void(int x, int y)> ouvre_consultation;    // middle click on a section: the recording window
    std::function<void()> complete_graphique;                 // rebuild the chart after a query
    std::function<void()> graphique;                          // "Graphique"
    std::function<void()> listing;                            // "Listing"
    std::function<void()> zoom_carte;                         // "Zoom carte"
    std::function<void()> apercu;                             // "Aperçu impression"
    std::function<void()> couches;                            // "Contrôle des couches"
    std::function<void()> ferme;                              // closing: hide zoom and web-map tool, show the main window
};

class Tfenetre_requetes : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_requetes(QWidget* parent = nullptr);
    ~Tfenetre_requetes() override;

    CrochetsRequetes crochets;

    // Opened from the main window's "Requêtes ": fresh dialogs and legend.
    void ouvre_depuis_principale();
    // Full redraw of the map at maxix x maxiy (1280 x 870 before an open).
    void DESSIN_TOTAL_CARTE();
    // Redraw of the queried sections, then the legend.
    void dessine_requetes();
    void bouton_simplesClick();
    void bouton_multiplesClick();
    // Runs the simple or multiple query after its dialog's OK.
    void execute_requete_simple();
    void execute_requete_multiple();
    void bouton_legendeClick();
    // The legend sits in the top-right corner of the map area, clear of the
    // title strip and the toolbar; it follows its own size after each query.
    void place_legende();
    void montre_legende();
    void bouton_quitterClick();
    void Image_cartoMouseMove(int x, int y);
    void Image_cartoMouseDown(Qt::MouseButton bouton, int x, int y, bool depuis_zoom = false);
    // Opens fichier_sections on the record; false (and closed) when the file is empty.
    bool ouvre_enregistrement_section(std::int32_t numero);

    QImage& image() { return image_; }

    QWidget* Panel_titre = nullptr;
    QLabel* ma_gauge = nullptr;
    QLabel* Label_souris = nullptr;
    QWidget* barre_outils = nullptr;
    QToolButton* bouton_simples = nullptr;
    QToolButton* bouton_multiples = nullptr;
    QToolButton* bouton_estimations = nullptr;
    QToolButton* bouton_legende = nullptr;
    QToolButton* bouton_graphique = nullptr;
    QToolButton* bouton_listing = nullptr;
    QToolButton* bouton_zoom = nullptr;
    QToolButton* bouton_couches = nullptr;
    QToolButton* bouton_apercu = nullptr;
    QToolButton* bouton_quitter = nullptr;
    QScrollArea* ScrollBox_image = nullptr;
    ImageCarte* Image_carto = nullptr;
    QLabel* Label_info_bulle = nullptr;

    Tdialogue_requetes_simples* dialogue_simple() const;
    Tdialogue_requetes_multiples* dialogue_multiple() const;

    // Progress of a long load or query in the title strip.
    void MONTRE_GAUGE(std::int64_t position, std::int64_t total);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QToolButton* ajoute_bouton(const QString& texte, const QString& bulle);
    void remplit_voies(const class QComboBox* liste);
    void libere_dialogues();
    QImage image_;
};

inline Tfenetre_requetes* fenetre_requetes = nullptr;
