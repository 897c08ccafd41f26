#pragma once
// The altitude profile window of the sheet in the sheet buffer: borderless,
// dragged by its blue title strip, drawn when shown.
#include <QDialog>
#include <QImage>
#include <cstdint>
#include <span>

#include "core/u_section.h"
#include "maps/u_profil.h"

class QLabel;
class QPushButton;

class Tdialogue_profil_en_long : public QDialog {
    Q_OBJECT
public:
    // `sections`: the sheet's sections in order; they must outlive the window.
    explicit Tdialogue_profil_en_long(std::span<const Tsection> sections, QWidget* parent = nullptr);

    QLabel* Panel_titre = nullptr;
    QPushButton* BitBtn_fermer = nullptr;
    QLabel* Image_pl = nullptr;
    QImage image;

    // Fields.
    std::int64_t z_mini = 0;
    std::int64_t z_maxi = 0;
    double km_par_pixel = 0;
    double m_par_pixel = 0;
    bool deplacement = false;
    QPoint prise;

    // Sizes the window to the screen and draws the profile.
    void FormShow();
    void BitBtn_fermerClick() { close(); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::span<const Tsection> sections_;
};
