/*
 * Lists the sheets of a sections file, lets the operator reorder and link them, and writes the new
 * order back. The order lives in grille_; the table widget holds no text and only supplies rows,
 * selection and scrolling, while a delegate paints from grille_. Rows of grille_ count from 1
 * because its row 0 holds the headings, so view row n is list row n + 1 throughout. Choosing a row
 * loads its sheet into the shared buffer and announces it by signals, whereas moves and links stay
 * in memory until the save. grille_remplie_ mutes the selection handler while code, not the user,
 * changes the selection.
 */
#include "core/d_tri_liste_feuilles.h"

#include <QApplication>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "platform/messages.h"

namespace {

// Width in pixels. The ten column widths set in the constructor add up to 540, which leaves 100
// for the arrows, the scroll bar and the margins.
constexpr int kLargeurListe = 640;

// Paints every cell from the list, so the cells hold no text of their own.
class DelegueTri : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy, so the delegate sees moves and links as soon as grille_
    // changes; the list must therefore stay in place as long as cells are painted.
    DelegueTri(const GrilleTri& g, QObject* parent) : QStyledItemDelegate(parent), grille_(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // A view row with no counterpart in the list is left unpainted instead of being read past
        // its end.
        if (i.row() + 1 >= grille_.lignes()) return;
        dessine_cellule_tri(*p, o.rect, grille_, i.row() + 1, i.column(), o.state & QStyle::State_Selected);
    }

private:
    const GrilleTri& grille_;
};

} // namespace

