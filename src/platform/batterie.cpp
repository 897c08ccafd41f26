/*
 * Walks the sub-directories of the power-supply directory once, noting what the mains and battery
 * entries say, and decides only after the loop because the entries can come in any order.
 */
#include "platform/batterie.h"

#include <QDir>
#include <QFile>

namespace batterie {
namespace {

// A file that cannot be opened gives an empty string, which matches no type or status and fails
// toInt. Trimming drops the line end after the value, which would defeat the comparisons.
QString lit(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

} // namespace

Etat lit_etat(const QString& racine) {
    Etat e;
    bool secteur_vu = false, secteur_branche = false, batterie_vue = false;
    bool decharge = false;
    const QDir d(racine);
    for (const QString& nom : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QString dossier = d.filePath(nom);
        const QString type = lit(dossier + "/type");
        if (type == QLatin1String("Mains")) {
            secteur_vu = true;
            if (lit(dossier + "/online") == QLatin1String("1")) secteur_branche = true;
        } else if (type == QLatin1String("Battery")) {
            batterie_vue = true;
            bool ok = false;
            const int c = lit(dossier + "/capacity").toInt(&ok);
            // The first battery with a readable capacity sets the charge; later ones leave it
            // alone.
            if (ok && e.pourcentage < 0) e.pourcentage = c;
            if (lit(dossier + "/status") == QLatin1String("Discharging")) decharge = true;
        }
    }
    // A mains entry outranks the battery status: if none is online, the answer is battery even
    // when no battery reports Discharging.
    if (secteur_vu) e.sur_secteur = secteur_branche;
    else e.sur_secteur = !(batterie_vue && decharge);
    return e;
}

} // namespace batterie
