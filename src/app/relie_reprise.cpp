/*
 * Opens the map rework dialog by two routes: the main window's request, which carries a tag, and a
 * sheet strip's request, which carries a trace name. Both run it modally and first relay its save
 * signal to the application object, when there is one.
 */
#include "app/relie_reprise.h"

#include <QPointer>

#include "app/application.h"
#include "capture/d_repcar.h"
#include "capture/f_saisie.h"
#include "capture/variables.h"
#include "core/f_feuill.h"
#include "core/f_princi.h"
#include "core/variables.h"

namespace {

// The rework's saves are the program's: the maps reload.
void relaie_sauvegardes(Tdialogue_reprise_cartographie& d) {
    if (ApplicationOrvel* app = application_orvel())
        QObject::connect(&d, &Tdialogue_reprise_cartographie::sections_enregistrees, app,
                         &ApplicationOrvel::sections_enregistrees);
}

} // namespace

void ouvre_reprise_automatique(QWidget* parent, const QString& nom_trace) {
    Tdialogue_reprise_cartographie d(parent, 1, chemin_sections(), true, nom_trace);
    relaie_sauvegardes(d);
    d.exec();
}

void relie_reprise(TFenetre_Principale& f) {
    QObject::connect(&f, &TFenetre_Principale::reprise_cartographie_demandee, &f, [&f](int tag) {
        // The rework is no capture: the GPS modes and the consultation end.
        mode_consultation = false;
        mode_gps_odometre = false;
        mode_gps_seul = false;
        // Odometer-only mode is kept if it was set; otherwise manual mode is the fallback, so one
        // of the two is on.
        if (!mode_odometre_seul && !mode_manuel) mode_manuel = true;
        Tdialogue_reprise_cartographie d(&f, tag, chemin_sections());
        relaie_sauvegardes(d);
        d.exec();
    });
    Tfenetre_saisie* s = fenetre_saisie;
    if (!s) return;
    QObject::connect(s, &Tfenetre_saisie::bande_feuilles_creee, s, [s](Tfenetre_Feuille* b) {
        // If the recording window is gone when the strip asks, the guarded pointer is null and the
        // dialog opens without a parent.
        QPointer<Tfenetre_saisie> saisie = s;
        QObject::connect(b, &Tfenetre_Feuille::reprise_automatique_demandee, b,
                         [saisie](const QString& nom) { ouvre_reprise_automatique(saisie, nom); });
    });
}
