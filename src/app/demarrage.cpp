#include "app/demarrage.h"
#include "app/relie_amovible.h"
#include "app/relie_carte_en_ligne.h"
#include "app/relie_graphique.h"
#include "app/relie_habillage.h"
#include "app/relie_profil.h"
#include "app/relie_schema_itineraire.h"
#include "app/relie_impression.h"
#include "app/relie_reprise.h"
#include "app/relie_enregistrement.h"
#include "app/relie_nouvelle_application.h"
#include "app/relie_table_pr.h"
#include "app/relie_tablette.h"
#include "app/relie_tri_feuilles.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

#include "app/application.h"
#include "app/relie.h"
#include "capture/f_saisie.h"
#include "core/d_browse.h"
#include "core/f_princi.h"
#include "core/u_fonpro.h"
#include "core/variables.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "outputs/d_outils_google_earth.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/w_fenetres.h"
#include "platform/w_messages.h"
#include "platform/waitcursor.h"

void demarre_orvel() {
    waitcursor::Scope sablier;
    repertoire_depart = paths::currentFolder();
    num::separators() = num::Separators{};
    // QApplication took the process locale for the C library too: under a
    // French one, strtod and printf would read and write "0,25". Numbers
    // never follow it; dates are written by the program's own helpers.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Orvel");
    // Qt's own dialogs (file choosers, buttons) speak French like the rest.
    static QTranslator traduction_qt;
    if (traduction_qt.load(QLocale(QLocale::French, QLocale::France), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traduction_qt);
    msg::installWidgetService();
    fenetres::installe_regles();
    installe_dialogue_browse();

    installe_application_orvel(new ApplicationOrvel);
    fenetre_principale = new TFenetre_Principale;
    dialogue_outils_GE = new Tdialogue_outils_GE(fenetre_principale);
    fenetre_requetes = new Tfenetre_requetes;
    fenetre_saisie = new Tfenetre_saisie;
    fenetre_super_zoom = new Tfenetre_super_zoom;

    // One line per area. The order matters only where several windows
    // follow one event: the maps take an opened year before the main window
    // shows it.
    TFenetre_Principale& f = *fenetre_principale;
    relie_requetes(f);
    relie_saisie(f);
    relie_graphique(f);
    relie_impression(f);
    relie_enregistrement();
    relie_carte_en_ligne(f);
    relie_tablette(f);
    relie_ouverture(f);
    relie_amovible(f);
    relie_reprise(f);
    relie_habillage(f);
    relie_profil();
    relie_schema_itineraire(f);
    relie_tri_feuilles(fenetre_saisie, fenetre_super_zoom);
    relie_table_pr(f);
    relie_nouvelle_application();

    fenetre_principale->showMaximized();
    fenetre_principale->repaint();
}

void arrete_orvel() {
    // Windows go first; the helper objects they use are released last. The
    // window pointers follow their windows.
    etat_sortie = 2;
    delete fenetre_super_zoom;
    delete fenetre_saisie;
    delete fenetre_requetes;
    delete fenetre_principale; // with it the online-map tool window, its child
    delete application_orvel();
    fonctions_procedures.reset();
    obj_dessin.reset();
}
