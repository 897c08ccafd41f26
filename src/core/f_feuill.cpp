/*
 * Runs the sheet tool strip and carries out the operations on the sheet held in the buffer. An
 * operation puts its name in etat_feuille, readies the shared sheets dialog or one of its own,
 * runs it through execute(), then passes the accepted values to a sheet operation or to the save.
 * The buffer is global state (feuille_sections, nb_sections, feuille_chargee) whose first section
 * is at index 1. Cancelling clears etat_feuille. The sections file is opened by the constructor
 * and closed by termine(), so operations belong between the two.
 */
#include "core/f_feuill.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "core/d_feuill.h"
#include "core/d_modifier_section_pr.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/u_operations_feuille.h"
#include "core/u_libelles.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "core/variables.h"
#include "platform/batterie.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/waitcursor.h"

namespace {
} // namespace

Tfenetre_Feuille::Tfenetre_Feuille(QWidget* parent, TracesFeuille* traces)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), traces_(traces) {
    setFixedSize(186, 32);
    setAutoFillBackground(true);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(2);
    auto bouton = [&](const QString& texte, const QString& aide) {
        auto* b = new QToolButton(this);
        b->setText(texte);
        b->setToolTip(aide);
        b->setFixedSize(33, 30);
        l->addWidget(b);
        return b;
    };
    bouton_nouvelle = bouton(QStringLiteral("N"), QStringLiteral("Nouvelle feuille"));
    bouton_ouvrir = bouton(QStringLiteral("O"), QStringLiteral("Ouvrir feuille"));
    bouton_zoom_plus = bouton(QStringLiteral("+"), QStringLiteral("Augmente taille tablette de saisie"));
    Bouton_zoom_moins = bouton(QStringLiteral("-"), QStringLiteral("Réduit taille tablette de saisie"));
    bouton_config_saisie = bouton(QStringLiteral("C"), QStringLiteral("Configuration tablette de saisie"));
    // "N" stays hidden until permet_nouvelle(true) shows it.
    bouton_nouvelle->hide();
    Bouton_zoom_moins->setEnabled(false);
    move(x(), 53);
    connect(bouton_nouvelle, &QToolButton::clicked, this, &Tfenetre_Feuille::bouton_nouvelleClick);
    // clicked carries the button's checked state. Connected directly, that bool would land in
    // depuis_schema; the lambda pins it to false.
    connect(bouton_ouvrir, &QToolButton::clicked, this, [this] { bouton_ouvrirClick(false); });
    connect(bouton_zoom_plus, &QToolButton::clicked, this, &Tfenetre_Feuille::bouton_zoom_plusClick);
    connect(Bouton_zoom_moins, &QToolButton::clicked, this, &Tfenetre_Feuille::Bouton_zoom_moinsClick);
    connect(bouton_config_saisie, &QToolButton::clicked, this, &Tfenetre_Feuille::bouton_config_saisieClick);

    dialogue_feuilles = new Tdialogue_feuilles(this);
    // The first two situation labels: codes[1] is the item's index + 1.
    dialogue_feuilles->LISTE_SITUATIONS->addItems(
        {libelles_classes[0][1].trimmed(), libelles_classes[0][2].trimmed(), QStringLiteral("Bidirectionnelle")});
    dialogue_feuilles->LISTE_SITUATIONS->setCurrentIndex(0);
    dialogue_feuilles->liste_sens->setCurrentIndex(0);
    // The sections file is this window's while its tools run; the dialog
    // and the operations get it from here.
    ouvre_fichier_sections(fichier_sections_);
    dialogue_feuilles->lit_dans(&fichier_sections_);
    // Nothing outside can have connected to this window's signals yet, so this first pass disables
    // the zoom and configuration buttons. showEvent repeats the test once the owner has done its
    // wiring.
    actualise_boutons();
}

void Tfenetre_Feuille::remplit_voies(const QStringList& voies) {
    // The list stays silent while it is emptied and refilled, so no slot reacts to a half-built
    // list or to the selection made below.
    QSignalBlocker b(dialogue_feuilles->list_voies);
    dialogue_feuilles->list_voies->clear();
    dialogue_feuilles->list_voies->addItems(voies);
    // Gives a non-empty list a current road; an empty one keeps index -1.
    if (dialogue_feuilles->list_voies->currentIndex() < 0 && dialogue_feuilles->list_voies->count() > 0)
        dialogue_feuilles->list_voies->setCurrentIndex(0);
}

