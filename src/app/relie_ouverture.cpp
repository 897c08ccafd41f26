#include <QPointer>

#include "app/application.h"
#include "app/relie.h"
#include "app/relie_reprise.h"
#include "capture/d_com.h"
#include "capture/u_secours.h"
#include "core/f_feuill.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "core/d_fichie.h"
#include "core/f_princi.h"
#include "maps/u_ouverture.h"
#include "outputs/w_exports.h"

namespace {

// A recovered sheet goes through the sheet save of a strip of its own, as
// the end of its recording would have saved it (an opened sheet left early
// offered to be cut in two there): the trace written and the
// rework opened after a GPS capture, the merge into sections.dat, then the
// road list rebuilt by the strip's end.
bool sauve_feuille_secours(QWidget* parent, const Secours& s) {
    if (!prepare_feuille_secours(s, chemin_sections())) return false;
    const QString operation = etat_feuille;
    TracesSecours traces(s);
    // The save stamps the zone of the capture's fixes, the application's
    // when the file knows none.
    const std::int32_t fuseau = coord_utm.fuseau;
    if (s.capture_gps()) coord_utm.fuseau = s.fuseau_connu();
    bool ok = false;
    {
        Tfenetre_Feuille bande(parent, &traces);
        QObject::connect(&bande, &Tfenetre_Feuille::reprise_automatique_demandee, &bande,
                         [parent](const QString& nom) { ouvre_reprise_automatique(parent, nom); });
        if (ApplicationOrvel* app = application_orvel()) {
            QObject::connect(&bande, &Tfenetre_Feuille::sections_enregistrees, app, &ApplicationOrvel::sections_enregistrees);
            QObject::connect(&bande, &Tfenetre_Feuille::terminee, app, &ApplicationOrvel::bande_feuilles_terminee);
        }
        ok = bande.SAUVEGARDE(operation);
        bande.termine();
    }
    coord_utm.fuseau = fuseau;
    if (feuille_chargee) purge_tampon();
    etat_feuille.clear();
    return ok;
}

} // namespace

void ouvre_annee_choisie(TFenetre_Principale& f, const QString& repertoire, const QString& titre,
                         const QString& annee, int indice) {
    QPointer<TFenetre_Principale> fenetre = &f;
    // Only the gauge is painted while the year loads: no event runs, so no
    // timer and no redraw meets the shared variables and lists half changed.
    const Jauge jauge = [fenetre](std::int64_t position, std::int64_t total) {
        if (fenetre) fenetre->montre_progression(position, total);
    };
    QString titre_affiche;
    const ResultatOuverture r = ouvre_annee(repertoire, titre, annee, indice, jauge, &titre_affiche);
    ApplicationOrvel* app = application_orvel();
    if (r == ResultatOuverture::Ouverte) {
        if (app) emit app->annee_ouverte(titre_affiche);
        // A recording that a crash or a power cut interrupted in this year.
        propose_secours(dossier_annee(), titre_application, annee_ouverte, chemin_sections(),
                        [fenetre](const Secours& s) { return sauve_feuille_secours(fenetre, s); });
    } else {
        if (app) emit app->annee_fermee();
    }
}

void ouvre_dialogue_fichiers(TFenetre_Principale& f) {
    Tdialogue_fichiers dialogue(&f);
    QObject::connect(&dialogue, &Tdialogue_fichiers::annee_choisie, &f,
                     [&f](const QString& repertoire, const QString& titre, const QString& annee, int indice) {
                         ouvre_annee_choisie(f, repertoire, titre, annee, indice);
                     });
    dialogue.exec();
}

void relie_ouverture(TFenetre_Principale& f) {
    ApplicationOrvel* app = application_orvel();
    QObject::connect(&f, &TFenetre_Principale::ouverture_demandee, &f, [&f] { ouvre_dialogue_fichiers(f); });
    QObject::connect(app, &ApplicationOrvel::annee_ouverte, &f, &TFenetre_Principale::montre_application_ouverte);
    QObject::connect(app, &ApplicationOrvel::annee_fermee, &f, &TFenetre_Principale::montre_sans_application);
    QObject::connect(&f, &TFenetre_Principale::ports_serie_demandes, &f, [&f] { TDialogue_ports_serie::ouvrir(&f); });
    QObject::connect(&f, &TFenetre_Principale::export_sectionne_demande, &f,
                     [&f] { menuitem_export_par_sectionClick(f); });
    QObject::connect(&f, &TFenetre_Principale::export_par_classe_demande, &f,
                     [&f] { menu_Fichier_export_par_classeClick(f); });
}
