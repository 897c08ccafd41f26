/*
 * Shows a statistics chart with its labels and a legend panel that can be dragged over it.
 * complete_Graphique receives the query's result, lets the global function of the same name fill
 * the chart, and spreads the returned texts over the labels and the legend. The legend is then
 * sized by bouton_taille_legendeClick and put in place by fin_deplacement, which also closes a
 * drag. While the window is active, an application-wide filter brings the legend back above the
 * chart. A press on a label opens a menu that changes that label's font or background.
 */
#include "outputs/d_graphi.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "core/u_sauvegarde.h"
#include "maps/variables.h"
#include "outputs/u_graphi.h"
#include "platform/clock.h"
#include "platform/date_texte.h"
#include "platform/messages.h"
#include "platform/w_graphique.h"

namespace {

QFont fonte(const QString& famille, int pixels, bool gras, bool italique = false) {
    QFont f(famille);
    f.setPixelSize(pixels);
    f.setBold(gras);
    f.setItalic(italique);
    return f;
}

// Red is in the low byte and blue in the third, the reverse of Qt's usual notation. The value
// 0x0000FF gives pure red, and 0x808000 gives red 0, green 128, blue 128. A fourth byte is
// ignored.
QColor rgb_colorref(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The legend panel: its mouse events drive the drag.
class PanneauLegende : public QWidget {
public:
    // The panel keeps no drag state of its own. It passes positions relative to itself to the
    // dialog, which moves it.
    PanneauLegende(Tdialogue_graphique* d, QWidget* parent) : QWidget(parent), d_(d) {}

protected:
    void mousePressEvent(QMouseEvent* e) override { d_->PANEL_LEGENDEMouseDown(e->position().toPoint().x(), e->position().toPoint().y()); }
    void mouseMoveEvent(QMouseEvent* e) override { d_->PANEL_LEGENDEMouseMove(e->position().toPoint().x(), e->position().toPoint().y()); }
    void mouseReleaseEvent(QMouseEvent* e) override { d_->PANEL_LEGENDEMouseUp(e->position().toPoint().x(), e->position().toPoint().y()); }

private:
    Tdialogue_graphique* d_;
};

// The window's hook on every message of the program while it is active.
class FiltreApplication : public QObject {
public:
    // Being a child of the dialog, the filter is deleted with it.
    explicit FiltreApplication(Tdialogue_graphique* d) : QObject(d), d_(d) {}
    bool eventFilter(QObject*, QEvent* e) override {
        d_->AppMessage(e);
        // Returning false lets the event go on to its receiver; the filter only observes.
        return false;
    }

private:
    Tdialogue_graphique* d_;
};

} // namespace

// ---- ListeLegende ----

ListeLegende::ListeLegende(QWidget* parent) : QWidget(parent) {
    // The list covers the panel, so without this attribute it would take the presses and the
    // legend could not be dragged.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void ListeLegende::setLignes(const QStringList& lignes) {
    lignes_ = lignes;
    update();
}

void ListeLegende::setHauteurItem(int h) {
    // At least one pixel, so that rows never collapse onto each other or run upwards.
    hauteur_item_ = std::max(1, h);
    update();
}

void ListeLegende::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    for (int i = 0; i < lignes_.size(); ++i) {
        // Rows are placed by index alone: with a height of 16, row 3 starts at 48. Rows beyond the
        // widget's height are clipped.
        const QRect r(0, i * hauteur_item_, width(), hauteur_item_);
        p.fillRect(r, palette().color(QPalette::Window));
        // Without a colour function, or when it gives no colour for the row, the text falls back
        // to the palette's colour.
        const std::optional<TColor> c = couleur_ligne ? couleur_ligne(i) : std::nullopt;
        p.setPen(c ? rgb_colorref(*c) : palette().color(QPalette::WindowText));
        // drawText at a point takes that point as the baseline, so the ascent is added to keep the
        // text inside its row.
        p.drawText(r.topLeft() + QPoint(0, fm.ascent()), lignes_[i]);
    }
}

// ---- Tdialogue_graphique ----

QLabel* Tdialogue_graphique::cree_label(int gauche, int haut, const QFont& f, const QColor& couleur, const QString& texte) {
    auto* l = new QLabel(texte, this);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, couleur);
    l->setPalette(p);
    l->move(gauche, haut);
    l->adjustSize();
    // The filter sends presses on the label to eventFilter, which is how labels made here open the
    // options menu.
    l->installEventFilter(this);
    return l;
}

