#include "capture/u_source_distance.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

// ---- ParcoursGps ------------------------------------------------------------------

void ParcoursGps::ajoute(std::int32_t x, std::int32_t y, double instant) {
    const Fix p{static_cast<double>(x), static_cast<double>(y), instant};
    if (!ancre_) {
        ancre_ = pres_ = dernier_ = p;
        return;
    }
    const Fix& a = *ancre_;
    const double ecart = std::hypot(p.x - a.x, p.y - a.y);
    if (ecart > kRayonErrance) {
        confirmee_ += ecart;
        // The chord over its time; but a vehicle that stood near the anchor
        // longer than it then took to leave set off from there, at the speed
        // it left with.
        const double reste = pres_.instant - a.instant, quitte = p.instant - pres_.instant;
        if (reste > quitte)
            vitesse_ = quitte > 0 ? std::max(0.0, ecart - ecart_pres_) / quitte : 0.0;
        else
            vitesse_ = p.instant > a.instant ? ecart / (p.instant - a.instant) : 0.0;
        ux_ = (p.x - a.x) / ecart;
        uy_ = (p.y - a.y) / ecart;
        ancre_ = pres_ = p;
        ecart_pres_ = 0;
        somme_x_ = somme_y_ = 0;
        nombre_ = 0;
    } else {
        somme_x_ += p.x;
        somme_y_ += p.y;
        ++nombre_;
        if (ecart <= kRayonErrance / 2) {
            pres_ = p;
            ecart_pres_ = ecart;
        }
    }
    dernier_ = p;
}

double ParcoursGps::route(double instant) const {
    if (!ancre_ || !(vitesse_ > 0)) return confirmee_;
    const Fix& a = *ancre_;
    auto le_long = [&](double x, double y) { return (x - a.x) * ux_ + (y - a.y) * uy_; };
    // The fixes keep up with the speed while the next chord is not overdue
    // (a fix may lie half the radius short of where the vehicle is) and the
    // last fix lies about where the speed puts it.
    const double depuis = instant - a.instant;
    const double dernier = dernier_.instant - a.instant;
    const bool suit = depuis <= 1.5 * kRayonErrance / vitesse_ + kIntervalleFix &&
                      le_long(dernier_.x, dernier_.y) >= vitesse_ * dernier - kRayonErrance / 2;
    if (suit) return confirmee_ + vitesse_ * std::clamp(depuis, 0.0, dernier + kProlongementMaxi);
    if (nombre_ == 0) return confirmee_;
    return confirmee_ + std::clamp(le_long(somme_x_ / nombre_, somme_y_ / nombre_), 0.0, kRayonErrance);
}

// ---- SourceDistance ---------------------------------------------------------------

void SourceDistance::commence(const Tick& t, std::int64_t debut, std::int64_t acquis) {
    *this = SourceDistance{};
    en_cours_ = true;
    gps_ = t.gps;
    debut_ = debut;
    acquis_ = acquis;
    reouvertures_vues_ = t.reouvertures;
    trame_vue_ = t.instant_trame;
    // The start's own preset may set the count back: no fall is measured from what came before it.
    lu_vu_.reset();
}

void SourceDistance::arrete() {
    const std::optional<std::int64_t> acquis = acquis_;
    *this = SourceDistance{};
    acquis_ = acquis;
}

double SourceDistance::route_depuis_acquis(double instant) const {
    if (!gps_ || parcours_.vide()) return 0;
    return std::max(0.0, parcours_.route(instant) - route_acquis_);
}

void SourceDistance::prend(std::int64_t distance, double instant) {
    if (acquis_ != distance) route_acquis_ = parcours_.route(instant);
    acquis_ = distance;
}

void SourceDistance::admet(std::int64_t distance, double instant) {
    acquis_ = distance;
    route_acquis_ = parcours_.route(instant);
}