Tdialogue_tri_liste_feuilles::Tdialogue_tri_liste_feuilles(const QString& chemin, RecordFile* fichier, QWidget* parent,
                                                           TracesFeuille* traces)
    : QDialog(parent, Qt::Tool), chemin_(chemin), fichier_(fichier), traces_(traces) {
    setWindowTitle(QStringLiteral("Liste des feuilles"));
    QFont police(QStringLiteral("Arial"));
    police.setBold(true);
    setFont(police);
    auto* l = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout;
    bouton_zoom_plus = new QToolButton(this);
    bouton_zoom_plus->setText(QStringLiteral("+"));
    bouton_zoom_plus->setToolTip(QStringLiteral("Zoom PLUS"));
    Bouton_zoom_moins = new QToolButton(this);
    Bouton_zoom_moins->setText(QStringLiteral("-"));
    Bouton_zoom_moins->setToolTip(QStringLiteral("Zoom MOINS-"));
    BitBtn_sauve_tri = new QPushButton(QStringLiteral("Sauvegarde du TRI"), this);
    BitBtn_sauve_tri->setToolTip(QStringLiteral("Sauve cette feuille"));
    BitBtn_sauve_tri->setDefault(true);
    Label1 = new QLabel(this);
    bouton_fermer = new QPushButton(QStringLiteral("Fermer"), this);
    bouton_fermer->setToolTip(QStringLiteral("Ferme la liste sans enregistrer le tri"));
    // An autoDefault button takes over Enter when it has the focus; switching that off keeps Enter
    // from closing the list unsaved.
    bouton_fermer->setAutoDefault(false);
    haut->addWidget(bouton_zoom_plus);
    haut->addWidget(Bouton_zoom_moins);
    haut->addWidget(BitBtn_sauve_tri);
    haut->addWidget(Label1);
    haut->addStretch();
    haut->addWidget(bouton_fermer);
    l->addLayout(haut);

    auto* milieu = new QHBoxLayout;
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setColumnCount(kColonnesTri);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With cell editing off, typed letters reach the table's event filter, where N and O are
    // handled.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setToolTip(QStringLiteral("Touche N : délier la feuille de la précédente, touche O : la lier"));
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->setItemDelegate(new DelegueTri(grille_, StringGrid1));
    const int largeurs[kColonnesTri] = {78, 39, 60, 60, 60, 60, 60, 38, 38, 47};
    QStringList entetes;
    for (int c = 0; c < kColonnesTri; ++c) {
        StringGrid1->setColumnWidth(c, largeurs[c]);
        entetes << grille_.texte(0, c);
    }
    StringGrid1->setHorizontalHeaderLabels(entetes);
    StringGrid1->installEventFilter(this);
    milieu->addWidget(StringGrid1);
    // The arrows sit in a column of their own beside the grid and follow
    // the chosen row up and down it.
    colonne_fleches_ = new QWidget(this);
    // Side by side, so that the bar is about as high as the row it stands by.
    ToolBar_ordre_tri = new QWidget(colonne_fleches_);
    auto* fl = new QHBoxLayout(ToolBar_ordre_tri);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(0);
    ToolButton_vers_haut = new QToolButton(ToolBar_ordre_tri);
    ToolButton_vers_haut->setArrowType(Qt::UpArrow);
    ToolButton_vers_bas = new QToolButton(ToolBar_ordre_tri);
    ToolButton_vers_bas->setArrowType(Qt::DownArrow);
    fl->addWidget(ToolButton_vers_haut);
    fl->addWidget(ToolButton_vers_bas);
    ToolBar_ordre_tri->adjustSize();
    colonne_fleches_->setFixedWidth(ToolBar_ordre_tri->width());
    milieu->addWidget(colonne_fleches_);
    l->addLayout(milieu);
    // A change in the column's height or place moves the spot beside the chosen row, so the filter
    // puts the arrows back.
    colonne_fleches_->installEventFilter(this);
    connect(StringGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place_fleches(); });

    // Nothing can be acted on yet: the zoom buttons wait for a chosen row, the arrows for a row
    // that can move, and the save button for showEvent().
    for (QWidget* w : std::initializer_list<QWidget*>{bouton_zoom_plus, Bouton_zoom_moins, BitBtn_sauve_tri, ToolButton_vers_haut,
                                                      ToolButton_vers_bas})
        w->setEnabled(false);
    const QScreen* ecran = QApplication::primaryScreen();
    resize(ecran ? place_liste_feuilles(ecran->availableGeometry(), kLargeurListe, {}).size() : QSize(kLargeurListe, 600));

    connect(bouton_zoom_plus, &QToolButton::clicked, this, [this] { bouton_zoomClick(1); });
    connect(Bouton_zoom_moins, &QToolButton::clicked, this, [this] { bouton_zoomClick(2); });
    connect(BitBtn_sauve_tri, &QPushButton::clicked, this, &Tdialogue_tri_liste_feuilles::BitBtn_sauve_triClick);
    connect(bouton_fermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(ToolButton_vers_haut, &QToolButton::clicked, this, &Tdialogue_tri_liste_feuilles::ToolButton_vers_hautClick);
    connect(ToolButton_vers_bas, &QToolButton::clicked, this, &Tdialogue_tri_liste_feuilles::ToolButton_vers_basClick);
    connect(StringGrid1, &QTableWidget::itemSelectionChanged, this, &Tdialogue_tri_liste_feuilles::StringGrid1Click);
    // Comes last because it fills the grid and chooses row 1, which needs the widgets and
    // connections made above. The signals it emits go out before the creator of the dialog can
    // connect to them.
    Button1Click();
}

Tdialogue_tri_liste_feuilles::~Tdialogue_tri_liste_feuilles() = default;

void Tdialogue_tri_liste_feuilles::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window; the dialog then stays where the user left it.
    if (!e->spontaneous()) place_sur_ecran();
    BitBtn_sauve_tri->setEnabled(remplie_);
}

void Tdialogue_tri_liste_feuilles::place_sur_ecran() {
    const QScreen* ecran = screen() ? screen() : QApplication::primaryScreen();
    if (!ecran) return;
    const QRect cadre = frameGeometry(), dedans = geometry();
    // Thickness of the window frame on each side: with the frame's left at 100 and the inside's at
    // 108, the left margin is 8.
    const QMargins marges(dedans.left() - cadre.left(), dedans.top() - cadre.top(), cadre.right() - dedans.right(),
                          cadre.bottom() - dedans.bottom());
    // The rectangle inside the frame: a position given with the frame would
    // be taken as the inside's while the window manager has not told it.
    setGeometry(place_liste_feuilles(ecran->availableGeometry(), width(), marges));
}

