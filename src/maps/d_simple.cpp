/*
 * Builds the dialog for a query on one characteristic and keeps its class list and unit buttons in
 * step with the chosen row. The constructor fills the lists from the shared label tables, runs the
 * selection handler once by hand, then connects the signals. From there a change of row goes
 * through Liste_caracteristiquesClick, which refills the classes and decides which units can be
 * picked. The plus and minus buttons change a shared width base and come back through the same
 * handler. No query runs here: OK only accepts the dialog, and the caller reads the choices from
 * its public widgets.
 */
#include "maps/d_simple.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/u_libelles.h"
#include "maps/d_coulep.h"
#include "maps/u_carte_generale.h"
#include "maps/variables.h"

Tdialogue_requetes_simples::Tdialogue_requetes_simples(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Requêtes simples"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("CARACTERISTIQUES"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral(" CLASSES"), this), 0, 1);
    Liste_caracteristiques = new QListWidget(this);
    liste_classes_caracteristiques = new QListWidget(this);
    // For reading only: no class is picked here, and the texts are taken back out by
    // libelles_classes_affiches.
    liste_classes_caracteristiques->setEnabled(false);
    liste_classes_caracteristiques->setToolTip(QString::fromUtf8("Répartition classe par Commune"));
    g->addWidget(Liste_caracteristiques, 1, 0);
    g->addWidget(liste_classes_caracteristiques, 1, 1);

    g->addWidget(new QLabel(QStringLiteral("SITUATION"), this), 2, 0);
    liste_situations = new QComboBox(this);
    g->addWidget(liste_situations, 3, 0);
    g->addWidget(new QLabel(QStringLiteral("SENS"), this), 2, 1);
    liste_sens = new QComboBox(this);
    liste_sens->addItems({QStringLiteral("Deux sens"), QStringLiteral("Sens Plus"), QStringLiteral("Sens Moins")});
    g->addWidget(liste_sens, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("VOIES"), this), 4, 0);
    LISTE_voies = new QComboBox(this);
    LISTE_voies->setMaxVisibleItems(14);
    g->addWidget(LISTE_voies, 5, 0);

    auto* unites = new QWidget(this);
    auto* lu = new QHBoxLayout(unites);
    RadioButton_km = new QRadioButton(QStringLiteral("Km"), unites);
    RadioButton_m2 = new QRadioButton(QString::fromUtf8("M²"), unites);
    RadioButton_unite = new QRadioButton(QStringLiteral("U"), unites);
    // The three buttons share one parent, so Qt keeps them exclusive: checking one unchecks the
    // others, which Liste_caracteristiquesClick relies on.
    RadioButton_km->setChecked(true);
    lu->addWidget(RadioButton_km);
    lu->addWidget(RadioButton_m2);
    lu->addWidget(RadioButton_unite);
    g->addWidget(unites, 5, 1);

    Panel_ajuste_listes = new QWidget(this);
    auto* la = new QHBoxLayout(Panel_ajuste_listes);
    bouton_plus = new QToolButton(Panel_ajuste_listes);
    bouton_plus->setText(QStringLiteral("+"));
    bouton_plus->setProperty("Tag", 1);
    bouton_plus->setToolTip(QString::fromUtf8("Incréménte liste en cours"));
    bouton_moins = new QToolButton(Panel_ajuste_listes);
    bouton_moins->setText(QStringLiteral("-"));
    bouton_moins->setProperty("Tag", -1);
    bouton_moins->setToolTip(QString::fromUtf8("Décréménte liste en cours"));
    la->addWidget(bouton_plus);
    la->addWidget(bouton_moins);
    Panel_ajuste_listes->hide();
    g->addWidget(Panel_ajuste_listes, 6, 1);

    bouton_couleurs = new QToolButton(this);
    bouton_couleurs->setText(QStringLiteral("Couleurs"));
    bouton_couleurs->setToolTip(QStringLiteral("Couleurs epaisseurs"));
    bouton_ok = new QPushButton(QStringLiteral("&OK"), this);
    bouton_ok->setDefault(true);
    g->addWidget(bouton_couleurs, 7, 0);
    g->addWidget(bouton_ok, 7, 1);

    // Situations: everything, then the first three labels of row 0.
    liste_situations->addItem(QStringLiteral("Tout (Vl Vr Bidi)"));
    // The index in this list later serves as the filter value, 0 for everything and 1 to 3 for the
    // labels, so the order of insertion matters.
    for (int k = 1; k <= 3; ++k) liste_situations->addItem(libelles_classes[0][static_cast<size_t>(k)]);
    // Must stay item 0: the query window takes index 0 as every road and reads the road names from
    // item 1 on.
    LISTE_voies->addItem(QStringLiteral("TOUT"));
    LISTE_voies->addItems(remplit_listbox_voies());
    liste_situations->setCurrentIndex(0);
    LISTE_voies->setCurrentIndex(0);
    liste_sens->setCurrentIndex(0);
    for (int c = 0; c < kNbCaracteristiques; ++c) {
        if (noms_caracteristiques[static_cast<size_t>(c)].isEmpty()) continue;
        Liste_caracteristiques->addItem(noms_caracteristiques[static_cast<size_t>(c)]);
        caracteristiques_.push_back(c);
    }
    if (Liste_caracteristiques->count() > 0) Liste_caracteristiques->setCurrentRow(0);
    // The signals are not connected yet, so the row set above has filled nothing: this call gives
    // the first opening its classes and units.
    Liste_caracteristiquesClick();

    connect(Liste_caracteristiques, &QListWidget::currentRowChanged, this, [this] { Liste_caracteristiquesClick(); });
    connect(bouton_plus, &QToolButton::clicked, this, [this] { adapte_classes(caracteristique_choisie(), 1); });
    connect(bouton_moins, &QToolButton::clicked, this, [this] { adapte_classes(caracteristique_choisie(), -1); });
    connect(bouton_couleurs, &QToolButton::clicked, this, [this] { bouton_couleursClick(); });
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
}

