/*
 * Builds ten check boxes, one for each row of the class-button panel, and passes every toggle
 * straight to that panel. "Sauve" gathers the ten states into one array and writes it to the
 * configuration file, while OK has nothing left to apply and just closes the dialog.
 */
#include "capture/d_config_saisie.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "capture/d_tablette.h"
#include "capture/u_tablette.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "platform/messages.h"

Tdialogue_config_saisie::Tdialogue_config_saisie(Tdialogue_tablette* tablette, QWidget* parent)
    : QDialog(parent), tablette_(tablette) {
    setWindowTitle(QStringLiteral("Configuration de la saisie"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Relever :"), this));
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        // Index 0 is the width row: its caption comes from kCaracteristiqueLargeur and its object
        // name is CheckBox10, whereas index 3 gives CheckBox3.
        const QString nom = noms_caracteristiques[static_cast<size_t>(i == 0 ? kCaracteristiqueLargeur : i)].trimmed();
        auto* c = new QCheckBox(nom, this);
        c->setObjectName(QStringLiteral("CheckBox%1").arg(i == 0 ? 10 : i));
        // Set before toggled is connected, so the starting state does not call back into the
        // panel. Without a panel every box starts ticked.
        c->setChecked(!tablette_ || tablette_->rangee_visible(i));
        // A hidden box still fills its slot in cases, which the save reads from 0 to 9 without a
        // null test.
        if ((i == 0 || i == 9) && nom.isEmpty()) c->hide();
        connect(c, &QCheckBox::toggled, this, [this, i](bool coche) {
            if (tablette_) tablette_->montre_rangee(i, coche);
        });
        cases[static_cast<size_t>(i)] = c;
        l->addWidget(c);
    }
    bouton_ok = new QPushButton(QStringLiteral("OK"), this);
    bouton_sauve = new QPushButton(QStringLiteral("Sauve"), this);
    bouton_sauve->setToolTip(QStringLiteral("Configuration saisie par défaut"));
    l->addWidget(bouton_ok);
    l->addWidget(bouton_sauve);
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(bouton_sauve, &QPushButton::clicked, this, &Tdialogue_config_saisie::bouton_sauveClick);
}

void Tdialogue_config_saisie::bouton_sauveClick() {
    RangeesVisibles v{};
    for (int i = 0; i < 10; ++i) v[static_cast<size_t>(i)] = cases[static_cast<size_t>(i)]->isChecked();
    if (!ecrit_config_saisie(chemin_configur(), v))
        msg::error(QStringLiteral("Impossible d'écrire la configuration dans ") + chemin_configur());
}
