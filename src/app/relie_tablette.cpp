#include "app/relie_tablette.h"

#include "capture/d_config_saisie.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "capture/variables.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/f_requet.h"
#include "maps/u_carte_generale.h"
#include "maps/f_super.h"
#include "maps/variables.h"
#include "outputs/d_outils_google_earth.h"

void relie_tablette(TFenetre_Principale& f) {
    // "&Caractéristiques terrain": the recording window, then the panel over it.
    auto fenetre = f.actions.caracteristiques_terrain;
    f.actions.caracteristiques_terrain = [fenetre] {
        if (fenetre) fenetre();
        if (fenetre_saisie && fenetre_saisie->isVisible()) fenetre_saisie->montre_tablette();
    };
    // A middle click on the query map: the picked record in the recording window, the panel showing its classes.
    if (fenetre_requetes)
        fenetre_requetes->crochets.ouvre_consultation = [](int x, int y) {
            if (!fenetre_saisie) return;
            if (dialogue_outils_GE) dialogue_outils_GE->hide();
            fenetre_saisie->montre_tablette();
            fenetre_saisie->appel_par_carte = 1;
            if (fenetre_super_zoom) {
                fenetre_super_zoom->mode_zoom = 2;
                fenetre_super_zoom->centre_depuis_carte_requetes(x, y);
            }
            caracteristique_requete = 0;
            fenetre_saisie->montre_consultation();
            if (dialogue_tablette) dialogue_tablette->raise();
        };
    if (fenetre_saisie) fenetre_saisie->voies_consultation = [] { return remplit_listbox_voies(); };
    // The sheets dialog shows the chosen sheet's start on the moving map.
    actions_dialogue_feuilles.dessine_section = [](const Tsection&) {
        if (!fenetre_saisie) return;
        section_courante = 1;
        if (nb_sections >= 1) fenetre_saisie->section_affichee = section_feuille(1);
        fenetre_saisie->DESSINE_SECTION();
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
