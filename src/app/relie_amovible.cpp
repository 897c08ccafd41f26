#include "app/relie_amovible.h"

#include <QFrame>
#include <QPlainTextEdit>

#include "app/application.h"
#include "core/d_stockage_donnees.h"
#include "core/f_princi.h"
#include "core/u_backup.h"
#include "core/variables.h"

void relie_amovible(TFenetre_Principale& f) {
    QObject::connect(&f, &TFenetre_Principale::sauvegarde_amovible_demandee, &f, [&f] {
        t_outil_backup outil;
        prepare_outil_backup(outil, &f, f.Panel_dos, f.Memo_fichiers);
        outil.sauvegarde();
    });
    QObject::connect(&f, &TFenetre_Principale::recuperation_amovible_demandee, &f, [&f] {
        // The restore may replace the opened year's files: the program lets
        // the year go first, as the main window already shows.
        if (ApplicationOrvel* app = application_orvel()) emit app->annee_fermee();
        f.ecrit_titre("Gestion Application: ");
        t_outil_backup outil;
        prepare_outil_backup(outil, &f, f.Panel_dos, f.Memo_fichiers);
        outil.recuperation();
    });
}
