/*
 * Lists a road's sheets out of the open sections file and, depending on etat_feuille, loads the
 * highlighted sheet or works out the number, start and end of a sheet to create or rename. A road
 * change searches the file and refills the list; a change of line then loads that sheet into the
 * shared buffer feuille_sections and copies it to the fields. Results stay in globals such as
 * donnees_feuilles, and other windows are told by signals. OK is enabled once a sheet is loaded or
 * a start or cut point is accepted. Code that moves the list's selection blocks its signals, since
 * an unblocked change loads a sheet.
 */
#include "core/d_feuill.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/u_nom_voie.h"
#include "core/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"

namespace {
QString metres6(double km) { return QString::number(num::Round(km * 1000.0)).rightJustified(6, ' '); }
} // namespace

// The list's model signals its reset while QWidget's destructor deletes the
// children, when this dialog is no longer one: its handlers are cut first.
Tdialogue_feuilles::~Tdialogue_feuilles() { Liste_feuilles->model()->disconnect(this); }

// The signals are connected last, once the widgets exist and hold their first values, so that
// filling them here runs no handler.
Tdialogue_feuilles::Tdialogue_feuilles(QWidget* parent) : QDialog(parent) {
    resize(594, 413);
    auto* l = new QVBoxLayout(this);
    auto* ident = new QGroupBox(QStringLiteral("Identification voie"), this);
    auto* fi = new QFormLayout(ident);
    list_voies = new QComboBox(ident);
    voies_modifiables(true);
    LISTE_SITUATIONS = new QComboBox(ident);
    liste_sens = new QComboBox(ident);
    // The order counts: montre_feuille_chargee uses the record's sens directly as the index, 0 for
    // "Plus" and 1 for "Moins".
    liste_sens->addItems({QStringLiteral("Plus"), QStringLiteral("Moins")});
    fi->addRow(QStringLiteral("Nom  :"), list_voies);
    fi->addRow(QStringLiteral("Situation"), LISTE_SITUATIONS);
    fi->addRow(QStringLiteral("Sens :"), liste_sens);
    l->addWidget(ident);
    l->addWidget(new QLabel(QStringLiteral("réseau :"), this));

    auto* debut = new QGroupBox(QStringLiteral("Début feuille"), this);
    debut->setStyleSheet(QStringLiteral("QGroupBox { background: #ffffe0 }"));
    auto* fd = new QFormLayout(debut);
    Edit_pr_debut = new QLineEdit(QStringLiteral("0"), debut);
    Edit_pr_debut->setMaxLength(3);
    Edit_inter_pr_debut = new QLineEdit(QStringLiteral("0"), debut);
    Edit_inter_pr_debut->setMaxLength(5);
    Edit_pk_debut = new QLineEdit(debut);
    Edit_pk_debut->setMaxLength(6);
    Edit_pk_fin = new QLineEdit(debut);
    Edit_pk_fin->setMaxLength(6);
    Edit_pk_fin->hide();
    fd->addRow(QStringLiteral("PR :"), Edit_pr_debut);
    fd->addRow(QStringLiteral("Inter PR :"), Edit_inter_pr_debut);
    fd->addRow(QStringLiteral("PK :"), Edit_pk_debut);
    fd->addRow(QStringLiteral("Mètres"), Edit_pk_fin);
    bouton_conseil = new QPushButton(QStringLiteral("Automatique"), debut);
    Bouton_simulation_creation = new QPushButton(QStringLiteral("Manuel"), debut);
    Bouton_simulation_creation->setToolTip(QStringLiteral("OBLIGATOIRE :Tente de construire feuille "));
    fd->addRow(bouton_conseil, Bouton_simulation_creation);
    Label_derniere_saisie = new QLabel(debut);
    fd->addRow(QStringLiteral("Date dernière saisie :"), Label_derniere_saisie);
    l->addWidget(debut);

    auto* liste = new QGroupBox(QStringLiteral("Liste feuilles"), this);
    auto* ll = new QVBoxLayout(liste);
    Liste_feuilles = new QListWidget(liste);
    Liste_feuilles->setFont(QFont(QStringLiteral("Liberation Mono")));
    ll->addWidget(Liste_feuilles);
    auto* lb = new QHBoxLayout;
    BitBtn_coller_feuille_precedente = new QPushButton(QStringLiteral("Coller à la précédente"), liste);
    BitBtn_zoom_debut_feuille = new QPushButton(QStringLiteral("Zoom + début feuille"), liste);
    BitBtn_coller_feuille_precedente->setEnabled(false);
    BitBtn_zoom_debut_feuille->setEnabled(false);
    lb->addWidget(BitBtn_coller_feuille_precedente);
    lb->addWidget(BitBtn_zoom_debut_feuille);
    ll->addLayout(lb);
    l->addWidget(liste);

    groupe_coupure = new QGroupBox(QStringLiteral("Point de coupure"), this);
    auto* fc = new QFormLayout(groupe_coupure);
    Edit_pk_coupure = new QLineEdit(groupe_coupure);
    Edit_pk_coupure->setMaxLength(6);
    fc->addRow(QStringLiteral("PK coupure :"), Edit_pk_coupure);
    Bouton_simulation_coupure = new QPushButton(QStringLiteral("&Simulation"), groupe_coupure);
    Bouton_simulation_coupure->setToolTip(QStringLiteral("OBLIGATOIRE : Vérifie point de coupure"));
    fc->addRow(QStringLiteral("Mètres"), Bouton_simulation_coupure);
    l->addWidget(groupe_coupure);

    bouton_ok = new QPushButton(QStringLiteral("OK"), this);
    l->addWidget(bouton_ok);

    connect(list_voies, &QComboBox::currentIndexChanged, this, [this] { list_voiesChange(false); });
    // Any change of line not blocked by the code counts as the user's choice: the sheet is loaded
    // and, if the zoom map is visible, coloured and drawn.
    connect(Liste_feuilles, &QListWidget::currentRowChanged, this, [this] { Liste_feuillesChange(true); });
    // The road change highlights the first line without loading it: a click
    // on the highlighted line loads it too (a road of one sheet has no other).
    connect(Liste_feuilles, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A click that moves the selection has already loaded the sheet through currentRowChanged,
        // so the row equals ligne_chargee_ here and the file is not read twice.
        if (Liste_feuilles->row(item) != ligne_chargee_) Liste_feuillesChange(true);
    });
    // These signals come from the model, which a QSignalBlocker on the list widget does not
    // silence. The loaded line is therefore forgotten at every refill, even in the blocked
    // sections, and a row number kept from an older listing cannot make a click look already
    // handled.
    auto oublie = [this] { ligne_chargee_ = -1; };
    connect(Liste_feuilles->model(), &QAbstractItemModel::modelReset, this, oublie);
    connect(Liste_feuilles->model(), &QAbstractItemModel::rowsRemoved, this, oublie);
    connect(Liste_feuilles->model(), &QAbstractItemModel::rowsInserted, this, oublie);
    connect(bouton_conseil, &QPushButton::clicked, this, &Tdialogue_feuilles::Bouton_conseilClick);
    connect(Bouton_simulation_creation, &QPushButton::clicked, this, &Tdialogue_feuilles::Bouton_simulation_creationClick);
    connect(Bouton_simulation_coupure, &QPushButton::clicked, this, &Tdialogue_feuilles::Bouton_simulation_coupureClick);
    connect(bouton_ok, &QPushButton::clicked, this, &Tdialogue_feuilles::bouton_okclick);
    connect(BitBtn_coller_feuille_precedente, &QPushButton::clicked, this, &Tdialogue_feuilles::BitBtn_coller_feuille_precedenteClick);
    connect(BitBtn_zoom_debut_feuille, &QPushButton::clicked, this, &Tdialogue_feuilles::BitBtn_zoom_debut_feuilleClick);
    // Every edit of the start must be followed by "Manuel" or "Automatique".
    for (QLineEdit* e : {Edit_pr_debut, Edit_inter_pr_debut, Edit_pk_debut, Edit_pk_fin})
        connect(e, &QLineEdit::textEdited, this, [this] { bouton_ok->setEnabled(false); });
}

