#include "capture/u_fin_feuille.h"

#include <algorithm>

#include "platform/numbers.h"

namespace {
QString km(double v) { return num::fixed(static_cast<double>(metres_pk(v)) / 1000.0, 3); }
} // namespace

QString raison_fin_nouvelle_feuille(const Tsection& premier, const Tsection& dernier, double arret_km) {
    const QString arret = km(std::min(arret_km, static_cast<double>(dernier.pk_fin)));
    // The next sheet's start is typed, or proposed by "Automatique" at the
    // end of the road's last record, which this sheet is once saved unless
    // another sheet of the road lies further on. The odometer counts from
    // "Debut Enr.", so the new sheet starts where that is pressed.
    return QStringLiteral("Nouvelle feuille préparée de %1 à %2 km : son dernier kilomètre est atteint, "
                          "l'enregistrement s'arrête ici, à %3 km.\r"
                          "Pour continuer la voie, sauvegardez cette feuille, puis créez une nouvelle feuille qui part "
                          "de %3 km (« Automatique » la propose quand aucune autre feuille de la voie ne suit) "
                          "et lancez « Debut Enr. » à ce point.")
        .arg(km(premier.pk_debut), km(dernier.pk_fin), arret);
}
