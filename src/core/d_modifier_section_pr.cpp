#include "core/d_modifier_section_pr.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Height of the grid's window on a screen too small for more.
constexpr int kHauteurGrille = 467;
// Room a window manager's title bar and borders take around the window.
constexpr int kCadreFenetre = 40;

} // namespace

Tdialogue_modifier_section_PR::Tdialogue_modifier_section_PR(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Modifier sectionnement PR"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    auto* l = new QVBoxLayout(this);
    auto* haut = new QWidget(this);
    haut->setAutoFillBackground(true);
    haut->setStyleSheet(QStringLiteral("background: #c0c0c0"));
    auto* lh = new QHBoxLayout(haut);
    BitBtn2 = new QPushButton(QStringLiteral("Sauvegarder"), haut);
    bouton_annuler = new QPushButton(QStringLiteral("Annuler"), haut);
    bouton_annuler->setToolTip(QStringLiteral("Ferme sans rien enregistrer"));
    // The sheet is written by its own button only: Return in a cell stays in the grid.
    for (QPushButton* b : {BitBtn2, bouton_annuler}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    lh->addWidget(BitBtn2);
    lh->addStretch();
    lh->addWidget(bouton_annuler);
    l->addWidget(haut);
    StringGrid_PR_plus_abs = new QTableWidget(this);
    StringGrid_PR_plus_abs->setColumnCount(4);
    StringGrid_PR_plus_abs->verticalHeader()->hide();
    for (int c = 0; c < 4; ++c) StringGrid_PR_plus_abs->setColumnWidth(c, 72);
    l->addWidget(StringGrid_PR_plus_abs);
    // The screen's height less the room of a title bar and borders, so that
    // the window is whole on the screen, its last rows and scroll bar too.
    const QScreen* ecran = QApplication::primaryScreen();
    const int hauteur = ecran ? std::max(kHauteurGrille, ecran->availableGeometry().height() - kCadreFenetre) : kHauteurGrille;
    resize(320, hauteur);
    connect(BitBtn2, &QPushButton::clicked, this, &Tdialogue_modifier_section_PR::BitBtn2Click);
    connect(bouton_annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid_PR_plus_abs, &QTableWidget::cellChanged, this,
            &Tdialogue_modifier_section_PR::StringGrid_PR_plus_absSetEditText);
}

void Tdialogue_modifier_section_PR::remplit(const GrillePR& g, std::uint8_t sens) {
    remplissage_ = true;
    sens_ = sens;
    StringGrid_PR_plus_abs->setRowCount(g.empty() ? 0 : static_cast<int>(g.size()) - 1);
    if (!g.empty())
        StringGrid_PR_plus_abs->setHorizontalHeaderLabels({g[0][0], g[0][1], g[0][2], g[0][3]});
    for (size_t r = 1; r < g.size(); ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(g[r][static_cast<size_t>(c)]);
            // Cells that cannot be edited cannot be selected either, and show grey.
            if (!cellule_pr_modifiable(c, static_cast<int>(r))) {
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(QColor(0xc0, 0xc0, 0xc0));
            }
            StringGrid_PR_plus_abs->setItem(static_cast<int>(r) - 1, c, item);
        }
    remplissage_ = false;
}

GrillePR Tdialogue_modifier_section_PR::grille() const {
    GrillePR g;
    g.push_back({QStringLiteral("PR Déb"), QStringLiteral("Abs Déb"), QStringLiteral("Abs Fin"), QStringLiteral("Longueur")});
    for (int r = 0; r < StringGrid_PR_plus_abs->rowCount(); ++r) {
        std::array<QString, 4> ligne;
        for (int c = 0; c < 4; ++c) {
            const auto* i = StringGrid_PR_plus_abs->item(r, c);
            ligne[static_cast<size_t>(c)] = i ? i->text() : QString();
        }
        g.push_back(ligne);
    }
    return g;
}

void Tdialogue_modifier_section_PR::StringGrid_PR_plus_absSetEditText(int ligne, int colonne) {
    if (remplissage_) return;
    GrillePR g = grille();
    const int r = ligne + 1;
    if (colonne == 1) propage_abscisse(g, r, sens_);
    else if (colonne == 0) propage_pr(g, r);
    else return;
    remplit(g, sens_);
}

void Tdialogue_modifier_section_PR::BitBtn2Click() {
    if (ecrit_grille_pr(grille())) accept();
}
