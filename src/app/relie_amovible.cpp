#include "app/relie_amovible.h"

#include <QFrame>
#include <QPlainTextEdit>

#include "core/d_stockage_donnees.h"
#include "core/f_princi.h"
#include "core/u_backup.h"

void relie_amovible(TFenetre_Principale& f) {
    f.actions.sauvegarde_amovible = [&f] {
        t_outil_backup outil;
        prepare_outil_backup(outil, &f, f.Panel_dos, f.Memo_fichiers);
        outil.sauvegarde();
    };
    f.actions.recuperation_amovible = [&f] {
        t_outil_backup outil;
        prepare_outil_backup(outil, &f, f.Panel_dos, f.Memo_fichiers);
        outil.recuperation();
    };
}
