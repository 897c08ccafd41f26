/*
 * Builds the main window and turns its buttons and menu entries into signals that other objects
 * carry out. An entry's state depends on whether its signal has a receiver and, for some, on
 * application_ouverte_; actualise_entrees works this out again when a menu opens, when the window
 * is shown and when an application is opened or dropped. FORMCREATE does the start-up work at the
 * end of the constructor: folders, temporary files, coordinate table. Closing the window removes
 * the temporary files, drops the drawing object and ends the program.
 */
#include "core/f_princi.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/d_a_propos.h"
#include "core/u_curseurs.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/u_vindral.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/w_fenetres.h"

// This path and the next are built in one place each, so that the clean-up removes the same table
// file that FORMCREATE writes.
QString chemin_table_systemes() { return paths::join(repertoire_depart, "temp/KVT_convers.txt"); }
QString chemin_page_carte_en_ligne() { return paths::join(repertoire_depart, "temp/script_kvt_google_earth.htm"); }

namespace {

// Called at start and at close. A file that does not exist only makes remove() return false, and
// the result is ignored.
void efface_fichiers_temporaires() {
    QFile::remove(chemin_table_systemes());
    QFile::remove(chemin_page_carte_en_ligne());
}

// The window's background picture: a pale survey-map tint.
QPixmap image_fond() {
    QPixmap p(256, 256);
    QPainter g(&p);
    QLinearGradient grad(0, 0, 256, 256);
    grad.setColorAt(0, QColor(236, 242, 248));
    grad.setColorAt(1, QColor(200, 214, 228));
    g.fillRect(p.rect(), grad);
    g.setPen(QColor(220, 228, 236));
    // i takes the values 0, 32 up to 224, which gives eight lines each way. paintEvent stretches
    // the picture to the window, so the grid grows with it.
    for (int i = 0; i < 256; i += 32) {
        g.drawLine(i, 0, i, 255);
        g.drawLine(0, i, 255, i);
    }
    return p;
}

} // namespace

