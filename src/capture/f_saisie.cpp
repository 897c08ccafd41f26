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
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/d_tablette.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/u_fonpro.h"
#include "core/variables.h"
#include "maps/f_super.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/w_fenetres.h"

namespace {
// Screen point where the sheet menu opens, just under the toolbar.
const QPoint kPositionMenuFeuilles(0, 51);
// Top of the sheet tool strip.
constexpr int kHautBandeFeuille = 53;
} // namespace

Tfenetre_saisie::Tfenetre_saisie(QWidget* parent) : FenetreDurable(parent) {
    setWindowTitle(QStringLiteral("Saisie"));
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

    construit_menu();
    connect(bouton_feuilles, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_feuillesClick);
    connect(bouton_quitter, &QToolButton::clicked, this, &Tfenetre_saisie::bouton_quitterClick);
}

Tfenetre_saisie::~Tfenetre_saisie() {
    delete fenetre_feuille_;
    fenetre_feuille_ = nullptr;
}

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
    for (QAction* a : {MenuItem_Nouvelle, MenuItem_Renommer, MenuItem_Effacer, MenuItem_Couper_en_deux,
                       menuitem_modifier_sectionnement_pr, menuitem_Profil_en_long})
        a->setEnabled(false);

    // The sheet order and the profile come with their own windows; their items stay inert until then.
    for (QAction* a : {MenuItem_gps_odometre, MenuItem_gps_seul, MenuItem_odometre_seul, MenuItem_manuelle})
        connect(a, &QAction::triggered, this, [this, a] { type_saisie_Click(a->data().toInt()); });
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

void Tfenetre_saisie::operation(bool (Tfenetre_Feuille::*op)()) {
    if (fenetre_feuille_ && (fenetre_feuille_->*op)()) mise_a_zero();
}

void Tfenetre_saisie::active_menus_feuille(bool actifs) {
    for (QAction* a : {MenuItem_Renommer, MenuItem_Effacer, MenuItem_Couper_en_deux, menuitem_modifier_sectionnement_pr,
                       menuitem_Profil_en_long})
        a->setEnabled(actifs);
}

void Tfenetre_saisie::bouton_feuillesClick() { PopupMenu_feuilles->popup(kPositionMenuFeuilles); }

void Tfenetre_saisie::bouton_quitterClick() {
    Timer_serie->stop();
    unsetCursor();
    hide();
}

void Tfenetre_saisie::lit_section() {
    enregistrement.lit_section();
    DESSINE_SECTION();
}

void Tfenetre_saisie::type_saisie_Click(int tag) {
    if (tag < kTagGpsOdometre || tag > kTagManuel) return;
    num::separators() = num::Separators{};
    ferme_ports();
    choisit_mode_saisie(0);
    if (fenetre_feuille_) fenetre_feuille_->bouton_nouvelle->hide();
    MenuItem_Nouvelle->setEnabled(false);
    // A new or opened sheet not yet saved is dropped with the mode it was taken in.
    if (etat_feuille == QStringLiteral("Nouvelle") || etat_feuille == QStringLiteral("Ouvrir")) {
        purge_tampon();
        etat_feuille.clear();
    }
    mise_a_zero();
    choisit_mode_saisie(tag);
    if (nouvelle_feuille_permise()) {
        // A new sheet needs the GPS.
        if (fenetre_feuille_) fenetre_feuille_->bouton_nouvelle->show();
        MenuItem_Nouvelle->setEnabled(true);
    }
    ouvre_ports();
    Timer_serie->start();
    const bool permises = operations_feuille_permises();
    MenuItem_Renommer->setEnabled(permises);
    MenuItem_Effacer->setEnabled(permises);
    MenuItem_Couper_en_deux->setEnabled(permises);
    if (feuille_chargee && nb_sections >= 1) {
        section_courante = 1;
        lit_section();
        DESSINE_SECTION();
        ComboBox_voies->setCurrentIndex(ComboBox_voies->findText(cp1252::decode(feuille_sections[1].voie.view())));
    }
}

void Tfenetre_saisie::mise_a_zero() {
    Edit_pkd->hide();
    Edit_pkf->hide();
    if (!feuille_chargee) bouton_debute_enregistrement->hide();
    for (QWidget* w : {static_cast<QWidget*>(bouton_precedent), static_cast<QWidget*>(bouton_suivant),
                       static_cast<QWidget*>(bouton_coupe_section), static_cast<QWidget*>(bouton_fin_enregistrement)})
        w->hide();
    if (!feuille_chargee) {
        if (fenetre_feuille_ && nouvelle_feuille_permise()) fenetre_feuille_->bouton_nouvelle->show();
        active_menus_feuille(false);
    }
    bouton_feuilles->show();
    bouton_quitter->show();
    if (fenetre_feuille_) {
        fenetre_feuille_->bouton_ouvrir->show();
        fenetre_feuille_->show();
    }
    if (!feuille_chargee) {
        ComboBox_voies->setCurrentIndex(-1);
        for (QLineEdit* e : {Edit_pr_deb, Edit_inter_pr_deb, edit_pr_fin, edit_inter_pr_fin}) e->setText(QStringLiteral(" "));
        etat_feuille.clear();
    }
}

void Tfenetre_saisie::ouvre_pour_saisie() {
    caracteristique_requete = 0;
    mode_consultation = false;
    mode_gps_odometre = false;
    mode_gps_seul = false;
    MENUITEM_Ordonner_les_feuilles->setEnabled(true);
    show();
    type_saisie_Click(kTagManuel);
    appel_par_carte = 0;
}

