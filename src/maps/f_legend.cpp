/*
 * Shows the classes of the last query in a small window that stays on top, and keeps it off the
 * buttons of the program's other windows. complete_legende takes its texts from the caller and its
 * totals from the shared query state, measures them and fixes the window's size. place then puts
 * the frame in a zone of the screen and remembers that zone. A filter on the whole application
 * watches the other windows and, once they have settled, moves the legend inside the zone if it
 * covers a button. Since the position depends on the size, the legend is to be filled before it is
 * placed.
 */
#include "maps/f_legend.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include "core/variables.h"
#include "maps/u_dessin.h"
#include "maps/u_legende.h"
#include "maps/variables.h"
#include "platform/w_fenetres.h"

namespace {

// Lines painted on white in their class colour, as the list is disabled.
class DelegueLegende : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The whole line is painted here, so the greyed look of a disabled list never appears. The
    // colour is found from the row number alone, hence the lines must keep the order
    // ecrit_item_liste expects; a row without a colour uses value 0. drawText takes a baseline, so
    // the font's ascent is added to the top of the line.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        p->fillRect(o.rect, Qt::white);
        const auto couleur = ecrit_item_liste(i.row());
        p->setPen(QColor(rgb_de(couleur.value_or(0))));
        p->setFont(o.font);
        p->drawText(o.rect.topLeft() + QPoint(0, o.fontMetrics.ascent()), i.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The same constant goes to mise_en_page_legende, so the height computed for the list
        // agrees with the rows drawn.
        return QSize(10, Tfenetre_legende::kHauteurLigne);
    }
};

} // namespace

Tfenetre_legende::Tfenetre_legende(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    QFont f("Arial");
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);
    label_situation = new QLabel(this);
    label_situation->setGeometry(kGaucheTitres, 2, 214, 16);
    Label_annee = new QLabel(this);
    Label_annee->setGeometry(8, 20, 60, 16);
    label_nom_voie = new QLabel(QStringLiteral("VOIE:"), this);
    label_nom_voie->setGeometry(70, 20, 44, 16);
    Label_voie = new QLabel(this);
    Label_voie->setGeometry(kGaucheVoie, 20, 106, 16);
    ListBox_legende = new QListWidget(this);
    // A view does not take ownership of its delegate; the list is made its parent so that they go
    // together.
    ListBox_legende->setItemDelegate(new DelegueLegende(ListBox_legende));
    QFont fl("Courier New");
    fl.setPixelSize(12);
    fl.setBold(true);
    ListBox_legende->setFont(fl);
    ListBox_legende->setEnabled(false);
    ListBox_legende->setFrameShape(QFrame::NoFrame);
    ListBox_legende->setGeometry(kGaucheListe, 40, 200, 40);
    label_totaux = new QLabel(this);
    label_totaux->setAlignment(Qt::AlignCenter);
    resize(230, 160);
    // Set on the application to see the events of every window, not just the legend's. Qt drops
    // the filter when the legend is destroyed.
    qApp->installEventFilter(this);
}

