/*
 * Shows the reference points of a recorded sheet as an editable two-column grid and turns the
 * edited rows back into sections. Opening copies the shared buffer (feuille_sections, nb_sections)
 * into rows; saving checks the grid, rebuilds the sections from it, puts them in that buffer and
 * lets the sheet window save them. The enabled state of the save button doubles as the record of
 * unsaved changes, so code that alters the grid has to keep it right. Opening another sheet and
 * closing the dialog both pass through modifications_traitees() first.
 */
#include "core/d_table_pr_voie.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "platform/messages.h"

Tdialogue_table_pr_voie::Tdialogue_table_pr_voie(const QStringList& voies, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tables des PR"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    resize(232, 463);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* barre = new QWidget(this);
    barre->setAutoFillBackground(true);
    barre->setStyleSheet(QStringLiteral("background: #c0c0c0"));
    auto* lb = new QHBoxLayout(barre);
    lb->setContentsMargins(2, 2, 2, 2);
    auto bouton = [&](const QString& texte, const QString& aide) {
        auto* b = new QToolButton(barre);
        b->setText(texte);
        b->setToolTip(aide);
        lb->addWidget(b);
        return b;
    };
    bouton_ouvrir = bouton(QStringLiteral("O"), QStringLiteral("Ouvrir feuille"));
    Bouton_enregistre = bouton(QStringLiteral("S"), QStringLiteral("Sauvegarde feuille"));
    Bouton_enregistre->setStyleSheet(QStringLiteral("QToolButton:enabled { color: blue; font-weight: bold }"));
    bouton_copier = bouton(QStringLiteral("C"), QStringLiteral("Copie le tableau en mémoire"));
    bouton_coller = bouton(QStringLiteral("V"), QStringLiteral("Colle le tableau en mémoire"));
    bouton_info = bouton(QStringLiteral("i"), QStringLiteral("Début et fin de la feuille"));
    lb->addStretch();
    l->addWidget(barre);
    StringGrid_pr = new QTableWidget(1, 2, this);
    StringGrid_pr->verticalHeader()->hide();
    StringGrid_pr->setHorizontalHeaderLabels({QStringLiteral("PR"), QStringLiteral("Abscisse cumulée")});
    StringGrid_pr->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: #ffffe0 }"));
    StringGrid_pr->setColumnWidth(0, 85);
    StringGrid_pr->setColumnWidth(1, 108);
    StringGrid_pr->setEnabled(false);
    // Two filters are needed: the table itself receives the key presses, while mouse presses on
    // the cells go to its viewport.
    StringGrid_pr->installEventFilter(this);
    StringGrid_pr->viewport()->installEventFilter(this);
    l->addWidget(StringGrid_pr);
    PopupMenu_lignes = new QMenu(this);
    MenuItem_Inserer_ligne = PopupMenu_lignes->addAction(QStringLiteral("&Insérer ligne"));
    MenuItem_effacer_ligne = PopupMenu_lignes->addAction(QStringLiteral("&Effacer ligne"));
    for (QToolButton* b : {Bouton_enregistre, bouton_copier, bouton_coller}) b->setEnabled(false);

    fenetre_Feuille = new Tfenetre_Feuille(this);
    fenetre_Feuille->remplit_voies(voies);

    connect(bouton_ouvrir, &QToolButton::clicked, this, &Tdialogue_table_pr_voie::bouton_ouvrirClick);
    connect(Bouton_enregistre, &QToolButton::clicked, this, &Tdialogue_table_pr_voie::Bouton_enregistreClick);
    connect(bouton_copier, &QToolButton::clicked, this, &Tdialogue_table_pr_voie::bouton_copierClick);
    connect(bouton_coller, &QToolButton::clicked, this, &Tdialogue_table_pr_voie::bouton_collerClick);
    connect(bouton_info, &QToolButton::clicked, this, &Tdialogue_table_pr_voie::bouton_infoClick);
    connect(MenuItem_Inserer_ligne, &QAction::triggered, this, &Tdialogue_table_pr_voie::MenuItem_Inserer_ligneClick);
    connect(MenuItem_effacer_ligne, &QAction::triggered, this, &Tdialogue_table_pr_voie::MenuItem_effacer_ligneClick);
    // setItem() fires cellChanged as well, so remplissage_ tells the filling done by
    // montre_lignes() from an edit; without it, showing a sheet would count as a change.
    connect(StringGrid_pr, &QTableWidget::cellChanged, this, [this] {
        if (!remplissage_) Bouton_enregistre->setEnabled(true);
    });
}