void Tfenetre_Feuille::permet_nouvelle(bool permise) { bouton_nouvelle->setVisible(permise); }

void Tfenetre_Feuille::montre_outils() {
    bouton_ouvrir->show();
    show();
}

bool Tfenetre_Feuille::prepare_numero_suivant() { return dialogue_feuilles && dialogue_feuilles->fiction_feuille(2); }

// The flag is raised before the work, so a second call, even one made while the first is running,
// returns at once and terminee() goes out a single time.
void Tfenetre_Feuille::termine() {
    if (termine_) return;
    termine_ = true;
    {
        // The wait cursor lasts for the inner block only and has ended when terminee() reaches its
        // receivers. By then the buffer is released and the file closed.
        waitcursor::Scope sablier;
        if (feuille_chargee) ::purge_tampon();
        etat_feuille.clear();
        ferme_fichier_sections(fichier_sections_);
    }
    emit terminee();
}

// Only releases: the end step (files, boxes, other windows) ran before, while
// the program was still running.
Tfenetre_Feuille::~Tfenetre_Feuille() = default;

void Tfenetre_Feuille::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    actualise_boutons();
}

// A button whose signal has no receiver is greyed. The reduce button is only ever disabled here:
// whether it may be enabled depends on the panel width, which tablette_redimensionnee and the
// enlarge button deal with.
void Tfenetre_Feuille::actualise_boutons() {
    const bool zoom = branche(&Tfenetre_Feuille::zoom_tablette_demande);
    bouton_zoom_plus->setEnabled(zoom);
    if (!zoom) Bouton_zoom_moins->setEnabled(false);
    bouton_config_saisie->setEnabled(branche(&Tfenetre_Feuille::config_saisie_demandee));
}

// The options hold bare pointers to this window and to its open file, so they must not outlive the
// strip. The operations build them afresh for each call.
OptionsSauvegarde Tfenetre_Feuille::options() {
    OptionsSauvegarde o;
    o.traces = traces_;
    o.suivi = this;
    o.fichier_ouvert = &fichier_sections_;
    return o;
}

// A close request is refused unless etat_sortie is 2, the value the main window's Quit entry sets.
// On acceptance the end step runs first, and the delete-on-close attribute set here makes Qt
// delete the strip once the close has gone through.
void Tfenetre_Feuille::closeEvent(QCloseEvent* e) {
    if (etat_sortie == 2) {
        termine();
        setAttribute(Qt::WA_DeleteOnClose);
        e->accept();
    } else {
        e->ignore();
    }
}

// Single way to run a dialog from the strip: the replacement function answers when one was given,
// otherwise exec() does. Both must return QDialog codes, as callers compare the result with
// Accepted.
int Tfenetre_Feuille::execute(QDialog& d) {
    return execute_ ? execute_(d) : d.exec();
}

void Tfenetre_Feuille::purge_tampon() { ::purge_tampon(); }

bool Tfenetre_Feuille::SAUVEGARDE(const QString& operation) {
    OptionsSauvegarde o = options();
    // Without trace operations this is false. It also guards the point count below, which
    // dereferences traces_ only during a capture and is 0 otherwise.
    o.capture_gps = traces_ && traces_->capture_gps();
    o.fuseau = coord_utm.fuseau;
    o.nb_points_gps = o.capture_gps ? traces_->nb_points() : 0;
    return ::SAUVEGARDE(operation, o);
}

