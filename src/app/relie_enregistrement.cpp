#include "app/relie_enregistrement.h"

#include <QToolButton>
#include <memory>

#include "capture/f_saisie.h"
#include "capture/u_dm5e.h"
#include "capture/variables.h"
#include "core/d_feuill.h"
#include "core/f_feuill.h"
#include "core/variables.h"
#include "maps/u_obj_dessin.h"
#include "platform/w_son.h"

void relie_enregistrement() {
    obj_dessin = std::make_shared<Tobj_dessin>();
    son::installe_service_widgets();
    actions_fenetre_feuille.montre_debut_enregistrement = [] {
        if (fenetre_saisie) fenetre_saisie->bouton_debute_enregistrement->show();
    };
    // The sheet chosen: the odometer counts again from the sheet start.
    actions_dialogue_feuilles.remet_odometre = [] {
        if ((mode_gps_odometre || mode_odometre_seul) && comm_dm5e) comm_dm5e->envoie_commande(QStringLiteral("0"), 1);
    };
}