// Stacks the title strip, the tool bar, the black text panel and the export label in one column.
// The order of construction matters: the bar before its buttons, the buttons before the menus, and
// FORMCREATE last.
TFenetre_Principale::TFenetre_Principale(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle("Orvel");
    QFont f("Arial");
    f.setPixelSize(13);
    f.setBold(true);
    setFont(f);

    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    Panel_titre = new QFrame(this);
    Panel_titre->setObjectName("Panel_titre");
    Panel_titre->setFixedHeight(18);
    Panel_titre->setAutoFillBackground(true);
    auto* titre = new QHBoxLayout(Panel_titre);
    titre->setContentsMargins(4, 0, 4, 0);
    Label_titre = new QLabel("Gestion Application: ", Panel_titre);
    Label_titre->setObjectName("Label_titre");
    titre->addWidget(Label_titre, 1);
    ma_gauge = new QProgressBar(Panel_titre);
    ma_gauge->setObjectName("ma_gauge");
    ma_gauge->setFixedSize(216, 14);
    ma_gauge->setTextVisible(false);
    ma_gauge->hide();
    titre->addWidget(ma_gauge);
    colonne->addWidget(Panel_titre);

    barre_outils = fenetres::barre_outils_grise(this, 0, 0);
    // The cast is unchecked, here and in ajoute_bouton: the bar has to come with a horizontal box
    // layout.
    auto* outils = static_cast<QHBoxLayout*>(barre_outils->layout());
    bouton_fichier = ajoute_bouton("Application", 160);
    bouton_requetes = ajoute_bouton(QString::fromUtf8("Requêtes "), 160);
    bouton_saisies = ajoute_bouton("Saisies", 160);
    bouton_si = ajoute_bouton(QString::fromUtf8("Schéma Itinéraire"), 160);
    bouton_aide = ajoute_bouton("A propos de ...", 160);
    bouton_quitter = ajoute_bouton(QString(), 60);
    bouton_quitter->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    bouton_quitter->setToolTip(QString::fromUtf8("Ferme fenêtre"));
    bouton_fichier->setObjectName("bouton_fichier");
    bouton_requetes->setObjectName("bouton_requetes");
    bouton_saisies->setObjectName("bouton_saisies");
    bouton_si->setObjectName("bouton_si");
    bouton_aide->setObjectName("bouton_aide");
    bouton_quitter->setObjectName("bouton_quitter");
    outils->addStretch(1);
    // These three buttons stay hidden until montre_application_ouverte shows them.
    bouton_requetes->hide();
    bouton_saisies->hide();
    bouton_si->hide();
    colonne->addWidget(barre_outils);

    Panel_dos = new QFrame(this);
    Panel_dos->setObjectName("Panel_dos");
    Panel_dos->setStyleSheet("background: black;");
    auto* dos = new QVBoxLayout(Panel_dos);
    Memo_fichiers = new QPlainTextEdit(Panel_dos);
    Memo_fichiers->setReadOnly(true);
    Memo_fichiers->setStyleSheet("background: black; color: white;");
    dos->addWidget(Memo_fichiers);
    Panel_dos->hide();
    colonne->addWidget(Panel_dos);

    // The stretch takes up the free height: the export label sits at the bottom and the middle is
    // left to the name drawn by paintEvent.
    colonne->addStretch(1);
    Label_etat_export = new QLabel(this);
    Label_etat_export->setObjectName("Label_etat_export");
    Label_etat_export->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label_etat_export->setStyleSheet("color: blue;");
    Label_etat_export->hide();
    colonne->addWidget(Label_etat_export);

    // Needs the tool buttons to exist, since construit_menus ends with actualise_entrees, which
    // sets the state of bouton_requetes and bouton_si.
    construit_menus();

    connect(bouton_fichier, &QToolButton::clicked, this, &TFenetre_Principale::bouton_fichierClick);
    connect(bouton_saisies, &QToolButton::clicked, this, &TFenetre_Principale::bouton_saisiesClick);
    // Signal tied to signal: the click is passed straight on, and the window does nothing itself.
    connect(bouton_requetes, &QToolButton::clicked, this, &TFenetre_Principale::requetes_demandees);
    connect(bouton_si, &QToolButton::clicked, this, &TFenetre_Principale::schema_itineraire_demande);
    connect(bouton_aide, &QToolButton::clicked, this, &TFenetre_Principale::bouton_aideClick);
    // The quit button closes the window directly: the long-lived windows are
    // not asked first, and the program ends with it.
    connect(bouton_quitter, &QToolButton::clicked, this, &QWidget::close);

    FORMCREATE();
}

// The picture is a plain QPixmap with no Qt parent to delete it, so the window does.
TFenetre_Principale::~TFenetre_Principale() { delete Image1; }

// Buttons are added at the end of the layout, so the order of the calls is their order from left
// to right.
QToolButton* TFenetre_Principale::ajoute_bouton(const QString& texte, int largeur) {
    auto* b = new QToolButton(barre_outils);
    b->setText(texte);
    b->setFixedSize(largeur, 35);
    b->setAutoRaise(false);
    static_cast<QHBoxLayout*>(barre_outils->layout())->addWidget(b);
    return b;
}