QString Tdialogue_feuilles::voie() const { return nom_voie(list_voies->currentText()); }

void Tdialogue_feuilles::voies_modifiables(bool modifiable) {
    // A combo box that becomes editable gets a new edit: its limit is set again.
    list_voies->setEditable(modifiable);
    // lineEdit() is null while the combo box is not editable, hence the test.
    if (modifiable) list_voies->lineEdit()->setMaxLength(kLongueurNomVoie);
}

// The list is read again at each showing, before the dialog appears. With a line still selected in
// the "Ouvrir" state, list_voiesChange may load its sheet and enable OK again.
void Tdialogue_feuilles::showEvent(QShowEvent* e) {
    move(width() / 2, 0);
    bouton_ok->setEnabled(false);
    list_voiesChange(false);
    QDialog::showEvent(e);
}

void Tdialogue_feuilles::closeEvent(QCloseEvent* e) {
    emit zoom_a_adapter();
    QDialog::closeEvent(e);
}

// Refills the list and tries to stay on the same row number. With row 2 selected, a road of five
// sheets gets row 2 selected and its sheet loaded; a road of two gets row 0 highlighted only, and
// OK stays disabled until a sheet is loaded.
void Tdialogue_feuilles::list_voiesChange(bool avec_sender) {
    bouton_ok->setEnabled(false);
    // Read before the refill, which clears the list and with it the current row.
    const int memorisee = Liste_feuilles->currentRow();
    Bouton_choix_feuilleClick(avec_sender);
    if (memorisee >= 0 && memorisee < Liste_feuilles->count()) {
        QSignalBlocker b(Liste_feuilles);
        Liste_feuilles->setCurrentRow(memorisee);
        // The row was set with signals blocked, so the load is called by hand; false keeps it from
        // colouring or drawing anything.
        Liste_feuillesChange(false);
    } else if (Liste_feuilles->count() > 0) {
        QSignalBlocker b(Liste_feuilles);
        Liste_feuilles->setCurrentRow(0);
    }
}

