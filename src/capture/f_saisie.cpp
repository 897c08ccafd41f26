/*
 * Builds the recording window and carries it from show to hide, for recording a road or for
 * browsing recorded sections. ouvre_pour_saisie and montre_consultation set the mode flags and
 * then call show(); showEvent reads those flags to choose the sheet strip and the visible boxes,
 * and hideEvent takes the session down. In between, type_saisie_Click swaps the capture mode, and
 * a sheet operation that succeeds ends in mise_a_zero. The modes, the loaded sheet and the GPS
 * position are variables shared with other parts of the program, so the order of setting and
 * reading them matters.
 */
#include "capture/f_saisie.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "capture/d_tablette.h"
#include "capture/u_dm5e.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
#include "capture/u_traces_gps.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/variables.h"
#include "maps/f_super.h"
#include "maps/u_carte_generale.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/son.h"
#include "platform/w_fenetres.h"

namespace {
// Screen point where the sheet menu opens, just under the toolbar.
const QPoint kPositionMenuFeuilles(0, 51);
// Top of the sheet tool strip.
constexpr int kHautBandeFeuille = 53;
// Side in pixels of the square background tile that paintEvent repeats over the window.
constexpr int kCoteToile = 7;
} // namespace

Tfenetre_saisie::Tfenetre_saisie(QWidget* parent) : FenetreDurable(parent) {
    setWindowTitle(QStringLiteral("Saisie"));
    // Qt::Window keeps this a top-level window even when a parent is given; without it the parent
    // would embed it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(11);
    police.setBold(true);
    setFont(police);

    auto* colonne = new QVBoxLayout(this);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);

    panel_titre = new QFrame(this);
    panel_titre->setFixedHeight(18);
    panel_titre->setAutoFillBackground(true);
    auto* lt = new QHBoxLayout(panel_titre);
    lt->setContentsMargins(2, 0, 2, 0);
    label_titre = new QLabel(QStringLiteral(" Saisies :"), panel_titre);
    lt->addWidget(label_titre);
    ma_gauge = new QProgressBar(panel_titre);
    ma_gauge->setTextVisible(false);
    ma_gauge->hide();
    lt->addWidget(ma_gauge, 1);
    lt->addStretch();
    colonne->addWidget(panel_titre);

    barre_outils = fenetres::barre_outils_grise(this, 2, 4);
    // The cast is unchecked, so barre_outils_grise must go on returning a bar with a horizontal
    // layout.
    auto* lb = static_cast<QHBoxLayout*>(barre_outils->layout());
    bouton_feuilles = new QToolButton(barre_outils);
    bouton_feuilles->setText(QStringLiteral(" &Feuilles"));
    bouton_feuilles->setToolTip(QStringLiteral("Selection feuille pour une voie"));
    lb->addWidget(bouton_feuilles);

    Panel1 = new QFrame(barre_outils);
    Panel1->setAutoFillBackground(true);
    QPalette jaune = Panel1->palette();
    jaune.setColor(QPalette::Window, Qt::yellow);
    Panel1->setPalette(jaune);
    auto* lv = new QHBoxLayout(Panel1);
    lv->setContentsMargins(4, 1, 4, 1);
    lv->addWidget(new QLabel(QStringLiteral(" Voie:"), Panel1));
    ComboBox_voies = new QComboBox(Panel1);
    ComboBox_voies->setMaxVisibleItems(25);
    ComboBox_voies->setMinimumContentsLength(10);
    ComboBox_voies->setEnabled(false);
    // activated fires for a choice made by the user, not for setCurrentIndex, so the calls below
    // that preset the road do not start a search.
    connect(ComboBox_voies, &QComboBox::activated, this, [this] { ComboBox_voiesClick(); });
    lv->addWidget(ComboBox_voies);
    ComboBox_pr = new QComboBox(Panel1);
    ComboBox_pr->setMinimumContentsLength(4);
    ComboBox_pr->setEnabled(false);
    lv->addWidget(ComboBox_pr);
    lb->addWidget(Panel1);

    bouton_quitter = new QToolButton(barre_outils);
    bouton_quitter->setText(QStringLiteral("Quitter"));
    bouton_quitter->setToolTip(QStringLiteral("Ferme fenêtre"));
    lb->addWidget(bouton_quitter);
    lb->addStretch();
    colonne->addWidget(barre_outils);
    construit_enregistrement(barre_outils);
    colonne->addStretch();

    // The background tile, white as the window; painted by paintEvent.
    toile_de_fond = QImage(kCoteToile, kCoteToile, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    toile_de_fond.fill(Qt::white);

    construit_menu();
    connect(bouton_feuilles, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_feuillesClick);
    connect(bouton_quitter, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_quitterClick);
}

