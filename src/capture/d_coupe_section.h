#pragma once
// The cut typed in the manual mode: the distance in metres at which the
// current section is cut, between its start and its end shown above and
// below the box.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class Tdialogue_coupe_section : public QDialog {
    Q_OBJECT
public:
    explicit Tdialogue_coupe_section(QWidget* parent = nullptr);

    QLabel* label_Mini = nullptr;
    QLineEdit* Edit_pk_coupure = nullptr;
    QPushButton* bouton_ok = nullptr;
    QLabel* label_maxi = nullptr;
};
