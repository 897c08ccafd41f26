#pragma once
// Which rows of the class-button panel the operator codes: one box per row,
// applied to the panel at once, and "Sauve" to keep the choice as the
// application's default in configur.ini.
#include <QDialog>
#include <array>

class QCheckBox;
class QPushButton;
class Tdialogue_tablette;

class Tdialogue_config_saisie : public QDialog {
    Q_OBJECT
public:
    Tdialogue_config_saisie(Tdialogue_tablette* tablette, QWidget* parent = nullptr);

    // [0] the width row (CheckBox10), [1..9] the rows L1..L9.
    std::array<QCheckBox*, 10> cases{};
    QPushButton* bouton_ok = nullptr;
    QPushButton* bouton_sauve = nullptr;

    void bouton_sauveClick();

private:
    Tdialogue_tablette* tablette_;
};