// The strip, a child, goes with the window; its end step ran when the window hid.
Tfenetre_saisie::~Tfenetre_saisie() = default;

// Replaces the whole list, so repeated calls add no duplicates; a `choisie` of -1 leaves no road
// selected.
void Tfenetre_saisie::copie_voies(const QStringList& voies, int choisie) {
    ComboBox_voies->clear();
    ComboBox_voies->addItems(voies);
    ComboBox_voies->setCurrentIndex(choisie);
}

// The bar takes int, so both values are capped: a total of 3,000,000,000 gives a maximum of
// 2,147,483,647. With a total of 0 the range is 0 to 0, which Qt shows as a busy indicator.
void Tfenetre_saisie::montre_progression(std::int64_t position, std::int64_t total) {
    ma_gauge->setMaximum(static_cast<int>(std::min<std::int64_t>(total, INT_MAX)));
    ma_gauge->setValue(static_cast<int>(std::min<std::int64_t>(position, INT_MAX)));
}

// The four mode items carry their tag as data and share one handler. The sheet items look the
// strip up when clicked, since it is created and deleted with the showing and hiding of the
// window.
void Tfenetre_saisie::construit_menu() {
    PopupMenu_feuilles = new QMenu(this);
    PopupMenu_feuilles->setObjectName(QStringLiteral("PopupMenu_feuilles"));
    MenuItem_mode_saisie = PopupMenu_feuilles->addMenu(QStringLiteral("&Mode saisie"));
    MenuItem_embarquee = MenuItem_mode_saisie->addMenu(QStringLiteral("&Embarquee"));
    MenuItem_gps_odometre = MenuItem_embarquee->addAction(QStringLiteral("&GPS+Odomètre"));
    MenuItem_gps_odometre->setData(kTagGpsOdometre);
    MenuItem_gps_seul = MenuItem_embarquee->addAction(QStringLiteral("GPS seul"));
    MenuItem_gps_seul->setData(kTagGpsSeul);
    MenuItem_odometre_seul = MenuItem_embarquee->addAction(QStringLiteral("Odomètre seul"));
    MenuItem_odometre_seul->setData(kTagOdometreSeul);
    MenuItem_manuelle = MenuItem_mode_saisie->addAction(QStringLiteral("&Manuelle"));
    MenuItem_manuelle->setData(kTagManuel);
    PopupMenu_feuilles->addSeparator();
    MenuItem_Nouvelle = PopupMenu_feuilles->addAction(QStringLiteral("&Nouvelle ..."));
    MenuItem_Ouvrir = PopupMenu_feuilles->addAction(QStringLiteral("&Ouvrir ..."));
    MenuItem_Renommer = PopupMenu_feuilles->addAction(QStringLiteral("&Renommer ..."));
    MenuItem_Effacer = PopupMenu_feuilles->addAction(QStringLiteral("&Effacer ..."));
    MenuItem_Couper_en_deux = PopupMenu_feuilles->addAction(QStringLiteral("&Couper en deux ..."));
    PopupMenu_feuilles->addSeparator();
    menuitem_modifier_sectionnement_pr = PopupMenu_feuilles->addAction(QStringLiteral("Modifier sectionnement PR ..."));
    MENUITEM_Ordonner_les_feuilles = PopupMenu_feuilles->addAction(QStringLiteral("Ordonner les feuilles ..."));
    PopupMenu_feuilles->addSeparator();
    menuitem_Profil_en_long = PopupMenu_feuilles->addAction(QStringLiteral("Profil en long ..."));
    // "Ouvrir" is left out and stays on; the sheet order item is decided by actualise_menu.
    for (QAction* a : {MenuItem_Nouvelle, MenuItem_Renommer, MenuItem_Effacer, MenuItem_Couper_en_deux,
                       menuitem_modifier_sectionnement_pr, menuitem_Profil_en_long})
        a->setEnabled(false);

    // The sheet order and the profile come with their own windows; their
    // items stay off until someone listens to them.
    for (QAction* a : {MenuItem_gps_odometre, MenuItem_gps_seul, MenuItem_odometre_seul, MenuItem_manuelle})
        connect(a, &QAction::triggered, this, [this, a] { type_saisie_Click(a->data().toInt()); });
    // Signal joined to signal: the window only passes the request on, and actualise_menu asks
    // whether anything is connected to the window's signal.
    connect(MENUITEM_Ordonner_les_feuilles, &QAction::triggered, this, &Tfenetre_saisie::ordre_feuilles_demande);
    connect(menuitem_Profil_en_long, &QAction::triggered, this, &Tfenetre_saisie::profil_en_long_demande);
    // Checked again at each opening, because a receiver may connect long after this constructor
    // has run.
    connect(PopupMenu_feuilles, &QMenu::aboutToShow, this, &Tfenetre_saisie::actualise_menu);
    actualise_menu();
    connect(MenuItem_Nouvelle, &QAction::triggered, this, [this] {
        if (fenetre_feuille_) fenetre_feuille_->bouton_nouvelleClick();
    });
    connect(MenuItem_Ouvrir, &QAction::triggered, this, [this] {
        if (fenetre_feuille_) fenetre_feuille_->bouton_ouvrirClick(false);
    });
    connect(MenuItem_Renommer, &QAction::triggered, this, [this] { operation(&Tfenetre_Feuille::RENOMMER); });
    connect(MenuItem_Effacer, &QAction::triggered, this, [this] { operation(&Tfenetre_Feuille::EFFACER); });
    connect(MenuItem_Couper_en_deux, &QAction::triggered, this, [this] { operation(&Tfenetre_Feuille::COUPER_EN_DEUX); });
    connect(menuitem_modifier_sectionnement_pr, &QAction::triggered, this,
            [this] { operation(&Tfenetre_Feuille::modifier_sectionnement_PR); });
}