Tdialogue_table_pr_voie::~Tdialogue_table_pr_voie() = default;

void Tdialogue_table_pr_voie::execute_dialogues_par(std::function<int(QDialog&)> execute) {
    fenetre_Feuille->execute_dialogues_par(std::move(execute));
}

// A cell without an item, as in a row just inserted, reads as an empty string, so each grid row
// gives exactly one entry.
std::vector<LignePr> Tdialogue_table_pr_voie::lignes() const {
    std::vector<LignePr> l;
    auto texte = [this](int r, int c) {
        const QTableWidgetItem* i = StringGrid_pr->item(r, c);
        return i ? i->text() : QString();
    };
    for (int r = 0; r < StringGrid_pr->rowCount(); ++r) l.push_back({texte(r, 0), texte(r, 1)});
    return l;
}

// Leaves the save button as it is, so the caller sets it according to whether the new rows are a
// change or a fresh start. The table owns the items it is given and deletes those they replace.
void Tdialogue_table_pr_voie::montre_lignes(const std::vector<LignePr>& l) {
    remplissage_ = true;
    StringGrid_pr->setRowCount(static_cast<int>(l.size()));
    for (size_t r = 0; r < l.size(); ++r) {
        StringGrid_pr->setItem(static_cast<int>(r), 0, new QTableWidgetItem(l[r].pr));
        StringGrid_pr->setItem(static_cast<int>(r), 1, new QTableWidgetItem(l[r].metres));
    }
    remplissage_ = false;
}

bool Tdialogue_table_pr_voie::verifie_valeurs() {
    std::vector<LignePr> l = lignes();
    // The leading :: is needed because this member hides the free function of the same name. The
    // check may alter l, hence the redisplay before the result is tested, on failure too.
    const FautePr f = ::verifie_valeurs(l, bornes);
    montre_lignes(l); // the ends a PR point fixes
    if (f.ok()) return true;
    StringGrid_pr->setCurrentCell(f.ligne, f.colonne);
    // The start of the message picks the icon, so rewording a message of the check can change how
    // it is shown.
    msg::show(f.message.startsWith(QStringLiteral("Erreur")) ? msg::Icon::Confirmation : msg::Icon::Warning, f.message);
    return false;
}

// An enabled save button means pending changes. Declining to save returns true and lets the caller
// go on; false comes back only when the user asked to save and the values fail the check. The
// check runs here first because Bouton_enregistreClick() returns nothing that would tell of it.
bool Tdialogue_table_pr_voie::modifications_traitees() {
    if (!Bouton_enregistre->isEnabled()) return true;
    if (!msg::confirm(QStringLiteral("Enregistrer les dernières modifications?"))) return true;
    if (!verifie_valeurs()) return false;
    Bouton_enregistreClick();
    return true;
}

void Tdialogue_table_pr_voie::bouton_ouvrirClick() {
    if (!modifications_traitees()) return;
    if (fenetre_Feuille->OUVRIR()) {
        StringGrid_pr->setEnabled(true);
        bouton_copier->setEnabled(true);
        // The buffer is used from index 1: with nb_sections = 3, entries 1, 2 and 3 are copied to
        // positions 0 to 2 of f.
        const std::vector<Tsection> f(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb_sections);
        montre_lignes(lignes_de_feuille(f));
        bornes = bornes_feuille(f);
        Bouton_enregistre->setEnabled(false);
    } else {
        bouton_copier->setEnabled(false);
        StringGrid_pr->setEnabled(false);
    }
    emit zoom_a_cacher();
}

