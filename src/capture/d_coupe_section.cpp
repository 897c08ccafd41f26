/*
 * Lays out a modal box with one typed value between two labels. The caller fills the labels and
 * reads the text through the public widgets, since accepting checks nothing.
 */
#include "capture/d_coupe_section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tdialogue_coupe_section::Tdialogue_coupe_section(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Coupure section (mètres)"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    label_Mini = new QLabel(this);
    Edit_pk_coupure = new QLineEdit(this);
    bouton_ok = new QPushButton(QStringLiteral("OK"), this);
    bouton_ok->setDefault(true);
    label_maxi = new QLabel(this);
    QFont fixe(QStringLiteral("Courier New"));
    // The hint makes Qt fall back on another fixed-width face when this one is absent.
    fixe.setStyleHint(QFont::Monospace);
    label_Mini->setFont(fixe);
    label_maxi->setFont(fixe);
    l->addWidget(label_Mini);
    l->addWidget(Edit_pk_coupure);
    l->addWidget(label_maxi);
    l->addWidget(bouton_ok);
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
    Edit_pk_coupure->setFocus();
}
