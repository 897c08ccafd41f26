/*
 * Searches below a folder picked in a tree for configur.ini files and registers the chosen one in
 * the product's ini file. A search fills the result list, a selection there enables "Ajouter", and
 * a successful registration is announced by application_ajoutee. The dialog stays open after an
 * addition, so several results of one search can be registered in turn. The search runs in the
 * click handler itself, which is why progress has to be painted by force.
 */
#include "core/d_liste_applications.h"

#include <optional>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/u_liste_applications.h"
#include "core/u_scruteur.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "platform/w_arbre_dossiers.h"
#include "platform/waitcursor.h"

Tdialogue_liste_applications::Tdialogue_liste_applications(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Rechercher des applications Orvel"));
    resize(560, 520);

    modele_ = new QFileSystemModel(this);
    modele_->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads folders from this root; starting at the top of the file system lets the tree
    // reach any folder.
    modele_->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setModel(modele_);
    // Column 0 holds the folder names; the model's other details are hidden.
    for (int c = 1; c < modele_->columnCount(); ++c) ShellTreeView1->hideColumn(c);
    ShellTreeView1->header()->hide();

    BitBtn_rechercher = new QPushButton(QStringLiteral("&Rechercher"), this);
    ListBox_configur_ini = new QListWidget(this);
    BitBtn_ajouter = new QPushButton(QStringLiteral("Ajouter"), this);
    BitBtn_ajouter->setDefault(true);
    BitBtn_ajouter->setEnabled(false);
    Label_progression = new QLabel(this);
    Label_progression->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* boutons = new QHBoxLayout;
    boutons->addWidget(BitBtn_rechercher);
    boutons->addStretch();
    boutons->addWidget(BitBtn_ajouter);
    auto* l = new QVBoxLayout(this);
    l->addWidget(ShellTreeView1, 3);
    l->addLayout(boutons);
    l->addWidget(Label_progression);
    l->addWidget(ListBox_configur_ini, 2);

    connect(BitBtn_rechercher, &QPushButton::clicked, this, [this] { BitBtn_rechercherClick(); });
    connect(ListBox_configur_ini, &QListWidget::itemSelectionChanged, this, [this] { ListBox_configur_iniClick(); });
    connect(BitBtn_ajouter, &QPushButton::clicked, this, [this] { BitBtn_ajouterClick(); });

    // Done last because it needs the tree and its model. The working directory serves when no
    // starting folder is set.
    selectionne_dossier(repertoire_depart.isEmpty() ? QDir::currentPath() : repertoire_depart);
}

QString Tdialogue_liste_applications::dossier_selectionne() const {
    const QModelIndex i = ShellTreeView1->currentIndex();
    // An empty string means that nothing is selected; the search refuses it like an unreadable
    // folder.
    return i.isValid() ? modele_->filePath(i) : QString();
}

void Tdialogue_liste_applications::selectionne_dossier(const QString& dossier) {
    // A path the model does not know leaves the present selection alone.
    if (!modele_->index(QDir(dossier).absolutePath()).isValid()) return;
    arbre_dossiers::ouvre_sur(ShellTreeView1, modele_, dossier);
}

void Tdialogue_liste_applications::BitBtn_rechercherClick() {
    // Old results go before the folder is checked, so that a refused folder leaves nothing from
    // the previous search to add.
    ListBox_configur_ini->clear();
    BitBtn_ajouter->setEnabled(false);
    const QString dossier = dossier_selectionne();
    const QFileInfo info(dossier);
    // Read permission is needed to list a folder and execute permission to enter it, so both are
    // checked before the walk starts.
    if (dossier.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable()) {
        msg::error(QStringLiteral("Dossier interdit !!!\n\nFIn de recheche"));
        return;
    }
    // Held in an optional so that the wait cursor can be ended by reset() before the function
    // returns, ahead of the message shown when nothing is found.
    std::optional<waitcursor::Scope> sablier(std::in_place);
    tscruteur_fichier scruteur("configur.ini");
    // The walk runs to its end; the folder being searched shows in the dialog.
    scruteur.progression = [this](const QString& d) {
        Label_progression->setText(d);
        // The walk keeps the event loop from running, so a plain setText would not show until the
        // end; repaint() draws the path at once.
        Label_progression->repaint();
    };
    QStringList trouves;
    scruteur.scrute_dossier(dossier, &trouves);
    Label_progression->clear();
    sablier.reset();
    ListBox_configur_ini->addItems(trouves);
    if (trouves.isEmpty()) msg::information(QStringLiteral("Pas d'applications trouvées"));
}

void Tdialogue_liste_applications::ListBox_configur_iniClick() {
    BitBtn_ajouter->setEnabled(ListBox_configur_ini->currentRow() >= 0);
}

void Tdialogue_liste_applications::BitBtn_ajouterClick() {
    const QListWidgetItem* item = ListBox_configur_ini->currentItem();
    if (!item) return;
    QString titre;
    // The call fills titre, and only the result Ajoutee is announced; after any other result the
    // open dialog's list is left as it is.
    if (enregistre_application(chemin_ini_produit(), item->text(), &titre) == Resultat_enregistrement::Ajoutee)
        emit application_ajoutee(titre);
}

void Tdialogue_liste_applications::paintEvent(QPaintEvent*) {
    // 61 bands from blue to a blue-green, each 1/60 of the height.
    QPainter p(this);
    const int h = height();
    for (int i = 0; i <= 60; ++i) {
        // Both edges come from the same formula, so each band starts where the one before ended,
        // even when the height is no multiple of 60: at height 100, band 1 covers 1 to 3 and band
        // 2 covers 3 to 5.
        const int haut = i * h / 60;
        const int bas = (i + 1) * h / 60;
        // With i at most 60 the colour parts stay in range: green rises from 0 to 240 while blue
        // falls from 255 to 15. The band for i = 60 starts at the bottom edge itself.
        p.fillRect(0, haut, width(), bas - haut, QColor(0, 4 * i, 255 - 4 * i));
    }
}
