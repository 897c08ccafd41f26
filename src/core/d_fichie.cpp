#include "core/d_fichie.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/d_liste_applications.h"
#include "core/f_princi.h"
#include "core/u_liste_applications.h"
#include "core/variables.h"
#include "maps/u_ouverture.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"

namespace {

const QString kTitreSansApplication = QStringLiteral("Divirer Oreded: ");

// The main window's progress box follows a load; the events it lets through
// keep the window painted on long years.
Jauge jauge_de(TFenetre_Principale* f) {
    if (!f || !f->ma_gauge) return {};
    QProgressBar* g = f->ma_gauge;
    return [g](std::int64_t position, std::int64_t total) {
        // The bar counts in ints; big years are shown in thousandths.
        g->setRange(0, 1000);
        g->setValue(total > 0 ? static_cast<int>(position * 1000 / total) : 0);
        if (!g->isVisible()) g->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace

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
    Liste_annees->setSortingEnabled(true);
    Liste_annees->setMaximumWidth(100);
    annees->addWidget(Liste_annees);
    listes->addLayout(annees, 1);
    colonne->addLayout(listes);

    auto* boutons = new QHBoxLayout;
    Button_completer_la_lste = new QPushButton(QStringLiteral("Compléter la liste ..."), this);
    Button_completer_la_lste->setObjectName("Button_completer_la_lste");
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
    Liste_applications->blockSignals(true);
    Liste_applications->clear();
    QStringList ignorees;
    for (const Tentree_application& e : lit_applications(chemin_ini_produit())) {
        if (entree_utilisable(e.titre, e.dossier))
            Liste_applications->addItem(e.titre);
        else
            ignorees << QString::number(e.cle);
    }
    Liste_applications->setCurrentRow(-1);
    Liste_applications->blockSignals(false);
    if (!ignorees.isEmpty())
        msg::warning(QStringLiteral("Entrées illisibles de [INITIALISATION] dans Orvel.ini (titre ou dossier "
                                    "manquant ou incorrect), ignorées : ") + ignorees.join(", "));
}

void Tdialogue_fichiers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (active_) return;
    active_ = true;
    // Run once the dialog is on screen, so that its questions appear over it.
    QMetaObject::invokeMethod(this, &Tdialogue_fichiers::FormActivate, Qt::QueuedConnection);
}

void Tdialogue_fichiers::FormActivate() {
    if (indice_application_ouverte < 0 || indice_application_ouverte >= Liste_applications->count()) return;
    Liste_applications->blockSignals(true);
    Liste_applications->setCurrentRow(indice_application_ouverte);
    Liste_applications->blockSignals(false);
    Liste_applicationsClick();
}

void Tdialogue_fichiers::Liste_applicationsClick() {
    QListWidgetItem* item = Liste_applications->currentItem();
    if (!item) return;
    titre_liste_ = item->text();
    // The years of the previous choice must not stay on show, nor be opened,
    // while the new one is read or its question is asked.
    Liste_annees->clear();
    Bouton_ok->setEnabled(false);
    const ChoixApplication choix =
        choisit_application(chemin_ini_produit(), titre_liste_, clk::now().date().year());
    repertoire_ = choix.repertoire;
    ajuste_liste_annees(choix.annees);
    Bouton_ok->setEnabled(choix.ouvrable);
}

void Tdialogue_fichiers::ajuste_liste_annees(const QStringList& annees) {
    Liste_annees->clear();
    Liste_annees->addItems(annees);
    if (Liste_annees->count() > 0) Liste_annees->setCurrentRow(Liste_annees->count() - 1);
}

void Tdialogue_fichiers::Bouton_okClick() {
    QListWidgetItem* application = Liste_applications->currentItem();
    QListWidgetItem* annee = Liste_annees->currentItem();
    if (!Bouton_ok->isEnabled() || !application || !annee) return;
    hide();
    setWindowTitle(application->text());

    TFenetre_Principale* f = fenetre_principale;
    const ResultatOuverture r = ouvre_annee(repertoire_, application->text(), annee->text(),
                                            Liste_applications->currentRow(), jauge_de(f), &titre_affiche_);
    if (f) {
        f->ma_gauge->hide();
        if (r == ResultatOuverture::Ouverte)
            montre_application_ouverte(*f, titre_affiche_);
        else
            montre_sans_application(*f);
    }
    accept();
}

void Tdialogue_fichiers::Button_completer_la_lsteClick() {
    Tdialogue_liste_applications dialogue(this);
    dialogue.application_ajoutee = [this](const QString& titre) {
        if (Liste_applications->findItems(titre, Qt::MatchExactly).isEmpty()) Liste_applications->addItem(titre);
    };
    dialogue.exec();
}

void montre_application_ouverte(TFenetre_Principale& f, const QString& titre_affiche) {
    f.menuitem_Export->setEnabled(true);
    f.ecrit_titre(kTitreSansApplication + titre_affiche + QStringLiteral("  - Année : ") + annee_ouverte);
    f.Label_titre->repaint();
    f.bouton_saisies->setVisible(annee_ouverte == annee_saisie);
    f.bouton_requetes->show();
    f.bouton_si->show();
    f.menuitem_Sauvegarde_donnees->setEnabled(true);
    if (crochets_ouverture.active_outil_carte_en_ligne) crochets_ouverture.active_outil_carte_en_ligne(true);
}

void montre_sans_application(TFenetre_Principale& f) {
    f.bouton_requetes->hide();
    f.bouton_saisies->hide();
    f.bouton_si->hide();
    f.menuitem_Export->setEnabled(false);
    f.menuitem_Sauvegarde_donnees->setEnabled(false);
    f.ecrit_titre(kTitreSansApplication);
    if (crochets_ouverture.active_outil_carte_en_ligne) crochets_ouverture.active_outil_carte_en_ligne(false);
}

void ouvre_dialogue_fichiers(TFenetre_Principale& f) {
    Tdialogue_fichiers dialogue_fichiers(&f);
    dialogue_fichiers.exec();
}
