/*
 * Ties the recording window to the main window, the zoom map and the reloading of the maps. Its
 * signals pass through the application object: a save reloads at once, while other changes set
 * cartes_a_recharger, which is tested when a sheet strip ends. The reload clears that flag, so the
 * two paths share one state.
 */
#include <QPointer>

#include "app/application.h"
#include "app/relie.h"
#include "capture/f_saisie.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"
#include "core/u_feuilles.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_carte.h"

void recharge_sections_cartes() {
    QPointer<Tfenetre_saisie> saisie = fenetre_saisie;
    // The progress callback checks the guarded pointer at each step, so the reload also runs
    // without a recording window.
    MEMORISE_DESSIN_GPS([saisie](std::int64_t position, std::int64_t total) {
        if (saisie) saisie->montre_progression(position, total);
    });
    if (fenetre_requetes) fenetre_requetes->DESSIN_TOTAL_CARTE();
    if (ApplicationOrvel* app = application_orvel()) {
        // Cleared before the signal goes out. After a join then a save, the strip's end finds
        // false and does not reload a second time; after a join alone it finds true and reloads.
        app->cartes_a_recharger = false;
        emit app->cartes_rechargees();
    }
}

namespace {

// The sheets dialog of a new strip colours and zooms on the zoom map.
void relie_dialogue_feuilles(Tdialogue_feuilles* d, Tfenetre_super_zoom* z) {
    d->suit_zoom(z);
    // Captured by copy because it outlives this function inside both connections;
    // indice_debut_voie is read at each call, not when wiring.
    auto colore = [z](const Tsection& debut) {
        z->DESSINE_EN_COULEUR_FEUILLE(indice_debut_voie, std::string(debut.voie.view()), 8,
                                      std::string(debut.numero_feuille.view()));
    };
    QObject::connect(d, &Tdialogue_feuilles::feuille_a_colorer, z, colore);
    QObject::connect(d, &Tdialogue_feuilles::zoom_sur_feuille, z, [z, colore](const Tsection& debut) {
        // The colouring follows the zoom so that it applies to the map at its new scale.
        z->double_zoom();
        colore(debut);
    });
}

} // namespace

void relie_saisie(TFenetre_Principale& f) {
    ApplicationOrvel* app = application_orvel();
    Tfenetre_saisie* s = fenetre_saisie;
    if (!s) return;
    QObject::connect(&f, &TFenetre_Principale::caracteristiques_terrain_demandees, s, [s, &f] {
        s->ouvre_pour_saisie();
        f.hide();
    });
    QObject::connect(s, &Tfenetre_saisie::cachee, &f, [&f] {
        f.show();
        f.raise();
    });
    // Without a zoom map this block is skipped, and the save and reload wiring below still takes
    // place.
    if (Tfenetre_super_zoom* z = fenetre_super_zoom) {
        s->suit_zoom(z);
        QObject::connect(s, &Tfenetre_saisie::zoom_a_docker, z, &Tfenetre_super_zoom::adapte_sous_saisie);
        QObject::connect(s, &Tfenetre_saisie::zoom_a_replacer, z, &Tfenetre_super_zoom::replace_sous_saisie);
        QObject::connect(s, &Tfenetre_saisie::zoom_a_cacher, z, &QWidget::hide);
        QObject::connect(s, &Tfenetre_saisie::bande_feuilles_creee, z,
                         [z](Tfenetre_Feuille* b) { relie_dialogue_feuilles(b->dialogue(), z); });
    }

    // A save reloads the maps at once; a join waits for the strip's end,
    // which reloads only what changed since.
    QObject::connect(s, &Tfenetre_saisie::sections_enregistrees, app, &ApplicationOrvel::sections_enregistrees);
    QObject::connect(s, &Tfenetre_saisie::sections_modifiees, app, [app] { app->cartes_a_recharger = true; });
    QObject::connect(s, &Tfenetre_saisie::bande_feuilles_terminee, app, &ApplicationOrvel::bande_feuilles_terminee);
    QObject::connect(app, &ApplicationOrvel::sections_enregistrees, app, &recharge_sections_cartes);
    QObject::connect(app, &ApplicationOrvel::bande_feuilles_terminee, app, [app] {
        if (app->cartes_a_recharger) recharge_sections_cartes();
    });
    QObject::connect(&f, &TFenetre_Principale::quitter_demande, s, &QWidget::close);
}