std::optional<std::int64_t> SourceDistance::suit(const Tick& t) {
    if (!en_cours_ || !t.odometre) return std::nullopt;
    gps_ = t.gps;
    const bool reouvert = t.reouvertures != reouvertures_vues_;
    reouvertures_vues_ = t.reouvertures;
    const bool trame = t.lu && t.instant_trame >= 0 && t.instant_trame != trame_vue_;
    const double trame_avant = trame_vue_;
    double silence = 0;
    bool chute = false;
    if (trame) {
        silence = trame_vue_ >= 0 ? t.instant_trame - trame_vue_ : 0;
        // Behind the recording, and fallen from the reading before it faster
        // than a vehicle reverses: the count is lost, frames flowing or not.
        if (lu_vu_ && acquis_ && *t.lu < *acquis_ - kReculTolere) {
            chute = static_cast<double>(*lu_vu_ - *t.lu) > static_cast<double>(kReculTolere) + kVitesseReculMaxi * silence;
            if (chute) {
                chute_depuis_ = *lu_vu_;
                chute_vers_ = *t.lu;
            }
        }
        trame_vue_ = t.instant_trame;
        lu_vu_ = *t.lu;
        lu_ = *t.lu;
        compte_ = t.compte;
    }
    // Set counting and seen to take it, it may lose its count again.
    const bool suivi_normal = etat_ == Etat::Aucun || (etat_ == Etat::Verification && preset_pris_);
    if (reouvert || (suivi_normal && trame && (silence >= kSilenceOdometre || chute))) {
        etat_ = Etat::Attente;
        cause_ = reouvert ? Cause::PortRouvert : silence >= kSilenceOdometre ? Cause::Silence : Cause::Chute;
        defaut_ = Defaut::Aucun;
        depuis_ = t.instant;
        derniere_trame_ = trame_avant;
        acquis_retour_ = acquis_.value_or(debut_);
        relances_ = 0;
        relance_due_ = false;
        entendu_ = false;
        preset_pris_ = false;
    }
    if (trame) entendu_ = entendu_depuis_preset_ = true;
    switch (etat_) {
    case Etat::Aucun: break;
    case Etat::Attente:
        if (trame) {
            if (compte_perdu(*t.lu, t.instant))
                demande_relance(t.instant);
            else
                etat_ = Etat::Aucun; // it kept its count: followed as before
        } else if (t.instant - depuis_ >= kAttenteRetour) {
            // Nothing from it: a device that does not count may not talk either.
            demande_relance(t.instant);
        }
        break;
    case Etat::Verification: verifie(t, trame); break;
    }
    if (!relance_due_) return std::nullopt;
    return distance_relance(t.instant);
}

void SourceDistance::verifie(const Tick& t, bool trame) {
    // Told until taken up: a device that does not take the preset is not trusted to have come right.
    if (relance_due_ || defaut_ == Defaut::Recul) return;
    if (trame && *t.lu > attendu_) {
        etat_ = Etat::Aucun; // it counts from where it was set
        defaut_ = Defaut::Aucun;
        return;
    }
    if (trame && *t.lu == attendu_) preset_pris_ = true;
    const double depuis_preset = t.instant - instant_preset_;
    // What it counted before taking the preset may still come.
    if (depuis_preset < kPriseRelance) return;
    if (!entendu_depuis_preset_ && relances_ < kRelancesMaxi) {
        // Silent since the order: a device still waking did not hear it.
        if (depuis_preset >= kAttenteRetour) demande_relance(t.instant);
        return;
    }
    if (trame && *t.lu < attendu_ - kReculTolere) {
        echoue(Defaut::Recul, t.instant);
    } else if (gps_ && parcours_.route(t.instant) - route_preset_ > kEcartImmobile) {
        echoue(Defaut::Immobile, t.instant);
    }
}

void SourceDistance::echoue(Defaut d, double instant) {
    // Talking now, after an order sent while it had said nothing since its
    // return: it may have been waking, and is told once more (heard this
    // time, or told as not obeying).
    if (aveugle_) {
        demande_relance(instant);
        return;
    }
    defaut_ = d;
}

bool SourceDistance::compte_perdu(std::int64_t lu, double instant) const {
    if (lu < acquis_retour_ - kReculTolere) return true;
    if (!gps_) return false;
    // Ahead, but by much less than the road the GPS saw: it counted from 0
    // near the start of the sheet.
    const double vu = route_depuis_acquis(instant);
    return vu > kEcartImmobile && static_cast<double>(lu - acquis_retour_) < vu - (kEcartImmobile + 0.2 * vu);
}

