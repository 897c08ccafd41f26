/*
 * Builds the paths of the opened year's files and of the two ini files from the shared folder
 * variables. Nothing is cached: each call reads those variables again, so a path follows a change
 * of application or year.
 */
#include "core/variables.h"

#include "platform/paths.h"

QString dossier_annee() { return paths::withSeparator(repertoire_application + annee_ouverte); }
QString chemin_sections() { return paths::findNoCase(dossier_annee(), "sections.dat"); }
QString chemin_fichvoie() { return paths::findNoCase(dossier_annee(), "fichvoie.dat"); }
QString chemin_trace_gps(const QString& voie, const QString& numero_feuille, const QString& extension) {
    // Names read from a damaged file must not lead outside the traces folder.
    if (!paths::isSafeName(voie) || !paths::isSafeName(numero_feuille)) return {};
    const QString dossier = paths::findNoCase(dossier_annee(), "levesGPS");
    // Road "D12" and sheet "3" give D12_3.gps with the default extension.
    return paths::findNoCase(dossier, voie + "_" + numero_feuille + "." + extension);
}
QString chemin_sauvegarde_sections(char slot) {
    return paths::findNoCase(dossier_annee(), QString("temposec.ba") + QChar(slot));
}
QString chemin_ini_produit() { return paths::join(repertoire_programme, "Orvel.ini"); }
QString chemin_configur() { return paths::findNoCase(repertoire_application, "configur.ini"); }
