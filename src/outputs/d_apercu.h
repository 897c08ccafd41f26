#pragma once
// "Aperçu avant impression": the one printed page of a query composed on a
// virtual page with the printer's proportions. The user shows, hides,
// moves and resizes the map, the zoom map, the chart, the département
// picture, the logo, the rose with the scale and the title; types the map
// scale; saves the layout in the application's settings; sets up the
// printer and prints the page.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <functional>

#include "outputs/u_apercu.h"
#include "outputs/u_imprim_carte.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRubberBand;
class QGroupBox;
class Tdialogue_apercu;
class Tdialogue_imprime;

// What the preview copies of the other windows when it opens.
struct SourcesApercu {
    bool zoom_visible = false;
    QImage image_zoom;            // the zoom map's picture
    VueZoomImprimee vue_zoom;     // its view, image size and layers
    QPointer<QWidget> graphique;  // the chart window, printed control by control
};

// The picture of one element: stretched to its size, the mouse handed to the preview.
class ImageElement : public QWidget {
public:
    ImageElement(Tdialogue_apercu* apercu, int tag, QWidget* parent);
    QImage picture;
    bool etire = true;
    int tag() const { return tag_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Tdialogue_apercu* apercu_;
    int tag_;
};

class Tdialogue_apercu : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_apercu(const SourcesApercu& sources, QWidget* parent = nullptr);
    ~Tdialogue_apercu() override;

    // The print and set-up dialogs (Qt's by default); true on OK. Tests answer through them.
    std::function<bool()> dialogue_impression;
    std::function<bool()> dialogue_configuration;

    QWidget* page_virtuelle = nullptr;
    std::array<ImageElement*, 9> images{}; // by tag; 8 the title
    ImageElement* Image_carte = nullptr;
    ImageElement* Image_carte_zoom = nullptr;
    ImageElement* Image_statistiques = nullptr;
    ImageElement* Image_departement = nullptr;
    ImageElement* Image_logo = nullptr;
    ImageElement* Image_rose_des_vents = nullptr;
    ImageElement* Image_titre = nullptr;
    QWidget* Panel_cache_haut = nullptr;
    QWidget* Panel_cache_gauche = nullptr;
    QWidget* Panel_cache_droite = nullptr;
    QWidget* Panel_cache_bas = nullptr;
    QLineEdit* Edit_titre = nullptr;
    QPushButton* Bouton_defaut = nullptr;
    QPushButton* Bouton_enregistre_configuration = nullptr;
    QPushButton* bouton_config = nullptr;
    QPushButton* Bouton_imprime = nullptr;
    QPushButton* bouton_quitter = nullptr;
    QGroupBox* GroupBox_options_impression = nullptr;
    std::array<QCheckBox*, 8> cases{}; // by tag
    QCheckBox* CheckBox_statistiques = nullptr;
    QCheckBox* CheckBox_logo = nullptr;
    QCheckBox* CheckBox_carte = nullptr;
    QCheckBox* CheckBox_carte_zoom = nullptr;
    QCheckBox* CheckBox_departement = nullptr;
    QCheckBox* CheckBox_rose_des_vents = nullptr;
    QWidget* Panel_echelle = nullptr;
    QLineEdit* Edit_echelle = nullptr;
    QPushButton* bouton_redessine = nullptr;

    ElementsApercu elements;
    PageApercu page;
    GlisseApercu glisse;
    bool imprimante_utilisable = true;

    void oriente_page();
    int calcule_carte_echelle() const;
    MesuresEchelle mesures_echelle() const;
    // The typed scale applied (Enter, leaving the edit, the end of the opening).
    void Edit_echelleKeyDown();
    void Edit_titreChange();
    void Bouton_defautClick();
    void Bouton_enregistre_configurationClick();
    void bouton_configClick();
    // True when a page was printed.
    bool Bouton_imprimeClick();
    void bouton_redessineClick();
    void CheckBoxClick(int tag);
    void objet_MouseDown(int tag, int x, int y);
    void objet_MouseMove(int tag, Qt::MouseButtons boutons, int x, int y);
    void objet_MouseUp(int tag);
    // mode 1 the page on the renderer's target, 2 the chart picture, 3 the map picture.
    void dessine_elements(int mode, Tdialogue_imprime& r);
    // The images follow the elements' positions and sizes.
    void place_images();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void lit_position_element(const PresentationLue& lue, int tag);
    void charge_bitmap(int tag, const QString& nom);
    void dessine_statistiques();
    ElementApercu& element_de(int tag);

    SourcesApercu sources_;
    QImage rose_;
    QRubberBand* cadre_glisse_ = nullptr;
    ElementApercu titre_; // the title: position only, its size follows the text
    bool premier_affichage_ = true;
};

inline QPointer<Tdialogue_apercu> dialogue_apercu;