// Creates both drop-down menus once and ties their entries to signals. Enabled states set along
// the way are only starting values for the entries that actualise_entrees handles.
void TFenetre_Principale::construit_menus() {
    PopupMenu_fichiers = new QMenu(this);
    PopupMenu_fichiers->setObjectName("PopupMenu_fichiers");
    MenuItem_ouvrir = PopupMenu_fichiers->addAction("&Ouvrir ...");
    PopupMenu_fichiers->addSeparator();
    menuitem_Sauvegarde_donnees = PopupMenu_fichiers->addAction(QString::fromUtf8("Sauvegarde données disque amovible ..."));
    menuitem_Sauvegarde_donnees->setEnabled(false);
    menuitem_recuperation_donnees = PopupMenu_fichiers->addAction(QString::fromUtf8("Récupération données disque amovible..."));
    PopupMenu_fichiers->addSeparator();
    menuitem_Export = PopupMenu_fichiers->addMenu("Export");
    menuitem_Export->setEnabled(false);
    menuitem_fichier_sectionne = menuitem_Export->addAction(QString::fromUtf8("Fichier sectionné ..."));
    menuitem_fichier_par_classe = menuitem_Export->addAction("Fichier par classe ...");
    menutiem_export_mid_mif = menuitem_Export->addAction("MID MIF");
    PopupMenu_fichiers->addSeparator();
    MenuItem_Quitter = PopupMenu_fichiers->addAction("&Quitter");

    connect(MenuItem_ouvrir, &QAction::triggered, this, &TFenetre_Principale::ouverture_demandee);
    connect(menuitem_Sauvegarde_donnees, &QAction::triggered, this, &TFenetre_Principale::sauvegarde_amovible_demandee);
    // Goes through a method and not straight to the signal, because the window must first drop the
    // opened application.
    connect(menuitem_recuperation_donnees, &QAction::triggered, this, &TFenetre_Principale::menuitem_recuperation_donneesClick);
    connect(menuitem_fichier_sectionne, &QAction::triggered, this, &TFenetre_Principale::export_sectionne_demande);
    connect(menuitem_fichier_par_classe, &QAction::triggered, this, &TFenetre_Principale::export_par_classe_demande);
    connect(menutiem_export_mid_mif, &QAction::triggered, this, &TFenetre_Principale::export_mid_mif_demande);
    connect(MenuItem_Quitter, &QAction::triggered, this, &TFenetre_Principale::MenuItem_QuitterClick);

    PopupMenu_saisies = new QMenu(this);
    PopupMenu_saisies->setObjectName("PopupMenu_saisies");
    MenuItem_Caracteristiques_terrain = PopupMenu_saisies->addAction(QString::fromUtf8("&Caractéristiques terrain"));
    MenuItem_Caracteristiques_terrain->setData(4);
    MenuItem_habillage_texte = PopupMenu_saisies->addMenu("&habillage Texte");
    MenuItem_Communes = MenuItem_habillage_texte->addAction("Co&mmunes");
    // The number stored in the action is the argument of habillage_texte_demande: 2 for this
    // entry, 3 for "Voies". Changing it changes what receivers are told.
    MenuItem_Communes->setData(2);
    MenuItem_Voies = MenuItem_habillage_texte->addAction("&Voies");
    MenuItem_Voies->setData(3);
    PopupMenu_saisies->addSeparator();
    menu_Reprise_Cartographie = PopupMenu_saisies->addMenu("&Reprise Cartographie");
    MenuItem_leve_initial = menu_Reprise_Cartographie->addAction(QString::fromUtf8("levé initial GPS"));
    // A separate numbering, 1 to 3, sent with reprise_cartographie_demandee. It may overlap the
    // text entries' numbers because the two groups use different signals.
    MenuItem_leve_initial->setData(1);
    MenuItem_leve_lisse = menu_Reprise_Cartographie->addAction(QString::fromUtf8("Levé lissé"));
    MenuItem_leve_lisse->setData(2);
    MenuItem_retard_gps = menu_Reprise_Cartographie->addAction("Retard GPS");
    MenuItem_retard_gps->setData(3);
    PopupMenu_saisies->addSeparator();
    menuitem_table_pr = PopupMenu_saisies->addAction("&Table des PR par feuille");
    PopupMenu_saisies->addSeparator();
    menuitem_Configuration_ports_SERIE = PopupMenu_saisies->addAction("Configuration ports SERIE ...");
    PopupMenu_saisies->addSeparator();
    MenuItem_deduire_surface = PopupMenu_saisies->addAction(QString::fromUtf8("Déduire Etat Surface"));
    MenuItem_deduire_surface->setEnabled(false);
    MenuItem_deduire_structure = PopupMenu_saisies->addAction(QString::fromUtf8("Déduire Etat Structure"));
    MenuItem_deduire_structure->setEnabled(false);

    connect(MenuItem_Caracteristiques_terrain, &QAction::triggered, this, &TFenetre_Principale::caracteristiques_terrain_demandees);
    // The action is captured by value, so each connection keeps its own pointer after the loop
    // variable has gone.
    for (QAction* a : {MenuItem_Communes, MenuItem_Voies})
        connect(a, &QAction::triggered, this, [this, a] { emit habillage_texte_demande(a->data().toInt()); });
    for (QAction* a : {MenuItem_leve_initial, MenuItem_leve_lisse, MenuItem_retard_gps})
        connect(a, &QAction::triggered, this, [this, a] { emit reprise_cartographie_demandee(a->data().toInt()); });
    connect(menuitem_table_pr, &QAction::triggered, this, &TFenetre_Principale::table_pr_demandee);
    connect(menuitem_Configuration_ports_SERIE, &QAction::triggered, this, &TFenetre_Principale::ports_serie_demandes);

    // The entries follow the wiring each time a menu opens: an action wired
    // after the window was built enables its entry.
    connect(PopupMenu_fichiers, &QMenu::aboutToShow, this, &TFenetre_Principale::actualise_entrees);
    connect(PopupMenu_saisies, &QMenu::aboutToShow, this, &TFenetre_Principale::actualise_entrees);
    actualise_entrees();
}

