/*
 * Shows the itinerary diagram at each request: a local dialog, maximised before its modal run,
 * whose signal hides the zoom map if there is one.
 */
#include "app/relie_schema_itineraire.h"

#include "core/f_princi.h"
#include "maps/d_si.h"
#include "maps/f_super.h"
#include "platform/w_fenetres.h"

void relie_schema_itineraire(TFenetre_Principale& f) {
    QObject::connect(&f, &TFenetre_Principale::schema_itineraire_demande, &f, [&f] {
        Tdialogue_SI d(&f);
        QObject::connect(&d, &Tdialogue_SI::zoom_a_cacher, &d, [] {
            if (fenetre_super_zoom) fenetre_super_zoom->hide();
        });
        fenetres::maximise(&d);
        d.exec();
    });
}