Tdialogue_graphique::Tdialogue_graphique(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Statistiques"));
    setFixedSize(kLargeur, kHauteur);
    setAutoFillBackground(true);
    QPalette fond = palette();
    fond.setColor(QPalette::Window, QColor(255, 255, 232));
    fond.setColor(QPalette::WindowText, Qt::blue);
    setPalette(fond);
    setFont(fonte(QStringLiteral("Courier New"), 13, true));

    const QFont grande = fonte(QStringLiteral("Courier New"), 32, true);
    const QFont moyenne = fonte(QStringLiteral("Courier New"), 21, true);
    const QColor olive(0x80, 0x80, 0x00);
    label_date = cree_label(8, 8, fonte(QStringLiteral("Arial"), 16, true, true), Qt::black);
    label_date->setAutoFillBackground(true);
    QPalette argent = label_date->palette();
    argent.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    label_date->setPalette(argent);
    Label_caracteristique = cree_label(8, 36, grande, Qt::black);
    Label_annee = cree_label(528, 36, grande, Qt::black);
    Label_annee->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The year is centred in a box of fixed size, so its place does not shift with the text;
    // complete_Graphique therefore does not adjust its size.
    Label_annee->setFixedSize(100, 36);
    Label_situation = cree_label(14, 81, moyenne, QColor(0x00, 0x80, 0x80));
    label_nom_voie = cree_label(424, 81, moyenne, olive, QStringLiteral("Voie:"));
    label_voie = cree_label(488, 81, moyenne, olive);
    Label_total = cree_label(488, 424, moyenne, Qt::black);

    auto trait = [this](int haut) {
        auto* s = new QWidget(this);
        s->setAutoFillBackground(true);
        QPalette p = s->palette();
        p.setColor(QPalette::Window, Qt::black);
        s->setPalette(p);
        s->setGeometry(0, haut, 632, 2);
        return s;
    };
    Shape1 = trait(76);
    Shape2 = trait(108);
    Shape3 = trait(419);

    mon_Chart = new TChartfx(this);
    mon_Chart->setGeometry(0, 112, 632, 305);

    // Created after the chart, the panel starts above it in the stacking order.
    PANEL_LEGENDE = new PanneauLegende(this, this);
    PANEL_LEGENDE->setGeometry(368, 152, 233, 185);
    PANEL_LEGENDE->setCursor(Qt::DragMoveCursor);
    PANEL_LEGENDE->setAutoFillBackground(true);
    ListBox_legende = new ListeLegende(PANEL_LEGENDE);
    ListBox_legende->setGeometry(0, 0, 233, 185);
    // The first list takes its row colours from this function; the second has none and stays in
    // the grey set below.
    ListBox_legende->couleur_ligne = [](int i) { return couleur_ligne_graphique(i); };
    ListBox_legende2 = new ListeLegende(PANEL_LEGENDE);
    ListBox_legende2->setGeometry(72, 0, 80, 185);
    ListBox_legende2->setFont(fonte(QStringLiteral("Courier New"), 13, true));
    QPalette gris = ListBox_legende2->palette();
    gris.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    ListBox_legende2->setPalette(gris);
    ListBox_legende2->hide();

    auto bouton_outil = [this](int gauche, const QString& texte, const QString& bulle) {
        auto* b = new QToolButton(this);
        b->setGeometry(gauche, 4, 60, 33);
        b->setText(texte);
        b->setToolTip(bulle);
        b->setCheckable(true);
        b->setFont(fonte(QStringLiteral("Arial"), 13, true));
        return b;
    };
    bouton_options = bouton_outil(392, QStringLiteral("Outils"), QStringLiteral("Barre outils"));
    bouton_taille_legende = bouton_outil(452, QStringLiteral("1/2"), QString::fromUtf8("Taille légende"));
    auto bouton = [this](int gauche, const QString& texte, const QString& bulle) {
        auto* b = new QPushButton(texte, this);
        b->setGeometry(gauche, 4, 60, 33);
        b->setToolTip(bulle);
        b->setFont(fonte(QStringLiteral("Arial"), 13, true));
        b->setAutoDefault(false);
        return b;
    };
    Bouton_apercu = bouton(512, QString::fromUtf8("Aperçu"), QString::fromUtf8("Aperçu impression"));
    bouton_quitter = bouton(572, QStringLiteral("Fermer"), QString::fromUtf8("Ferme fenêtre"));

    PopupMenu_options = new QMenu(this);
    MenuItem_Fontes = PopupMenu_options->addAction(QStringLiteral("&Fontes ..."));
    MenuItem_couleur_fond = PopupMenu_options->addAction(QStringLiteral("&Couleur de fond ..."));

    connect(bouton_options, &QToolButton::clicked, this, [this] { bouton_optionsClick(); });
    connect(bouton_taille_legende, &QToolButton::clicked, this, [this] { bouton_taille_legendeClick(); });
    // The dialog does not open the preview itself. It emits a signal and leaves the work to
    // whoever is connected.
    connect(Bouton_apercu, &QPushButton::clicked, this, [this] { emit apercu_demande(); });
    connect(bouton_quitter, &QPushButton::clicked, this, [this] { close(); });
    connect(MenuItem_Fontes, &QAction::triggered, this, [this] { MenuItem_FontesClick(); });
    connect(MenuItem_couleur_fond, &QAction::triggered, this, [this] { MenuItem_couleur_fondClick(); });

    filtre_application_ = new FiltreApplication(this);

    label_date->setText(QStringLiteral("Date du jour : ") + date_classique(clk::now().date(), format_date_courte));
    label_date->adjustSize();
    // Stands for no earlier query until complete_Graphique stores the mode of the first one.
    mode_precedent = -1;
}