// mise_a_zero runs only when the operation returns true; after a false the buttons, boxes and menu
// items are left as they were.
void Tfenetre_saisie::operation(bool (Tfenetre_Feuille::*op)()) {
    if (fenetre_feuille_ && (fenetre_feuille_->*op)()) mise_a_zero();
}

void Tfenetre_saisie::active_menus_feuille(bool actifs) {
    for (QAction* a : {MenuItem_Renommer, MenuItem_Effacer, MenuItem_Couper_en_deux, menuitem_modifier_sectionnement_pr})
        a->setEnabled(actifs);
    // The profile item also depends on a listener, so only the permission is stored here and
    // actualise_menu combines the two.
    profil_permis_ = actifs;
    actualise_menu();
}

// Both conditions are needed: with a sheet loaded but nothing connected to profil_en_long_demande,
// the profile item stays off.
void Tfenetre_saisie::actualise_menu() {
    MENUITEM_Ordonner_les_feuilles->setEnabled(ordre_permis_ && branche(&Tfenetre_saisie::ordre_feuilles_demande));
    menuitem_Profil_en_long->setEnabled(profil_permis_ && branche(&Tfenetre_saisie::profil_en_long_demande));
}

// popup() returns at once, unlike exec(), and takes screen coordinates, so the menu opens at x 0,
// y 51 of the screen and not of the window.
void Tfenetre_saisie::bouton_feuillesClick() { PopupMenu_feuilles->popup(kPositionMenuFeuilles); }

// The timer stops first so that no tick polls the devices while the window is taken down; the rest
// of the closing is done by hideEvent, which hide() triggers.
void Tfenetre_saisie::bouton_quitterClick() {
    Timer_serie->stop();
    unsetCursor();
    hide();
}

// Reads the record that section_courante points at, so callers set that first; the drawing comes
// second because it shows what was just read.
void Tfenetre_saisie::lit_section() {
    enregistrement.lit_section();
    DESSINE_SECTION();
}