void Tfenetre_saisie::ADAPTE_FENETRE_ZOOM() {
    Tfenetre_super_zoom* z = fenetre_super_zoom;
    if (!z) return;
    const QRect ecran = screen() ? screen()->geometry() : QRect(0, 0, 1024, 768);
    z->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    z->setWindowState(Qt::WindowNoState);
    z->setGeometry(ecran.left() + 290, ecran.top() + 317, ecran.width() - 290, ecran.height() - 317 - 2);
    z->largeur_image = z->width();
    z->hauteur_image = z->height();
    z->bouton_zoom_plus->setEnabled(true);
    z->Bouton_zoom_moins->setEnabled(true);
    z->bouton_curseur1->hide();
    z->BOUTON_CURSEUR2->hide();
    z->bouton_quitter->hide();
    z->BitBtn_nouveau_application->hide();
    z->mode_zoom = 2;
    z->zoom = divide / 7.0;
    // No mouse on the map while recording.
    z->Image_zoom->setEnabled(false);
    z->selection_sections_visibles(800, 600);
    z->show();
}

void Tfenetre_saisie::showEvent(QShowEvent* e) {
    FenetreDurable::showEvent(e);
    if (e->spontaneous()) return; // back from the task bar: nothing to set up again
    fenetres::maximise(this);
    ADAPTE_FENETRE_ZOOM();
    feuille_chargee = false;
    if (!mode_consultation && !fenetre_feuille_) {
        fenetre_feuille_ = new Tfenetre_Feuille(this);
        fenetre_Feuille = fenetre_feuille_;
        const QRect ecran = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
        fenetre_feuille_->move(ecran.right() - fenetre_feuille_->width() - 8, ecran.top() + kHautBandeFeuille);
        fenetre_feuille_->show();
    }
    Edit_ngps->setVisible(!mode_consultation);
    for (QWidget* w : {static_cast<QWidget*>(Image_si), static_cast<QWidget*>(Edit_note),
                       static_cast<QWidget*>(Edit_nsatellites)})
        w->setVisible(!mode_consultation);
    if (mode_consultation) DESSINE_SECTION();
    ouvre_ports();
    Timer_serie->start();
    dessine_schema_courant();
}

void Tfenetre_saisie::hideEvent(QHideEvent* e) {
    FenetreDurable::hideEvent(e);
    if (e->spontaneous()) return; // minimised by the system, not closed
    ferme_ports();
    libere_tablette();
    if (fenetre_super_zoom) fenetre_super_zoom->hide();
    if (feuille_chargee) purge_tampon();
    // The consultation read the file the query map opened on its record.
    if (mode_consultation && appel_par_carte < 2) fichier_sections.close();
    if (!mode_consultation) {
        // The strip's end rebuilds the road list, closes sections.dat and
        // reloads the maps.
        delete fenetre_feuille_;
        fenetre_feuille_ = nullptr;
        if (actions_saisie.montre_principale) actions_saisie.montre_principale();
    }
    mode_consultation = false;
}

void Tfenetre_saisie::montre_tablette() {
    if (!dialogue_tablette) dialogue_tablette = new Tdialogue_tablette(enregistrement, this);
    dialogue_tablette->show();
    dialogue_tablette->raise();
}

void Tfenetre_saisie::libere_tablette() {
    Tdialogue_tablette* t = dialogue_tablette;
    if (!t) return;
    // Nothing may reach the panel between its release and its deletion.
    dialogue_tablette = nullptr;
    t->Timer_pr->stop();
    t->action_fermeture = 2;
    t->close();
    t->deleteLater();
}

void Tfenetre_saisie::montre_consultation() {
    if (fenetre_super_zoom) fenetre_super_zoom->hide();
    for (QWidget* w : {static_cast<QWidget*>(bouton_coupe_section), static_cast<QWidget*>(bouton_feuilles),
                       static_cast<QWidget*>(bouton_debute_enregistrement),
                       static_cast<QWidget*>(bouton_fin_enregistrement)})
        w->hide();
    ComboBox_voies->setEnabled(true);
    ComboBox_pr->setEnabled(true);
    if (ComboBox_voies->count() == 0) ComboBox_voies->addItems(voies_consultation ? voies_consultation() : QStringList{});
    for (QToolButton* b : {bouton_precedent, bouton_suivant, bouton_quitter}) {
        b->show();
        b->setEnabled(true);
    }
    mode_consultation = true;
    mode_gps_odometre = false;
    mode_gps_seul = false;
    mode_odometre_seul = false;
    mode_manuel = false;
    enregistrement.lit_premiere_section();
    show();
    // Over the query window the middle click left active.
    raise();
    activateWindow();
    if (fenetre_super_zoom && fenetre_super_zoom->isVisible()) fenetre_super_zoom->raise();
}

void Tfenetre_saisie::ComboBox_voiesClick() {
    if (!mode_consultation || !fichier_sections.isOpen() || ComboBox_voies->currentIndex() < 0) return;
    const QString voie = ComboBox_voies->currentText();
    t_fonctions_procedures local;
    t_fonctions_procedures& f = fonctions_procedures ? *fonctions_procedures : local;
    f.recherche_voie(voie);
    // Back on the record found, which the reading takes next.
    if (fichier_sections.position() > 0) fichier_sections.seek(fichier_sections.position() - 1);
    const std::string v = cp1252::encode(voie);
    ComboBox_pr->clear();
    for (const auto& pr : liste_noeuds_pr)
        if (pr.voie == v) ComboBox_pr->addItem(QString::number(pr.numero_pr));
    enregistrement.lit_premiere_section();
    x_gps = section_affichee.x_fin;
    y_gps = section_affichee.y_fin;
    altitude_gps = section_affichee.z_fin;
    enregistrement.controle();
}