// Greys whatever has nobody to answer it, so that a click cannot fall into the void. Connecting a
// signal does not call this; a new receiver shows at the next menu opening or window display.
void TFenetre_Principale::actualise_entrees() {
    MenuItem_ouvrir->setEnabled(branche(&TFenetre_Principale::ouverture_demandee));
    // Needs both an opened application and a receiver.
    menuitem_Sauvegarde_donnees->setEnabled(application_ouverte_ &&
                                            branche(&TFenetre_Principale::sauvegarde_amovible_demandee));
    menuitem_recuperation_donnees->setEnabled(branche(&TFenetre_Principale::recuperation_amovible_demandee));
    // The submenu follows the opened application while its three entries follow their receivers,
    // so an export needs both.
    menuitem_Export->setEnabled(application_ouverte_);
    menuitem_fichier_sectionne->setEnabled(branche(&TFenetre_Principale::export_sectionne_demande));
    menuitem_fichier_par_classe->setEnabled(branche(&TFenetre_Principale::export_par_classe_demande));
    menutiem_export_mid_mif->setEnabled(branche(&TFenetre_Principale::export_mid_mif_demande));
    MenuItem_Caracteristiques_terrain->setEnabled(branche(&TFenetre_Principale::caracteristiques_terrain_demandees));
    // One signal serves both text entries, so they and their submenu are enabled together; the
    // three map rework entries below work the same way.
    const bool textes = branche(&TFenetre_Principale::habillage_texte_demande);
    MenuItem_Communes->setEnabled(textes);
    MenuItem_Voies->setEnabled(textes);
    MenuItem_habillage_texte->setEnabled(textes);
    const bool reprise = branche(&TFenetre_Principale::reprise_cartographie_demandee);
    for (QAction* a : {MenuItem_leve_initial, MenuItem_leve_lisse, MenuItem_retard_gps}) a->setEnabled(reprise);
    menu_Reprise_Cartographie->setEnabled(reprise);
    menuitem_table_pr->setEnabled(branche(&TFenetre_Principale::table_pr_demandee));
    menuitem_Configuration_ports_SERIE->setEnabled(branche(&TFenetre_Principale::ports_serie_demandes));
    // Only the enabled state is set here. Whether the button is visible is decided by the methods
    // that open or drop an application.
    bouton_requetes->setEnabled(branche(&TFenetre_Principale::requetes_demandees));
    bouton_si->setEnabled(branche(&TFenetre_Principale::schema_itineraire_demande));
}

