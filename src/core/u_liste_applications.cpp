/*
 * Reads and extends the numbered list of applications kept in the product ini file.
 * enregistre_application works as a chain of checks, each with its own result code: register
 * readable, configur file readable, title present, title and folder storable, title new, key free.
 * The write comes last, so a refusal leaves the register untouched. lit_applications supplies the
 * entries for the duplicate check.
 */
#include "core/u_liste_applications.h"

#include <QDir>
#include <QFileInfo>

#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/textfile.h"

namespace {
const QString kSection = QStringLiteral("INITIALISATION");
}

QList<Tentree_application> lit_applications(const QString& ini_produit) {
    QList<Tentree_application> out;
    for (int k = 1; k <= kMaxApplications; ++k) {
        const QString v = ini::readString(ini_produit, kSection, QString::number(k), "", kLongueurEntree + 1);
        // Gaps are allowed, so the key is kept in each entry: an entry's position in the list may
        // differ from it.
        if (v.isEmpty()) continue;
        const QStringList champs = v.split(',');
        // value() gives an empty string for an absent field, so an entry without a comma gets an
        // empty folder. Fields after the second are ignored.
        out.append({k, champs.value(0), champs.value(1)});
    }
    return out;
}

QString registre_illisible(const QString& ini_produit, const QString& suite) {
    const QString raison = ini::raisonIllisible(ini_produit);
    if (raison.isEmpty()) return {};
    return QStringLiteral("Le fichier %1, qui tient la liste des applications, ne peut pas être lu : %2.\n%3, et le "
                          "fichier n'est pas modifié.")
        .arg(QDir::toNativeSeparators(ini_produit), raison, suite);
}

Resultat_enregistrement enregistre_application(const QString& ini_produit, const QString& chemin_configur,
                                               QString* titre_lu) {
    using R = Resultat_enregistrement;
    // Checked first: without the register nothing can be added, and the
    // write refused later would say so a second time.
    if (const QString refus = registre_illisible(ini_produit, QStringLiteral("L'application n'est pas ajoutée"));
        !refus.isEmpty()) {
        msg::error(refus);
        return R::RegistreIllisible;
    }
    const QFileInfo info(chemin_configur);
    const QString dossier = paths::withSeparator(info.absolutePath());

    bool ok = false;
    const QStringList lignes = textfile::readLines(chemin_configur, &ok);
    if (!ok) {
        msg::error(QStringLiteral("Lecture impossible du fichier ") + chemin_configur);
        return R::Illisible;
    }
    QString titre;
    bool vu = false;
    for (const QString& l : lignes) {
        // The first match wins, whatever section it is in. The test is case-sensitive and allows
        // no blank before the key; mid(6) then skips the six characters of "titre=".
        if (l.startsWith(QStringLiteral("titre="))) {
            titre = l.mid(6);
            vu = true;
            break;
        }
    }
    if (!vu) return R::SansTitre;
    // Filled before the checks that follow, so the caller has the title even when the result is
    // Refusee, Doublon or Complet.
    if (titre_lu) *titre_lu = titre;

    // A comma would move the folder to the wrong field, a bracket or a line
    // break would break the register's lines: such an entry is never written.
    auto interdit = [](const QString& t) {
        return t.contains(',') || t.contains('[') || t.contains(']') || t.contains('\n') || t.contains('\r');
    };
    // Trimming serves only the emptiness test; blanks around a title are stored as read.
    if (titre.trimmed().isEmpty() || interdit(titre)) {
        msg::error(QStringLiteral("Titre d'application incorrect : \"") + titre +
                   QStringLiteral("\"\nLe titre ne doit être ni vide ni contenir de virgule, de crochet "
                                  "ou de retour à la ligne."));
        return R::Refusee;
    }
    // Brackets are accepted in the folder, unlike in the title, which also serves as a section
    // name.
    if (dossier.contains(',') || dossier.contains('\n') || dossier.contains('\r')) {
        msg::error(QStringLiteral("Le chemin du dossier de l'application contient une virgule ou un retour à la "
                                  "ligne : il ne peut pas être enregistré.\n") + dossier);
        return R::Refusee;
    }
    const QString valeur = titre + "," + dossier;
    // The comma counts too: a title of 20 characters and a folder of 107 make 128 and pass, while
    // a folder of 108 is refused.
    if (valeur.size() > kLongueurEntree) {
        msg::error(QStringLiteral("Titre et chemin trop longs (%1 caractères, %2 au plus) : l'application ne "
                                  "peut pas être enregistrée.\n").arg(valeur.size()).arg(kLongueurEntree) + dossier);
        return R::Refusee;
    }

    bool doublon = false;
    // Only titles are compared, exactly and with case, so one folder may be registered under two
    // titles.
    for (const Tentree_application& e : lit_applications(ini_produit))
        if (e.titre == titre) doublon = true;
    if (doublon) {
        msg::information(QStringLiteral("L'application est déjà mémorisée"));
        return R::Doublon;
    }
    int libre = 0;
    // Takes the lowest empty key: with 1, 2 and 4 in use, the new entry gets 3.
    for (int k = 1; k <= kMaxApplications && !libre; ++k)
        if (ini::readString(ini_produit, kSection, QString::number(k), "").isEmpty()) libre = k;
    if (!libre) return R::Complet;

    if (!ini::writeString(ini_produit, kSection, QString::number(libre), valeur)) {
        msg::error(QStringLiteral("Écriture impossible dans ") + ini_produit);
        return R::EcritureImpossible;
    }
    msg::information(QStringLiteral("L'application a été ajoutée"));
    return R::Ajoutee;
}
