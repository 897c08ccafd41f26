#include <QPointer>

#include "app/application.h"
#include "app/relie.h"
#include "capture/d_com.h"
#include "core/d_fichie.h"
#include "core/f_princi.h"
#include "maps/u_ouverture.h"
#include "outputs/w_exports.h"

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
