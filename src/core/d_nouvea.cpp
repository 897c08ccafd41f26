/*
 * Gathers what is needed to create an application: its name, its folder's name and the folder that
 * will hold it. Choosing a volume roots the folder tree there, and bouton_okClick packs the
 * entries into a request for cree_nouvelle_application. The caller must fill source and contenu
 * before OK is pressed, since they are passed on as they stand. The dialog closes only when the
 * creation succeeds.
 */
#include "core/d_nouvea.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/volumes.h"

namespace {

// The fixed-disk glyph of the volume list.
QPixmap glyphe_disque_fixe() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(QColor(192, 192, 192));
    g.drawRect(1, 4, 13, 8);
    g.setBrush(QColor(0, 160, 0));
    g.drawRect(11, 9, 1, 1);
    return p;
}

} // namespace

Tdialogue_nouveau::Tdialogue_nouveau(QWidget* parent) : QDialog(parent) {
    setObjectName("dialogue_nouveau");
    setWindowTitle(QStringLiteral("Nouvelle application"));
    // Drawn before FormCreate runs, which puts it beside each volume.
    image_disque_fixe = glyphe_disque_fixe();

    auto* col = new QVBoxLayout(this);
    col->addWidget(new QLabel(QStringLiteral("Nom de l'application"), this));
    Edit_nom_application = new QLineEdit(this);
    Edit_nom_application->setObjectName("Edit_nom_application");
    Edit_nom_application->setMaxLength(64);
    col->addWidget(Edit_nom_application);

    ComboBox_drive = new QComboBox(this);
    ComboBox_drive->setObjectName("ComboBox_drive");
    col->addWidget(ComboBox_drive);
    col->addWidget(new QLabel(QString::fromUtf8("Chemin nouveau répertoire"), this));
    combobox_rep = new QTreeView(this);
    combobox_rep->setObjectName("combobox_rep");
    combobox_rep->setHeaderHidden(true);
    combobox_rep->setMinimumHeight(220);
    modele_ = new QFileSystemModel(this);
    modele_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    combobox_rep->setModel(modele_);
    for (int c = 1; c < modele_->columnCount(); ++c) combobox_rep->hideColumn(c);
    col->addWidget(combobox_rep, 1);

    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel(QStringLiteral("Nouveau repertoire : "), this));
    Edit_nom_repertoire = new QLineEdit(this);
    Edit_nom_repertoire->setObjectName("Edit_nom_repertoire");
    Edit_nom_repertoire->setMaxLength(255);
    ligne->addWidget(Edit_nom_repertoire, 1);
    col->addLayout(ligne);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    bouton_ok = new QPushButton(QStringLiteral("OK"), this);
    bouton_ok->setObjectName("bouton_ok");
    bouton_ok->setDefault(true);
    boutons->addWidget(bouton_ok);
    col->addLayout(boutons);

    // Connected before FormCreate fills the list, so that changes of volume already reach the
    // tree.
    connect(ComboBox_drive, &QComboBox::currentIndexChanged, this, &Tdialogue_nouveau::ComboBox_driveChange);
    connect(bouton_ok, &QPushButton::clicked, this, &Tdialogue_nouveau::bouton_okClick);

    // The size is fixed first because the centring below is computed from rect().
    setFixedSize(420, 440);
    if (const QScreen* ecran = QGuiApplication::primaryScreen()) move(ecran->availableGeometry().center() - rect().center());
    FormCreate();
}

void Tdialogue_nouveau::FormCreate() {
    ComboBox_drive->clear();
    // The root path travels as the item's data; the visible label is for reading only and is not
    // parsed back.
    for (const volumes::Volume& v : volumes::fixes())
        ComboBox_drive->addItem(QIcon(image_disque_fixe), volumes::libelle(v), v.racine);
    if (ComboBox_drive->count() > 0) {
        ComboBox_drive->setCurrentIndex(0);
        // Called by hand because setCurrentIndex(0) emits nothing when row 0 is already current,
        // as it may be once the first item has been added. Running it twice merely roots the tree
        // again.
        ComboBox_driveChange(0);
    }
}

void Tdialogue_nouveau::ComboBox_driveChange(int index) {
    // Clearing the combo box reports index -1, which has no path behind it.
    if (index < 0) return;
    const QString racine = ComboBox_drive->itemData(index).toString();
    modele_->setRootPath(racine);
    combobox_rep->setRootIndex(modele_->index(racine));
    // Forgets the folder selected on the previous volume; otherwise dossier_choisi would still
    // return it instead of the new volume's root.
    combobox_rep->setCurrentIndex(QModelIndex());
}

void Tdialogue_nouveau::choisit_dossier(const QString& dossier) {
    const QModelIndex i = modele_->index(dossier);
    // An unknown path leaves the selection unchanged.
    if (i.isValid()) combobox_rep->setCurrentIndex(i);
}

QString Tdialogue_nouveau::dossier_choisi() const {
    const QModelIndex i = combobox_rep->currentIndex();
    // The selected folder wins over the volume: with root /data and /data/projets selected, the
    // result is /data/projets; with nothing selected it is /data. Without any volume or selection
    // it is empty.
    if (i.isValid()) return modele_->filePath(i);
    return ComboBox_drive->currentIndex() < 0 ? QString() : ComboBox_drive->currentData().toString();
}

void Tdialogue_nouveau::bouton_okClick() {
    DemandeNouvelle d;
    // The names go on exactly as typed; judging them is left to cree_nouvelle_application.
    d.nom_application = Edit_nom_application->text();
    d.nom_dossier = Edit_nom_repertoire->text();
    d.parent = dossier_choisi();
    // The new application starts with the current year, taken from the program's clock.
    d.annee = QString::number(clk::now().date().year());
    // Without a parent there is nowhere to create the folder, so the request stops here and the
    // dialog stays open.
    if (d.parent.isEmpty()) {
        msg::show(msg::Icon::Warning, QStringLiteral("Impossible de créer le répertoire"));
        return;
    }
    const ResultatNouvelle r = cree_nouvelle_application(d, source, contenu);
    // The message is shown for success and failure alike. After a failure the dialog keeps its
    // entries, so that they can be corrected and sent again.
    msg::show(r.icone, r.message);
    if (r.cree) accept();
}