int Tdialogue_requetes_simples::caracteristique_choisie() const {
    // The engine takes the item index as the characteristic, as the list
    // holds every named characteristic in order.
    const int r = Liste_caracteristiques->currentRow();
    // An empty list has current row -1; it becomes 0 so that the result can still index the label
    // tables.
    return r < 0 ? 0 : r;
}

QStringList Tdialogue_requetes_simples::libelles_classes_affiches() const {
    QStringList l;
    for (int i = 0; i < liste_classes_caracteristiques->count(); ++i) l << liste_classes_caracteristiques->item(i)->text();
    return l;
}

void Tdialogue_requetes_simples::Liste_caracteristiquesClick() {
    const int c = caracteristique_choisie();
    liste_classes_caracteristiques->clear();
    // The shown labels sit in columns 1 to 6 of the row; the bounds test keeps the characteristic
    // inside the table.
    if (c >= 0 && c < kNbCaracteristiques)
        for (int k = 1; k <= 6; ++k) liste_classes_caracteristiques->addItem(libelles_classes[static_cast<size_t>(c)][static_cast<size_t>(k)]);
    // adapte_classes moves only the width classes, so its buttons show for that characteristic
    // alone.
    Panel_ajuste_listes->setVisible(c == kCaracteristiqueLargeur);
    // A characteristic counted in units leaves no choice: U is checked, and the other two are
    // greyed so that the caller cannot read a length or an area from them.
    if (c >= 0 && c < kNbCaracteristiques && caracteristiques_unitaires[static_cast<size_t>(c)]) {
        RadioButton_km->setEnabled(false);
        RadioButton_m2->setEnabled(false);
        RadioButton_unite->setEnabled(true);
        RadioButton_unite->setChecked(true);
    } else {
        // An area needs a width, so M² is offered only when the width characteristic has a name.
        RadioButton_m2->setEnabled(!noms_caracteristiques[kCaracteristiqueLargeur].isEmpty());
        RadioButton_km->setEnabled(true);
        const bool etait_u = RadioButton_unite->isChecked();
        RadioButton_unite->setEnabled(false);
        // Coming from a characteristic counted in units, U is still checked though now disabled,
        // so the choice falls back to Km. A choice of Km or M² is kept from one row to the next.
        if (etait_u) RadioButton_km->setChecked(true);
    }
}

void Tdialogue_requetes_simples::adapte_classes(int caracteristique, int pas) {
    if (caracteristique == kCaracteristiqueLargeur) {
        // One click is half a unit: with a base of 3.0, a step of 1 gives 3.5 and a step of -1
        // gives 2.5. The base is shared, so the change outlives the dialog.
        largeur_base += static_cast<float>(pas) / 2.0f;
        // Has to run before the list is refilled below, which reads the label table again.
        libelles_largeurs();
    }
    Liste_caracteristiquesClick();
}

void Tdialogue_requetes_simples::bouton_couleursClick() {
    // The shared query state is set before the colour dialog is built, so that it already names
    // the characteristic whose labels are passed along.
    mode_requete = 0;
    caracteristique_requete = caracteristique_choisie();
    Tdialogue_couleurs_epaisseurs d(libelles_classes_affiches(), this);
    d.exec();
}