// Gives the callers a closed file in place of a null pointer, so they can test isOpen() and size()
// without checking fichier_ first.
RecordFile& Tdialogue_feuilles::fichier() const {
    static RecordFile ferme(Tsection::kSize); // never opened: nothing to list
    return fichier_ ? *fichier_ : ferme;
}

// Searches the file for the road, then lists its sheets. The list is left untouched when the file
// is closed or empty. With avec_sender the first sheet is loaded as well; otherwise it is only
// highlighted.
void Tdialogue_feuilles::Bouton_choix_feuilleClick(bool avec_sender) {
    if (!fichier().isOpen() || fichier().size() == 0) return;
    QSignalBlocker b(Liste_feuilles);
    Liste_feuilles->clear();
    const std::string v = cp1252::encode(voie());
    t_fonctions_procedures{}.recherche_voie(fichier(), std::string_view(v));
    // Only opening needs a road that already has sections; in the other states a road without any
    // is acceptable and simply lists nothing.
    if (etat_feuille == QStringLiteral("Ouvrir") && enreg_section.voie.view() != v) {
        msg::warning(QStringLiteral("Voie sans sections"));
        // Removing the item and selecting the first would each emit currentIndexChanged and enter
        // list_voiesChange again from inside this call.
        QSignalBlocker bv(list_voies);
        list_voies->removeItem(list_voies->currentIndex());
        list_voies->setCurrentIndex(0);
        return;
    }
    // Must directly follow the search, because it starts from the position the search left in the
    // file.
    lit_le_fichier();
    if (Liste_feuilles->count() > 0) Liste_feuilles->setCurrentRow(0);
    Liste_feuilles->setEnabled(true);
    if (avec_sender) Liste_feuillesChange(true);
}

