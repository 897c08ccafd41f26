/*
 * Supplies the questions a backup asks the user: which volume or folder to use, which configur to
 * take and where to restore an application. prepare_outil_backup installs them in the tool as
 * callbacks, each opening a fresh modal dialog and returning nullopt when the user cancels or
 * chooses nothing. The volume dialog fills itself when first shown, with removable volumes only;
 * its two extra buttons widen the list or add a folder. The chosen path is kept as the item's
 * data, apart from the label on show.
 */
#include "core/d_stockage_donnees.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/u_backup.h"
#include "platform/volumes.h"

namespace {

// The small disk glyphs of the list: a grey case, a connector for the key.
QPixmap glyphe(bool amovible) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(QColor(192, 192, 192));
    if (amovible) {
        g.drawRect(1, 5, 10, 7);
        g.setBrush(QColor(0, 0, 160));
        g.drawRect(11, 7, 3, 3);
    } else {
        g.drawRect(1, 4, 13, 8);
        g.setBrush(QColor(0, 160, 0));
        g.drawRect(11, 9, 1, 1);
    }
    return p;
}

// A press outside an open list (the folders matching the path typed in the
// chooser's box, a drop-down) only closes the list: a typed path and then
// "Choisir" took two clicks. While the chooser runs, a press on one of its
// buttons closes the list and presses the button too.
class BoutonsSousListe : public QObject {
public:
    // The filter sits on the application, because while a list is open the press is delivered to
    // that list and not to the chooser's button.
    explicit BoutonsSousListe(QWidget* fenetre) : fenetre_(fenetre) { qApp->installEventFilter(this); }
    ~BoutonsSousListe() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // An application filter sees the events of objects that are not widgets too; they must be
        // let through before the cast below.
        if (e->type() != QEvent::MouseButtonPress || !o->isWidgetType()) return false;
        // The press may reach the list or a widget inside it; window() leads to the popup in both
        // cases.
        QWidget* liste = static_cast<QWidget*>(o)->window();
        if (liste->windowType() != Qt::Popup || !liste->isVisible()) return false;
        const QPoint point = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // A press inside the list is an ordinary choice and goes its normal way.
        if (liste->rect().contains(liste->mapFromGlobal(point))) return false;
        // childAt gives the deepest widget under the pointer, or null outside the chooser, so the
        // loop climbs from there to the nearest button and stops at the chooser itself.
        QWidget* w = fenetre_->childAt(fenetre_->mapFromGlobal(point));
        while (w && w != fenetre_ && !qobject_cast<QAbstractButton*>(w)) w = w->parentWidget();
        auto* bouton = qobject_cast<QAbstractButton*>(w);
        // Away from an enabled button the press goes on, and the list closes as usual.
        if (!bouton || !bouton->isEnabled()) return false;
        // The list is closed before the click, since click() runs the button's action at once and
        // that may close the chooser itself.
        liste->hide();
        bouton->click();
        // The press is swallowed here so that the list does not handle it as well after the button
        // has acted.
        return true;
    }

private:
    // Not owned; the chooser must live as long as this filter.
    QWidget* fenetre_;
};

} // namespace

