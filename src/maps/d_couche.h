#pragma once
// The layers dialog: the five layer switches of the general map (type 1)
// or of the zoom map (type 2).
#include <QDialog>
#include <cstdint>
#include <optional>

#include "maps/variables.h"

class QCheckBox;
class QPushButton;

class Tdialogue_controle_couches : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_controle_couches(QWidget* parent = nullptr);

    QCheckBox* CheckBox_routes_ign = nullptr;
    QCheckBox* CheckBox_texte_voie = nullptr;
    QCheckBox* CheckBox_texte_commune = nullptr;
    QCheckBox* CheckBox_pr_plus = nullptr;
    QCheckBox* CheckBox_pr_moins = nullptr;
    QPushButton* bouton_ok = nullptr;

    std::uint8_t type_plan = 1; // 1 general map, 2 zoom map; set before showing
    // The zoom map's switches, given by the zoom map before showing; the
    // dialog never reaches into that window. Without them a zoom-map dialog
    // shows and changes nothing.
    void montre_couches_zoom(const InterrupteursCouches& c) { couches_zoom_ = c; }

    void FormShow();
    void bouton_okClick();

signals:
    // The general map's switches changed: whoever shows that map redraws it.
    void carte_generale_changee();
    // OK on the zoom map's switches: the zoom map applies them and redraws.
    void couches_zoom_choisies(const InterrupteursCouches& c);

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::optional<InterrupteursCouches> couches_zoom_;
};
