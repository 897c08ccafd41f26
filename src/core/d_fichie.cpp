/*
 * Shows the registered applications beside the survey years of the selected one and hands the
 * chosen year to the program by a signal. The constructor builds the widgets and fills the
 * application list once; the first show queues a step that reselects the application already open.
 * A change of selection runs Liste_applicationsClick, which keeps the folder in repertoire_,
 * refills the years and decides whether OK is enabled. OK then emits annee_choisie with that
 * folder, so the years and repertoire_ must come from the same selection.
 */
#include "core/d_fichie.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/d_liste_applications.h"
#include "core/u_annees.h"
#include "core/u_liste_applications.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"

Tdialogue_fichiers::Tdialogue_fichiers(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Ouvrir application");
    setObjectName("dialogue_fichiers");

    auto* colonne = new QVBoxLayout(this);
    auto* listes = new QHBoxLayout;
    Liste_applications = new QListWidget(this);
    Liste_applications->setObjectName("Liste_applications");
    Liste_applications->setMinimumWidth(300);
    listes->addWidget(Liste_applications, 3);

    auto* annees = new QVBoxLayout;
    Label_annees = new QLabel("ANNEES", this);
    Label_annees->setObjectName("Label_annees");
    Label_annees->setAlignment(Qt::AlignCenter);
    Label_annees->setStyleSheet("color: yellow; background: black; font-weight: bold;");
    annees->addWidget(Label_annees);
    Liste_annees = new QListWidget(this);
    Liste_annees->setObjectName("Liste_annees");
    // Sorting keeps the years in ascending text order whatever order they arrive in, and
    // ajuste_liste_annees counts on it to find the latest one on the last row.
    Liste_annees->setSortingEnabled(true);
    Liste_annees->setMaximumWidth(100);
    annees->addWidget(Liste_annees);
    listes->addLayout(annees, 1);
    colonne->addLayout(listes);

    auto* boutons = new QHBoxLayout;
    Button_completer_la_lste = new QPushButton(QStringLiteral("Compléter la liste ..."), this);
    Button_completer_la_lste->setObjectName("Button_completer_la_lste");
    // A push button in a dialog would otherwise take over Return when it has the focus; here
    // Return stays with OK.
    Button_completer_la_lste->setAutoDefault(false);
    boutons->addWidget(Button_completer_la_lste);
    boutons->addStretch(1);
    Bouton_ok = new QPushButton("OK", this);
    Bouton_ok->setObjectName("Bouton_ok");
    Bouton_ok->setEnabled(false);
    Bouton_ok->setDefault(true);
    boutons->addWidget(Bouton_ok);
    Bouton_annuler = new QPushButton("Annuler", this);
    Bouton_annuler->setObjectName("Bouton_annuler");
    Bouton_annuler->setAutoDefault(false);
    boutons->addWidget(Bouton_annuler);
    colonne->addLayout(boutons);

    // Each dimension is the larger of the layout's wish and the minimum: a hint of 480 x 300 gives
    // 480 x 320. The size must be settled before the move below, which subtracts half of it to
    // centre the dialog.
    setFixedSize(sizeHint().expandedTo(QSize(460, 320)));
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // A click or a keyboard move that changes the selection opens the choice.
    connect(Liste_applications, &QListWidget::currentRowChanged, this, [this](int) { Liste_applicationsClick(); });
    connect(Bouton_ok, &QPushButton::clicked, this, &Tdialogue_fichiers::Bouton_okClick);
    connect(Button_completer_la_lste, &QPushButton::clicked, this, &Tdialogue_fichiers::Button_completer_la_lsteClick);
    connect(Bouton_annuler, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
}

void Tdialogue_fichiers::FormCreate() {
    // Signals stay blocked while the list is rebuilt, since a change of current row would run
    // Liste_applicationsClick and could ask its question before the dialog is on screen.
    Liste_applications->blockSignals(true);
    Liste_applications->clear();
    QStringList ignorees;
    for (const Tentree_application& e : lit_applications(chemin_ini_produit())) {
        // Refused entries get no row, so a row number is not the entry's key: with keys 1, 2 and 3
        // and key 2 refused, key 3 sits on row 1. The refused keys are gathered for a single
        // warning.
        if (entree_utilisable(e.titre, e.dossier))
            Liste_applications->addItem(e.titre);
        else
            ignorees << QString::number(e.cle);
    }
    Liste_applications->setCurrentRow(-1);
    Liste_applications->blockSignals(false);
    // An empty list must not pass for a register without applications.
    if (const QString refus =
            registre_illisible(chemin_ini_produit(), QStringLiteral("La liste des applications reste vide"));
        !refus.isEmpty())
        msg::error(refus);
    if (!ignorees.isEmpty())
        msg::warning(QStringLiteral("Entrées illisibles de [INITIALISATION] dans Orvel.ini (titre ou dossier "
                                    "manquant ou incorrect), ignorées : ") + ignorees.join(", "));
}

void Tdialogue_fichiers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can be shown more than once; the flag lets the open application be reselected on
    // the first show only, so that a later show keeps the user's selection.
    if (active_) return;
    active_ = true;
    // Run once the dialog is on screen, so that its questions appear over it.
    QMetaObject::invokeMethod(this, &Tdialogue_fichiers::FormActivate, Qt::QueuedConnection);
}