// One-time start-up. The order of the file steps counts: old temporary files go first, then the
// folder is made, then the table is written, and only then is its path given to InitRegistre.
void TFenetre_Principale::FORMCREATE() {
    repertoire_programme = paths::currentFolder();
    indice_application_ouverte = -1;
    charge_curseurs();
    etat_sortie = 0;
    fonctions_procedures = std::make_shared<t_fonctions_procedures>();

    const QString ini_produit = chemin_ini_produit();
    // An existing ini file is left untouched; a missing one is created empty. A failure to create
    // it is not reported and start-up goes on.
    if (!QFile::exists(ini_produit)) {
        QFile vide(ini_produit);
        if (vide.open(QIODevice::WriteOnly)) vide.close();
    }

    Image1 = new QPixmap(image_fond());
    // Has to precede the writing of the table: done later, it would delete the file just produced.
    efface_fichiers_temporaires();

    // mkpath creates the missing folders and succeeds when they already exist, so later starts
    // pass here unchanged.
    QDir().mkpath(paths::join(repertoire_depart, "temp"));
    ecrit_table_systemes(chemin_table_systemes());
    SetCleRegistre("HKEY_CURRENT_USER");
    ChargeRegistre("KVT_Convers");
    // A return of 0 means success. On any other value the message below appears and the window is
    // still built.
    table_enregistree_ = InitRegistre("KVT_Convers", chemin_table_systemes()) == 0;
    if (!table_enregistree_)
        msg::plain(paths::join(repertoire_depart, "temp/KVT_Convers.txt") + QString::fromUtf8(" non trouvé"));
}

void TFenetre_Principale::ecrit_titre(const QString& titre) { Label_titre->setText(titre); }

namespace {
const QString kTitreSansApplication = QStringLiteral("Divirer Oreded: ");
}

// Switches the window to the opened state. The flag is set before actualise_entrees, which reads
// it for the backup and export entries.
void TFenetre_Principale::montre_application_ouverte(const QString& titre_affiche) {
    application_ouverte_ = true;
    ma_gauge->hide();
    ecrit_titre(kTitreSansApplication + titre_affiche + QStringLiteral("  - Année : ") + annee_ouverte);
    // Painted at once, without waiting for a return to the event loop.
    Label_titre->repaint();
    // Data entry is offered only for the entry year: with 2010 opened and annee_saisie at 2011,
    // the button stays hidden while queries and the schema remain available.
    bouton_saisies->setVisible(annee_ouverte == annee_saisie);
    bouton_requetes->show();
    bouton_si->show();
    actualise_entrees();
}

// Counterpart of montre_application_ouverte: the flag falls first, so the refresh at the end greys
// backup and export.
void TFenetre_Principale::montre_sans_application() {
    application_ouverte_ = false;
    ma_gauge->hide();
    bouton_requetes->hide();
    bouton_saisies->hide();
    bouton_si->hide();
    ecrit_titre(kTitreSansApplication);
    actualise_entrees();
}

void TFenetre_Principale::montre_etat_export(const QString& texte) {
    Label_etat_export->setText(texte);
    Label_etat_export->show();
    // Immediate painting lets the text appear even if the caller goes on working without returning
    // to the event loop.
    Label_etat_export->repaint();
}

void TFenetre_Principale::cache_etat_export() { Label_etat_export->hide(); }

void TFenetre_Principale::montre_progression(std::int64_t position, std::int64_t total) {
    // The bar counts in ints; big years are shown in thousandths.
    ma_gauge->setRange(0, 1000);
    // Multiplying before dividing keeps the thousandths: 50 out of 200 gives 250, whereas dividing
    // first would give 0. The product is made in 64 bits and only the result is narrowed. A total
    // of zero or less shows an empty bar and avoids a division by zero.
    ma_gauge->setValue(total > 0 ? static_cast<int>(position * 1000 / total) : 0);
    if (!ma_gauge->isVisible()) {
        ma_gauge->show();
        // Its place in the strip, now: the layout would wait for the event loop.
        Panel_titre->layout()->activate();
    }
    // Painted now: the long loads that show it let no event run meanwhile.
    ma_gauge->repaint();
}

