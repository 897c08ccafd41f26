/*
 * Lets the user locate an external program's executable by browsing, by trying its usual folder or
 * by a recursive search. All three ways lead to ShellTreeView1Change, which refills the list and
 * works out chemin_trouve, the path the caller reads after acceptance. The search runs inside its
 * button's handler and pumps events as it goes, so cancelling or closing only raises
 * scruteur_->annule and the handler tidies up once the walk has returned. The caller sets
 * repertoire_initial between construction and the first show.
 */
#include "core/d_browse.h"

#include <optional>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>
#include "platform/w_arbre_dossiers.h"
#include "platform/waitcursor.h"

namespace {

// While the search walks the tree it lets the event loop run, so that the
// window repaints and the search can be cancelled. User input must not reach
// anything else meanwhile (the tree, the list and the other buttons work on
// what the search is filling): only what goes to the cancel button, and
// Escape (which cancels too), gets through; both just raise the cancel flag.
class FiltreSaisiePendantRecherche : public QObject {
public:
    // Installed on the application, the filter sees the events of all its widgets, not just this
    // dialog's. It acts for exactly as long as the object lives.
    explicit FiltreSaisiePendantRecherche(QWidget* annuler) : annuler_(annuler) { qApp->installEventFilter(this); }
    ~FiltreSaisiePendantRecherche() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* cible, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) return false;
            [[fallthrough]];
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return cible != annuler_;
        default:
            return false;
        }
    }

private:
    QWidget* annuler_;
};

} // namespace

Tdialogue_browse::Tdialogue_browse(int type, QWidget* parent) : QDialog(parent), type_recherche(type) {
    // FormCreate
    programme_ = programme_par_type(type);
    // Has no Qt parent to free it; the destructor does.
    scruteur_ = new tscruteur_executable;
    if (programme_) setWindowTitle(programme_->titre);
    setFixedSize(520, 460);

    modele_ = new QFileSystemModel(this);
    modele_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    modele_->setRootPath("/");
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName("ShellTreeView1");
    ShellTreeView1->setModel(modele_);
    for (int c = 1; c < modele_->columnCount(); ++c) ShellTreeView1->hideColumn(c);
    ShellTreeView1->header()->hide();

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);

    ShellListView1 = new QListWidget(this);
    ShellListView1->setObjectName("ShellListView1");
    ShellListView1->setFixedHeight(60);
    // Only a kind that accepts any executable lets the user pick in the list.
    ShellListView1->setEnabled(programme_ && programme_->tout_executable);

    Animate1 = new QProgressBar(this);
    Animate1->setObjectName("Animate1");
    // An empty range makes the bar show a busy animation, as the length of the walk is not known.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->hide();

    Button_chance = new QPushButton("J'ai de la chance", this);
    BitBtn_rechercher = new QPushButton("&Rechercher", this);
    BitBtn_annuler_rechercher = new QPushButton("Annuler recherche", this);
    BitBtn_enregistrer = new QPushButton("Enregistrer", this);
    // Stays off until a folder is opened, when ShellTreeView1Change checks that it can be
    // searched.
    BitBtn_rechercher->setEnabled(false);
    BitBtn_annuler_rechercher->setEnabled(false);
    BitBtn_enregistrer->setEnabled(false);
    BitBtn_enregistrer->setDefault(true);

    auto* boutons = new QHBoxLayout;
    boutons->addWidget(Button_chance);
    boutons->addWidget(BitBtn_rechercher);
    boutons->addWidget(BitBtn_annuler_rechercher);
    boutons->addStretch();
    boutons->addWidget(BitBtn_enregistrer);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(ShellTreeView1, 1);
    colonne->addWidget(Edit1);
    colonne->addWidget(ShellListView1);
    colonne->addWidget(Animate1);
    colonne->addLayout(boutons);

    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& courant) { ShellTreeView1Change(modele_->filePath(courant)); });
    connect(ShellListView1, &QListWidget::itemSelectionChanged, this, [this] { met_a_jour_enregistrer(); });
    connect(Button_chance, &QPushButton::clicked, this, [this] { Button_chanceClick(); });
    connect(BitBtn_rechercher, &QPushButton::clicked, this, [this] { BitBtn_rechercherClick(); });
    connect(BitBtn_annuler_rechercher, &QPushButton::clicked, this, [this] { BitBtn_annuler_rechercherClick(); });
    connect(BitBtn_enregistrer, &QPushButton::clicked, this, [this] {
        // Tested again here, so the dialog cannot be accepted without a path.
        if (!chemin_trouve.isEmpty()) accept();
    });
}

