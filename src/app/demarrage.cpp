#include "app/demarrage.h"
#include "app/relie_enregistrement.h"
#include "app/relie_tablette.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLabel>
#include <QScrollArea>
#include <QComboBox>
#include <QProgressBar>
#include <algorithm>
#include <climits>

#include "capture/d_com.h"
#include "capture/f_saisie.h"
#include "core/d_browse.h"
#include "capture/u_traces_gps.h"
#include "core/d_feuill.h"
#include "core/d_fichie.h"
#include "core/f_feuill.h"
#include "core/u_libelles.h"
#include "core/u_sauvegarde.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/f_requet.h"
#include "maps/d_couche.h"
#include "maps/f_legend.h"
#include "maps/f_super.h"
#include "maps/u_carte_generale.h"
#include "maps/u_ouverture.h"
#include "outputs/d_listin.h"
#include "outputs/d_outils_google_earth.h"
#include "outputs/w_exports.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/w_messages.h"

namespace {

// The zoom map and the query window call each other.
void relie_zoom() {
    if (fenetre_requetes) {
        fenetre_requetes->crochets.zoom_carte = [] { ouvre_zoom_carte(); };
        fenetre_requetes->crochets.centre_zoom = [](int x, int y) {
            if (fenetre_super_zoom) fenetre_super_zoom->centre_depuis_carte_requetes(x, y);
        };
        fenetre_requetes->crochets.couches = [] {
            Tdialogue_controle_couches d(fenetre_requetes);
            d.type_plan = 1;
            d.exec();
        };
    }
    liens_super_zoom.appui_carte_requetes = [](QWidget*, Qt::MouseButton bouton, int gx, int gy) {
        if (fenetre_requetes) fenetre_requetes->Image_cartoMouseDown(bouton, gx, gy, true);
    };
    liens_super_zoom.carte_requetes_ecran = []() -> std::optional<QRect> {
        if (!fenetre_requetes || !fenetre_requetes->isVisible()) return std::nullopt;
        const QWidget* boite = fenetre_requetes->ScrollBox_image;
        return QRect(boite->mapToGlobal(QPoint(0, 0)), boite->size());
    };
    liens_super_zoom.position_souris = [](const QString& texte) {
        if (fenetre_requetes) fenetre_requetes->Label_souris->setText(texte);
    };
    liens_super_zoom.legende_au_premier_plan = [] {
        if (fenetre_legende && fenetre_legende->isVisible()) fenetre_legende->raise();
    };
    liens_super_zoom.redessine_carte_generale = [] {
        if (fenetre_requetes) fenetre_requetes->DESSIN_TOTAL_CARTE();
    };
}

// The section lists of the maps read sections.dat again and the whole map
// is drawn, after a sheet was saved or when the sheet strip goes.
void recharge_sections_cartes() {
    QProgressBar* gauge = fenetre_saisie ? fenetre_saisie->ma_gauge : nullptr;
    MEMORISE_DESSIN_GPS([gauge](std::int64_t position, std::int64_t total) {
        if (!gauge) return;
        gauge->setMaximum(static_cast<int>(std::min<std::int64_t>(total, INT_MAX)));
        gauge->setValue(static_cast<int>(std::min<std::int64_t>(position, INT_MAX)));
    });
    if (crochets_ouverture.DESSIN_TOTAL_CARTE) crochets_ouverture.DESSIN_TOTAL_CARTE();
}

// The recording window, the sheet strip it carries, the sheets dialog and
// the save of a sheet.
void relie_saisie(TFenetre_Principale& f) {
    f.actions.caracteristiques_terrain = [&f] {
        if (!fenetre_saisie) return;
        fenetre_saisie->ouvre_pour_saisie();
        f.hide();
    };
    actions_saisie.montre_principale = [&f] {
        f.show();
        f.raise();
    };
    actions_sauvegarde.desactive_ordre_feuilles = [] {
        if (fenetre_saisie) fenetre_saisie->MENUITEM_Ordonner_les_feuilles->setEnabled(false);
    };
    actions_sauvegarde.recharge_cartes = recharge_sections_cartes;
    actions_sauvegarde.redessine_titre = [] {
        if (fenetre_saisie) fenetre_saisie->panel_titre->repaint();
    };
    actions_fenetre_feuille.mise_a_zero = [] {
        if (fenetre_saisie) fenetre_saisie->mise_a_zero();
    };
    actions_fenetre_feuille.active_menus_feuille = [](bool actifs) {
        if (fenetre_saisie) fenetre_saisie->active_menus_feuille(actifs);
    };
    actions_fenetre_feuille.lit_et_dessine_section = [] {
        if (fenetre_saisie) fenetre_saisie->lit_section();
    };
    actions_fenetre_feuille.recharge_et_dessine_cartes = recharge_sections_cartes;
    actions_fenetre_feuille.voies = [] { return remplit_listbox_voies(); };
    // The first two situation labels: codes[1] is the item's index + 1.
    actions_fenetre_feuille.situations = [] {
        return QStringList{libelles_classes[0][1].trimmed(), libelles_classes[0][2].trimmed()};
    };
    actions_dialogue_feuilles.zoom_visible = [] { return fenetre_super_zoom && fenetre_super_zoom->isVisible(); };
    actions_dialogue_feuilles.colore_feuille = [](const Tsection& debut) {
        if (fenetre_super_zoom)
            fenetre_super_zoom->DESSINE_EN_COULEUR_FEUILLE(indice_debut_voie, std::string(debut.voie.view()), 8,
                                                           std::string(debut.numero_feuille.view()));
    };
    actions_dialogue_feuilles.double_zoom = [] {
        if (fenetre_super_zoom) fenetre_super_zoom->zoom *= 2;
    };
    actions_dialogue_feuilles.adapte_fenetre_zoom = [] {
        if (fenetre_saisie) fenetre_saisie->ADAPTE_FENETRE_ZOOM();
    };
    actions_dialogue_feuilles.copie_voies = [](const QStringList& voies, int choisie) {
        if (!fenetre_saisie) return;
        fenetre_saisie->ComboBox_voies->clear();
        fenetre_saisie->ComboBox_voies->addItems(voies);
        fenetre_saisie->ComboBox_voies->setCurrentIndex(choisie);
    };
}

void relie_actions(TFenetre_Principale& f) {
    f.actions.ouvrir_application = [&f] { ouvre_dialogue_fichiers(f); };
    // The query window's redraw also sizes its map box to maxix x maxiy,
    // which sets the scroll ranges the open asks for.
    crochets_ouverture.DESSIN_TOTAL_CARTE = [] {
        if (fenetre_requetes) fenetre_requetes->DESSIN_TOTAL_CARTE();
    };
    // The zoom map takes the opened year: its zoom, centred on the middle of the general map.
    crochets_ouverture.prepare_zoom = [](double, int, int) {
        if (fenetre_super_zoom) fenetre_super_zoom->initialise_apres_ouverture();
    };
    f.actions.ports_serie = [&f] { TDialogue_ports_serie::ouvrir(&f); };
    f.actions.export_sectionne = [&f] { menuitem_export_par_sectionClick(f); };
    f.actions.export_par_classe = [&f] { menu_Fichier_export_par_classeClick(f); };
    f.actions.requetes = [&f] {
        if (!fenetre_requetes) return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fenetre_requetes->ouvre_depuis_principale();
        if (fenetre_super_zoom) fenetre_super_zoom->mode_zoom = 1;
        // The online-map tool window has no tools yet; an empty window
        // would only hide the query window's title.
        if (dialogue_outils_GE && !dialogue_outils_GE->children().isEmpty()) dialogue_outils_GE->show();
        f.hide();
        QApplication::restoreOverrideCursor();
    };
    f.actions.desactive_outils_requetes = [] {
        if (fenetre_requetes) fenetre_requetes->barre_outils->setEnabled(false);
    };
    if (fenetre_requetes) {
        fenetre_requetes->crochets.listing = [] {
            Tdialogue_listing d(fenetre_requetes);
            d.exec();
        };
        fenetre_requetes->crochets.ferme = [&f] {
            if (fenetre_super_zoom) fenetre_super_zoom->hide();
            if (dialogue_outils_GE) dialogue_outils_GE->hide();
            f.show();
            f.raise();
        };
    }
    relie_zoom();
    relie_saisie(f);
    f.actions.ferme_fenetres_longues = [] {
        if (fenetre_requetes) fenetre_requetes->close();
        if (fenetre_saisie) fenetre_saisie->close();
    };
}

} // namespace

