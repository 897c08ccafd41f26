/*
 * Turns a registered application title into a folder and the list of years that can be opened in
 * it. choisit_application drives the path: it looks the title up in the product INI, checks the
 * entry, lists the year folders and, if the current year has none, offers to create it from the
 * newest one. Nothing is kept between calls; the INI files and the folders on disk hold the state,
 * so the list is read again after a creation. Failures are reported here by message boxes, and the
 * caller learns the outcome from ouvrable.
 */
#include "core/u_annees.h"

#include <QDir>
#include <QFileInfo>

#include "core/u_fonpro.h"
#include "core/variables.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

const QString kInitialisation = QStringLiteral("INITIALISATION");
constexpr int kAnneeMinimale = 1990;

QString configur_de(const QString& repertoire) { return paths::findNoCase(repertoire, QStringLiteral("configur.ini")); }

// The bound is strict: "1990" is refused and "1991" accepted. The fixed length of four also makes
// text order equal to year order, which the sorting relies on.
bool est_annee(const QString& nom) {
    if (nom.size() != 4) return false;
    for (QChar c : nom)
        if (c < '0' || c > '9') return false;
    return nom.toInt() > kAnneeMinimale;
}

// Falls back on a local instance while the shared pointer is null, so copying does not depend on
// that object having been created.
t_fonctions_procedures& aide() {
    static t_fonctions_procedures locale;
    return fonctions_procedures ? *fonctions_procedures : locale;
}

// Why no year can be listed, so that the user knows what to mend.
void ouverture_impossible(bool utilisable, const QString& repertoire) {
    const QString dossier = QDir::toNativeSeparators(repertoire);
    QString raison;
    // Tested first because an unusable entry may have an empty folder, which would leave a blank
    // name in the other two messages.
    if (!utilisable)
        raison = QStringLiteral("L'inscription de l'application dans Orvel.ini ne donne pas de dossier utilisable.");
    else if (!QFileInfo(repertoire).isDir())
        raison = QStringLiteral("Le dossier %1 est introuvable.").arg(dossier);
    else
        raison = QStringLiteral("Le dossier %1 ne contient aucun dossier d'année (nommé par l'année, après %2).")
                     .arg(dossier)
                     .arg(kAnneeMinimale);
    msg::error(QStringLiteral("Ouverture impossible\n") + raison);
}

} // namespace

QStringList liste_annees(const QString& repertoire) {
    QStringList annees;
    // An empty path given to QDir means the current directory, whose sub-folders would otherwise
    // be listed as years.
    if (repertoire.isEmpty()) return annees;
    // Only folders: a plain file named like a year cannot hold a year's data.
    const QDir dossier(repertoire);
    for (const QFileInfo& e : dossier.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (est_annee(e.fileName())) annees << e.fileName();
    annees.sort();
    return annees;
}

bool entree_utilisable(const QString& titre, const QString& dossier) {
    // The title names a section of configur.ini: brackets or line breaks in
    // it would make the open write into a broken section.
    if (titre.trimmed().isEmpty() || dossier.trimmed().isEmpty()) return false;
    for (QChar c : titre)
        if (c == '[' || c == ']' || c == '\r' || c == '\n') return false;
    return true;
}

QString repertoire_enregistre(const QString& ini_produit, const QString& titre) {
    for (const QString& cle : ini::keys(ini_produit, kInitialisation)) {
        const QString valeur = ini::readString(ini_produit, kInitialisation, cle, QString());
        const QStringList champs = valeur.split(',');
        // The title must match exactly, case included. For "Routes,/data/routes" the result is
        // "/data/routes"; an entry without a comma gives an empty folder, which entree_utilisable
        // then refuses.
        if (champs.value(0) == titre) return champs.value(1);
    }
    return {};
}

bool cree_annee(const QString& repertoire, const QString& section, const QString& annee,
                const QString& annee_modele) {
    const QString nouveau = paths::join(repertoire, annee);
    // mkdir also fails when the folder already exists, so the copy below starts from a folder just
    // made.
    if (!QDir(repertoire).exists() || !QDir().mkdir(nouveau)) {
        msg::error(QStringLiteral("Création sous_répertoire: ") + annee + QStringLiteral(" impossible dans : ") +
                   repertoire);
        return false;
    }
    // The capture year moves only once its folder really exists.
    const QString configur = configur_de(repertoire);
    if (!ini::writeString(configur, section, QStringLiteral("annee_saisie"), annee))
        msg::warning(QStringLiteral("Écriture impossible dans ") + configur);

    QStringList manquants;
    const QDir modele(paths::join(repertoire, annee_modele));
    for (const QFileInfo& f : modele.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!f.isFile()) continue;
        if (!aide().copie_fichier(f.absoluteFilePath(), paths::join(nouveau, f.fileName())))
            manquants << f.fileName();
    }
    if (!manquants.isEmpty())
        msg::warning(QStringLiteral("Fichiers non copiés de ") + annee_modele + QStringLiteral(" vers ") + annee +
                     QStringLiteral(" :\n") + manquants.join('\n'));
    // Files that failed to copy, or a capture year that was not written, only cause warnings: the
    // year still counts as created.
    return true;
}

ChoixApplication choisit_application(const QString& ini_produit, const QString& titre, int annee_courante) {
    ChoixApplication choix;
    choix.repertoire = repertoire_enregistre(ini_produit, titre);
    const bool utilisable = entree_utilisable(titre, choix.repertoire);
    if (utilisable) choix.annees = liste_annees(choix.repertoire);
    if (choix.annees.isEmpty()) {
        ouverture_impossible(utilisable, choix.repertoire);
        return choix;
    }
    const QString courante = QString::number(annee_courante);
    if (!choix.annees.contains(courante)) {
        const bool oui = msg::confirm(QStringLiteral("Pas de repertoire pour cette année\nVoulez vous le créer ?"));
        if (oui) {
            // last() is valid because an empty list has already returned. With 2021 and 2023
            // present and 2024 current, 2024 is filled from 2023. On failure ouvrable stays false
            // although annees is filled.
            if (!cree_annee(choix.repertoire, titre, courante, choix.annees.last())) return choix;
            choix.annees = liste_annees(choix.repertoire);
        }
    }
    // Also reached when the user declines the creation: the existing years can still be opened.
    choix.ouvrable = true;
    return choix;
}