Tdialogue_browse::~Tdialogue_browse() {
    // FormDestroy
    delete scruteur_;
}

void Tdialogue_browse::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only the first show opens the initial folder; showing the dialog again keeps the user's
    // current place.
    if (!deja_montre_) {
        deja_montre_ = true;
        FormShow();
    }
}

void Tdialogue_browse::reject() {
    // A search in progress lets events through; closing stops it.
    scruteur_->annule = 1;
    QDialog::reject();
}

void Tdialogue_browse::FormShow() {
    if (!repertoire_initial.isEmpty() && QFileInfo(repertoire_initial).isDir()) ouvre_dossier(repertoire_initial);
    BitBtn_enregistrer->setEnabled(ShellListView1->count() == 1);
}

void Tdialogue_browse::ouvre_dossier(const QString& dossier) {
    const QString absolu = QDir(dossier).absolutePath();
    const QModelIndex index = modele_->index(absolu);
    {
        // Moving the tree would emit currentChanged and run ShellTreeView1Change. With the signals
        // blocked it runs once, through the explicit call below, which also covers a folder the
        // model does not know.
        const QSignalBlocker bloque(ShellTreeView1->selectionModel());
        if (index.isValid()) arbre_dossiers::ouvre_sur(ShellTreeView1, modele_, absolu);
    }
    ShellTreeView1Change(absolu);
}

void Tdialogue_browse::ShellTreeView1Change(const QString& dossier) {
    Edit1->setText(QDir::toNativeSeparators(dossier));
    ShellListView1AddFolder(dossier);
    BitBtn_enregistrer->setEnabled(false);
    Button_chance->setEnabled(true);
    const QStorageInfo volume(dossier);
    // An unmounted volume or an unreadable folder cannot be the start of a search.
    BitBtn_rechercher->setEnabled(volume.isValid() && volume.isReady() && QFileInfo(dossier).isReadable());
    // A folder picked by hand that holds the executable may be saved at
    // once; otherwise only a search or the usual folders could enable it.
    met_a_jour_enregistrer();
}

void Tdialogue_browse::ShellListView1AddFolder(const QString& dossier) {
    ShellListView1->clear();
    // Cleared with the list, so that a path from the previous folder cannot be saved for this one.
    chemin_trouve.clear();
    if (!programme_) return;
    const QStringList elements = elements_filtres(*programme_, dossier);
    for (const QString& e : elements) {
        auto* item = new QListWidgetItem(QFileInfo(e).fileName(), ShellListView1);
        // The item shows only the file name; the full path travels in UserRole and is what
        // chemin_trouve receives.
        item->setData(Qt::UserRole, e);
    }
    if (elements.size() == 1) chemin_trouve = elements.front();
}

void Tdialogue_browse::met_a_jour_enregistrer() {
    // A single entry counts as chosen without being selected. With several, exactly one must be
    // selected, otherwise the path is emptied and saving is disabled.
    if (ShellListView1->count() == 1) {
        chemin_trouve = ShellListView1->item(0)->data(Qt::UserRole).toString();
    } else {
        const auto choisis = ShellListView1->selectedItems();
        chemin_trouve = choisis.size() == 1 ? choisis.front()->data(Qt::UserRole).toString() : QString();
    }
    BitBtn_enregistrer->setEnabled(!chemin_trouve.isEmpty());
}

