#pragma once
// "Retard GPS": the small stay-on-top tool of the map rework that slides the
// sheet's points along its trace between two limits, and the sheet's PR
// posts with them. It works on the rework window's trace, view and sheet.
#include <QDialog>
#include <QImage>
#include <optional>

#include "capture/u_reprise.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class Tdialogue_reprise_cartographie;

class Tdialogue_decalage_gps : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_decalage_gps(Tdialogue_reprise_cartographie* reprise);

    QToolButton* bouton_zoom = nullptr;
    QToolButton* Bouton_zoom_moins = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Image_reperes = nullptr;
    QSlider* TrackBar_deb = nullptr;
    QSlider* TrackBar_fin = nullptr;
    QPushButton* Button_glisser = nullptr;
    QComboBox* ComboBox_metre = nullptr;

    std::int16_t pr_courant = 0;
    bool pret = false;
    // Metres per pixel of the PR strip.
    double echelle_bande = 1.0;

    // The set-up after a sheet is loaded: limits, posts, strip; "Pas de PR"
    // and hidden when the sheet has no post.
    void prepare();
    void ListBox_prClick();
    void DESSINE_PR_FICTIFS();
    void TrackBar_Change(int tag);
    void Image_reperesMouseMove(int y);
    void Button_glisserClick();
    void bouton_zoomClick(int tag);
    void BitBtn1Click();
    BarresGlissage barres() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void dessine_bande();
    Tdialogue_reprise_cartographie* reprise_;
    QImage bande_;
};