Tdialogue_stockage_donnees::Tdialogue_stockage_donnees(QWidget* parent) : QDialog(parent) {
    setObjectName("dialogue_stockage_donnees");
    image_disque_amovible = glyphe(true);
    image_disque_fixe = glyphe(false);
    auto* col = new QVBoxLayout(this);
    auto* ligne = new QHBoxLayout;
    ComboBox_drive = new QComboBox(this);
    ComboBox_drive->setObjectName("ComboBox_drive");
    ComboBox_drive->setMaxVisibleItems(25);
    ComboBox_drive->setMinimumWidth(320);
    BitBtn_cle_invisible = new QToolButton(this);
    BitBtn_cle_invisible->setObjectName("BitBtn_cle_invisible");
    BitBtn_cle_invisible->setText("?");
    BitBtn_cle_invisible->setToolTip(QStringLiteral("Je ne vois pas ma clé"));
    ligne->addWidget(ComboBox_drive, 1);
    ligne->addWidget(BitBtn_cle_invisible);
    col->addLayout(ligne);
    auto* boutons = new QHBoxLayout;
    bouton_dossier = new QPushButton(QStringLiteral("Autre dossier ..."), this);
    bouton_dossier->setObjectName("bouton_dossier");
    bouton_dossier->setToolTip(QStringLiteral("Choisir n'importe quel dossier, quand la clé n'est pas dans la liste"));
    bouton_dossier->setAutoDefault(false);
    boutons->addWidget(bouton_dossier);
    boutons->addStretch();
    bouton_ok = new QPushButton("OK", this);
    bouton_ok->setObjectName("bouton_ok");
    bouton_ok->setEnabled(false);
    bouton_ok->setDefault(true);
    bouton_annuler = new QPushButton("Annuler", this);
    bouton_annuler->setObjectName("bouton_annuler");
    boutons->addWidget(bouton_ok);
    boutons->addWidget(bouton_annuler);
    col->addLayout(boutons);
    connect(bouton_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(bouton_annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn_cle_invisible, &QToolButton::clicked, this, &Tdialogue_stockage_donnees::BitBtn_cle_invisibleClick);
    connect(bouton_dossier, &QPushButton::clicked, this, &Tdialogue_stockage_donnees::bouton_dossierClick);
    // OK only while a volume is chosen: nothing is chosen for the user but a removable one.
    connect(ComboBox_drive, &QComboBox::currentIndexChanged, this,
            [this](int index) { bouton_ok->setEnabled(index >= 0); });
    // Shown while the current index is -1, the state in which OK is disabled.
    ComboBox_drive->setPlaceholderText(QStringLiteral("Choisir un volume"));
    // bouton_dossierClick asks for a folder through this function, so another may be put in its
    // place; when it is empty, the request counts as cancelled.
    demande_dossier = [this](const QString& depart) {
        return choisit_dossier(this, QStringLiteral("Dossier de la clé ou du disque"), depart);
    };
}

void Tdialogue_stockage_donnees::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Filled on the first show only: a later show keeps the choice and any folder the user added.
    // Before that first show the list is empty and volume_choisi returns an empty string.
    if (!active_) {
        active_ = true;
        FormActivate();
    }
}

void Tdialogue_stockage_donnees::remplit(bool tous) {
    // The refill starts from nothing, so folders added through "Autre dossier ..." disappear as
    // well.
    ComboBox_drive->clear();
    int choisi = -1;
    for (const volumes::Volume& v : tous ? volumes::avec_fichiers() : volumes::amovibles()) {
        // The count before the insertion is the row the volume is about to take. With two fixed
        // disks followed by two keys, choisi becomes 2 and the second key does not change it;
        // without a removable volume it stays -1.
        if (v.amovible && choisi < 0) choisi = ComboBox_drive->count();
        ComboBox_drive->addItem(QIcon(v.amovible ? image_disque_amovible : image_disque_fixe), volumes::libelle(v),
                                v.racine);
    }
    // Sets the choice explicitly, -1 included, so that a fixed disk is not left selected merely
    // for being first in the list.
    ComboBox_drive->setCurrentIndex(choisi);
    // Set directly as well, because the combo box emits no change when its index stays the same.
    bouton_ok->setEnabled(choisi >= 0);
}

void Tdialogue_stockage_donnees::FormActivate() { remplit(false); }
// Lists every volume that volumes::avec_fichiers returns, fixed ones included, yet still
// preselects only a removable one.
void Tdialogue_stockage_donnees::BitBtn_cle_invisibleClick() { remplit(true); }

void Tdialogue_stockage_donnees::bouton_dossierClick() {
    // The chooser opens on the chosen volume, otherwise on the first of the three usual mount
    // folders that exists. Once depart is set the remaining candidates are passed over; if none
    // exists it stays empty.
    QString depart = volume_choisi();
    for (const char* d : {"/media", "/run/media", "/mnt"})
        if (depart.isEmpty() && QDir(QString::fromLatin1(d)).exists()) depart = QString::fromLatin1(d);
    const std::optional<QString> dossier = demande_dossier ? demande_dossier(depart) : std::nullopt;
    // A cancelled chooser leaves the list and its selection untouched.
    if (!dossier || dossier->isEmpty()) return;
    // The absolute path serves as the key for the search below: /media/cle/ and /media/cle both
    // become /media/cle and find the same row.
    const QString chemin = QDir(*dossier).absolutePath();
    int index = ComboBox_drive->findData(chemin);
    // A folder already listed, be it a volume's root or an earlier addition, is selected again
    // rather than added twice.
    if (index < 0) {
        ComboBox_drive->addItem(style()->standardIcon(QStyle::SP_DirIcon), QDir::toNativeSeparators(chemin), chemin);
        index = ComboBox_drive->count() - 1;
    }
    // Moving to the row enables OK through the currentIndexChanged connection.
    ComboBox_drive->setCurrentIndex(index);
}

