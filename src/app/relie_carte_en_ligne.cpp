/*
 * Ties the online-map tool window to the opening and closing of a year and to the legend window,
 * and runs the MapInfo export asked for by the main window. The wiring creates a hidden busy bar
 * under an object name; exporte_mid_mif finds it again by that name, then shows progress through
 * the callbacks of one SuiviMidMif.
 */
#include "app/relie_carte_en_ligne.h"

#include <optional>
#include <QApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>

#include "app/application.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/f_legend.h"
#include "outputs/d_outils_google_earth.h"
#include "outputs/u_expmif.h"
#include "platform/waitcursor.h"

namespace {

// The classic sizing cursor numbers of the export's busy cycle.
Qt::CursorShape forme_curseur(int numero) {
    switch (numero) {
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

void exporte_mid_mif(TFenetre_Principale& f) {
    if (annee_ouverte.isEmpty()) return;
    // The name must match the one set in relie_carte_en_ligne. If the bar is not found, the export
    // still runs, without animation.
    auto* animation = f.Panel_dos->findChild<QProgressBar*>("Animate_copy");
    f.Panel_dos->show();
    f.Memo_fichiers->clear();
    if (animation) animation->show();
    int curseur = 0;
    std::optional<waitcursor::Scope> sablier;
    SuiviMidMif suivi;
    suivi.annonce = [&f](const QString& ligne) {
        f.Memo_fichiers->appendPlainText(ligne);
        f.Memo_fichiers->repaint();
    };
    // The first step creates the busy cursor and later steps only change its shape, so an export
    // that reports no step leaves the cursor as it was.
    suivi.pas = [&] {
        curseur = curseur_suivant(curseur);
        if (sablier) sablier->change(forme_curseur(curseur));
        else sablier.emplace(forme_curseur(curseur));
    };
    suivi.fin = [&] {
        sablier.reset();
        if (animation) animation->hide();
        f.Panel_dos->hide();
    };
    Tobj_exporte_midmif export_mif;
    export_mif.exporte_midmif(suivi);
    // Puts the cursor and panel back once the export returns. It can follow an earlier call from
    // the export itself: the cursor scope is then already empty and the widgets already hidden.
    suivi.fin();
}

} // namespace

void relie_carte_en_ligne(TFenetre_Principale& f) {
    // Opening a year enables the page button; an open that leaves no year disables it.
    ApplicationOrvel* app = application_orvel();
    if (app && dialogue_outils_GE) {
        Tdialogue_outils_GE* ge = dialogue_outils_GE;
        QObject::connect(app, &ApplicationOrvel::annee_ouverte, ge, [ge] { ge->ToolButton_fenetre_ge->setEnabled(true); });
        QObject::connect(app, &ApplicationOrvel::annee_fermee, ge, [ge] { ge->ToolButton_fenetre_ge->setEnabled(false); });
    }
    // The page shows what the legend window shows and the application title.
    if (dialogue_outils_GE)
        dialogue_outils_GE->lit_legende_par(
            &f,
            [] {
                // The legend window is looked up at each call, not at wiring time; without one,
                // the page gets a default LegendePage.
                LegendePage l;
                Tfenetre_legende* g = fenetre_legende;
                if (!g) return l;
                l.police = g->police_lignes();
                l.largeur_liste = g->largeur_lignes();
                l.lignes = g->lignes();
                l.totaux = g->totaux();
                l.titre = g->windowTitle();
                l.situation = g->situation();
                l.voie = g->voie();
                return l;
            },
            [&f] { return f.titre(); });
    // The export's animation: a busy bar under the file list.
    auto* animation = new QProgressBar(f.Panel_dos);
    animation->setObjectName("Animate_copy");
    // An equal minimum and maximum make Qt draw a moving busy bar instead of a percentage.
    animation->setRange(0, 0);
    animation->setTextVisible(false);
    animation->hide();
    if (f.Panel_dos->layout()) f.Panel_dos->layout()->addWidget(animation);
    QObject::connect(&f, &TFenetre_Principale::export_mid_mif_demande, &f, [&f] { exporte_mid_mif(f); });
}
