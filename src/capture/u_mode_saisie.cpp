/*
 * Holds the capture mode as a group of global flags of which at most one is set, and answers from
 * them what may be done with sheets.
 */
#include "capture/u_mode_saisie.h"

#include "capture/variables.h"
#include "core/variables.h"

void choisit_mode_saisie(int tag) {
    mode_gps_odometre = false;
    mode_gps_seul = false;
    mode_odometre_seul = false;
    mode_manuel = false;
    mode_consultation = false;
    switch (tag) {
    case kTagGpsOdometre: mode_gps_odometre = true; break;
    case kTagGpsSeul: mode_gps_seul = true; break;
    case kTagOdometreSeul:
        // Going back to a GPS mode later does not turn this on again.
        report_classes = false;
        mode_odometre_seul = true;
        break;
    case kTagManuel:
        report_classes = false;
        mode_manuel = true;
        break;
    default: break;
    }
}

bool nouvelle_feuille_permise() { return mode_gps_odometre || mode_gps_seul; }

bool operations_feuille_permises() { return mode_manuel && feuille_chargee; }
