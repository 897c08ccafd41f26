#pragma once
// The simple query dialog: one characteristic, its classes, the filters
// and the unit.
#include <QPointer>
#include <QDialog>

class QComboBox;
class QListWidget;
class QRadioButton;
class QWidget;
class QToolButton;
class QPushButton;

class Tdialogue_requetes_simples : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_requetes_simples(QWidget* parent = nullptr);

    // Characteristic (0..10) of the item chosen in Liste_caracteristiques.
    int caracteristique_choisie() const;
    void Liste_caracteristiquesClick();
    void adapte_classes(int caracteristique, int pas);
    void bouton_couleursClick();
    // The six class labels of the chosen characteristic, as listed.
    QStringList libelles_classes_affiches() const;

    QListWidget* Liste_caracteristiques = nullptr;
    QListWidget* liste_classes_caracteristiques = nullptr;
    QComboBox* liste_situations = nullptr;
    QComboBox* liste_sens = nullptr;
    QComboBox* LISTE_voies = nullptr;
    QRadioButton* RadioButton_km = nullptr;
    QRadioButton* RadioButton_m2 = nullptr;
    QRadioButton* RadioButton_unite = nullptr;
    QWidget* Panel_ajuste_listes = nullptr;
    QToolButton* bouton_plus = nullptr;
    QToolButton* bouton_moins = nullptr;
    QToolButton* bouton_couleurs = nullptr;
    QPushButton* bouton_ok = nullptr;

private:
    std::vector<int> caracteristiques_; // characteristic of each item of the list
};

inline QPointer<Tdialogue_requetes_simples> dialogue_requetes_simples;
