#pragma once
// The zoom map window: the surveyor's working view of the map. It draws a
// magnified part of the general map around a centre and serves four users
// told apart by mode_zoom: the query window (1), the recording window (2),
// the label editor (3) and the state after an application is opened (-1).
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/w_fenetre_durable.h"
#include "maps/u_dessin_zoom.h"
#include "maps/u_vue_zoom.h"

class QFileDialog;
class QLabel;
class QToolButton;
class Tfenetre_super_zoom;

// The picture of the zoom map: shows its bitmap and hands the mouse to the window.
class ImageZoom : public QWidget {
public:
    explicit ImageZoom(Tfenetre_super_zoom* fenetre, QWidget* parent);
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Tfenetre_super_zoom* fenetre_;
};

class Tfenetre_super_zoom : public FenetreDurable {
    Q_OBJECT
public:
    explicit Tfenetre_super_zoom(QWidget* parent = nullptr);
    ~Tfenetre_super_zoom() override;

    // Components.
    ImageZoom* Image_zoom = nullptr;
    QLabel* Label_info_bulle = nullptr;
    QLabel* Label_image_brouillon = nullptr;
    QWidget* barre_outils = nullptr;
    QToolButton* bouton_curseur1 = nullptr;
    QToolButton* BOUTON_CURSEUR2 = nullptr;
    QToolButton* bouton_zoom_plus = nullptr;
    QToolButton* Bouton_zoom_moins = nullptr;
    QToolButton* bouton_couches = nullptr;
    QToolButton* BitBtn_nouveau_application = nullptr;
    QToolButton* bouton_quitter = nullptr;
    QFileDialog* SaveDialog_kml = nullptr;

    // Fields.
    ListeVisible liste_visible; // indexes into liste_noeuds_sections
    std::uint8_t zoom_modifie = 0;
    std::optional<std::size_t> noeud_section_trouve; // index into liste_noeuds_sections
    double facteur_fonte = 0.7;
    std::uint8_t glissement = 0;
    QImage image_glissee;
    std::int32_t x_appui = 0;
    std::int32_t y_appui = 0;
    std::int32_t mode_zoom = 0;
    std::uint8_t couche_routes_ign = 1;
    std::uint8_t couche_texte_voie = 1;
    std::uint8_t couche_texte_commune = 1;
    std::uint8_t couche_pr_plus = 1;
    std::uint8_t couche_pr_moins = 0;

    // The view as last drawn: centre, image size, zoom, scale and offsets.
    const VueZoom& vue() const { return vue_; }
    // The zoom factor and the image size; the next drawing takes them.
    void regle_zoom(double zoom);
    void regle_taille_image(std::int32_t largeur, std::int32_t hauteur);
    // The sheets dialog's zoom on a sheet: twice closer.
    void double_zoom();
    // The layer switches of this map; regle_couches sets them and redraws.
    InterrupteursCouches couches() const;
    void regle_couches(const InterrupteursCouches& c);

    // Screen rectangle the window keeps clear of while `contexte` lives (the
    // query window's map); nullopt while that map is not on screen.
    void suit_carte(QObject* contexte, std::function<std::optional<QRect>()> carte);
    // The kind of labels edited in text mode (2 communes, 3 roads); 0 none.
    void edite_habillage(int type) { type_habillage_edite_ = type; }
    // The label editor's map: text mode for kind `type` under a bar `haut`
    // pixels high, across the screen `ecran`, that kind's drawn labels off.
    void passe_en_mode_texte(int type, const QRect& ecran, int haut);
    // Back from text mode: the window's own buttons and that kind's labels.
    void quitte_mode_texte(int type);
    // The centre (general-map pixels) the next redraw takes.
    void regle_centre(std::int32_t cx, std::int32_t cy);
    void redessine() { selection_sections_visibles(vue_.centre_x, vue_.centre_y); }
    void cache_bulle();
    // Docked under the recording window as the moving map, in `cadre`.
    void adapte_sous_saisie(const QRect& cadre);
    // The docked map moved to `cadre`, its view kept.
    void replace_sous_saisie(const QRect& cadre);

    void selection_sections_visibles(std::int32_t cx, std::int32_t cy, QObject* sender = nullptr);
    void DESSINE_SECTIONS_VISIBLES(QObject* sender = nullptr);
    void DESSINE_EN_COULEUR_FEUILLE(std::int32_t premier, const std::string& voie, int code,
                                    const std::string& numero_feuille);
    void titre_echelle();

    // After an application is opened: centred on the middle of the general map.
    void initialise_apres_ouverture();
    // The query window's "Zoom carte": centred on the middle of the general map and shown.
    void ouvre_depuis_requetes();
    // The query window is shown: the zoom map serves it.
    void sert_les_requetes();
    // The query window's own form of the map: a titled, sizeable window on
    // top with every tool, the select and move tools and the quit button
    // among them, whatever the recording window or the label editor made of
    // it meanwhile.
    void reprend_forme_requetes();
    // A click on the query window's map: centred on (gx, gy) with the move tool, shown.
    void centre_depuis_carte_requetes(std::int32_t gx, std::int32_t gy);

    // Handlers.
    void FormResize();
    void curseurClick(int tag);
    void ZoomClick(int tag);
    void Image_zoomMouseDown(Qt::MouseButton bouton, int X, int Y);
    void Image_zoomMouseMove(int X, int Y);
    void Image_zoomMouseUp(Qt::MouseButton bouton, int X, int Y);
    void bouton_couchesClick();
    void BitBtn_nouveau_applicationClick();
    void bouton_quitterClick();

    bool outil_deplacement() const;

signals:
    // Query mode: a press of the selection tool, in general-map pixels.
    void appui_carte_requetes(Qt::MouseButton bouton, int gx, int gy);
    // World point under the mouse, as "x<TAB>y".
    void position_souris(const QString& texte);
    // The view was redrawn in query mode (the legend goes back on top).
    void redessinee_en_requetes();
    // The view was redrawn in text mode: the label editor re-places its labels.
    void etiquettes_a_replacer(bool zoom_modifie);
    // The view was drawn again from the map lists (a move, a zoom, a resize):
    // what others drew over it is gone.
    void vue_redessinee();
    void nouvelle_application_demandee();

protected:
    bool fermeture_permise() const override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void ajuste_boutons_zoom();
    // "N" only on the query window's zoom, with an application open.
    void montre_bouton_nouvelle_application();
    // The stored view brought to the opened application's frame and recomputed.
    VueZoom& vue_a_jour();

    // The window leaves the query window's form for another user's.
    void quitte_forme_requetes();

    VueZoom vue_;
    int type_habillage_edite_ = 0;
    // False while docked under the recording window or under the label
    // editor's bar; the query form's last place is kept meanwhile.
    bool forme_requetes_ = true;
    QRect place_requetes_;
    QPointer<QObject> contexte_carte_;
    std::function<std::optional<QRect>()> carte_suivie_;
};

inline QPointer<Tfenetre_super_zoom> fenetre_super_zoom;
