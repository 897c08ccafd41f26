#include "app/relie_tablette.h"

#include "capture/d_config_saisie.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"

void relie_tablette(TFenetre_Principale& f) {
    // "&Caractéristiques terrain": the recording window, then the panel over it.
    auto fenetre = f.actions.caracteristiques_terrain;
    f.actions.caracteristiques_terrain = [fenetre] {
        if (fenetre) fenetre();
        if (fenetre_saisie && fenetre_saisie->isVisible()) fenetre_saisie->montre_tablette();
    };
    actions_fenetre_feuille.zoom_tablette = [](double facteur) {
        return dialogue_tablette ? dialogue_tablette->zoom(facteur) : 0.0;
    };
    actions_fenetre_feuille.config_saisie = [](QWidget* proprietaire) {
        if (!dialogue_tablette) return;
        Tdialogue_config_saisie d(dialogue_tablette, proprietaire);
        d.exec();
    };
}