void Tdialogue_fichiers::FormActivate() {
    // The index is a row of this list. When no application is open or the row does not exist,
    // nothing is selected and OK stays disabled.
    if (indice_application_ouverte < 0 || indice_application_ouverte >= Liste_applications->count()) return;
    // The handler is called by hand below, because setCurrentRow emits nothing when the row is
    // already current. Blocking the signal keeps it from running twice when the row does change.
    Liste_applications->blockSignals(true);
    Liste_applications->setCurrentRow(indice_application_ouverte);
    Liste_applications->blockSignals(false);
    Liste_applicationsClick();
}

void Tdialogue_fichiers::Liste_applicationsClick() {
    QListWidgetItem* item = Liste_applications->currentItem();
    // Without a current item, the years, the folder and the state of OK are left as they were.
    if (!item) return;
    titre_liste_ = item->text();
    // The years of the previous choice must not stay on show, nor be opened,
    // while the new one is read or its question is asked.
    Liste_annees->clear();
    Bouton_ok->setEnabled(false);
    const ChoixApplication choix =
        choisit_application(chemin_ini_produit(), titre_liste_, clk::now().date().year());
    // Kept for annee_choisie and repertoire_choisi, which therefore give the folder of the last
    // selection read.
    repertoire_ = choix.repertoire;
    ajuste_liste_annees(choix.annees);
    Bouton_ok->setEnabled(choix.ouvrable);
}

void Tdialogue_fichiers::ajuste_liste_annees(const QStringList& annees) {
    Liste_annees->clear();
    Liste_annees->addItems(annees);
    // The last row is the latest year: 2019, 2021 and 2020 are sorted to 2019, 2020, 2021 and row
    // 2 is selected. With no years there is no current item, and Bouton_okClick does nothing.
    if (Liste_annees->count() > 0) Liste_annees->setCurrentRow(Liste_annees->count() - 1);
}

void Tdialogue_fichiers::Bouton_okClick() {
    QListWidgetItem* application = Liste_applications->currentItem();
    QListWidgetItem* annee = Liste_annees->currentItem();
    // The handler is public and can be called without the button, so it checks for itself that OK
    // is enabled and that both lists have a current item.
    if (!Bouton_ok->isEnabled() || !application || !annee) return;
    // The dialog leaves the screen before the signal, as directly connected receivers do their
    // work inside the emit; accept() comes after they return.
    hide();
    setWindowTitle(application->text());
    // The open itself belongs to the program: it refills the maps of every folder.
    emit annee_choisie(repertoire_, application->text(), annee->text(), Liste_applications->currentRow());
    accept();
}

void Tdialogue_fichiers::Button_completer_la_lsteClick() {
    Tdialogue_liste_applications dialogue(this);
    // The title arrives while the other dialog is still open. A new one goes to the end of the
    // list, so existing rows keep their numbers, and a title already listed is not added again.
    connect(&dialogue, &Tdialogue_liste_applications::application_ajoutee, this, [this](const QString& titre) {
        if (Liste_applications->findItems(titre, Qt::MatchExactly).isEmpty()) Liste_applications->addItem(titre);
    });
    dialogue.exec();
}