// Appends the road's lines without clearing the list, so callers clear it first. The leading ::
// calls the free function of the same name, not this method.
void Tdialogue_feuilles::lit_le_fichier() {
    // One record back from where recherche_voie stopped: position 13 gives index 12, and position
    // 0 stays at 0 instead of going negative.
    indice_debut_voie = static_cast<std::int32_t>(std::max<std::int64_t>(0, fichier().position() - 1));
    const std::string v = cp1252::encode(voie());
    const ListeVoie l = ::lit_le_fichier(fichier(), v, indice_debut_voie);
    nb_enregistrements_voie = l.nb_enregistrements;
    // For a road without records, section_debut and section_fin keep their earlier contents. Read
    // them as the road's own only when nb_enregistrements_voie is at least 1.
    if (l.nb_enregistrements > 0) {
        donnees_feuilles.section_debut = l.premier;
        donnees_feuilles.section_fin = l.dernier;
    }
    Liste_feuilles->addItems(l.lignes);
}

// Loads the sheet of the current line, in the "Ouvrir" state only. The two buttons are disabled
// first, so that every early return below leaves them off.
void Tdialogue_feuilles::Liste_feuillesChange(bool avec_sender) {
    if (etat_feuille != QStringLiteral("Ouvrir") || Liste_feuilles->count() == 0 || !Liste_feuilles->currentItem()) return;
    BitBtn_coller_feuille_precedente->setEnabled(false);
    BitBtn_zoom_debut_feuille->setEnabled(false);
    const QString ligne = Liste_feuilles->currentItem()->text();
    // The sheet number is the two characters at offset 12 of the line. suit_feuille_chargee cuts
    // the same two, so a change in the line's layout must reach both places.
    const std::string numero = ligne.mid(12, 2).toStdString();
    if (fichier().size() == 0) {
        Liste_feuilles->clear();
        msg::show(msg::Icon::Confirmation, QStringLiteral("Répertoire vide"));
        return;
    }
    if (!charge_feuille(fichier(), cp1252::encode(voie()), numero, indice_debut_voie)) return;
    montre_feuille_chargee();
    // The buffer is used from index 1: the sheet's first section is at 1 and its last at
    // nb_sections.
    const Tsection& d = feuille_sections[1];
    if (avec_sender && zoom_visible()) {
        emit feuille_a_colorer(d);
        emit section_a_dessiner(d);
        // The first line has no previous sheet to be joined to.
        BitBtn_coller_feuille_precedente->setEnabled(Liste_feuilles->currentRow() > 0);
        BitBtn_zoom_debut_feuille->setEnabled(true);
    }
}

// Requires the sheet in the buffer and its line already selected, since the current row is
// recorded as the loaded one.
void Tdialogue_feuilles::montre_feuille_chargee() {
    ligne_chargee_ = Liste_feuilles->currentRow();
    section_courante = 1;
    const Tsection& d = feuille_sections[1];
    const std::string date = d.date_releve.str();
    // Six characters are cut in pairs and "20" is put before the last: "150321" shows as
    // "15/03/2021". Any other length empties the label.
    Label_derniere_saisie->setText(date.size() == 6 ? QString::fromStdString(date.substr(0, 2) + "/" + date.substr(2, 2) + "/20" + date.substr(4, 2))
                                                    : QString());
    // The code is a digit character and the index starts at 0, so '1' selects the first situation.
    LISTE_SITUATIONS->setCurrentIndex(d.code(1) - '1');
    liste_sens->setCurrentIndex(d.sens);
    // setText does not emit textEdited, so filling the edits here does not trigger the handler
    // that disables OK.
    Edit_pk_debut->setText(metres6(d.pk_debut));
    Edit_pr_debut->setText(QString::number(d.pr));
    Edit_inter_pr_debut->setText(QString::number(d.abscisse_pr));
    Edit_pk_fin->setText(metres6(feuille_sections[static_cast<size_t>(nb_sections)].pk_fin));
    bouton_ok->setEnabled(true);
}