void Tdialogue_browse::Button_chanceClick() {
    ShellListView1->clear();
    chemin_trouve.clear();
    BitBtn_enregistrer->setEnabled(false);
    if (programme_) {
        const QString dossier = dossier_chance(*programme_, racine_installation);
        // Opening the folder refills the list through ShellTreeView1Change, which also turns the
        // search and luck buttons back on. That is why both are set after this call and not before
        // it.
        if (!dossier.isEmpty()) ouvre_dossier(dossier);
    }
    if (ShellListView1->count() == 1) {
        BitBtn_enregistrer->setEnabled(true);
        BitBtn_rechercher->setEnabled(false);
    } else {
        BitBtn_enregistrer->setEnabled(false);
    }
    // Stays off until another folder is opened, since the same attempt would give the same answer.
    Button_chance->setEnabled(false);
}

void Tdialogue_browse::BitBtn_rechercherClick() {
    ShellListView1->clear();
    chemin_trouve.clear();
    BitBtn_enregistrer->setEnabled(false);
    // Not turned back on at the end of this handler: opening a folder does that, whether by a find
    // or by the user.
    BitBtn_rechercher->setEnabled(false);
    BitBtn_annuler_rechercher->setEnabled(true);
    Animate1->show();
    // Held in an optional so that the wait cursor can be ended by reset() before the buttons are
    // updated, not only when the function returns.
    std::optional<waitcursor::Scope> sablier(std::in_place);

    const QString depart = Edit1->text();
    if (programme_ && !depart.isEmpty() && QFileInfo(depart).isDir()) {
        // Both flags keep their values from the previous search or cancel. Without this reset an
        // old cancel would end the loop after the first name.
        scruteur_->annule = 0;
        scruteur_->trouve = 0;
        // The result arrives through this call: opening the found folder fills the list and sets
        // chemin_trouve. The local variable trouve is not read afterwards.
        scruteur_->sur_trouve = [this](const QString& dossier) { ouvre_dossier(dossier); };
        FiltreSaisiePendantRecherche filtre(BitBtn_annuler_rechercher);
        scruteur_->pendant = [] { QApplication::processEvents(); };
        // Tells the cancel handler, which can run inside processEvents, to raise the flag and
        // touch nothing else.
        recherche_en_cours_ = true;
        for (const QString& nom : programme_->executables) {
            // Only the first 24 characters of the name are handed to the search.
            scruteur_->nom_fichier = nom.left(24);
            QString trouve;
            recherche_fichier(*scruteur_, depart, trouve);
            // The names are tried in order, each from the same starting folder; the first find or
            // a cancel skips the rest.
            if (scruteur_->trouve || scruteur_->annule) break;
        }
        recherche_en_cours_ = false;
        // The hook is removed once the walk is over, while the input filter is still in place
        // until the end of this block.
        scruteur_->pendant = nullptr;
        // A cancel during the search only raised the flag (which a find raises
        // too, to end the walk): its clearing is done now.
        if (scruteur_->annule && !scruteur_->trouve) {
            ShellListView1->clear();
            chemin_trouve.clear();
        }
    }

    sablier.reset();
    BitBtn_enregistrer->setEnabled(ShellListView1->count() == 1);
    BitBtn_annuler_rechercher->setEnabled(false);
    Animate1->hide();
}

void Tdialogue_browse::BitBtn_annuler_rechercherClick() {
    scruteur_->annule = 1;
    // During a search the clearing is left to BitBtn_rechercherClick, which does it after the walk
    // has returned.
    if (recherche_en_cours_) return;
    ShellListView1->clear();
    chemin_trouve.clear();
    BitBtn_enregistrer->setEnabled(false);
    scruteur_->annule = 1;
}

void installe_dialogue_browse() {
    installe_localisateur([](const Tprogramme_exterieur& programme, const QString& repertoire_initial,
                             QString& chemin_trouve) {
        // The dialog is built for each request and lives on the stack, so its path must be copied
        // out before the return.
        Tdialogue_browse dialogue(programme.type, QApplication::activeWindow());
        dialogue.repertoire_initial = repertoire_initial;
        // A cancelled dialog leaves the caller's chemin_trouve unchanged.
        if (dialogue.exec() != QDialog::Accepted) return false;
        chemin_trouve = dialogue.chemin_trouve;
        return !chemin_trouve.isEmpty();
    });
}
