#pragma once
// The multiple query dialog: up to ten classes of several characteristics,
// joined by "Et" or "Ou" between characteristics, with the filters.
#include <QPointer>
#include <QDialog>

#include "maps/variables.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QGroupBox;
class Tdialogue_requetes_simples;

class Tdialogue_requetes_multiples : public QDialog {
    Q_OBJECT
public:
    // Copies the road and situation items of the simple dialog.
    explicit Tdialogue_requetes_multiples(const Tdialogue_requetes_simples* simple, QWidget* parent = nullptr);

    void mise_a_jour_liste(int premier, int dernier);
    // A click on item `index`: more than 10 selected or an empty item undoes it.
    void Liste_caracteristiques_classesClick(int index);
    void bouton_resumeClick();
    void bouton_listes_classesClick();
    void bouton_mise_a_zeroClick();
    void bouton_couleursClick();
    // Selects again the items of selection_multiple.
    void reselectionne();

    QComboBox* liste_situations = nullptr;
    QComboBox* liste_sens = nullptr;
    QComboBox* LISTE_voies = nullptr;
    QCheckBox* CheckBox_sens_moins_positif = nullptr;
    QGroupBox* Panel_listing = nullptr;
    QListWidget* Liste_caracteristiques_classes = nullptr;
    QToolButton* bouton_couleurs = nullptr;
    QPushButton* bouton_resume = nullptr;
    QPushButton* bouton_mise_a_zero = nullptr;
    QRadioButton* rb_et = nullptr;
    QRadioButton* rb_ou = nullptr;
    QGroupBox* Panel_resume = nullptr;
    QPlainTextEdit* Memo_resume = nullptr;
    QPushButton* bouton_listes_classes = nullptr;
    QPushButton* bouton_ok = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

inline QPointer<Tdialogue_requetes_multiples> dialogue_requetes_multiples;