// Finds the buffer's sheet by road and number instead of loading it. The road is selected, its
// sheets are listed, then the line with the same number is looked for.
bool Tdialogue_feuilles::suit_feuille_chargee() {
    if (!feuille_chargee || nb_sections < 1 || !fichier().isOpen() || fichier().size() == 0) return false;
    const Tsection premier = feuille_sections[1];
    const std::string route(premier.voie.view()), numero(premier.numero_feuille.view());
    int i = 0;
    while (i < list_voies->count() && nom_voie_enregistre(list_voies->itemText(i)) != route) ++i;
    {
        // An unblocked change of road would run list_voiesChange, which can load another sheet
        // over the one in the buffer.
        QSignalBlocker b(list_voies);
        // After the append, i is the index of the new item, so the selection below works in both
        // cases.
        if (i == list_voies->count()) list_voies->addItem(cp1252::decode(route));
        list_voies->setCurrentIndex(i);
    }
    Bouton_choix_feuilleClick(false);
    int ligne = 0;
    while (ligne < Liste_feuilles->count() && Liste_feuilles->item(ligne)->text().mid(12, 2).toStdString() != numero) ++ligne;
    // Also reached when the listing is empty, for both are then 0.
    if (ligne == Liste_feuilles->count()) return false;
    {
        QSignalBlocker b(Liste_feuilles);
        Liste_feuilles->setCurrentRow(ligne);
    }
    // The listing left the road's first and last records where the opened
    // sheet's are kept: the sheet's own again, as its opening leaves them.
    note_feuille_chargee();
    // After the row has been selected, because it stores that row in ligne_chargee_.
    montre_feuille_chargee();
    BitBtn_coller_feuille_precedente->setEnabled(zoom_visible() && ligne > 0);
    BitBtn_zoom_debut_feuille->setEnabled(zoom_visible());
    return true;
}

// Makes a typed road an item of the list, in the form voie() gives, and selects it. Signals are
// blocked so that the selection does not relist the sheets in the middle of a creation; an empty
// name adds nothing.
void Tdialogue_feuilles::ajoute_voie_saisie() {
    const QString v = voie();
    if (v.isEmpty()) return;
    int i = list_voies->findText(v);
    QSignalBlocker b(list_voies);
    if (i < 0) {
        list_voies->addItem(v);
        i = list_voies->count() - 1;
    }
    list_voies->setCurrentIndex(i);
}

// Checks the two PR fields, relists the road and derives the number from the lines listed. Callers
// clear the list beforehand: with no file open nothing is cleared here, and leftover lines would
// count as sheets of the road.
bool Tdialogue_feuilles::fiction_feuille(int mode) {
    QString refus;
    const auto pr = entier_saisi(Edit_pr_debut->text(), kEntierSaisiPrMin, kEntierSaisiPrMax, &refus);
    // Read only if the PR was accepted, so refus keeps the first refusal and the single test on
    // inter covers both fields.
    const auto inter = pr ? entier_saisi(Edit_inter_pr_debut->text(), kEntierSaisiPrMin, kEntierSaisiPrMax, &refus) : std::nullopt;
    if (!inter) {
        msg::error(refus);
        return false;
    }
    Edit_pr_debut->setText(QString::number(std::max<std::int64_t>(0, *pr)));
    Edit_inter_pr_debut->setText(QString::number(*inter));
    nb_enregistrements_voie = 0;
    // Blanked so that a name left by an earlier search cannot pass the comparison below.
    enreg_section.voie.assign(" ");
    if (mode != 2 && fichier().isOpen() && fichier().size() > 0) {
        const std::string v = cp1252::encode(voie());
        t_fonctions_procedures{}.recherche_voie(fichier(), std::string_view(v));
        QSignalBlocker b(Liste_feuilles);
        Liste_feuilles->clear();
        if (enreg_section.voie.view() == v) lit_le_fichier();
    }
    QStringList lignes;
    for (int i = 0; i < Liste_feuilles->count(); ++i) lignes << Liste_feuilles->item(i)->text();
    const auto n = prochain_numero(lignes);
    if (!n) {
        msg::error(message_feuilles_pleines());
        return false;
    }
    donnees_feuilles.numero_feuille.assign(*n);
    return true;
}

