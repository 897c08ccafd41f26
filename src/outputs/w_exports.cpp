/*
 * Runs the two export commands of the main window: get a path, show the wait cursor and the
 * progress text, write the export, then clear both and report a failure. Both commands take their
 * path from choisit_fichier, which asks the installed chooser if there is one and opens a save
 * dialog otherwise. An empty path means the user cancelled, and the command then ends before the
 * export function is called.
 */
#include "outputs/w_exports.h"

#include <optional>
#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "core/f_princi.h"
#include "core/variables.h"
#include "outputs/u_exports.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/waitcursor.h"

namespace {

ChoixFichierExport& choix_courant() {
    static ChoixFichierExport c;
    return c;
}

QString choisit_fichier(QWidget* parent, const QString& nom, const QString& filtre, const QString& extension) {
    if (choix_courant()) return choix_courant()(parent, nom, filtre);
    QFileDialog d(parent, "Export Orvel ");
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilter(filtre);
    d.setDirectory(dossier_annee());
    // A name typed without extension still gets the one spreadsheets look for.
    d.setDefaultSuffix(extension);
    d.selectFile(nom);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
    return d.selectedFiles().front();
}

void signale_echec(const QString& chemin) {
    msg::error(QString::fromUtf8("Ecriture impossible : ") + QDir::toNativeSeparators(chemin));
}

} // namespace

// Hands back the chooser that was in place, so that the caller can put it back later; an empty one
// brings back the dialog.
ChoixFichierExport installe_choix_fichier_export(ChoixFichierExport choix) {
    ChoixFichierExport precedent = choix_courant();
    choix_courant() = std::move(choix);
    return precedent;
}

void menuitem_export_par_sectionClick(TFenetre_Principale& f) {
    const QString chemin = choisit_fichier(&f, "export_sections_Orvel_csv", "Fichiers textes CSV (*.csv)", "csv");
    if (chemin.isEmpty()) {
        f.cache_etat_export();
        return;
    }
    // Held in an optional so that reset() destroys the scope before the failure message opens,
    // rather than at the end of the function.
    std::optional<waitcursor::Scope> sablier(std::in_place);
    f.montre_etat_export(QString());
    const bool ok = exporte_fichier_sectionne(chemin, [&f](const QString& t) { f.montre_etat_export(t); });
    sablier.reset();
    f.cache_etat_export();
    if (!ok) signale_echec(chemin);
}

void menu_Fichier_export_par_classeClick(TFenetre_Principale& f) {
    const QString chemin = choisit_fichier(&f, "export_classes_Orvel_txt", "Fichiers textes (*.txt)", "txt");
    if (chemin.isEmpty()) {
        f.cache_etat_export();
        return;
    }
    f.montre_etat_export(QString());
    std::optional<waitcursor::Scope> sablier(std::in_place);
    // The callback captures f by reference and runs while the export is under way, so each
    // progress text replaces the empty one set above.
    const bool ok = exporte_fichier_par_classe(chemin, [&f](const QString& t) { f.montre_etat_export(t); });
    sablier.reset();
    f.cache_etat_export();
    if (!ok) signale_echec(chemin);
}