QString Tdialogue_stockage_donnees::volume_choisi() const {
    // Returns the path stored with the item, not its label, and an empty string when nothing is
    // chosen; prepare_outil_backup treats that as a cancellation.
    return ComboBox_drive->currentIndex() < 0 ? QString() : ComboBox_drive->currentData().toString();
}

std::optional<QString> choisit_dossier(QWidget* parent, const QString& titre, const QString& depart) {
    // The dialog of the program itself, the same on every desktop, so that
    // it opens in front like every other box of the program.
    QFileDialog d(parent, titre, depart);
    d.setObjectName("choix_dossier");
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly, true);
    // BoutonsSousListe depends on this too: it finds the buttons as child widgets of the dialog,
    // which a native chooser would not have.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setLabelText(QFileDialog::Accept, QStringLiteral("Choisir"));
    d.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
    d.setLabelText(QFileDialog::LookIn, QStringLiteral("Dans :"));
    d.setLabelText(QFileDialog::FileName, QStringLiteral("Dossier :"));
    d.setLabelText(QFileDialog::FileType, QStringLiteral("Type :"));
    // Declared after the dialog, so it is destroyed first: the filter is gone before the window it
    // points to.
    const BoutonsSousListe boutons(&d);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    return d.selectedFiles().front();
}

Tdialogue_listing_configur::Tdialogue_listing_configur(QWidget* parent) : QDialog(parent) {
    setObjectName("dialogue_listing_configur");
    setWindowTitle(QStringLiteral("Liste des applications sur disque amovible"));
    auto* col = new QVBoxLayout(this);
    ListBox_configur = new QListWidget(this);
    ListBox_configur->setObjectName("ListBox_configur");
    ListBox_configur->setMinimumSize(460, 200);
    col->addWidget(ListBox_configur);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    // Nothing is selected at the start; ListBox_configurClick enables the button once an item is
    // current.
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton("Annuler", this);
    CancelBtn->setObjectName("CancelBtn");
    boutons->addWidget(OKBtn);
    boutons->addWidget(CancelBtn);
    col->addLayout(boutons);
    connect(ListBox_configur, &QListWidget::itemClicked, this, &Tdialogue_listing_configur::ListBox_configurClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void Tdialogue_listing_configur::ListBox_configurClick() { OKBtn->setEnabled(ListBox_configur->currentItem() != nullptr); }

QString Tdialogue_listing_configur::configur_choisi() const {
    // The item's text is itself the answer, so the strings put in the list must be the values the
    // caller expects back.
    return ListBox_configur->currentItem() ? ListBox_configur->currentItem()->text() : QString();
}

void prepare_outil_backup(t_outil_backup& outil, QWidget* parent, QWidget* panneau, QPlainTextEdit* memo) {
    // The callbacks copy the pointers parent, panneau and memo without owning them, so these
    // widgets must outlive any use of the tool. Each request builds a new dialog, so the volumes
    // are listed afresh.
    outil.choisit_volume = [parent](const QString& titre) -> std::optional<QString> {
        Tdialogue_stockage_donnees d(parent);
        d.setWindowTitle(titre);
        if (d.exec() != QDialog::Accepted || d.volume_choisi().isEmpty()) return std::nullopt;
        return d.volume_choisi();
    };
    outil.choisit_configur = [parent](const QStringList& configurs) -> std::optional<QString> {
        Tdialogue_listing_configur d(parent);
        d.ListBox_configur->addItems(configurs);
        if (d.exec() != QDialog::Accepted || d.configur_choisi().isEmpty()) return std::nullopt;
        return d.configur_choisi();
    };
    outil.choisit_dossier_application = [parent](const QString& titre) {
        return choisit_dossier(parent, QStringLiteral("Dossier où récupérer l'application ") + titre, QDir::homePath());
    };
    outil.ligne_copie = [memo](const QString& l) {
        if (!memo) return;
        memo->appendPlainText(l);
        // Draws the line at once, so that it shows even while a copy keeps the event loop from
        // running.
        memo->repaint();
    };
    outil.progression = [panneau, memo](bool visible) {
        // The lines of the last copy are erased when the next one starts, not when the panel is
        // hidden, so they remain in the memo in between. Either widget may be null and is then
        // skipped.
        if (visible && memo) memo->clear();
        if (panneau) panneau->setVisible(visible);
    };
}