// Fills the fields with a proposed start, then hands over to Bouton_simulation_creationClick,
// which reads them back and checks them as if they had been typed.
void Tdialogue_feuilles::Bouton_conseilClick() {
    Liste_feuilles->clear();
    bouton_ok->setEnabled(false);
    ajoute_voie_saisie();
    if (!fiction_feuille(0)) return;
    // section_fin is the road's last record only if the listing found one, so null is passed for a
    // road without records.
    const Proposition p = proposition_automatique(nb_enregistrements_voie >= 1 ? &donnees_feuilles.section_fin : nullptr);
    Edit_pk_debut->setText(nb_enregistrements_voie >= 1 ? QString::number(p.pk_metres).rightJustified(6, ' ') : QStringLiteral("000"));
    Edit_pr_debut->setText(QString::number(p.pr));
    Edit_inter_pr_debut->setText(QString::number(p.inter_pr));
    // 30000 metres matches the 30 km used by the simulation: a start of 12000 shows an end of
    // 42000.
    Edit_pk_fin->setText(QString::number(p.pk_metres + 30000).rightJustified(6, ' '));
    Bouton_simulation_creationClick();
}

// Turns the typed start into a project line at the end of the road's list, then enables OK
// according to VERIFIE_PK. Every refusal returns with OK still disabled.
void Tdialogue_feuilles::Bouton_simulation_creationClick() {
    {
        QSignalBlocker b(Liste_feuilles);
        Liste_feuilles->clear();
    }
    bouton_ok->setEnabled(false);
    ajoute_voie_saisie();
    if (!fiction_feuille(0)) return;
    QString refus;
    const auto pk = entier_saisi(Edit_pk_debut->text(), kEntierSaisiPkMin, kEntierSaisiPkMax, &refus);
    if (!pk) {
        msg::error(refus);
        return;
    }
    // Metres become kilometres and a negative start becomes 0: 12500 gives 12.5.
    const double debut = std::max(0.0, static_cast<double>(*pk) / 1000.0);
    donnees_feuilles.section_debut.pk_debut = static_cast<float>(debut);
    Edit_pk_debut->setText(metres6(debut));
    // A renamed sheet keeps its length; any other gets 30 km, so a start at 12.5 ends at 42.5.
    const double fin = etat_feuille == QStringLiteral("Renommer") ? debut + donnees_feuilles.longueur_feuille : debut + 30.0;
    donnees_feuilles.section_fin.pk_fin = static_cast<float>(fin);
    Edit_pk_fin->setText(metres6(fin));
    // Same road and same start: OK is enabled without a project line or a check. The PK is
    // compared as text, so pk_debut_renomme must have the padded form of metres6.
    if (etat_feuille == QStringLiteral("Renommer") && list_voies->currentIndex() == donnees_feuilles.indice_voie_renommee &&
        Edit_pk_debut->text() == donnees_feuilles.pk_debut_renomme) {
        bouton_ok->setEnabled(true);
        Liste_feuilles->setEnabled(true);
        return;
    }
    QSignalBlocker b(Liste_feuilles);
    Liste_feuilles->addItem(ligne_projet(donnees_feuilles.numero_feuille.view(), debut, fin, Edit_pr_debut->text(),
                                         entier_saisi(Edit_inter_pr_debut->text(), kEntierSaisiPrMin, kEntierSaisiPrMax).value_or(0)));
    // VERIFIE_PK takes the current row as the line under test, so the project line must be
    // selected before the call.
    Liste_feuilles->setCurrentRow(Liste_feuilles->count() - 1);
    bouton_ok->setEnabled(VERIFIE_PK());
    Liste_feuilles->setEnabled(true);
}

