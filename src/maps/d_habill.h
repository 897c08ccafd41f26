#pragma once
// The label editor: a bar across the top of the screen over the zoom map in
// text mode, with one draggable, turned label control per label of the
// kind edited (2 communes, 3 roads). The bar knows the zoom map only
// through the few services it is handed; the logic is maps/u_habille_texte.
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "maps/u_habille_texte.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class Tdialogue_habille_texte;

// What the editor needs of the map it works on.
struct SupportCarteEtiquettes {
    QPointer<QWidget> surface;                    // the zoom picture the labels sit on
    std::function<VueZoom()> vue;                 // the view as last drawn
    std::function<void()> redessine;              // redraw around the current centre
    std::function<void(std::int32_t gx, std::int32_t gy)> centre; // centre (general-map pixels) of the next redraw
    std::function<void()> cache_bulle;            // hides the road tip
};

// One label on the map: transparent, with the text as its hint.
class un_label : public QWidget {
public:
    un_label(Tdialogue_habille_texte* editeur, QWidget* parent, int indice);

    int indice;                 // 1-based position in the editor's array
    bool affiche = false;       // painted (within the view)
    GeometrieEtiquette geometrie;
    bool glisse = false;
    QPoint prise;               // global mouse point of the drag
    bool deplace_pendant_glisse = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Tdialogue_habille_texte* editeur_;
};

class Tdialogue_habille_texte : public QWidget {
    Q_OBJECT
public:
    Tdialogue_habille_texte(int type, SupportCarteEtiquettes support, QWidget* parent = nullptr);
    ~Tdialogue_habille_texte() override;

    // Components.
    QLabel* Panel_titre = nullptr;
    QPushButton* bouton_nouveau = nullptr;
    QPushButton* bouton_fonte = nullptr;
    QPushButton* bouton_quitter = nullptr;
    QWidget* Panel_texte = nullptr;
    QComboBox* ComboBox_orientatio = nullptr;
    QLineEdit* Edit_texte = nullptr;
    QPushButton* bouton_efface = nullptr;
    QComboBox* ComboBox_voies = nullptr;
    QComboBox* ComboBox_coeff_fonte = nullptr;
    QLineEdit* Edit_n_label = nullptr;

    // Reads the kind's label file and font. False, after a message, when the
    // file cannot be edited whole: then nothing is opened or changed.
    bool lit_etiquettes();
    // Puts the labels on the map at the zoom map's current view (the zoom map
    // is in text mode) and shows the bar.
    void FormShow();
    // The zoom map was redrawn: every label is put back at its pixel, sized
    // again when the zoom changed.
    void Repositionne(bool zoom_modifie);
    // Writes the label file and the font settings; false (after a message)
    // when a write failed, the old files then stay whole.
    bool enregistre();

    // Handlers.
    void bouton_nouveauClick();
    // Escape: the chosen label is left and the text line hidden; a new
    // label left without a text is dropped.
    void quitte_choix();
    void bouton_effaceClick();
    void bouton_fonteClick();
    void bouton_quitterClick();
    void ComboBox_orientatioChange(int index);
    void Edit_texteChange(const QString& texte);
    void ComboBox_voiesChange(int index);
    void ComboBox_coeff_fonteChange(int index);

    // Label events.
    void label_appuye(un_label* l, QPoint global);
    void label_bouge(un_label* l, QPoint global);
    void label_lache(un_label* l);

    int type_habillage() const { return type_habillage_; }
    int nombre_labels() const { return static_cast<int>(etiquettes_.size()); }
    int label_courant() const { return label_courant_; }
    const std::vector<EtiquetteEditee>& etiquettes() const { return etiquettes_; }
    un_label* label(int indice) const; // 1-based
    const TFonteHabillage& fonte() const { return fonte_; }
    const QFont& police_labels() const { return police_; }
    QString chemin_fichier() const;

signals:
    // The bar was closed by its quit button: the map goes back to its state.
    void fermee(int type);

private:
    void ajoute_label(int indice);
    void place(int indice, bool redimensionne);
    void refait_police();
    void redimensionne_tout();
    void montre_choix(int indice);
    // "n/1400" with the labels on the map.
    void montre_compteur();
    // False for a label added here whose text is still empty.
    bool nouvelle_a_garder(int indice) const;

    SupportCarteEtiquettes support_;
    std::vector<EtiquetteEditee> etiquettes_;
    std::vector<un_label*> labels_;
    int type_habillage_ = 0;
    int label_courant_ = 0;
    std::int32_t decalage_x_ = 0;
    std::int32_t decalage_y_ = 0;
    double echelle_ = 1.0;
    TFonteHabillage fonte_; // height on screen (times the zoom)
    QString coeff_initial_ = QStringLiteral("1");
    QFont police_;
    std::int32_t hauteur_texte_ = 1;
    int nombre_lues_ = 0;   // labels read from the file; the others are new
    QPointer<QShortcut> echap_carte_;
};

inline QPointer<Tdialogue_habille_texte> dialogue_habille_texte;