// Reads the file and fills the list. Both refusals return with grille_remplie_ still false, so
// selection events stay ignored, and leave remplie_ untouched, thus false after a failed first
// read. An empty year counts as filled but has no chosen row.
void Tdialogue_tri_liste_feuilles::Button1Click() {
    grille_remplie_ = false;
    LectureFeuilles l = lit_feuilles(chemin_);
    if (l.erreur) {
        msg::error(QStringLiteral("Lecture de ") + chemin_ + QStringLiteral(" impossible"));
        return;
    }
    const QString refus = refus_nombre_feuilles(l.entrees.size());
    if (!refus.isEmpty()) {
        msg::warning(refus);
        return;
    }
    grille_.remplit(std::move(l.entrees));
    StringGrid1->setRowCount(grille_.feuilles());
    remplie_ = true;
    grille_remplie_ = true;
    if (grille_.feuilles() > 0) choisit_ligne(1);
}

// currentRow() is -1 without a current cell, so 0 means that no row is chosen.
int Tdialogue_tri_liste_feuilles::ligne_choisie() const { return StringGrid1->currentRow() + 1; }

// Either selection call can fire the selection signal, so the handler is muted during both and
// then called once, which loads the sheet a single time. The previous state is restored, not set
// to true, so a call made while the list is muted stays without effect on the buffer.
void Tdialogue_tri_liste_feuilles::choisit_ligne(int ligne) {
    const bool remplie = grille_remplie_;
    grille_remplie_ = false;
    StringGrid1->setCurrentCell(ligne - 1, 0);
    StringGrid1->selectRow(ligne - 1);
    grille_remplie_ = remplie;
    StringGrid1Click();
}

void Tdialogue_tri_liste_feuilles::actualise_fleches() {
    const int r = ligne_choisie();
    ToolButton_vers_haut->setEnabled(grille_.peut_monter(r));
    ToolButton_vers_bas->setEnabled(grille_.peut_descendre(r));
    place_fleches();
}

void Tdialogue_tri_liste_feuilles::place_fleches() {
    if (!colonne_fleches_ || !ToolBar_ordre_tri) return;
    const int ligne = StringGrid1->currentRow();
    // The grid's top when no row is chosen or the row is scrolled away.
    int y = StringGrid1->viewport()->mapTo(this, QPoint(0, 0)).y();
    if (ligne >= 0) {
        // Negative when the row starts above the visible part; a row cut off at the top therefore
        // also puts the arrows at the grid's top.
        const int haut = StringGrid1->rowViewportPosition(ligne);
        if (haut >= 0 && haut < StringGrid1->viewport()->height()) y += haut;
    }
    // The height is measured in the dialog's coordinates and then converted to the arrow column's,
    // as grid and column are separate widgets.
    y = colonne_fleches_->mapFrom(this, QPoint(0, y)).y();
    // Keeps the whole bar inside the column: for a column 400 high and a bar of 20, y stays within
    // 0 to 380. The inner max() matters while the column is lower than the bar, since std::clamp
    // needs an upper bound not below the lower one.
    y = std::clamp(y, 0, std::max(0, colonne_fleches_->height() - ToolBar_ordre_tri->height()));
    ToolBar_ordre_tri->move(0, y);
}

// Runs on each selection change and directly from choisit_ligne(). The shared state
// section_courante and etat_feuille is set before the load, while the two signals go out only once
// the sheet is in the buffer, since their receivers rely on it.
void Tdialogue_tri_liste_feuilles::StringGrid1Click() {
    if (!grille_remplie_) return;
    const int r = ligne_choisie();
    if (r < 1 || r > grille_.feuilles()) return;
    actualise_fleches();
    bouton_zoom_plus->setEnabled(true);
    Bouton_zoom_moins->setEnabled(true);
    section_courante = 1;
    etat_feuille = QStringLiteral("Ouvrir");
    const EntreeTri& e = grille_.entree(r);
    // The sheet is found by its own key from its own first record.
    if (!fichier_ || !charge_feuille(*fichier_, e.voie, e.numero, e.premier)) return;
    emit feuille_choisie();
    emit feuille_a_colorer(static_cast<std::int32_t>(e.debut_voie), e.voie, e.numero);
}

