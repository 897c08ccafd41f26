/*
 * Builds the multiple query dialog and turns the rows selected in its class list into
 * selection_multiple, which is shared outside the dialog. Clicking a row changes only the list;
 * bouton_resumeClick reads the selected rows and the Et/Ou choice, stores the resulting selection
 * and writes the summary text. The constructor and the reset button empty that shared selection,
 * and showing the dialog selects its rows again. Its entries are read back as row positions, so
 * the list must then hold the same items in the same order.
 */
#include "maps/d_multip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "maps/d_coulep.h"
#include "maps/d_simple.h"
#include "maps/u_selection.h"
#include "maps/variables.h"
#include "platform/messages.h"

Tdialogue_requetes_multiples::Tdialogue_requetes_multiples(const Tdialogue_requetes_simples* simple, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("Requêtes multiples"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("SITUATION"), this), 0, 0);
    liste_situations = new QComboBox(this);
    liste_situations->setMaxVisibleItems(4);
    g->addWidget(liste_situations, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("SENS"), this), 0, 1);
    liste_sens = new QComboBox(this);
    liste_sens->addItems({QStringLiteral("Deux sens"), QStringLiteral("Sens Plus"), QStringLiteral("Sens Moins")});
    g->addWidget(liste_sens, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("VOIES"), this), 2, 0);
    LISTE_voies = new QComboBox(this);
    LISTE_voies->setMaxVisibleItems(20);
    g->addWidget(LISTE_voies, 3, 0);
    CheckBox_sens_moins_positif = new QCheckBox(QStringLiteral("PR+Abscisses postives en sens moins"), this);
    CheckBox_sens_moins_positif->setChecked(true);
    g->addWidget(CheckBox_sens_moins_positif, 3, 1);

    Panel_listing = new QGroupBox(QStringLiteral("Liste CLASSES par CARACTERISTIQUE"), this);
    auto* pl = new QGridLayout(Panel_listing);
    Liste_caracteristiques_classes = new QListWidget(Panel_listing);
    Liste_caracteristiques_classes->setSelectionMode(QAbstractItemView::MultiSelection);
    QFont f("Courier New");
    f.setPixelSize(13);
    Liste_caracteristiques_classes->setFont(f);
    Liste_caracteristiques_classes->setMinimumWidth(460);
    pl->addWidget(Liste_caracteristiques_classes, 0, 0, 1, 5);
    bouton_couleurs = new QToolButton(Panel_listing);
    bouton_couleurs->setText(QStringLiteral("Couleurs"));
    bouton_couleurs->setToolTip(QStringLiteral("Couleurs epaisseurs"));
    bouton_resume = new QPushButton(QString::fromUtf8("&Résumé"), Panel_listing);
    bouton_mise_a_zero = new QPushButton(QString::fromUtf8("&Mise à zéro"), Panel_listing);
    rb_et = new QRadioButton(QStringLiteral("Et"), Panel_listing);
    rb_ou = new QRadioButton(QStringLiteral("Ou"), Panel_listing);
    // Both radio buttons have Panel_listing as parent, so Qt keeps them exclusive and reading
    // rb_et alone is enough to know the choice.
    rb_et->setChecked(true);
    pl->addWidget(bouton_couleurs, 1, 0);
    pl->addWidget(bouton_resume, 1, 1);
    pl->addWidget(bouton_mise_a_zero, 1, 2);
    pl->addWidget(rb_et, 1, 3);
    pl->addWidget(rb_ou, 1, 4);
    g->addWidget(Panel_listing, 4, 0, 1, 2);

    Panel_resume = new QGroupBox(QStringLiteral("RESUME SELECTION"), this);
    auto* pr = new QVBoxLayout(Panel_resume);
    Memo_resume = new QPlainTextEdit(Panel_resume);
    Memo_resume->setReadOnly(true);
    Memo_resume->setFont(f);
    pr->addWidget(Memo_resume);
    bouton_listes_classes = new QPushButton(QStringLiteral("&Listes Classes"), Panel_resume);
    pr->addWidget(bouton_listes_classes);
    // The listing and the summary take turns: the dialog opens on the listing, and the two buttons
    // swap them.
    Panel_resume->hide();
    g->addWidget(Panel_resume, 5, 0, 1, 2);

    bouton_ok = new QPushButton(QStringLiteral("&OK"), this);
    g->addWidget(bouton_ok, 6, 1);

    // Without a simple dialog both combo boxes stay empty, and setCurrentIndex(0) below then
    // leaves them with no current item.
    if (simple) {
        for (int i = 0; i < simple->LISTE_voies->count(); ++i) LISTE_voies->addItem(simple->LISTE_voies->itemText(i));
        for (int i = 0; i < simple->liste_situations->count(); ++i)
            liste_situations->addItem(simple->liste_situations->itemText(i));
    }
    LISTE_voies->setCurrentIndex(0);
    liste_situations->setCurrentIndex(0);
    liste_sens->setCurrentIndex(0);
    mise_a_jour_liste(1, 9);
    // Every slot gets the end mark, so a new dialog drops whatever an earlier one had left in the
    // shared selection, and the first show selects nothing.
    selection_multiple.fill(kFinSelection);

    // Qt toggles the item before it emits itemClicked, so the handler sees the new state and can
    // undo it.
    connect(Liste_caracteristiques_classes, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { Liste_caracteristiques_classesClick(Liste_caracteristiques_classes->row(it)); });
    connect(bouton_resume, &QPushButton::clicked, this, [this] { bouton_resumeClick(); });
    connect(bouton_listes_classes, &QPushButton::clicked, this, [this] { bouton_listes_classesClick(); });
    connect(bouton_mise_a_zero, &QPushButton::clicked, this, [this] { bouton_mise_a_zeroClick(); });
    connect(bouton_couleurs, &QToolButton::clicked, this, [this] { bouton_couleursClick(); });
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Clearing destroys the items and their selection with them; selection_multiple is left as it was.
void Tdialogue_requetes_multiples::mise_a_jour_liste(int premier, int dernier) {
    Liste_caracteristiques_classes->clear();
    // The leading :: is needed: without it the name would find this method, which hides the free
    // function that supplies the texts.
    Liste_caracteristiques_classes->addItems(::mise_a_jour_liste(premier, dernier));
}