void demarre_orvel() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repertoire_depart = paths::currentFolder();
    num::separators() = num::Separators{};
    QApplication::setApplicationName("Orvel");
    // Qt's own dialogs (file choosers, buttons) speak French like the rest.
    static QTranslator traduction_qt;
    if (traduction_qt.load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduction_qt);
    msg::installWidgetService();
    installe_dialogue_browse();

    fenetre_principale = new TFenetre_Principale;
    dialogue_outils_GE = new Tdialogue_outils_GE(fenetre_principale);
    fenetre_requetes = new Tfenetre_requetes;
    fenetre_saisie = new Tfenetre_saisie;
    fenetre_super_zoom = new Tfenetre_super_zoom;
    QObject::connect(fenetre_requetes, &QObject::destroyed, [] { fenetre_requetes = nullptr; });
    QObject::connect(fenetre_saisie, &QObject::destroyed, [] { fenetre_saisie = nullptr; });
    QObject::connect(fenetre_super_zoom, &QObject::destroyed, [] { fenetre_super_zoom = nullptr; });
    relie_actions(*fenetre_principale);
    relie_enregistrement();
    relie_tablette(*fenetre_principale);
    // The sheet save writes the trace of a GPS capture from the GPS link's track.
    branche_traces_gps();

    fenetre_principale->showMaximized();
    fenetre_principale->repaint();
    QApplication::restoreOverrideCursor();
}

void arrete_orvel() {
    // Windows go first; the helper objects they use are released last.
    etat_sortie = 2;
    delete fenetre_super_zoom;
    delete fenetre_saisie;
    delete fenetre_requetes;
    delete fenetre_principale;
    fonctions_procedures.reset();
    obj_dessin.reset();
}