// Moves the sheet in grille_ first and stops if that is refused. The selection then follows the
// sheet, for example from list row 4 up to 3, which is view row 2. The handler is muted meanwhile
// because the same sheet stays chosen and need not be loaded again.
void Tdialogue_tri_liste_feuilles::deplace(bool vers_haut) {
    const int r = ligne_choisie();
    if (!(vers_haut ? grille_.monte(r) : grille_.descend(r))) return;
    grille_remplie_ = false;
    const int cible = vers_haut ? r - 1 : r + 1;
    StringGrid1->setCurrentCell(cible - 1, 0);
    StringGrid1->selectRow(cible - 1);
    grille_remplie_ = true;
    actualise_fleches();
    // The cells have no items whose change would redraw them, so the view must be told to repaint
    // from grille_.
    StringGrid1->viewport()->update();
}

void Tdialogue_tri_liste_feuilles::ToolButton_vers_hautClick() { deplace(true); }
void Tdialogue_tri_liste_feuilles::ToolButton_vers_basClick() { deplace(false); }

void Tdialogue_tri_liste_feuilles::StringGrid1KeyPress(QChar touche) {
    if (grille_.touche(ligne_choisie(), touche)) StringGrid1->viewport()->update();
}

bool Tdialogue_tri_liste_feuilles::eventFilter(QObject* o, QEvent* e) {
    // Only watches the event and lets it go on, so the column still handles its own resize.
    if (o == colonne_fleches_ && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) place_fleches();
    if (o == StringGrid1 && e->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1 && QStringLiteral("NnOo").contains(t[0])) {
            StringGrid1KeyPress(t[0]);
            // The four letters are swallowed even when the list does not change, which keeps the
            // table from using them for its own search by typing.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Passes on the chosen row's key without loading anything; tag goes through unchanged, 1 from the
// plus button and 2 from the minus button.
void Tdialogue_tri_liste_feuilles::bouton_zoomClick(int tag) {
    const int r = ligne_choisie();
    if (r < 1 || r > grille_.feuilles()) return;
    const EntreeTri& e = grille_.entree(r);
    emit zoom_demande(tag, static_cast<std::int32_t>(e.debut_voie), e.voie, e.numero);
}

void Tdialogue_tri_liste_feuilles::BitBtn_sauve_triClick() {
    // A year without sheets has nothing to order.
    if (!remplie_ || grille_.feuilles() == 0) return;
    // Stops further moves, zooms and a second save while the file is being rewritten.
    for (QWidget* w : std::initializer_list<QWidget*>{StringGrid1, bouton_zoom_plus, Bouton_zoom_moins, BitBtn_sauve_tri,
                                                      ToolButton_vers_haut, ToolButton_vers_bas})
        w->setEnabled(false);
    // The chosen sheet leaves the buffer: the file under it is rewritten.
    if (feuille_chargee) purge_tampon();
    const bool ok = sauvegarde_tri(
        chemin_, ordre_de(grille_), nullptr,
        [this](int k, int n) {
            Label1->setText(QString::number(k) + "/" + QString::number(n));
            // repaint() draws at once, whereas update() would wait for the event loop, which does
            // not run between two steps of this call.
            Label1->repaint();
        },
        fichier_, traces_);
    // The order in grille_ is kept, so the save can be tried again. The zoom buttons stay disabled
    // until a row is chosen anew, which also reloads its sheet into the buffer purged above.
    if (!ok) {
        StringGrid1->setEnabled(true);
        BitBtn_sauve_tri->setEnabled(true);
        actualise_fleches();
        return;
    }
    // Announced before accept(), so directly connected receivers run while the dialog is still
    // open.
    emit tri_enregistre();
    accept();
}