// Switches the capture mode in a fixed order: ports closed under the old mode, mode 0 while the
// sheet and the window are reset, then the new mode chosen and its ports opened. Opening the ports
// before choosing the mode would open the devices of the wrong one. A sheet that is still loaded
// afterwards is shown again from its first section.
void Tfenetre_saisie::type_saisie_Click(int tag) {
    // The test relies on the tags being consecutive, from kTagGpsOdometre to kTagManuel: 0 and 5
    // are ignored and change nothing.
    if (tag < kTagGpsOdometre || tag > kTagManuel) return;
    // Puts the shared number separators back to their defaults, for all users of num and not just
    // this window.
    num::separators() = num::Separators{};
    ferme_ports();
    choisit_mode_saisie(0);
    if (fenetre_feuille_) fenetre_feuille_->permet_nouvelle(false);
    MenuItem_Nouvelle->setEnabled(false);
    // A new or opened sheet not yet saved is dropped with the mode it was taken in.
    if (etat_feuille == QStringLiteral("Nouvelle") || etat_feuille == QStringLiteral("Ouvrir")) {
        purge_tampon();
        etat_feuille.clear();
    }
    // Runs while the mode is still 0; whether a new sheet is allowed is therefore asked again
    // below, once the chosen mode is set.
    mise_a_zero();
    choisit_mode_saisie(tag);
    if (nouvelle_feuille_permise()) {
        // A new sheet needs the GPS.
        if (fenetre_feuille_) fenetre_feuille_->permet_nouvelle(true);
        MenuItem_Nouvelle->setEnabled(true);
    }
    ouvre_ports();
    Timer_serie->start();
    // Covers rename, delete and cut only; the PR sectioning and profile items keep the state they
    // had.
    const bool permises = operations_feuille_permises();
    MenuItem_Renommer->setEnabled(permises);
    MenuItem_Effacer->setEnabled(permises);
    MenuItem_Couper_en_deux->setEnabled(permises);
    if (feuille_chargee && nb_sections >= 1) {
        // Sections count from 1, hence the test on nb_sections. The index is set before
        // lit_section, which loads that record.
        section_courante = 1;
        lit_section(); // and drawn on the moving map
        // findText gives -1 for a road missing from the list, which leaves the box without a
        // selection.
        ComboBox_voies->setCurrentIndex(ComboBox_voies->findText(cp1252::decode(feuille_sections[1].voie.view())));
    }
}

// Brings the window back to its state between recordings. The recording buttons and PK boxes are
// hidden in both cases; with feuille_chargee false the start button, the sheet items, the panel,
// the diagram and the boxes are cleared as well. Callers must therefore settle feuille_chargee
// before calling.
void Tfenetre_saisie::mise_a_zero() {
    Edit_pkd->hide();
    Edit_pkf->hide();
    if (!feuille_chargee) bouton_debute_enregistrement->hide();
    for (QWidget* w : {static_cast<QWidget*>(bouton_precedent), static_cast<QWidget*>(bouton_suivant),
                       static_cast<QWidget*>(bouton_coupe_section), static_cast<QWidget*>(bouton_fin_enregistrement)})
        w->hide();
    if (!feuille_chargee) {
        if (fenetre_feuille_ && nouvelle_feuille_permise()) fenetre_feuille_->permet_nouvelle(true);
        active_menus_feuille(false);
    }
    bouton_feuilles->show();
    bouton_quitter->show();
    if (fenetre_feuille_) fenetre_feuille_->montre_outils();
    if (!feuille_chargee) {
        // Saved or dropped, the sheet leaves nothing of itself on the panel
        // nor on the live diagram.
        if (dialogue_tablette) dialogue_tablette->vide();
        // Drawn after the panel is emptied, so that no class still pressed can belong to the sheet
        // that has gone.
        dessine_schema_courant();
        ComboBox_voies->setCurrentIndex(-1);
        for (QLineEdit* e : {Edit_pr_deb, Edit_inter_pr_deb, edit_pr_fin, edit_inter_pr_fin}) e->setText(QStringLiteral(" "));
        etat_feuille.clear();
    }
}

