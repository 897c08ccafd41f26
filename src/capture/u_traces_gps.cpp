#include "capture/u_traces_gps.h"

#include "capture/u_gps.h"
#include "capture/variables.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"

void branche_traces_gps() {
    actions_sauvegarde.ecrit_trace = [](const Tsection& premier, const Tsection& dernier, const QString& chemin) {
        if (!comm_gps) return true;
        return complete_et_ecrit_trace(comm_gps->points, comm_gps->nb_points, premier, dernier, chemin);
    };
    actions_traces.decale = decale_trace<Tpoint_gps>;
    actions_traces.coupe = coupe_trace<Tpoint_gps>;
}
