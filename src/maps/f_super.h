#pragma once
// The zoom map window: the surveyor's working view of the map. It draws a
// magnified part of the general map around a centre and serves four users
// told apart by mode_zoom: the query window (1), the recording window (2),
// the label editor (3) and the state after an application is opened (-1).
#include <QImage>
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

// What the zoom window asks of windows built elsewhere (the query window,
// the legend, the label editor, the new-application dialog). Each is wired
// at start-up or by the window concerned; an empty one is skipped.
struct LiensSuperZoom {
    // The query window's mouse-down on its map, called with this window as
    // sender and a general-map pixel.
    std::function<void(QWidget* sender, Qt::MouseButton bouton, int gx, int gy)> appui_carte_requetes;
    // The screen rectangle of the query window's map while that window is visible.
    std::function<std::optional<QRect>()> carte_requetes_ecran;
    // The query window's mouse-position text.
    std::function<void(const QString&)> position_souris;
    // Brings the legend window to the top when it exists and is visible.
    std::function<void()> legende_au_premier_plan;
    // The label editor re-places its labels after a redraw (with the zoom-changed flag).
    std::function<void(bool zoom_modifie)> replace_etiquettes;
    // The kind of labels being edited in text mode (2 communes, 3 roads).
    std::function<int()> type_habillage_edite;
    // Opens the new-application dialog modally.
    std::function<void()> nouvelle_application;
    // Redraws the general map after its layers changed.
    std::function<void()> redessine_carte_generale;
};
inline LiensSuperZoom liens_super_zoom;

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
    std::int32_t centre_x = 0;
    std::int32_t centre_y = 0;
    std::int32_t largeur_image = 0;
    std::int32_t hauteur_image = 0;
    std::int32_t decalage_x = 0;
    std::int32_t decalage_y = 0;
    double facteur_fonte = 0.7;
    double zoom = 1.0;
    double echelle = 1.0;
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

    // The view as the drawing code takes it, from the fields and the opened
    // application's frame; and back into the fields.
    VueZoom vue() const;
    void prend_vue(const VueZoom& v);
    InterrupteursCouches couches() const;

    void selection_sections_visibles(std::int32_t cx, std::int32_t cy, QObject* sender = nullptr);
    void DESSINE_SECTIONS_VISIBLES(QObject* sender = nullptr);
    void DESSINE_EN_COULEUR_FEUILLE(std::int32_t premier, const std::string& voie, int code,
                                    const std::string& numero_feuille);
    void titre_echelle();

    // After an application is opened: centred on the middle of the general map.
    void initialise_apres_ouverture();
    // The query window's "Zoom carte": centred on the middle of the general map and shown.
    void ouvre_depuis_requetes();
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

protected:
    bool fermeture_permise() const override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void ajuste_boutons_zoom();
};

inline Tfenetre_super_zoom* fenetre_super_zoom = nullptr;

// The query window's "Zoom carte" button: opens and centres the zoom map.
void ouvre_zoom_carte();