void Tdialogue_requetes_multiples::Liste_caracteristiques_classesClick(int index) {
    QListWidgetItem* it = Liste_caracteristiques_classes->item(index);
    // A click that deselects needs no check, since it can only lower the count.
    if (!it || !it->isSelected()) return;
    if (it->text().isEmpty()) {
        it->setSelected(false);
        return;
    }
    // The clicked item is already counted: with ten selected, an eleventh click gives 11, which is
    // undone, and the first ten stay.
    if (Liste_caracteristiques_classes->selectedItems().size() > 10) {
        it->setSelected(false);
        msg::error(QString::fromUtf8("Selection limitée à 10 "));
    }
}

void Tdialogue_requetes_multiples::bouton_resumeClick() {
    // On a dialog not on screen the panels keep their state, yet the selection and the summary are
    // still computed.
    if (isVisible()) {
        Panel_resume->show();
        Panel_listing->hide();
    }
    // Row numbers from 0, gathered in list order whatever the order of the clicks.
    std::vector<int> choisis;
    for (int i = 0; i < Liste_caracteristiques_classes->count(); ++i)
        if (Liste_caracteristiques_classes->item(i)->isSelected()) choisis.push_back(i);
    // The texts of all rows are passed, not just the chosen ones, because choisis holds positions
    // in this list.
    QStringList items;
    for (int i = 0; i < Liste_caracteristiques_classes->count(); ++i) items << Liste_caracteristiques_classes->item(i)->text();
    const ResumeSelection r = resume_selection(items, choisis, rb_et->isChecked());
    selection_multiple = r.selection;
    Memo_resume->setPlainText(r.lignes.join('\n'));
}

void Tdialogue_requetes_multiples::bouton_listes_classesClick() {
    Panel_listing->show();
    Panel_resume->hide();
}

void Tdialogue_requetes_multiples::bouton_mise_a_zeroClick() {
    selection_multiple.fill(kFinSelection);
    Liste_caracteristiques_classes->clearSelection();
}

void Tdialogue_requetes_multiples::bouton_couleursClick() {
    // Set before the colour dialog is built, so that the mode is already in place while it is
    // constructed and run.
    mode_requete = 2;
    Tdialogue_couleurs_epaisseurs d(QStringList(), this);
    d.exec();
}

void Tdialogue_requetes_multiples::reselectionne() {
    // Stops at the first end mark, or after the last slot when the array is full. Rows selected
    // but not in the array stay selected, and a position outside the list gives a null item and is
    // passed over.
    for (std::int32_t e : selection_multiple) {
        if (e == kFinSelection) break;
        if (auto* it = Liste_caracteristiques_classes->item(e)) it->setSelected(true);
    }
}

void Tdialogue_requetes_multiples::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    reselectionne();
}
