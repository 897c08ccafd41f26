/*
 * Reads the two devices and turns the state of their links into lines of notice. Each sonde reads
 * the open ports first, then runs each device through suit, which takes its Liaison from good to
 * lost, through timed retries, and back. avis builds its lines from the state sonde left, and
 * oublie wipes that state.
 */
#include "capture/u_sondage.h"

#include "capture/u_dm5e.h"
#include "capture/u_gps.h"
#include "platform/clock.h"

namespace {
const QString kNouvelEssai = QStringLiteral(" ; nouvel essai toutes les %1 s").arg(kDelaiEssai);
} // namespace

void Tsondage_appareils::suit(Liaison& l, bool present, bool ouvert, bool prevu, const QString& defaut,
                              const QString& appareil, const QString& sans_liaison, const std::function<bool()>& rouvre) {
    const double maintenant = clk::seconds();
    if (!present) {
        l = Liaison{};
        return;
    }
    // Back at 100, the line still stands at 110 and goes at the first tick after it.
    if (l.retour >= 0 && maintenant - l.retour > kDureeRetour) l.retour = -1;
    if (!prevu || ouvert) return;
    if (!l.perdue) {
        // Told once, the first time the link is seen gone; the line stays until it is back.
        l.perdue = true;
        l.texte = (defaut.isEmpty() ? sans_liaison : defaut) + kNouvelEssai;
        // The first retry waits too: lost at 100, the port is tried from 102 on.
        l.prochain_essai = maintenant + kDelaiEssai;
        l.retour = -1;
        return;
    }
    if (maintenant < l.prochain_essai) return;
    // Set before the try, so that a failed one also waits the full delay instead of running again
    // at the next tick.
    l.prochain_essai = maintenant + kDelaiEssai;
    if (!rouvre()) return;
    l.perdue = false;
    l.texte.clear();
    l.retour = maintenant;
    l.texte_retour = appareil + QStringLiteral("liaison rétablie, port rouvert");
}

void Tsondage_appareils::sonde(Tcomm_dm5e* odometre, tcomm_gps* gps, const std::function<void()>& entre_releves) {
    if (odometre && odometre->port_ouvert) odometre->lit();
    if (entre_releves) entre_releves();
    if (gps && gps->port_ouvert) gps->lit();
    // port_ouvert is looked at again after the reads, so a port closed meanwhile counts as lost in
    // this same tick. The lambda may hold a null pointer: suit returns before calling it when the
    // device is absent.
    suit(odometre_, odometre, odometre && odometre->port_ouvert, odometre && odometre->liaison_prevue(),
         odometre ? odometre->defaut_a_signaler() : QString(), QStringLiteral("ODOMETRE : "),
         QStringLiteral("ODOMETRE : pas de liaison avec l'odomètre"), [odometre] { return odometre->rouvre_port(); });
    suit(gps_, gps, gps && gps->port_ouvert, gps && gps->liaison_prevue(), gps ? gps->defaut_a_signaler() : QString(),
         QStringLiteral("GPS : "), QStringLiteral("GPS : pas de liaison avec le récepteur"),
         [gps] { return gps->rouvre_port(); });
    // Every sentence refused for a while, and still coming: the receiver
    // talks, but nothing it says can be taken.
    const double maintenant = clk::seconds();
    // With refusals starting at 100, told from 103 while the latest is at most 3 s old; a negative
    // start means none.
    sommes_fausses_ = gps && gps->port_ouvert && gps->debut_sommes_fausses >= 0 &&
                      maintenant - gps->debut_sommes_fausses >= kDelaiSommesFausses &&
                      maintenant - gps->derniere_somme_fausse <= kDelaiSommesFausses;
}

void Tsondage_appareils::oublie() {
    odometre_ = Liaison{};
    gps_ = Liaison{};
    sommes_fausses_ = false;
}

std::vector<AvisSaisie> Tsondage_appareils::avis() const {
    std::vector<AvisSaisie> r;
    for (const Liaison* l : {&odometre_, &gps_}) {
        // A loss hides any return line, so a device gives at most one of the two.
        if (l->perdue) r.push_back({AvisSaisie::Genre::Alerte, l->texte, false});
        else if (l->retour >= 0) r.push_back({AvisSaisie::Genre::Retour, l->texte_retour, false});
    }
    if (sommes_fausses_)
        r.push_back({AvisSaisie::Genre::Alerte,
                     QStringLiteral("GPS : sommes de contrôle fausses, les phrases du récepteur sont refusées "
                                    "(vitesse ou réglages du port GPS ?)"),
                     false});
    return r;
}