// The filter is taken off the application before the dialog goes, so no event reaches a window
// being destroyed.
Tdialogue_graphique::~Tdialogue_graphique() { installe_filtre(false); }

void Tdialogue_graphique::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The preview button works only once someone listens to it.
    Bouton_apercu->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&Tdialogue_graphique::apercu_demande)));
    if (const QScreen* ecran = screen()) {
        const QRect zone = ecran->availableGeometry();
        move(zone.center() - QPoint(width() / 2, height() / 2));
    }
}

void Tdialogue_graphique::installe_filtre(bool oui) {
    // Repeated activations change nothing, which keeps installation and removal paired. The test
    // on qApp covers a dialog destroyed after the application object.
    if (oui == filtre_installe_ || !qApp) return;
    if (oui) qApp->installEventFilter(filtre_application_);
    else qApp->removeEventFilter(filtre_application_);
    filtre_installe_ = oui;
}

bool Tdialogue_graphique::event(QEvent* e) {
    // Hooked up only while this window is active, the filter does not look at the program's events
    // when the user works elsewhere.
    if (e->type() == QEvent::WindowActivate) installe_filtre(true);
    else if (e->type() == QEvent::WindowDeactivate) installe_filtre(false);
    return QDialog::event(e);
}

void Tdialogue_graphique::AppMessage(QEvent* e) {
    if (e->type() != QEvent::MouseButtonRelease) return;
    // The cast is valid because the type was checked on the line before. The filter sees the
    // release ahead of its receiver.
    if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return;
    // Focus on the chart means that the user has been working in it, and it may then cover the
    // legend.
    if (QApplication::focusWidget() == mon_Chart) PANEL_LEGENDE->raise();
}