namespace {

// Thickness of the window frame on each side, positive outwards: a frame top at 100 and an inside
// top at 130 give a top margin of 30. All four are zero while the window has no frame.
QMargins marges_cadre(const QWidget* w) {
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

} // namespace

QRect Tfenetre_legende::cadre() const {
    // Until the window manager has framed the legend, its frame is taken to
    // be that of its window's: placed by its inside, the legend would get
    // its title bar above the place it was given.
    QMargins m = marges_cadre(this);
    if (m.isNull() && parentWidget()) m = marges_cadre(parentWidget()->window());
    return geometry().marginsAdded(m);
}

void Tfenetre_legende::deplace_cadre(const QPoint& p) {
    // move() places the frame once there is one, but the inside before that. The borrowed margins
    // are then added: for p (100, 100) with 4 at the left and 30 at the top, the inside goes to
    // (104, 130), and the coming frame lands on p.
    if (marges_cadre(this).isNull()) move(p + (geometry().topLeft() - cadre().topLeft()));
    else move(p);
}

void Tfenetre_legende::place(const QRect& zone) {
    zone_ = zone;
    // The zone is kept for evite_boutons, and the size passed includes the frame.
    deplace_cadre(position_legende(zone_, cadre().size(), fenetres::boutons_montres(this)));
}

bool Tfenetre_legende::eventFilter(QObject* o, QEvent* e) {
    const QEvent::Type t = e->type();
    // The legend's own moves are the user's: it may be put anywhere.
    const bool autre = o != this || t == QEvent::Show;
    // The widget test comes before the cast, as the filter also receives objects that are not
    // widgets. The flag allows one pending check, however many events arrive together.
    if ((t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize) && autre && o->isWidgetType() &&
        static_cast<QWidget*>(o)->isWindow() && !verification_prevue_) {
        // Once the windows have settled: a move comes with its resize, a
        // shown window with its buttons laid out.
        verification_prevue_ = true;
        // With the legend as context, the call is dropped if the legend is destroyed first. The
        // flag is cleared before the check so that later events can ask for another.
        QTimer::singleShot(0, this, [this] {
            verification_prevue_ = false;
            evite_boutons();
        });
    }
    return QWidget::eventFilter(o, e);
}

void Tfenetre_legende::evite_boutons() {
    // An empty zone means that place has not been called yet.
    if (!isVisible() || zone_.isEmpty()) return;
    const std::vector<QRect> boutons = fenetres::boutons_montres(this);
    // Without a covered button nothing moves, so a position chosen by the user is kept.
    if (legende_couvre(cadre(), boutons)) deplace_cadre(position_legende(zone_, cadre().size(), boutons));
}

void Tfenetre_legende::complete_legende(const SourceLegende& s) {
    ListBox_legende->clear();
    Label_annee->setText(annee_ouverte);
    QString legende_totaux = QStringLiteral("Longueur Km");
    QString totaux;
    int largeur = 230;
    QStringList lignes;
    // Any mode other than 0 and 2 gives an empty list without totals, and leaves the title and
    // headings as they were.
    if (mode_requete == 0) {
        setWindowTitle(s.titre);
        label_situation->setText(s.situation);
        legende_totaux = libelle_unite_legende(s.unite);
        Label_voie->setText(s.voie);
        lignes = lignes_legende_simple(s.libelles);
        totaux = totaux_legende_simple();
    } else if (mode_requete == 2) {
        setWindowTitle(QString::fromUtf8("Requête Multiple"));
        label_situation->setText(s.situation);
        Label_voie->setText(s.voie);
        // Blank lines are dropped but still count towards the ten: three blanks among the first
        // ten leave seven lines.
        for (int i = 0; i < s.resume.size() && i < 10; ++i)
            if (!s.resume[i].isEmpty()) lignes << s.resume[i];
        largeur = 360;
        totaux = totaux_legende_multiple();
    }
    ListBox_legende->addItems(lignes);
    label_totaux->setText(legende_totaux + QStringLiteral("   ") + totaux);

    // Labels and names longer than the usual width widen the window rather
    // than being cut.
    const QFontMetrics mf(font());
    const QFontMetrics ml(ListBox_legende->font());
    // Each text is measured in the font that draws it and paired with its left edge; the list has
    // a font of its own, hence the second metrics.
    std::vector<TexteLegende> textes{
        {kGaucheTitres, mf.horizontalAdvance(label_situation->text()), kGaucheTitres},
        {kGaucheVoie, mf.horizontalAdvance(Label_voie->text()), kGaucheTitres},
        {kGaucheTotaux, mf.horizontalAdvance(label_totaux->text()), kGaucheTotaux + 10},
    };
    for (const QString& l : lignes) textes.push_back({kGaucheListe, ml.horizontalAdvance(l) + 2, kGaucheListe + 10});
    largeur = largeur_legende(largeur, textes);

    const MiseEnPageLegende m = mise_en_page_legende(static_cast<int>(lignes.size()), kHauteurLigne, largeur);
    // At the usual width of 230, the heading gets 230 - 16 = 214 and the road 230 - 116 - 8 = 106,
    // the widths set in the constructor.
    label_situation->setGeometry(kGaucheTitres, 2, largeur - 2 * kGaucheTitres, 16);
    Label_voie->setGeometry(kGaucheVoie, 20, largeur - kGaucheVoie - kGaucheTitres, 16);
    ListBox_legende->setGeometry(kGaucheListe, 40, m.largeur_liste, m.hauteur_liste);
    label_totaux->setGeometry(kGaucheTotaux, m.haut_totaux, m.largeur_totaux, 18);
    // The fixed size follows the content, so the user cannot resize the window and cut the lines.
    setFixedSize(largeur, m.hauteur_fenetre);
    update();
}

QString Tfenetre_legende::situation() const { return label_situation->text(); }

QString Tfenetre_legende::voie() const { return Label_voie->text(); }

QString Tfenetre_legende::totaux() const { return label_totaux->text(); }

QFont Tfenetre_legende::police_lignes() const { return ListBox_legende->font(); }

int Tfenetre_legende::largeur_lignes() const { return ListBox_legende->width(); }

QStringList Tfenetre_legende::lignes() const {
    QStringList l;
    for (int i = 0; i < ListBox_legende->count(); ++i) l << ListBox_legende->item(i)->text();
    return l;
}
