/*
 * Lets the user give each class of a query a palette colour and save that row of colours to
 * configur.ini. The list and its delegate only display the shared table_couleurs_classes:
 * ligne_table gives the row, the list position gives the column. A click on a swatch changes the
 * table at once through choisit_couleur, and the delegate paints the new value. Closing with ok
 * writes nothing to the file; only the save button does.
 */
#include "maps/d_coulep.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/u_dessin.h"
#include "maps/variables.h"
#include "platform/messages.h"

namespace {

class DelegueClasses : public QStyledItemDelegate {
public:
    DelegueClasses(const Tdialogue_couleurs_epaisseurs* d, QObject* parent) : QStyledItemDelegate(parent), d_(d) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // The background is painted before the range test, so an item with no cell in the table is
        // left as a blank line instead of showing stale pixels.
        p->fillRect(o.rect, Qt::white);
        const int c = d_->ligne_table();
        // After a multiple query the list has one item, "retenu", and its colour sits in column 0.
        const int k = mode_requete == 2 ? 0 : i.row();
        if (c < 0 || c >= kLignesTableCouleurs || k >= kColonnesTableCouleurs) return;
        const QColor col(rgb_de(palette[indice_palette_borne(table_couleurs_classes.couleur[c][k])]));
        p->setPen(col);
        p->setFont(o.font);
        const QString t = i.data().toString();
        // drawText takes the baseline, not the top of the text, so the font's ascent is added to
        // keep the letters inside the item.
        p->drawText(o.rect.topLeft() + QPoint(0, o.fontMetrics.ascent()), t);
        if (!t.isEmpty()) {
            // The sample line is drawn at twice the stored thickness: a stored 3 gives a pen 6
            // wide.
            p->setPen(QPen(col, 2 * table_couleurs_classes.epaisseur[c][k]));
            p->drawLine(o.rect.left() + 200, o.rect.top() + 8, o.rect.left() + 250, o.rect.top() + 8);
        }
        if (o.state & QStyle::State_Selected) {
            p->setPen(Qt::DotLine);
            p->drawRect(o.rect.adjusted(0, 0, -1, -1));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(260, 16); }

private:
    const Tdialogue_couleurs_epaisseurs* d_;
};

} // namespace

Tdialogue_couleurs_epaisseurs::Tdialogue_couleurs_epaisseurs(const QStringList& libelles, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Couleurs"));
    auto* l = new QVBoxLayout(this);
    auto* grille = new QGridLayout;
    int n = 0;
    // Palette entries 12 to 15 are not offered. The grid place comes from n and not from the tag,
    // so the gap leaves no hole: tag 16 is the thirteenth button, n = 12, at row 1, column 0.
    for (int tag : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}) {
        auto* b = new QToolButton(this);
        b->setFixedSize(25, 25);
        b->setProperty("Tag", tag);
        b->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                             .arg(QColor(rgb_de(::palette[static_cast<size_t>(tag)])).name()));
        connect(b, &QToolButton::clicked, this, [this, tag] { choisit_couleur(tag); });
        grille->addWidget(b, n / 12, n % 12);
        nuancier.push_back(b);
        ++n;
    }
    l->addLayout(grille);
    ListBox_classes = new QListWidget(this);
    QFont f("Courier New");
    f.setPixelSize(13);
    f.setBold(true);
    ListBox_classes->setFont(f);
    ListBox_classes->setItemDelegate(new DelegueClasses(this, ListBox_classes));
    if (mode_requete == 2) ListBox_classes->addItem(QStringLiteral("retenu"));
    else ListBox_classes->addItems(libelles);
    if (ListBox_classes->count() > 0) ListBox_classes->setCurrentRow(0);
    l->addWidget(ListBox_classes);
    auto* bas = new QHBoxLayout;
    Bouton_enregistre_configuration = new QToolButton(this);
    Bouton_enregistre_configuration->setText(QStringLiteral("Enregistrer"));
    Bouton_enregistre_configuration->setToolTip(QStringLiteral("Sauvegarde couleurs epaisseurs"));
    connect(Bouton_enregistre_configuration, &QToolButton::clicked, this, [this] { Bouton_enregistre_configurationClick(); });
    Bouton_ok = new QPushButton(QStringLiteral("ok"), this);
    connect(Bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
    bas->addWidget(Bouton_enregistre_configuration);
    bas->addStretch(1);
    bas->addWidget(Bouton_ok);
    l->addLayout(bas);
}

// Row 8 belongs to multiple queries; other queries use the row of their own characteristic.
int Tdialogue_couleurs_epaisseurs::ligne_table() const { return mode_requete == 2 ? 8 : caracteristique_requete; }

void Tdialogue_couleurs_epaisseurs::choisit_couleur(int tag) {
    const int item = ListBox_classes->currentRow();
    const int c = ligne_table();
    if (item < 0 || item >= kColonnesTableCouleurs || c < 0 || c >= kLignesTableCouleurs) return;
    table_couleurs_classes.couleur[c][item] = indice_palette_borne(tag);
    // The items' data has not changed, only the table the delegate reads, so the list must be told
    // to repaint.
    ListBox_classes->viewport()->update();
}

bool Tdialogue_couleurs_epaisseurs::Bouton_enregistre_configurationClick() {
    // This changes the shared variable itself, which stays at 8 after the save.
    if (mode_requete == 2) caracteristique_requete = 8;
    // A row outside 0 to 10 returns false without a message; a failed write shows one.
    if (caracteristique_requete < 0 || caracteristique_requete > 10) return false;
    const bool ok = ecrit_couleurs_classe(chemin_configur(), caracteristique_requete);
    if (!ok) msg::error(QStringLiteral("Couleurs non enregistrées : ") + chemin_configur());
    return ok;
}