bool Tdialogue_graphique::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        if (auto* l = qobject_cast<QLabel*>(o); l && l->parent() == this) {
            // The press is consumed here, so the label and the dialog do not handle it as well.
            // Other events go on to the base class.
            LabelMouseDown(l);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Tdialogue_graphique::complete_Graphique(const SourceGraphique& s) {
    // The previous mode is passed in so that the result can tell whether the mode has changed; it
    // is replaced at the very end of this method.
    const TextesGraphique t = ::complete_Graphique(s, mon_Chart->graphique(), mode_precedent, unite_requete);
    Label_total->move(392, Label_total->y());
    Label_annee->setText(t.annee);
    Label_caracteristique->setText(t.caracteristique);
    Label_caracteristique->adjustSize();
    Label_situation->setText(t.situation);
    Label_situation->adjustSize();
    ListBox_legende2->hide();
    ListBox_legende->setLignes(t.lignes);
    nb_lignes_legende = static_cast<int>(t.lignes.size());
    label_voie->setText(t.voie);
    label_voie->adjustSize();
    // setChecked does not emit clicked, so the button is released without running
    // bouton_optionsClick.
    if (t.mode_change) bouton_options->setChecked(false);
    if (t.largeur_liste > 0) ListBox_legende->resize(t.largeur_liste, ListBox_legende->height());
    if (t.gauche_legende) PANEL_LEGENDE->move(*t.gauche_legende, PANEL_LEGENDE->y());
    Label_total->setText(t.total);
    Label_total->adjustSize();
    // These widths are the reference that taille_legende works from. They are recorded before the
    // next call, which resizes the lists.
    largeur_legende = ListBox_legende->width();
    largeur_legende2 = ListBox_legende2->width();
    bouton_taille_legendeClick();
    // Centring needs the panel's final height, so it comes after the sizing. fin_deplacement runs
    // once more because the panel has moved since.
    if (t.mode_change) PANEL_LEGENDE->move(PANEL_LEGENDE->x(), haut_legende_centree(PANEL_LEGENDE->height()));
    fin_deplacement();
    mode_precedent = mode_requete;
}

void Tdialogue_graphique::bouton_optionsClick() { mon_Chart->graphique().setToolBar(!mon_Chart->graphique().ToolBar()); }

void Tdialogue_graphique::bouton_taille_legendeClick() {
    const int dpi = logicalDpiY();
    // Ratio of the 96 dpi reference to the screen: 1 at 96 dpi, 0.8 at 120. A resolution of zero
    // is taken as 1 to avoid dividing by it.
    const double s = dpi > 0 ? 96.0 / dpi : 1.0;
    // Asked relative to the panel, so the answer is right even before the window is shown.
    const bool liste2 = ListBox_legende2->isVisibleTo(PANEL_LEGENDE);
    const TailleLegende t = taille_legende(bouton_taille_legende->isChecked(), largeur_legende, largeur_legende2,
                                           nb_lignes_legende, liste2, s);
    QFont f = ListBox_legende->font();
    f.setPointSize(t.taille_fonte);
    ListBox_legende->setFont(f);
    ListBox_legende->setHauteurItem(t.hauteur_item);
    ListBox_legende->setGeometry(0, 0, t.largeur1, t.hauteur_liste);
    if (liste2) {
        QFont f2 = ListBox_legende2->font();
        f2.setPointSize(t.taille_fonte);
        ListBox_legende2->setFont(f2);
        ListBox_legende2->setHauteurItem(t.hauteur_item);
        // The second list starts where the first one ends, so both rows of text stay side by side
        // at the same height.
        ListBox_legende2->setGeometry(t.largeur1, 0, t.largeur2, t.hauteur_liste);
    }
    PANEL_LEGENDE->resize(t.largeur_panneau, t.hauteur_panneau);
    fin_deplacement();
}

void Tdialogue_graphique::fin_deplacement() {
    // The final position is computed from the panel's geometry and the window's size, so this must
    // follow a change of either. The chart is repainted because the legend has uncovered part of
    // it.
    PANEL_LEGENDE->move(fin_deplacement_legende(PANEL_LEGENDE->geometry(), size()));
    mon_Chart->update();
}

void Tdialogue_graphique::PANEL_LEGENDEMouseDown(int x, int y) {
    // The grab point is kept in the panel's own coordinates, and the moves are measured against
    // it.
    deplacement_legende = true;
    x_depart = x;
    y_depart = y;
}

void Tdialogue_graphique::PANEL_LEGENDEMouseMove(int x, int y) {
    if (!deplacement_legende) return;
    // The panel follows the pointer, so the difference is what remains to be made up since the
    // last move. Grabbed at 10 and now at 15, a panel at 368 goes to 373, and the pointer is at 10
    // in it again.
    PANEL_LEGENDE->move(PANEL_LEGENDE->x() + x - x_depart, PANEL_LEGENDE->y() + y - y_depart);
}

void Tdialogue_graphique::PANEL_LEGENDEMouseUp(int, int) {
    deplacement_legende = false;
    fin_deplacement();
}

void Tdialogue_graphique::LabelMouseDown(QLabel* label) {
    // popup returns at once, so the label is remembered for the menu action that may come later.
    label_clique = label;
    PopupMenu_options->popup(QCursor::pos());
}

void Tdialogue_graphique::MenuItem_FontesClick() {
    if (!label_clique) return;
    if (std::optional<QFont> f = msg::askFont(label_clique->font())) {
        // The chosen font is whole: nothing of it comes from the window's font.
        f->setResolveMask(QFont::AllPropertiesResolved);
        label_clique->setFont(*f);
        // The label grows or shrinks with its new font; the year keeps the fixed box it was given.
        if (label_clique != Label_annee) label_clique->adjustSize();
    }
}

void Tdialogue_graphique::MenuItem_couleur_fondClick() {
    if (!label_clique) return;
    if (const std::optional<QColor> c = msg::askColor(label_clique->palette().color(QPalette::Window))) {
        QPalette p = label_clique->palette();
        p.setColor(QPalette::Window, *c);
        label_clique->setPalette(p);
        // A label does not paint its background by itself, so the new palette colour would stay
        // invisible without this.
        label_clique->setAutoFillBackground(true);
    }
}