// The flags are cleared before show() because showEvent creates the strip only when
// mode_consultation is false. The mode is chosen after it, so that type_saisie_Click finds the
// strip and can allow its new-sheet button.
void Tfenetre_saisie::ouvre_pour_saisie() {
    caracteristique_requete = 0;
    mode_consultation = false;
    mode_gps_odometre = false;
    mode_gps_seul = false;
    ordre_permis_ = true;
    actualise_menu();
    // A consultation may have left the diagram hidden and the boxes off.
    Image_si->show();
    Image_bout->show();
    // findChildren goes down through all levels and includes child windows, hence the window()
    // test below. QLabel derives from QFrame, so the labels are switched on too.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->window() != this) continue; // the strip and the panel are windows of their own
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QFrame*>(w)) w->setEnabled(true);
    }
    // The loop above has just enabled all the combo boxes, so these two must be turned off after
    // it: the road and PR are picked here only in a consultation.
    ComboBox_voies->setEnabled(false);
    ComboBox_pr->setEnabled(false);
    show();
    type_saisie_Click(kTagManuel);
    appel_par_carte = 0;
}

// Only announces the frame; whatever is connected to the signal moves the map.
void Tfenetre_saisie::ADAPTE_FENETRE_ZOOM() { emit zoom_a_docker(place_droite_tablette()); }

// Sets up a session at each show asked for by the program. mode_consultation must already hold its
// value, since it decides on the strip, the GPS boxes and the diagram.
void Tfenetre_saisie::showEvent(QShowEvent* e) {
    FenetreDurable::showEvent(e);
    if (e->spontaneous()) return; // back from the task bar: nothing to set up again
    fenetres::maximise(this);
    ADAPTE_FENETRE_ZOOM();
    // A session starts with no sheet, whatever the previous one left; this comes before the strip
    // is created, which may load one.
    feuille_chargee = false;
    if (!mode_consultation && !fenetre_feuille_) cree_bande_feuilles();
    Edit_ngps->setVisible(!mode_consultation);
    for (QWidget* w : {static_cast<QWidget*>(Image_si), static_cast<QWidget*>(Edit_note),
                       static_cast<QWidget*>(Edit_nsatellites)})
        w->setVisible(!mode_consultation);
    if (mode_consultation) {
        Image_bout->hide();
        Label_perception_usager->clear();
        DESSINE_SECTION();
    } else {
        Image_bout->show();
    }
    // The ports come before the timer, whose tick polls them. When recording is being opened,
    // type_saisie_Click then closes them and opens those of its own mode.
    ouvre_ports();
    Timer_serie->start();
    dessine_schema_courant();
}

// Creates the strip as a child of the window and connects it before it is shown, so that no signal
// of the user's first actions is lost.
void Tfenetre_saisie::cree_bande_feuilles() {
    auto* b = new Tfenetre_Feuille(this, &traces_gps());
    fenetre_feuille_ = b;
    b->remplit_voies(remplit_listbox_voies());
    connect(b, &Tfenetre_Feuille::remise_a_zero_demandee, this, &Tfenetre_saisie::mise_a_zero);
    connect(b, &Tfenetre_Feuille::feuille_nouvelle, this, [this] {
        // A new sheet must not start from the position left by the previous one.
        x_gps = y_gps = altitude_gps = 0;
        bouton_debute_enregistrement->show();
        active_menus_feuille(false);
    });
    connect(b, &Tfenetre_Feuille::feuille_ouverte, this, [this] {
        bouton_debute_enregistrement->show();
        // Outside the manual mode the items are left as they are, not switched off.
        if (mode_manuel) active_menus_feuille(true);
        lit_section();
    });
    connect(b, &Tfenetre_Feuille::ordre_feuilles_perime, this, [this] {
        // Stays false until ouvre_pour_saisie allows the order again, so the item is off for the
        // rest of the session.
        ordre_permis_ = false;
        actualise_menu();
    });
    // The recording's recovery file: written with the sheet as it goes into
    // sections.dat, removed as soon as the file holds it.
    connect(b, &Tfenetre_Feuille::reecriture_commencee, this, [this] { secours.avant_reecriture(); });
    connect(b, &Tfenetre_Feuille::sections_enregistrees, this, [this] { secours.sauvegarde_terminee(); });
    // Qt runs direct connections in the order they were made, so the recovery file is dealt with
    // before the window passes the news on.
    connect(b, &Tfenetre_Feuille::sections_enregistrees, this, [this] {
        emit sections_enregistrees();
        panel_titre->repaint();
    });
    connect(b->dialogue(), &Tdialogue_feuilles::sections_modifiees, this, &Tfenetre_saisie::sections_modifiees);
    connect(b->dialogue(), &Tdialogue_feuilles::voies_choisies, this, &Tfenetre_saisie::copie_voies);
    // The sheet chosen: the odometer counts again from the sheet start.
    connect(b->dialogue(), &Tdialogue_feuilles::odometre_a_remettre, this, [] {
        if ((mode_gps_odometre || mode_odometre_seul) && comm_dm5e) comm_dm5e->envoie_commande(QStringLiteral("0"), 1);
    });
    connect(b->dialogue(), &Tdialogue_feuilles::zoom_a_adapter, this, &Tfenetre_saisie::ADAPTE_FENETRE_ZOOM);
    connect(b, &Tfenetre_Feuille::terminee, this, &Tfenetre_saisie::bande_feuilles_terminee);
    // Sent before the strip is shown, so that receivers can wire its sheets dialog first.
    emit bande_feuilles_creee(b);
    const QRect ecran = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // right() is the last pixel inside the area: on a screen 1920 wide starting at 0, a strip of
    // 300 goes to x = 1919 - 300 - 8 = 1611 and y = 53.
    b->move(ecran.right() - b->width() - 8, ecran.top() + kHautBandeFeuille);
    b->show();
}

