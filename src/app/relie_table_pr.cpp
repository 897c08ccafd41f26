/*
 * Runs the PR table dialog for the main window. Each request first sets the shared capture modes
 * to manual, then builds the dialog on the road list and relays its strip's signals to the
 * application object.
 */
#include "app/relie_table_pr.h"

#include <QPointer>

#include "app/application.h"
#include "capture/variables.h"
#include "core/d_table_pr_voie.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"
#include "maps/f_super.h"
#include "maps/u_carte_generale.h"

void relie_table_pr(TFenetre_Principale& f) {
    QObject::connect(&f, &TFenetre_Principale::table_pr_demandee, &f, [&f] {
        // The table edits recorded sheets by hand: the manual mode, no device.
        mode_consultation = false;
        mode_gps_odometre = false;
        mode_gps_seul = false;
        mode_odometre_seul = false;
        // This handler does not restore the former modes once the dialog closes.
        mode_manuel = true;
        Tdialogue_table_pr_voie d(remplit_listbox_voies(), &f);
        if (ApplicationOrvel* app = application_orvel()) {
            // Connected before exec(), which blocks until the dialog closes; later, the saves made
            // inside would go unheard.
            QObject::connect(d.fenetre_Feuille, &Tfenetre_Feuille::sections_enregistrees, app, &ApplicationOrvel::sections_enregistrees);
            QObject::connect(d.fenetre_Feuille, &Tfenetre_Feuille::terminee, app, &ApplicationOrvel::bande_feuilles_terminee);
        }
        QPointer<Tfenetre_super_zoom> z = fenetre_super_zoom;
        QObject::connect(&d, &Tdialogue_table_pr_voie::zoom_a_cacher, &d, [z] {
            if (z) z->hide();
        });
        d.exec();
    });
}
