#pragma once
// The layers dialog: the five layer switches of the general map (type 1)
// or of the zoom map (type 2).
#include <QDialog>
#include <cstdint>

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

    void FormShow();
    void bouton_okClick();

signals:
    // The general map's switches changed: whoever shows that map redraws it.
    void carte_generale_changee();

protected:
    void showEvent(QShowEvent* e) override;
};