void Tfenetre_saisie::termine_bande_feuilles() {
    if (!fenetre_feuille_) return;
    // The end step runs while the program runs; the strip then only goes.
    fenetre_feuille_->termine();
    // The QPointer turns null with the deletion, which is how the next showEvent knows it has to
    // create a new strip.
    delete fenetre_feuille_.data();
}

// Takes the session down: devices first, then the panel, the map and the sheet buffer, then what
// belongs to the mode. A hide by the system keeps everything, so that a recording survives a
// minimised window.
void Tfenetre_saisie::hideEvent(QHideEvent* e) {
    FenetreDurable::hideEvent(e);
    if (e->spontaneous()) return; // minimised by the system, not closed
    ferme_ports();
    libere_tablette();
    emit zoom_a_cacher();
    if (feuille_chargee) purge_tampon();
    // The consultation read the file the query map opened on its record;
    // the query side shows its online-map tool again.
    if (mode_consultation && appel_par_carte < 2) {
        enregistrement.fichier_consultation().close();
        emit consultation_terminee();
    }
    if (!mode_consultation) {
        // The strip's end rebuilds the road list and closes sections.dat.
        termine_bande_feuilles();
        // Sent last, so that listeners find the strip gone and its end step done.
        emit cachee();
    }
    // Reset only here, because the tests above still need to know which kind of session is ending.
    mode_consultation = false;
}

// The panel is created once and reused until libere_tablette lets it go; the connection is made
// only on creation, otherwise each call would add another.
void Tfenetre_saisie::montre_tablette() {
    if (!dialogue_tablette) {
        dialogue_tablette = new Tdialogue_tablette(enregistrement, this);
        // Enlarged or moved, the panel keeps clear of the diagram and the map.
        connect(dialogue_tablette, &Tdialogue_tablette::cadre_change, this,
                [this] { emit zoom_a_replacer(place_droite_tablette()); });
    }
    peint_image_bout();
    dialogue_tablette->show();
    dialogue_tablette->raise();
}

// The tile covers the whole window, not just the exposed part; child widgets are painted
// afterwards and stay on top.
void Tfenetre_saisie::paintEvent(QPaintEvent* e) {
    FenetreDurable::paintEvent(e);
    if (toile_de_fond.isNull()) return;
    QPainter p(this);
    p.drawTiledPixmap(rect(), QPixmap::fromImage(toile_de_fond));
}

// A click on the window itself, outside its controls.
void Tfenetre_saisie::mousePressEvent(QMouseEvent*) { son::bip(); }

// Does nothing when there is no panel. The shared pointer is emptied first and the local one used
// from there on, so code run by close() already sees no panel.
void Tfenetre_saisie::libere_tablette() {
    Tdialogue_tablette* t = dialogue_tablette;
    if (!t) return;
    // Nothing may reach the panel between its release and its deletion.
    dialogue_tablette = nullptr;
    t->Timer_pr->stop();
    // Must precede close(), which the panel refuses while this is 0.
    t->action_fermeture = 2;
    t->close();
    // Deletion waits for the event loop, in case the call came from within one of the panel's own
    // handlers.
    t->deleteLater();
}