// Sets the title and opens or locks the dialog's fields for the operation. The choice rests on the
// exact operation text, so the strings here and those the callers store in etat_feuille must
// change together.
void Tfenetre_Feuille::prepare_dialogue(const QString& op) {
    auto* d = dialogue_feuilles;
    const bool nouvelle = op == QStringLiteral("Nouvelle"), ouvrir = op == QStringLiteral("Ouvrir"),
               renommer = op == QStringLiteral("Renommer"), couper = op == QStringLiteral("Couper en deux");
    if (nouvelle) d->setWindowTitle(QStringLiteral("Nouvelle feuille"));
    if (ouvrir) d->setWindowTitle(QStringLiteral("Ouvrir feuille"));
    if (renommer)
        d->setWindowTitle(QStringLiteral("Renommer feuille Voie : ") + d->list_voies->currentText() + " " +
                          d->LISTE_SITUATIONS->currentText());
    if (couper) d->setWindowTitle(QStringLiteral("Couper feuille en deux feuilles"));
    d->bouton_conseil->setVisible(nouvelle);
    d->Bouton_simulation_creation->setVisible(nouvelle || renommer);
    d->groupe_coupure->setVisible(couper);
    // A rename leaves the list's enabled state as it finds it; the other operations set it.
    if (!renommer) d->list_voies->setEnabled(nouvelle || ouvrir);
    d->voies_modifiables(nouvelle || renommer);
    d->LISTE_SITUATIONS->setEnabled(nouvelle || renommer);
    // Index 2 is the third situation added by the constructor, "Bidirectionnelle".
    if (nouvelle) d->LISTE_SITUATIONS->setCurrentIndex(2);
    d->liste_sens->setEnabled(nouvelle);
    d->Edit_pk_debut->setEnabled(nouvelle || renommer);
    d->Edit_pk_fin->setEnabled(nouvelle);
    // A new or opened sheet starts with empty PK fields. Renaming and cutting keep what the fields
    // hold.
    if (nouvelle || ouvrir) {
        d->Edit_pk_debut->clear();
        d->Edit_pk_fin->clear();
    }
    d->Edit_pr_debut->setEnabled(nouvelle);
    d->Edit_inter_pr_debut->setEnabled(nouvelle);
}

// Builds a new sheet from the dialog's entries. The buffer is emptied first and filled only once
// the numbers are accepted and the built sections pass the refusal test, so each failure on the
// way leaves through annule.
bool Tfenetre_Feuille::NOUVELLE() {
    etat_feuille = QStringLiteral("Nouvelle");
    alloue_feuille_sections(0);
    prepare_dialogue(etat_feuille);
    // Common way out for a cancel or a refusal: operation name cleared, buffer purged, false
    // returned.
    auto annule = [] {
        etat_feuille.clear();
        ::purge_tampon();
        return false;
    };
    if (execute(*dialogue_feuilles) != QDialog::Accepted) return annule();
    auto* d = dialogue_feuilles;
    QString refus_entier;
    const auto pr = entier_saisi(d->Edit_pr_debut->text(), kEntierSaisiPrMin, kEntierSaisiPrMax, &refus_entier);
    // The second number is read only when the first was accepted. An empty inter therefore covers
    // a refusal of either one, refus_entier holds the message of the field that failed, and past
    // the test below both values can be dereferenced.
    const auto inter = pr ? entier_saisi(d->Edit_inter_pr_debut->text(), kEntierSaisiPrMin, kEntierSaisiPrMax, &refus_entier)
                          : std::nullopt;
    if (!inter) {
        msg::error(refus_entier);
        return annule();
    }
    const auto f = construit_nouvelle_feuille(cp1252::encode(d->voie()), std::string(donnees_feuilles.numero_feuille.view()),
                                              d->LISTE_SITUATIONS->currentIndex(), static_cast<std::uint8_t>(d->liste_sens->currentIndex()),
                                              static_cast<std::int16_t>(*pr), static_cast<std::int16_t>(*inter),
                                              static_cast<double>(donnees_feuilles.section_debut.pk_debut));
    // Reads the first built section, so the construction has to return at least one.
    const QString refus = refus_nouvelle_feuille(f[0].sens, f[0].pr);
    if (!refus.isEmpty()) {
        msg::warning(refus);
        return annule();
    }
    // The buffer is resized before the copy because it was allocated for 0 sections above. The
    // copy shifts by one: with three sections, f[0] goes to slot 1 and f[2] to slot 3, slot 0
    // being left alone.
    alloue_feuille_sections(static_cast<std::int32_t>(f.size()));
    for (size_t i = 0; i < f.size(); ++i) feuille_sections[i + 1] = f[i];
    return true;
}

bool Tfenetre_Feuille::OUVRIR() {
    etat_feuille = QStringLiteral("Ouvrir");
    alloue_feuille_sections(0);
    prepare_dialogue(etat_feuille);
    // The dialog itself loads the chosen sheet into the buffer, so an acceptance that leaves no
    // section there is treated as a cancel.
    if (execute(*dialogue_feuilles) != QDialog::Accepted || nb_sections < 1) {
        etat_feuille.clear();
        ::purge_tampon();
        return false;
    }
    arrondit_pk_tampon();
    return true;
}

