#pragma once
// The grid in which the operator corrects the PR numbers of the loaded sheet
// and the abscissa of its start; the other abscissas follow the lengths.
#include <QDialog>

#include "core/u_operations_feuille.h"

class QTableWidget;
class QPushButton;

class Tdialogue_modifier_section_PR : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_modifier_section_PR(QWidget* parent = nullptr);
    // Shows the grid's texts (row 0 the headings).
    void remplit(const GrillePR& grille, std::uint8_t sens);
    GrillePR grille() const;

    QTableWidget* StringGrid_PR_plus_abs = nullptr;
    QPushButton* BitBtn2 = nullptr;
    // Closes the grid and leaves the sheet as it was.
    QPushButton* bouton_annuler = nullptr;

    // "Sauvegarder": writes the grid back; the dialog stays open when a cell
    // cannot be read.
    void BitBtn2Click();
    void StringGrid_PR_plus_absSetEditText(int ligne, int colonne);

private:
    std::uint8_t sens_ = 0;
    bool remplissage_ = false;
};