// Expects the file opened on the wanted record by place_consultation. It reads that record, notes
// where the next step resumes and closes the file, all before show(), because showEvent draws the
// section read.
void Tfenetre_saisie::montre_consultation() {
    // The map is hidden first; showEvent docks it again through ADAPTE_FENETRE_ZOOM.
    emit zoom_a_cacher();
    for (QWidget* w : {static_cast<QWidget*>(bouton_coupe_section), static_cast<QWidget*>(bouton_feuilles),
                       static_cast<QWidget*>(bouton_debute_enregistrement),
                       static_cast<QWidget*>(bouton_fin_enregistrement)})
        w->hide();
    ComboBox_voies->setEnabled(true);
    ComboBox_pr->setEnabled(true);
    // Filled once and then kept. The function is tested because calling an empty std::function
    // throws.
    if (ComboBox_voies->count() == 0) ComboBox_voies->addItems(voies_consultation ? voies_consultation() : QStringList{});
    for (QToolButton* b : {bouton_precedent, bouton_suivant, bouton_quitter}) {
        b->show();
        b->setEnabled(true);
    }
    // Set before show(), otherwise showEvent would create the sheet strip.
    mode_consultation = true;
    mode_gps_odometre = false;
    mode_gps_seul = false;
    mode_odometre_seul = false;
    mode_manuel = false;
    RecordFile& fichier = enregistrement.fichier_consultation();
    enregistrement.lit_premiere_section();
    position_consultation_ = fichier.isOpen() ? fichier.position() : 0;
    fichier.close();
    show();
    // Over the query window the middle click left active, the docked map
    // over this window again (its stay-on-top hint is not kept by every
    // window system).
    raise();
    activateWindow();
    if (zoom_ && zoom_->isVisible()) zoom_->raise();
}

// The file stays open on success, for montre_consultation to read and close; a failed open or seek
// closes it.
bool Tfenetre_saisie::place_consultation(std::int64_t numero) {
    RecordFile& fichier = enregistrement.fichier_consultation();
    if (ouvre_fichier_sections(fichier) && fichier.seek(numero)) return true;
    fichier.close();
    return false;
}

// One arrow press: the file is opened, put back at the saved position, moved by `pas` and closed,
// with the new position saved before the close. If it cannot be opened, the position is kept and a
// later press can try again.
void Tfenetre_saisie::pas_consultation(void (Tenregistrement::*pas)()) {
    RecordFile& fichier = enregistrement.fichier_consultation();
    if (!ouvre_fichier_sections(fichier)) return;
    fichier.seek(position_consultation_);
    (enregistrement.*pas)();
    position_consultation_ = fichier.position();
    fichier.close();
}

void Tfenetre_saisie::ComboBox_voiesClick() {
    // While recording, the box merely shows the sheet's road, so a choice there is ignored.
    if (!mode_consultation || ComboBox_voies->currentIndex() < 0) return;
    RecordFile& fichier = enregistrement.fichier_consultation();
    if (!ouvre_fichier_sections(fichier)) return;
    const QString voie = ComboBox_voies->currentText();
    t_fonctions_procedures local;
    // The shared object is used when there is one; otherwise the local one serves for this call.
    t_fonctions_procedures& f = fonctions_procedures ? *fonctions_procedures : local;
    // The search leaves the file one past the record it stopped on: a road found at record 12
    // leaves position 13, and the step back gives 12. At position 0 there is nothing to step back
    // over.
    f.recherche_voie(fichier, voie);
    // Back on the record found, which the reading takes next.
    if (fichier.position() > 0) fichier.seek(fichier.position() - 1);
    // The PR list holds its road names in cp1252 bytes, so the name is encoded once here and
    // compared in that form.
    const std::string v = cp1252::encode(voie);
    ComboBox_pr->clear();
    for (const auto& pr : liste_noeuds_pr)
        if (pr.voie == v) ComboBox_pr->addItem(QString::number(pr.numero_pr));
    enregistrement.lit_premiere_section();
    // Saved before the close, so that the arrows go on from the road just chosen.
    position_consultation_ = fichier.position();
    fichier.close();
    // The end of the section stands in for the vehicle's position and has to be in place before
    // controle() runs.
    x_gps = section_affichee.x_fin;
    y_gps = section_affichee.y_fin;
    altitude_gps = section_affichee.z_fin;
    enregistrement.controle();
}