// Gives the loaded sheet another road, situation or start PK. The dialog shares the global buffer,
// so the sheet is copied beforehand and put back whatever the answer; after a cancel the dialog's
// fields are put back too.
bool Tfenetre_Feuille::RENOMMER() {
    if (!feuille_chargee || nb_sections < 1) return false;
    dialogue_feuilles->suit_feuille_chargee();
    etat_feuille = QStringLiteral("Renommer");
    // Slot 0 is copied along with the sections: 3 sections make 4 elements, which is why the
    // buffer must hold nb + 1 before the copy back.
    const std::vector<Tsection> copie(feuille_sections.begin(), feuille_sections.begin() + nb_sections + 1);
    const std::int32_t nb = nb_sections;
    auto* d = dialogue_feuilles;
    // The values to restore on a cancel are read after suit_feuille_chargee, so that they follow
    // the loaded sheet, and before prepare_dialogue changes the fields.
    donnees_feuilles.indice_voie_renommee = d->list_voies->currentIndex();
    donnees_feuilles.pk_debut_renomme = d->Edit_pk_debut->text();
    const int situation = d->LISTE_SITUATIONS->currentIndex();
    const QString fin = d->Edit_pk_fin->text();
    const int indice_voie = d->list_voies->currentIndex();
    prepare_dialogue(etat_feuille);
    const bool ok = execute(*d) == QDialog::Accepted;
    // The dialog may have listed other sheets: the loaded one is put back as it was.
    if (!feuille_chargee || static_cast<std::int32_t>(feuille_sections.size()) < nb + 1) alloue_feuille_sections(nb);
    std::copy(copie.begin(), copie.end(), feuille_sections.begin());
    nb_sections = nb;
    feuille_chargee = true;
    if (!ok) {
        etat_feuille.clear();
        {
            // Choosing the former road again must not set off the list's own reactions; the
            // blocker ends with this block.
            QSignalBlocker b(d->list_voies);
            d->list_voies->setCurrentIndex(indice_voie);
        }
        d->LISTE_SITUATIONS->setCurrentIndex(situation);
        d->Edit_pk_debut->setText(donnees_feuilles.pk_debut_renomme);
        d->Edit_pk_fin->setText(fin);
        return false;
    }
    QString refus;
    const auto pk = entier_saisi(d->Edit_pk_debut->text(), kEntierSaisiPkMin, kEntierSaisiPkMax, &refus);
    if (!pk) {
        msg::error(refus);
        etat_feuille.clear();
        return false;
    }
    // The PK is typed as a whole number of thousandths: 12500 becomes 12.5.
    const double debut = static_cast<double>(*pk) / 1000.0;
    const bool fait = renomme_feuille(d->voie(), std::string(donnees_feuilles.numero_feuille.view()), d->LISTE_SITUATIONS->currentIndex(),
                                      debut, fichier_sections_.path(), false, options());
    // The buffer is released here only after success; otherwise this method leaves the sheet in
    // it.
    if (fait) ::purge_tampon();
    return fait;
}

bool Tfenetre_Feuille::EFFACER() {
    if (!feuille_chargee || nb_sections < 1) return false;
    dialogue_feuilles->suit_feuille_chargee();
    etat_feuille = QStringLiteral("Effacer");
    auto* d = dialogue_feuilles;
    // The list may have no current line; the question then simply lacks that part.
    const QString ligne = d->Liste_feuilles->currentItem() ? d->Liste_feuilles->currentItem()->text() : QString();
    if (!msg::confirm(QStringLiteral("Supprimer feuille Voie : ") + d->list_voies->currentText() + " " +
                      d->LISTE_SITUATIONS->currentText() + " " + ligne + "\r\rVoulez vous continuer?")) {
        etat_feuille.clear();
        return false;
    }
    const bool fait = efface_feuille(fichier_sections_.path(), options());
    if (fait) ::purge_tampon();
    return fait;
}

