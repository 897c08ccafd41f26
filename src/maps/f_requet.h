#pragma once
// The query window: the map of all roads of the opened year, its toolbar
// of query tools, the coordinates and the road name under the mouse.
#include <QImage>
#include <QMetaMethod>
#include <QPointer>

#include "core/u_section.h"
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

class Tfenetre_requetes : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_requetes(QWidget* parent = nullptr);
    ~Tfenetre_requetes() override;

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
    // Reads record `numero` of the year's sections file into `section`; false
    // when the file is empty or the record cannot be read. The file is not
    // left open.
    bool lit_enregistrement_section(std::int32_t numero, Tsection& section);
    // "Couch.": the general map's layers, the map redrawn when they change.
    void bouton_couchesClick();
    // The toolbar is off while the main window's "Saisies" menu is up.
    void desactive_outils();
    // Mouse position text, also written by the zoom map.
    void affiche_position(const QString& texte);
    // The legend back on top when it is shown.
    void legende_au_premier_plan();
    // Screen rectangle of the map, for windows that keep clear of it.
    QRect carte_ecran() const;
    // Enables the buttons whose action is wired, and only those.
    void actualise_boutons();

signals:
    void centre_zoom_demande(int x, int y);       // left or right click: zoom map centred there
    void consultation_demandee(std::int32_t numero_enregistrement, const Tsection& section); // middle click on a section
    void requete_faite();                          // a query ran: the chart follows it
    void graphique_demande();                      // "Graphique"
    void listing_demande();                        // "Listing"
    void zoom_carte_demande();                     // "Zoom carte"
    void apercu_demande();                         // "Aperçu impression"
    void fermee();                                 // closed by its button
    void requetes_dessinees();                     // the queried sections drawn in their colours

public:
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
    template <class Signal>
    bool branche(Signal s) const {
        return isSignalConnected(QMetaMethod::fromSignal(s));
    }
    QToolButton* ajoute_bouton(const QString& texte, const QString& bulle);
    void remplit_voies(const class QComboBox* liste);
    void libere_dialogues();
    QImage image_;
};

inline QPointer<Tfenetre_requetes> fenetre_requetes;