void Tdialogue_table_pr_voie::Bouton_enregistreClick() {
    if (!feuille_chargee || nb_sections < 1 || !verifie_valeurs()) return;
    Bouton_enregistre->setEnabled(false);
    // Works on a copy, since the buffer is reallocated and overwritten below with a number of
    // sections that may differ.
    const std::vector<Tsection> f(feuille_sections.begin() + 1, feuille_sections.begin() + 1 + nb_sections);
    const ReconstructionPr r = reconstruit_feuille(f, lignes());
    if (!r.ok()) {
        msg::error(r.refus);
        Bouton_enregistre->setEnabled(true);
        return;
    }
    alloue_feuille_sections(static_cast<std::int32_t>(r.sections.size()));
    // From here the buffer holds the rebuilt sections, whether or not they are then saved: a
    // changed length or a "no" to the question skips SAUVEGARDE() only.
    for (size_t i = 0; i < r.sections.size(); ++i) feuille_sections[i + 1] = r.sections[i];
    if (!r.longueurs_egales()) {
        msg::error(message_difference(r));
    } else if (msg::confirm(question_sauvegarde(r))) {
        if (etat_feuille.isEmpty()) etat_feuille = QStringLiteral("Ouvrir");
        fenetre_Feuille->SAUVEGARDE(etat_feuille);
    }
    msg::warning(QStringLiteral("La table des PR doit être la même en Voie Lente et en Voie Rapide"));
}

void Tdialogue_table_pr_voie::bouton_copierClick() {
    if (!verifie_valeurs()) return;
    QString refus;
    if (!memoire_table.copie(lignes(), &refus)) {
        msg::warning(refus);
        return;
    }
    // Pasting opens up only after a successful copy. The copy lives in the dialog, so it is still
    // there after another sheet is opened.
    bouton_coller->setEnabled(true);
}

void Tdialogue_table_pr_voie::bouton_collerClick() {
    if (!verifie_valeurs()) return;
    const QString refus = memoire_table.refus_collage(lignes());
    if (!refus.isEmpty()) {
        msg::plain(refus);
        return;
    }
    montre_lignes(memoire_table.lignes());
    // montre_lignes() silences cellChanged, so the pasted rows have to be marked as a change by
    // hand.
    Bouton_enregistre->setEnabled(true);
}

void Tdialogue_table_pr_voie::bouton_infoClick() {
    msg::information(QStringLiteral("DEBUT: ") + QString::number(bornes.abscisse_debut_feuille) + QStringLiteral(" FIN: ") +
                     QString::number(bornes.abscisse_fin_feuille));
}

void Tdialogue_table_pr_voie::MenuItem_Inserer_ligneClick() {
    // currentRow() is -1 when no cell is current, which becomes row 0. With row 2 current, the
    // empty row takes index 2 and the old one moves to 3.
    const int r = std::max(0, StringGrid_pr->currentRow());
    StringGrid_pr->insertRow(r);
    Bouton_enregistre->setEnabled(true);
}

void Tdialogue_table_pr_voie::MenuItem_effacer_ligneClick() {
    const int r = StringGrid_pr->currentRow();
    // The last remaining row cannot be removed, so the grid of an opened sheet is not emptied from
    // the menu.
    if (r < 0 || StringGrid_pr->rowCount() <= 1) return;
    StringGrid_pr->removeRow(r);
    Bouton_enregistre->setEnabled(true);
}

bool Tdialogue_table_pr_voie::eventFilter(QObject* o, QEvent* e) {
    if (o == StringGrid_pr->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton && StringGrid_pr->isEnabled()) {
            // Swallowing the press keeps the view from moving the current cell, so the menu acts
            // on the row that was current before the click, not on the one under the pointer.
            PopupMenu_lignes->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    // A key that can change a cell marks the table modified; moving about
    // or leaving with Escape does not.
    if (o == StringGrid_pr && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Arrow keys carry no text, and Escape or Tab carry a control character that is not
        // printable. Delete and Backspace are not printable either, so they are named. The key
        // marks the change at once, whereas cellChanged waits until the edit is committed.
        const bool change = (!k->text().isEmpty() && k->text()[0].isPrint()) || k->key() == Qt::Key_Delete ||
                            k->key() == Qt::Key_Backspace;
        if (change && StringGrid_pr->isEnabled()) Bouton_enregistre->setEnabled(true);
    }
    return QDialog::eventFilter(o, e);
}

// accept(), reject(), Escape and the window's close button all end up here, so this one test
// covers every usual way of closing.
void Tdialogue_table_pr_voie::done(int r) {
    // Invalid values keep the dialog open.
    if (!modifications_traitees()) return;
    fenetre_Feuille->termine();
    QDialog::done(r);
}