bool Tfenetre_Feuille::COUPER_EN_DEUX() {
    if (!feuille_chargee || nb_sections < 1) return false;
    // The dialog shows, and numbers the second part from, the sheet that is cut.
    dialogue_feuilles->suit_feuille_chargee();
    etat_feuille = QStringLiteral("Couper en deux");
    prepare_dialogue(etat_feuille);
    if (execute(*dialogue_feuilles) != QDialog::Accepted) {
        etat_feuille.clear();
        return false;
    }
    QString refus;
    const auto pk = entier_saisi(dialogue_feuilles->Edit_pk_coupure->text(), kEntierSaisiPkMin, kEntierSaisiPkMax, &refus);
    if (!pk) {
        msg::error(refus);
        etat_feuille.clear();
        return false;
    }
    const double coupure = static_cast<double>(*pk) / 1000.0;
    // Must come before the cut: it prepares in donnees_feuilles the number that the second part
    // receives on the next call. Without a free number the cut is given up.
    if (!dialogue_feuilles->fiction_feuille(2)) return false;
    const bool fait = coupe_feuille_en_deux(coupure, std::string(donnees_feuilles.numero_feuille.view()),
                                            fichier_sections_.path(), options());
    if (fait) ::purge_tampon();
    return fait;
}

bool Tfenetre_Feuille::modifier_sectionnement_PR() {
    if (!feuille_chargee || nb_sections < 1) return false;
    etat_feuille = QStringLiteral("Modifier sectionnement PR");
    // Uses its own dialog, filled from the loaded sheet and from the direction of its first
    // section, hence the test above that at least one section exists.
    Tdialogue_modifier_section_PR d(this);
    d.remplit(remplit_grille_pr(), feuille_sections[1].sens);
    if (execute(d) != QDialog::Accepted) {
        etat_feuille.clear();
        return false;
    }
    const bool fait = SAUVEGARDE(etat_feuille);
    if (fait) ::purge_tampon();
    return fait;
}

void Tfenetre_Feuille::avertissement_batterie() {
    const batterie::Etat e = batterie::lit_etat();
    if (!e.sur_secteur)
        msg::warning(QStringLiteral("Vous êtes sur batterie, il reste ") + QString::number(e.pourcentage) + QStringLiteral(" %"));
}

void Tfenetre_Feuille::bouton_nouvelleClick() {
    if (NOUVELLE()) {
        // Set before the signal, so that receivers find the first section current. The battery
        // warning waits until the signal has been emitted.
        section_courante = 1;
        emit feuille_nouvelle();
        avertissement_batterie();
    } else {
        emit remise_a_zero_demandee();
    }
}

// When called from the schema, the two buttons are hidden and a successful opening returns without
// feuille_ouverte() or the battery warning. A failure asks for the reset in both cases.
void Tfenetre_Feuille::bouton_ouvrirClick(bool depuis_schema) {
    if (depuis_schema) {
        dialogue_feuilles->BitBtn_coller_feuille_precedente->hide();
        dialogue_feuilles->BitBtn_zoom_debut_feuille->hide();
    }
    if (OUVRIR()) {
        section_courante = 1;
        if (depuis_schema) return;
        emit feuille_ouverte();
        avertissement_batterie();
    } else {
        emit remise_a_zero_demandee();
    }
}

void Tfenetre_Feuille::suit_feuille_choisie() {
    if (!feuille_chargee || nb_sections < 1) return;
    // As after its opening here: the sheets dialog stands on it and the
    // recording window takes its road and its first section.
    dialogue_feuilles->suit_feuille_chargee();
    dialogue_feuilles->annonce_voies();
    section_courante = 1;
    emit feuille_ouverte();
}

void Tfenetre_Feuille::bouton_zoom_plusClick() {
    if (!branche(&Tfenetre_Feuille::zoom_tablette_demande)) return;
    // The factors 10/9 and 9/10 undo each other: a panel 288 wide grows to 320 and one reduction
    // brings it back to 288.
    emit zoom_tablette_demande(10.0 / 9.0);
    Bouton_zoom_moins->setEnabled(true);
}

void Tfenetre_Feuille::Bouton_zoom_moinsClick() {
    if (!branche(&Tfenetre_Feuille::zoom_tablette_demande)) return;
    emit zoom_tablette_demande(9.0 / 10.0);
}

void Tfenetre_Feuille::tablette_redimensionnee(double largeur) {
    // Strict comparison: at exactly 288 the reduction is off, at 320 it is on.
    Bouton_zoom_moins->setEnabled(largeur > kLargeurMiniTablette);
}

void Tfenetre_Feuille::bouton_config_saisieClick() { emit config_saisie_demandee(); }