bool Tdialogue_feuilles::VERIFIE_PK() {
    QStringList lignes;
    for (int i = 0; i < Liste_feuilles->count(); ++i) lignes << Liste_feuilles->item(i)->text();
    return ::VERIFIE_PK(lignes, Liste_feuilles->currentRow(), donnees_feuilles.section_debut.pk_debut,
                        donnees_feuilles.section_fin.pk_fin, voie());
}

// Accepts a cut only against the sheet in the buffer, from its first to its last section; without
// a sheet there are no bounds and OK stays disabled. A typed 25000 is tested as 25.0 km.
void Tdialogue_feuilles::Bouton_simulation_coupureClick() {
    bouton_ok->setEnabled(false);
    if (nb_sections < 1) return;
    QString refus;
    const auto pk = entier_saisi(Edit_pk_coupure->text(), kEntierSaisiPkMin, kEntierSaisiPkMax, &refus);
    if (!pk) {
        msg::error(refus);
        return;
    }
    const double coupure = static_cast<double>(*pk) / 1000.0;
    if (coupure_dans_feuille(coupure, feuille_sections[1], feuille_sections[static_cast<size_t>(nb_sections)]))
        bouton_ok->setEnabled(true);
    else
        msg::error(QStringLiteral("Point de coupure hors limites"));
}

void Tdialogue_feuilles::bouton_okclick() {
    if (etat_feuille == QStringLiteral("Renommer") || etat_feuille == QStringLiteral("Nouvelle")) {
        // The length is tested on the text as typed, the name on the form voie() returns. Opening
        // skips both tests.
        QString refus = refus_longueur_voie(list_voies->currentText());
        if (refus.isEmpty()) refus = refus_nom_voie(voie());
        if (!refus.isEmpty()) {
            msg::error(refus);
            return;
        }
    }
    // The signals go out before accept(), while the dialog is still open and its road selection is
    // the one being confirmed.
    if (nb_sections >= 1 && zoom_visible()) emit feuille_a_colorer(feuille_sections[1]);
    emit odometre_a_remettre();
    annonce_voies();
    feuille_chargee = true;
    accept();
}

// Sends the items, not the edit's text: a typed road that was never added is absent from the list.
void Tdialogue_feuilles::annonce_voies() {
    QStringList voies;
    for (int i = 0; i < list_voies->count(); ++i) voies << list_voies->itemText(i);
    emit voies_choisies(voies, list_voies->currentIndex());
}

void Tdialogue_feuilles::BitBtn_coller_feuille_precedenteClick() {
    const QString chemin = fichier().path();
    if (colle_feuille_precedente(chemin, cp1252::encode(voie()), donnees_feuilles.numero_feuille.view(), fichier_)) {
        emit sections_modifiees();
        QSignalBlocker b(Liste_feuilles);
        // Without a remembered row, list_voiesChange highlights the first line and loads nothing;
        // the load is then done below with colouring and drawing.
        Liste_feuilles->setCurrentRow(-1);
        list_voiesChange(false);
        // The joined sheet is loaded again, so that OK opens it as listed now.
        if (Liste_feuilles->currentRow() >= 0) Liste_feuillesChange(true);
    }
}

// The section is drawn even when the zoom map is hidden; only the zooming depends on its
// visibility.
void Tdialogue_feuilles::BitBtn_zoom_debut_feuilleClick() {
    if (nb_sections < 1) return;
    if (zoom_visible()) emit zoom_sur_feuille(feuille_sections[1]);
    emit section_a_dessiner(feuille_sections[1]);
}