// Works on the year opened at the time of the call. The year is added to repertoire_application
// with no separator between them, so that folder value must already end as needed. The method
// hides the free function of the same name, hence the leading colons.
void TFenetre_Principale::efface_mauvaises_largeurs() {
    ::efface_mauvaises_largeurs(paths::findNoCase(paths::withSeparator(repertoire_application + annee_ouverte), "sections.dat"));
}

void TFenetre_Principale::bouton_fichierClick() {
    // Opens just below the bar: the title strip is 18 pixels high and the button 35, so the menu
    // starts 53 pixels down.
    PopupMenu_fichiers->popup(mapToGlobal(QPoint(1, Panel_titre->height() + bouton_fichier->height())));
}

void TFenetre_Principale::bouton_saisiesClick() {
    // popup() returns without waiting for a choice, so the signal that follows goes out while the
    // menu is still open. The entries have been refreshed by then, through aboutToShow.
    PopupMenu_saisies->popup(mapToGlobal(QPoint(bouton_saisies->x(), Panel_titre->height() + bouton_fichier->height())));
    emit menu_saisies_ouvert();
}

void TFenetre_Principale::bouton_aideClick() {
    Tdialogue_a_propos a(this);
    a.exec();
}

void TFenetre_Principale::menuitem_recuperation_donneesClick() {
    // The recovery replaces the opened year: nothing is let go before it runs.
    if (!branche(&TFenetre_Principale::recuperation_amovible_demandee)) return;
    // The window returns to its state without an application before the signal, so receivers find
    // it already closed. Entries not touched here, such as Export, catch up at the next menu
    // opening.
    application_ouverte_ = false;
    bouton_requetes->hide();
    bouton_saisies->hide();
    bouton_si->hide();
    menuitem_Sauvegarde_donnees->setEnabled(false);
    ecrit_titre("Gestion Application: ");
    emit recuperation_amovible_demandee();
}

void TFenetre_Principale::MenuItem_QuitterClick() {
    // Set before the signal and the close: a window such as the sheet strip refuses to close
    // unless it reads 2 here.
    etat_sortie = 2;
    emit quitter_demande();
    // The helper object stays alive while windows that use it may still run
    // their close handlers; it is released once the main window has gone.
    close();
}

// Draws the stretched background and then the name twice, shadow first so that the blue text
// covers it.
void TFenetre_Principale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (Image1) p.drawPixmap(rect(), *Image1);
    QFont f("Arial");
    f.setPointSize(80);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString texte = "Orvel";
    // The width is needed to centre the text: 300 pixels wide in a window of 1000, the blue text
    // starts at 350 and its shadow at 353.
    const int w = fm.horizontalAdvance(texte);
    // Silver shadow 3 pixels right and below, then the blue title; the
    // given points are the top centre of the text.
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    // drawText takes the baseline, so the ascent is added to turn the wanted top edge into one.
    // The offsets -47 here and -50 below give the 3 pixels of vertical shift.
    p.drawText(width() / 2 + 3 - w / 2, height() / 2 - 47 + fm.ascent(), texte);
    p.setPen(QColor(0x00, 0x00, 0xFF));
    p.drawText(width() / 2 - w / 2, height() / 2 - 50 + fm.ascent(), texte);
}

void TFenetre_Principale::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Receivers are usually connected between construction and the first display, so the states
    // are worked out again here.
    actualise_entrees();
    maximise();
    repaint();
}

void TFenetre_Principale::maximise() { fenetres::maximise(this); }

void TFenetre_Principale::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // ActivationChange comes both on gaining and on losing the focus; the second test keeps only
    // the gain, when the window takes its full size again.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) maximise();
}

// Accepts the close without asking, whichever way it was requested. The quit is queued and not
// called directly, so it runs from the event loop after this handler has returned.
void TFenetre_Principale::closeEvent(QCloseEvent* e) {
    efface_fichiers_temporaires();
    obj_dessin.reset();
    e->accept();
    // Closing the main window ends the program, whatever else is open.
    if (qApp) QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QString TFenetre_Principale::titre() const { return Label_titre->text(); }