void SourceDistance::demande_relance(double instant) {
    etat_ = Etat::Verification;
    defaut_ = Defaut::Aucun;
    relance_due_ = true;
    ++relances_;
    depuis_ = instant;
    preset_pris_ = false;
}

std::int64_t SourceDistance::distance_relance(double instant) {
    // Restarted, it counted road since: only then is its count road. A count
    // that did not restart holds the whole sheet, which is no road driven
    // since the recording held: behind the recording, a count more than a
    // vehicle could drive since the device last spoke before its return is
    // no restart but a count gone wrong.
    const bool repart = entendu_ && lu_ < acquis_retour_ - kReculTolere && compte_ >= 0 &&
                        static_cast<double>(compte_) <=
                            static_cast<double>(kReculTolere) + kVitesseMaxi * std::max(0.0, instant - derniere_trame_);
    const std::int64_t compte = repart ? std::max<std::int64_t>(compte_, 0) : 0;
    route_relance_ = compte;
    origine_ = compte > 0 ? Origine::Odometre : Origine::Aucune;
    if (gps_ && !parcours_.vide()) {
        const std::int64_t vu = num::Round(route_depuis_acquis(instant));
        if (vu >= compte) {
            route_relance_ = vu;
            origine_ = Origine::Gps;
        }
    }
    attendu_ = acquis_.value_or(debut_) + route_relance_;
    return attendu_;
}

void SourceDistance::relance_ecrite(std::int64_t distance, double instant) {
    relance_due_ = false;
    attendu_ = distance;
    instant_preset_ = instant;
    route_preset_ = parcours_.route(instant);
    aveugle_ = !entendu_;
    entendu_depuis_preset_ = false;
    preset_pris_ = false;
}

SourceDistance::Pesee SourceDistance::pese(std::optional<std::int64_t> lu, std::optional<std::int64_t> debut) const {
    Pesee p;
    p.distance = lu;
    if (!debut || !lu) return p;
    const std::int64_t v = *lu;
    if (acquis_) {
        p.immobile = v == *acquis_;
        // A reading the order to count asked for: taken even past the 1000 m
        // a reading may move, since the road of the stretch was measured.
        const bool attendue = en_cours_ && etat_ == Etat::Verification && defaut_ != Defaut::Recul && v >= attendu_ &&
                              v <= attendu_ + kSautMaxi;
        if (!attendue && v - *acquis_ > kSautMaxi)
            p.refus = Refus::Saut;
        else if (!attendue && *acquis_ - v > kSautMaxi)
            p.refus = Refus::Arriere;
        else if (v <= *debut)
            p.refus = Refus::AvantDebut;
    }
    // An odometer back without its count: told by its own notice, never
    // followed back; once told to count, it is followed from the distance
    // it was told (what it reads below counts from a base that is not the road's).
    if (en_cours_ && etat_ != Etat::Aucun &&
        (defaut_ == Defaut::Recul || v < acquis_retour_ || (etat_ == Etat::Verification && v < attendu_)))
        p.refus = Refus::Retour;
    p.acceptee = p.refus == Refus::Aucun;
    return p;
}

bool SourceDistance::suivi(const Tick& t, const Pesee& p) const {
    // No odometer: the distance is set by whoever drives the recording.
    if (!t.odometre) return true;
    if (!t.port_ouvert || t.instant_trame < 0) return false;
    return t.instant - t.instant_trame <= kFraicheurOdometre && p.acceptee;
}

std::optional<SourceDistance::Reprise> SourceDistance::reprend(double instant) {
    if (etat_ != Etat::Verification || defaut_ == Defaut::Aucun) return std::nullopt;
    Reprise r;
    if (defaut_ == Defaut::Recul) {
        // It counts from its power-up, not from the preset it was sent:
        // followed from its reading as if it read the distance due.
        const std::int64_t lu = lu_;
        r.recalage = distance_relance(instant) - lu;
        relance_ecrite(attendu_, instant);
        aveugle_ = false;
        defaut_ = Defaut::Aucun;
    } else {
        relances_ = 0;
        demande_relance(instant);
        r.relance = true;
    }
    return r;
}
