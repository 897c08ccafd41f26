#include "capture/u_retour_odometre.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

double RetourOdometre::ecart(const Point& a, const Point& b) {
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

std::optional<std::int64_t> RetourOdometre::suit(const Tick& t) {
    if (t.fix) {
        const Point p{t.x, t.y};
        if (!ancre_) {
            ancre_ = p;
        } else if (const double pas = ecart(*ancre_, p); pas >= kPasGps) {
            parcours_gps_ += pas;
            ancre_ = p;
        }
        fix_ = p;
    }
    if (t.trame) {
        lu_ = t.lu;
        compte_ = t.compte;
    }
    if (t.reouvert || (etat_ == Etat::Aucun && t.trame && t.silence >= kSilenceOdometre)) {
        etat_ = Etat::Attente;
        defaut_ = Defaut::Aucun;
        depuis_ = t.instant;
        acquis_ = t.acquis;
    }
    switch (etat_) {
    case Etat::Aucun: break;
    case Etat::Attente:
        if (t.trame) {
            // What it counted since its power came back is road driven too.
            if (compte_perdu(t)) return relance(t, t.compte);
            etat_ = Etat::Aucun; // it kept its count: followed as before
        } else if (t.instant - depuis_ >= kAttenteRetour) {
            // Nothing from it: a device that does not count may not talk either.
            return relance(t, 0);
        }
        break;
    case Etat::Verification:
        // Told until taken up: a device that does not take the preset is not trusted to have come right.
        if (defaut_ == Defaut::Recul) break;
        if (t.trame && t.lu < acquis_ - kReculTolere) {
            defaut_ = Defaut::Recul;
        } else if (t.trame && t.lu > attendu_) {
            etat_ = Etat::Aucun; // it counts from where it was set
            defaut_ = Defaut::Aucun;
        } else if (fix_ && fix_relance_ && ecart(*fix_relance_, *fix_) > kEcartImmobile) {
            defaut_ = Defaut::Immobile;
        }
        break;
    }
    return std::nullopt;
}

bool RetourOdometre::compte_perdu(const Tick& t) const {
    if (t.lu < acquis_ - kReculTolere) return true;
    // Ahead, but by much less than the road the GPS saw: it counted from 0
    // near the start of the sheet. A fix lags the count by up to a second.
    const double vu = parcours_gps();
    return vu > kEcartImmobile && static_cast<double>(t.lu - acquis_) < vu - (kEcartImmobile + 0.2 * vu);
}

std::int64_t RetourOdometre::relance(const Tick& t, std::int64_t compte) {
    acquis_ = t.acquis;
    attendu_ = t.acquis + std::max<std::int64_t>(num::Round(parcours_gps()), std::max<std::int64_t>(compte, 0));
    etat_ = Etat::Verification;
    defaut_ = Defaut::Aucun;
    depuis_ = t.instant;
    fix_relance_ = fix_;
    return attendu_;
}

bool RetourOdometre::refuse(std::int64_t lu) const {
    if (etat_ == Etat::Aucun) return false;
    return defaut_ == Defaut::Recul || lu < acquis_;
}

bool RetourOdometre::attendu_par_relance(std::int64_t lu) const {
    return etat_ == Etat::Verification && defaut_ != Defaut::Recul && lu >= acquis_ && lu <= attendu_ + 1000;
}

std::optional<RetourOdometre::Reprise> RetourOdometre::reprend(double instant, std::int64_t acquis) {
    if (etat_ != Etat::Verification || defaut_ == Defaut::Aucun) return std::nullopt;
    Reprise r;
    Tick t;
    t.instant = instant;
    t.acquis = acquis;
    if (defaut_ == Defaut::Recul) {
        // It counts from its power-up, not from the preset it was sent.
        const std::int64_t lu = lu_;
        relance(t, compte_);
        r.recalage = attendu_ - lu;
    } else {
        r.relance = relance(t, 0);
    }
    return r;
}
