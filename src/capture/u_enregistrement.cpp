#include "capture/u_enregistrement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "capture/u_dm5e.h"
#include "capture/u_fin_feuille.h"
#include "capture/u_gps.h"
#include "capture/u_sondage.h"
#include "capture/variables.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/son.h"

namespace {

const QString kNouvelle = QStringLiteral("Nouvelle");
const QString kOuvrir = QStringLiteral("Ouvrir");

// Highest class of each row of the panel (rows 1..9).
constexpr int kNiveauxRangee[10] = {0, 2, 2, 2, 3, 4, 2, 2, 2, 3};

// Tells the tick it is running, even when a box it opens returns through an exception.
struct Garde {
    bool& drapeau;
    explicit Garde(bool& d) : drapeau(d) { drapeau = true; }
    ~Garde() { drapeau = false; }
};

msg::Answer question_oui_abandon(const QString& texte) {
    return msg::show(msg::Icon::Confirmation, texte, msg::Buttons::YesAbort);
}

std::int16_t abscisse_suivante(std::int16_t abscisse, std::uint8_t sens, double longueur_km) {
    const std::int64_t pas = num::Round(longueur_km * 1000.0);
    const std::int64_t v = sens == 1 ? abscisse - pas : abscisse + pas;
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

QString nombre_aligne(std::int64_t v, int largeur) { return QString::number(v).rightJustified(largeur, QLatin1Char(' ')); }

// "12 s", "3 min 20 s", "2 h 05 min".
QString duree_texte(double secondes) {
    const std::int64_t s = num::Trunc(std::clamp(secondes, 0.0, 1e9));
    if (s < 120) return QStringLiteral("%1 s").arg(s);
    if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// Records k .. nb_sections move one place up: records k and k + 1 are then
// both the record k was.
void decale_depuis(int k) {
    for (int i = nb_sections; i >= k; --i) section_feuille(i + 1) = section_feuille(i);
}

// The working copy `a` stored as record k: its length from its PKs, and the
// next record's PR abscissa following on along the same PR.
void range_section(int k, Tsection& a) {
    if (a.pk_fin >= a.pk_debut) a.longueur = static_cast<double>(a.pk_fin) - static_cast<double>(a.pk_debut);
    section_feuille(k) = a;
    if (k + 1 <= kCapaciteFeuille && k + 1 <= nb_sections + 1) {
        Tsection& suivant = section_feuille(k + 1);
        if (suivant.pr == a.pr) suivant.abscisse_pr = abscisse_suivante(a.abscisse_pr, section_feuille(1).sens, a.longueur);
    }
}

// The end of record k cut inside the whole record that k + 1 still holds:
// on its straight line, in proportion of the lengths.
void interpole_fin_de(int k, bool interpole_z) {
    Tsection& a = section_feuille(k);
    const Tsection& entier = section_feuille(k + 1);
    // An uncut record of no length has no direction to follow: the cut lies at its start.
    const bool sans_longueur = !(entier.longueur > 0);
    auto point = [&](std::int32_t debut, std::int32_t fin) {
        if (sans_longueur) return debut;
        const double v = static_cast<double>(debut) +
                         static_cast<double>(num::Round((static_cast<double>(fin) - debut) / entier.longueur * a.longueur));
        return static_cast<std::int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
    };
    a.x_fin = point(a.x_debut, entier.x_fin);
    a.y_fin = point(a.y_debut, entier.y_fin);
    if (interpole_z) a.z_fin = point(a.z_debut, entier.z_fin);
}

// Record k + 1 starts where record k ends.
void debut_a_la_coupe(int k) {
    const Tsection& a = section_feuille(k);
    Tsection& b = section_feuille(k + 1);
    b.pk_debut = a.pk_fin;
    b.x_debut = a.x_fin;
    b.y_debut = a.y_fin;
    b.z_debut = a.z_fin;
    b.longueur = static_cast<double>(b.pk_fin) - static_cast<double>(b.pk_debut);
}

} // namespace

CoupeAvantFin coupe_avant_fin(const Tsection& a, int cur, float d) {
    CoupeAvantFin c;
    if (cur < 1 || cur > nb_sections) return c;
    c.dedans = metres_pk(a.pk_debut) < metres_pk(d) && metres_pk(d) < metres_pk(section_feuille(cur).pk_fin);
    c.au_debut = cur > 1 && metres_pk(d) <= metres_pk(a.pk_debut);
    c.place = nb_sections < kCapaciteFeuille;
    return c;
}

bool demande_coupe_avant_fin(const CoupeAvantFin& c) {
    if (c.dedans && !c.place) {
        msg::warning(QStringLiteral("Terminé avant fin feuille, pas de lissage\r"
                                    "Feuille pleine (%1 sections) : pas de place pour la couper en deux,\r"
                                    "elle est enregistrée entière")
                         .arg(kCapaciteFeuille));
        return false;
    }
    if (!c.dedans && !c.au_debut) return false;
    return msg::show(msg::Icon::Warning,
                     QStringLiteral("Terminé avant fin feuille, pas de lissage\rCouper feuille en deux à ce point précis ?"),
                     msg::Buttons::YesNo) == msg::Answer::Yes;
}

void termine_feuille_avant_fin(int cur, Tsection& a, float d, const CoupeAvantFin& c,
                               const std::optional<std::string>& numero) {
    if (cur < 1 || cur > nb_sections) return;
    if (!numero) {
        range_section(cur, a);
        if (cur < nb_sections) {
            const Tsection& r = section_feuille(cur);
            Tsection& suivant = section_feuille(cur + 1);
            suivant.x_debut = r.x_fin;
            suivant.y_debut = r.y_fin;
            suivant.z_debut = r.z_fin;
        }
        return;
    }
    int premier_nouveau = cur;
    if (c.dedans) {
        decale_depuis(cur);
        ++nb_sections;
        a.pk_fin = d;
        range_section(cur, a);
        interpole_fin_de(cur, true);
        debut_a_la_coupe(cur);
        premier_nouveau = cur + 1;
    }
    for (int i = premier_nouveau; i <= nb_sections; ++i) section_feuille(i).numero_feuille.assign(*numero);
}

SuiviCarte suivi_carte(double px, double py, int largeur_image, int hauteur_image) {
    if (!(std::fabs(px) <= 16000) || !(std::fabs(py) <= 16000)) return SuiviCarte::Blanc;
    const std::int64_t x = num::Trunc(px), y = num::Trunc(py);
    if (x < 30 || y < 30 || x > largeur_image - 30 || y > hauteur_image - 30) return SuiviCarte::Redessine;
    return SuiviCarte::Points;
}

char code_rangee(int rangee, const std::vector<BoutonPanel>& boutons) {
    if (rangee < 1 || rangee > 9) return 0;
    for (int niveau = 1; niveau <= kNiveauxRangee[rangee]; ++niveau) {
        const QString nom = QStringLiteral("l%1c%2").arg(rangee, 2, 10, QLatin1Char('0')).arg(niveau);
        for (const BoutonPanel& b : boutons)
            if (b.enfonce && b.nom.compare(nom, Qt::CaseInsensitive) == 0) return static_cast<char>('0' + niveau);
    }
    return 0;
}

Tenregistrement::Tenregistrement(VueSaisie* v) : vue_(v ? v : &vide_) {}

Tsection& Tenregistrement::R(int i) { return section_feuille(i); }

bool Tenregistrement::mode_embarque() const { return mode_gps_odometre || mode_gps_seul || mode_odometre_seul; }
bool Tenregistrement::mode_avec_gps() const { return mode_gps_odometre || mode_gps_seul; }

QString Tenregistrement::message_sans_xy() const {
    QString t = QStringLiteral("SAISIE GPS IMPOSSIBLE, pas de XY\r");
    if (!comm_gps || (comm_gps->liaison_prevue() && !comm_gps->port_ouvert))
        return t + QStringLiteral("Pas de liaison avec le récepteur GPS : vérifier son câble et son port.");
    if (comm_gps->instant_fix < 0) {
        t += QStringLiteral("Le récepteur GPS n'a encore donné aucune position.");
        if (x_gps != 0 && y_gps != 0) t += QStringLiteral("\rLes X et Y affichés ne viennent pas du récepteur.");
        return t;
    }
    return t + QStringLiteral("La dernière position du récepteur GPS date de %1 ; il en faut une de moins de %2 s.\r"
                              "Les X et Y affichés ne sont pas la position actuelle.")
                   .arg(duree_texte(clk::seconds() - comm_gps->instant_fix))
                   .arg(kAgeMaxiFix);
}

bool Tenregistrement::gps_frais() const {
    return gps_relie() && comm_gps->instant_fix >= 0 && clk::seconds() - comm_gps->instant_fix <= kAgeFixPerime;
}

bool Tenregistrement::gps_relie() const { return comm_gps && (comm_gps->port_ouvert || !comm_gps->liaison_prevue()); }

bool Tenregistrement::distance_perdue() const {
    if (mode_gps_odometre || mode_odometre_seul) return comm_dm5e && sondage_.odometre_perdu();
    if (mode_gps_seul) return !gps_relie() || (en_cours_ && !gps_frais());
    return false;
}

Tenregistrement::PositionConnue Tenregistrement::position_gps_actuelle() const {
    return {true, x_gps, y_gps, altitude_gps, static_cast<double>(distance_km) * 1000.0, comm_gps ? comm_gps->instant_fix : -1};
}

bool Tenregistrement::fix_recent() const {
    // x_gps, y_gps alone cannot tell: the sheets dialog sets them to the
    // sheet start, and a lost fix leaves the last one in place. A receiver
    // whose link is gone gives no position, however recent its last one.
    return gps_relie() && comm_gps->instant_fix >= 0 && clk::seconds() - comm_gps->instant_fix < kAgeMaxiFix &&
           comm_gps->x_fix != 0 && comm_gps->y_fix != 0;
}

// ---- the devices and the tick --------------------------------------------------

void Tenregistrement::ouvre_ports() {
    if ((mode_gps_odometre || mode_odometre_seul) && !comm_dm5e) {
        comm_dm5e = new Tcomm_dm5e;
        comm_dm5e->ouvre_port();
    }
    if (mode_avec_gps() && !comm_gps) {
        comm_gps = new tcomm_gps;
        comm_gps->ouvre_port();
    }
    sondage_.oublie();
    montre_avis();
}

void Tenregistrement::ferme_ports() {
    if (comm_dm5e) {
        comm_dm5e->ferme_port();
        delete comm_dm5e;
        comm_dm5e = nullptr;
    }
    if (comm_gps) {
        comm_gps->ferme_port();
        delete comm_gps;
        comm_gps = nullptr;
    }
    sondage_.oublie();
    montre_avis();
}

void Tenregistrement::tick() {
    if (dans_tick_) return;
    Garde garde(dans_tick_);
    if (mode_embarque()) {
        // The track takes the fixes at the distance the recording stands on:
        // while the odometer gives none it will take (silent, away, or a
        // reading refused) they are kept aside, and placed along the stretch
        // once the distance is known again, so that no point moves off its
        // distance nor is dropped by a reading that goes back.
        bool trace_suspendue = false;
        a_rattraper_ = false;
        sondage_.sonde(odometre_present() ? comm_dm5e : nullptr, mode_avec_gps() ? comm_gps : nullptr, [&] {
            suit_source();
            if (!en_cours_ || !mode_gps_odometre || !enregistrement_gps) return;
            const bool suivi = odometre_suivi();
            if (suivi && !fixes_en_attente_.empty())
                if (const std::optional<std::int64_t> d = pese_lecture().distance) place_fixes_en_attente(*d);
            trace_suspendue = !suivi;
            if (trace_suspendue) enregistrement_gps = false;
        });
        if (trace_suspendue) enregistrement_gps = true;
        prend_fix(trace_suspendue);
        const int k0 = section_courante;
        const PositionConnue avant = debut_section();
        for (int n = 0; n < 4; ++n)
            if (adapte_position() != 1) break;
        if (a_rattraper_) rattrape(k0, avant);
    }
    if (en_cours_ || mode_consultation) controle();
    montre_avis();
    if (en_cours_) etape(EtapeEnregistrement::Avance);
}

void Tenregistrement::etape(EtapeEnregistrement e) {
    if (suivi) suivi(e);
}

void Tenregistrement::avis_secours(const QString& texte) {
    if (texte == avis_secours_) return;
    avis_secours_ = texte;
    montre_avis();
}

void Tenregistrement::montre_avis() {
    std::vector<AvisSaisie> a = mode_embarque() ? sondage_.avis() : std::vector<AvisSaisie>{};
    if (en_cours_ && mode_avec_gps() && gps_relie() && !gps_frais())
        a.push_back({AvisSaisie::Genre::Alerte,
                     QStringLiteral("GPS : pas de position depuis plus de %1 s ; les sections coupées d'ici là "
                                    "seront placées au retour du GPS")
                         .arg(kAgeFixPerime),
                     false});
    for (AvisSaisie& r : avis_retour_odometre()) a.push_back(std::move(r));
    if (en_cours_ && !avis_secours_.isEmpty()) a.push_back({AvisSaisie::Genre::Alerte, avis_secours_, false});
    if (en_cours_ && refus_depuis_ >= 0 && clk::seconds() - refus_depuis_ >= kDelaiRefus) {
        const std::int64_t reste = metres_pk(distance_km);
        if (refus_en_avant_)
            a.push_back({AvisSaisie::Genre::Alerte,
                         QStringLiteral("DISTANCE REFUSÉE : l'enregistrement est resté à %1 m, la distance lue est "
                                        "plus de 1000 m plus loin. « Reprendre ici » la prend comme position "
                                        "(le tronçon non vu garde les classes en cours).")
                             .arg(reste),
                         true});
        else
            a.push_back({AvisSaisie::Genre::Alerte,
                         QStringLiteral("DISTANCE REFUSÉE : la distance lue est revenue plus de 1000 m en arrière, "
                                        "ou avant le début de la feuille ; l'enregistrement est resté à %1 m. "
                                        "Vérifier %2.")
                             .arg(reste)
                             .arg(mode_gps_seul ? QStringLiteral("le GPS") : QStringLiteral("l'odomètre")),
                         false});
    }
    if (a == avis_) return;
    // A new fault beeps once, so that the driver looks at the strip.
    for (const AvisSaisie& n : a)
        if (n.genre == AvisSaisie::Genre::Alerte &&
            std::find_if(avis_.begin(), avis_.end(), [&](const AvisSaisie& v) { return v.texte == n.texte; }) == avis_.end()) {
            son::bip();
            break;
        }
    avis_ = std::move(a);
    vue_->affiche_avis(avis_);
}

bool Tenregistrement::odometre_present() const { return (mode_gps_odometre || mode_odometre_seul) && comm_dm5e; }

std::optional<std::int64_t> Tenregistrement::lecture_courante() const {
    std::int64_t debut = 0;
    // The odometer's count, in whole metres, once it sent one.
    if (odometre_present() && comm_dm5e->instant_trame >= 0 && debut_feuille_metres(debut))
        return debut + comm_dm5e->compte_trame + comm_dm5e->recalage;
    bool ok = false;
    const std::int64_t v = distance_courante.trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(v) : std::nullopt;
}

SourceDistance::Tick Tenregistrement::releve_odometre() const {
    SourceDistance::Tick t;
    t.instant = clk::seconds();
    t.lu = lecture_courante();
    t.gps = mode_gps_odometre;
    if (odometre_present()) {
        t.odometre = true;
        t.port_ouvert = comm_dm5e->port_ouvert;
        t.reouvertures = comm_dm5e->reouvertures;
        t.instant_trame = comm_dm5e->instant_trame;
        t.compte = comm_dm5e->compte_trame;
    }
    return t;
}

void Tenregistrement::suit_source() {
    if (!en_cours_) return;
    if (const std::optional<std::int64_t> distance = source_.suit(releve_odometre())) relance_odometre(*distance);
}

void Tenregistrement::prend_fix(bool trace_suspendue) {
    if (!en_cours_ || !mode_gps_odometre || !gps_frais() || comm_gps->instant_fix == fix_vu_) return;
    fix_vu_ = comm_gps->instant_fix;
    source_.fix(comm_gps->x_fix, comm_gps->y_fix, fix_vu_);
    if (trace_suspendue && static_cast<int>(fixes_en_attente_.size()) < kMaxPointsGps)
        fixes_en_attente_.push_back({comm_gps->point_fix, source_.route_gps(fix_vu_)});
}

void Tenregistrement::place_fixes_en_attente(std::int64_t distance) {
    const std::vector<FixEnAttente> en_attente = std::exchange(fixes_en_attente_, {});
    const std::optional<std::int64_t> tenue = source_.acquis();
    // Back at or behind where the track stands: the stretch has no length to place them on.
    if (!comm_gps || !tenue || distance <= *tenue || en_attente.empty()) return;
    const double depart = source_.route_gps_acquis();
    // A standing vehicle's wander: a fix that lies much further from the
    // fix before it, or from the last one kept, than the road the receiver
    // saw between them is no point of its own but one of a stop, so that a
    // stop adds no length. Much further is four times: the receiver's road
    // shows a vehicle creeping on from its last chord at half its steps.
    // Until that road shows the vehicle gone, the fixes of one setting off
    // cannot be told from the wander: they are the stop's too. The track's
    // last point, where the distance was held, is the first one kept.
    auto sur_place = [](const FixEnAttente& depuis, const FixEnAttente& f) {
        return 4 * (f.route - depuis.route) < std::hypot(static_cast<double>(f.point.x) - depuis.point.x,
                                                         static_cast<double>(f.point.y) - depuis.point.y);
    };
    struct Garde {
        FixEnAttente fix;
        std::vector<Tpoint_gps> arret; // the fixes of the stop it begins, itself first
    };
    std::vector<Garde> gardes;
    const bool dernier = comm_gps->nb_points > 1;
    if (dernier) gardes.push_back({{comm_gps->point_courant, depart}, {comm_gps->point_courant}});
    std::optional<FixEnAttente> precedent;
    if (dernier) precedent = gardes.front().fix;
    bool arret = false;
    for (const FixEnAttente& f : en_attente) {
        arret = precedent && (sur_place(*precedent, f) || sur_place(gardes.back().fix, f));
        precedent = f;
        if (arret)
            gardes.back().arret.push_back(f.point);
        else
            gardes.push_back({f, {f.point}});
    }
    // A stop the vehicle left stands at its fix nearest the mean of its
    // fixes, not on a jump aside. One it still stands at is taken up by the
    // track's next fixes, at the distance come back: its point is there.
    for (size_t k = 0; k + (arret ? 1 : 0) < gardes.size(); ++k) {
        const std::vector<Tpoint_gps>& a = gardes[k].arret;
        double x = 0, y = 0;
        for (const Tpoint_gps& q : a) {
            x += q.x;
            y += q.y;
        }
        x /= static_cast<double>(a.size());
        y /= static_cast<double>(a.size());
        gardes[k].fix.point = *std::min_element(a.begin(), a.end(), [&](const Tpoint_gps& u, const Tpoint_gps& v) {
            return std::hypot(u.x - x, u.y - y) < std::hypot(v.x - x, v.y - y);
        });
    }
    a_rattraper_ = true;
    if (dernier) {
        Tpoint_gps point = gardes.front().fix.point;
        point.distance = arret && gardes.size() == 1 ? static_cast<float>(distance) : comm_gps->point_courant.distance;
        comm_gps->remplace_dernier_point(point);
    }
    std::vector<FixEnAttente> fixes;
    for (size_t k = dernier ? 1 : 0; k < gardes.size(); ++k) fixes.push_back(gardes[k].fix);
    if (fixes.empty()) return;
    const double vue = source_.route_gps(clk::seconds()) - depart;
    const double ecart = static_cast<double>(distance - *tenue);
    // Along the fixes themselves, which follow a bend the road's chords cut,
    // unless their steps add up to much more than the road seen: a standing
    // vehicle's wander would then spread them along the stretch.
    std::vector<double> le_long(fixes.size(), 0.0);
    for (size_t i = 1; i < fixes.size(); ++i)
        le_long[i] = le_long[i - 1] + std::hypot(static_cast<double>(fixes[i].point.x) - fixes[i - 1].point.x,
                                                 static_cast<double>(fixes[i].point.y) - fixes[i - 1].point.y);
    const bool par_les_fixes = vue > kRayonErrance && le_long.back() <= 1.2 * vue;
    // The road past the last fix: none when the vehicle still stands there.
    const double apres = arret ? 0.0 : vue - (fixes.back().route - depart);
    double part = 0;
    for (size_t i = 0; i < fixes.size(); ++i) {
        // By the road the receiver saw up to each fix; by their order when it saw none.
        double p = static_cast<double>(i + 1) / static_cast<double>(fixes.size() + 1);
        if (par_les_fixes)
            p = (fixes.front().route - depart + le_long[i]) / (fixes.front().route - depart + le_long.back() + apres);
        else if (vue > 1)
            p = (fixes[i].route - depart) / vue;
        part = arret && i + 1 == fixes.size() ? 1.0 : std::clamp(p, part, 1.0);
        Tpoint_gps point = fixes[i].point;
        point.distance = static_cast<float>(static_cast<double>(*tenue) + part * ecart);
        comm_gps->ajoute_point(point);
    }
}

void Tenregistrement::relance_odometre(std::int64_t distance) {
    std::int64_t debut = 0;
    debut_feuille_metres(debut);
    if (!comm_dm5e->relance(distance - debut)) return;
    source_.relance_ecrite(distance, clk::seconds());
    const bool chute = source_.cause() == SourceDistance::Cause::Chute;
    QString texte = chute ? QStringLiteral("ODOMETRE : compte retombé de %1 m à %2 m sans coupure de la liaison (baisse de "
                                           "tension ?), remis à compter depuis %3 m")
                                .arg(source_.chute_depuis())
                                .arg(source_.chute_vers())
                                .arg(distance)
                          : QStringLiteral("ODOMETRE : revenu sans son compte (coupure d'alimentation ?), remis à compter "
                                           "depuis %1 m")
                                .arg(distance);
    // Where the road driven meanwhile was measured; none driven is no part of it.
    const bool arrete = source_.route_relance() == 0;
    switch (source_.origine()) {
    case SourceDistance::Origine::Gps:
        texte += arrete ? QStringLiteral(", le véhicule n'ayant pas avancé selon le GPS")
                        : QStringLiteral(", dont %1 m parcourus selon le GPS sans distance de l'odomètre").arg(source_.route_relance());
        break;
    case SourceDistance::Origine::Odometre:
        if (!arrete) texte += QStringLiteral(", dont %1 m comptés par l'odomètre depuis son retour").arg(source_.route_relance());
        break;
    case SourceDistance::Origine::Aucune: break;
    }
    // Without a GPS nothing measured the road of a silence.
    const bool perdue = mode_odometre_seul && !chute;
    if (perdue) texte += QStringLiteral(" ; la route parcourue pendant la coupure n'est pas comptée");
    annonce_retour({perdue ? AvisSaisie::Genre::Alerte : AvisSaisie::Genre::Retour, texte, false});
}

void Tenregistrement::annonce_retour(const AvisSaisie& avis) {
    avis_retour_ = avis;
    avis_retour_depuis_ = clk::seconds();
}

std::vector<AvisSaisie> Tenregistrement::avis_retour_odometre() const {
    std::vector<AvisSaisie> a;
    if (!en_cours_ || !odometre_present()) return a;
    const bool gps = mode_gps_odometre;
    const double maintenant = clk::seconds();
    // Its line is there but it says nothing: a flat battery does not close the port.
    if (comm_dm5e->port_ouvert &&
        source_.silence_a_dire(maintenant - std::max(comm_dm5e->instant_trame, debut_instant_), maintenant))
        a.push_back({AvisSaisie::Genre::Alerte,
                     gps ? QStringLiteral("ODOMETRE : aucune distance reçue depuis plus de %1 s (odomètre éteint ?) "
                                          "alors que le GPS avance ; l'enregistrement reste à %2 m")
                               .arg(kSilenceOdometre)
                               .arg(metres_pk(distance_km))
                         : QStringLiteral("ODOMETRE : aucune distance reçue depuis plus de %1 s (véhicule à l'arrêt, ou "
                                          "odomètre éteint ?) ; l'enregistrement reste à %2 m")
                               .arg(kSilenceOdometreSeul)
                               .arg(metres_pk(distance_km)),
                     false});
    const bool chute = source_.cause() == SourceDistance::Cause::Chute;
    switch (source_.defaut()) {
    case SourceDistance::Defaut::Recul:
        a.push_back({AvisSaisie::Genre::Alerte,
                     QStringLiteral("DISTANCE REFUSÉE : %1. Sa distance est en arrière de l'enregistrement, resté à "
                                    "%2 m, et il ne prend pas la remise à %3 m. « Reprendre ici » le suit depuis sa "
                                    "lecture, l'enregistrement reprenant %4.")
                         .arg(chute ? QStringLiteral("l'odomètre a perdu son compte sans coupure de la liaison (baisse de "
                                                     "tension ?)")
                                    : QStringLiteral("l'odomètre est revenu d'une coupure sans son compte"))
                         .arg(source_.acquis_retour())
                         .arg(source_.attendu())
                         .arg(gps ? QStringLiteral("à la distance parcourue selon le GPS")
                                  : QStringLiteral("à %1 m plus ce qu'il a compté depuis son retour").arg(source_.acquis_retour())),
                     true});
        return a;
    case SourceDistance::Defaut::Immobile:
        a.push_back({AvisSaisie::Genre::Alerte,
                     QStringLiteral("ODOMETRE : %1, l'odomètre ne compte pas alors que le GPS avance ; l'enregistrement "
                                    "est resté à %2 m. « Reprendre ici » lui renvoie l'ordre de compter depuis la distance "
                                    "parcourue selon le GPS.")
                         .arg(chute ? QStringLiteral("son compte retombé sans coupure de la liaison")
                                    : QStringLiteral("revenu après une coupure"))
                         .arg(metres_pk(distance_km)),
                     true});
        return a;
    case SourceDistance::Defaut::Aucun: break;
    }
    // Said for a while, as a link back is: what the recording now counts from.
    if (avis_retour_depuis_ >= 0 && maintenant - avis_retour_depuis_ <= kDureeRetour) a.push_back(avis_retour_);
    return a;
}

SourceDistance::Pesee Tenregistrement::pese_lecture() const {
    std::int64_t debut = 0;
    const bool feuille = feuille_chargee && nb_sections >= 1 && debut_feuille_metres(debut);
    return source_.pese(lecture_courante(), feuille ? std::optional<std::int64_t>(debut) : std::nullopt);
}

bool Tenregistrement::odometre_suivi() const { return source_.suivi(releve_odometre(), pese_lecture()); }

Tenregistrement::PositionConnue Tenregistrement::debut_section() const {
    return {true, section_affichee.x_debut, section_affichee.y_debut, section_affichee.z_debut,
            static_cast<double>(section_affichee.pk_debut) * 1000.0};
}

int Tenregistrement::adapte_position() {
    int resultat = 0;
    const bool feuille = feuille_chargee && nb_sections >= 1;
    const SourceDistance::Pesee pesee = pese_lecture();
    const bool accepte = pesee.acceptee;
    const bool refus_retour = pesee.refus == SourceDistance::Refus::Retour;

    if (feuille || !pesee.distance || pesee.distance != source_.acquis()) {
        // A wild reading leaves no trace: the track point goes back to the section start.
        if (!accepte && en_cours_) {
            x_gps = section_affichee.x_debut;
            y_gps = section_affichee.y_debut;
            position_remise_ = true;
        }
        if (accepte) {
            // A reading taken again after refusals: the vehicle is where the
            // receiver last saw it, not at the section start.
            if (position_remise_ && mode_avec_gps() && gps_frais()) {
                x_gps = comm_gps->x_fix;
                y_gps = comm_gps->y_fix;
            }
            position_remise_ = false;
            // The position moves only along the distances the source gives.
            if (pesee.distance) {
                distance_km = static_cast<float>(static_cast<double>(*pesee.distance) / 1000.0);
                source_.prend(*pesee.distance, clk::seconds());
            }
        }
        // Refusals in a row are timed: a recording that no longer follows
        // the road must not stay silent. A vehicle standing at the sheet
        // start reads the start, which is refused, but has not left the road.
        if (en_cours_ && feuille) {
            if (accepte || refus_retour || pesee.immobile) {
                refus_depuis_ = -1;
            } else {
                if (refus_depuis_ < 0) refus_depuis_ = clk::seconds();
                refus_en_avant_ = pesee.refus == SourceDistance::Refus::Saut;
            }
        }
        // A fix again: the ends stored while none came are placed.
        const bool gps_place = en_cours_ && feuille && mode_avec_gps() && accepte && gps_frais();
        if (gps_place && sans_gps_depuis_ > 0) {
            place_sans_gps(sans_gps_depuis_, position_connue_, position_gps_actuelle());
            sans_gps_depuis_ = 0;
        }
        const std::int64_t ecart =
            num::Round((static_cast<double>(distance_km) - static_cast<double>(section_affichee.pk_debut)) * 1000.0);
        // A distance nobody sends any more is not shown as if live, nor one
        // that no sheet places on a road.
        vue_->affiche_inter_pr_fin(distance_perdue() || !feuille ? QString()
                                   : QString::number(section_affichee.sens == 1 ? section_affichee.abscisse_pr - ecart
                                                                                : section_affichee.abscisse_pr + ecart));

        if (en_cours_ && !fin_attendue_ && feuille) {
            const int cur = section_courante;
            const Tsection r = R(cur);
            const bool nouvelle = etat_feuille == kNouvelle;
            const std::int64_t m = metres_pk(distance_km);
            const bool vingt_metres = nouvelle && m - metres_pk(r.pk_debut) > 20;
            if (m >= metres_pk(r.pk_fin) || vingt_metres) {
                if (cur < nb_sections && nb_sections < kMaxSectionsSaisie) {
                    enregistre_table(vingt_metres ? 2 : 1);
                    resultat = 1;
                } else {
                    demande_fin(cur < nb_sections ? QStringLiteral("Feuille pleine (%1 sections) : l'enregistrement "
                                                                   "s'arrête ici.")
                                                        .arg(kMaxSectionsSaisie)
                                : nouvelle ? raison_fin_nouvelle_feuille(R(1), R(nb_sections), distance_km)
                                           : QString());
                }
                // Both GPS modes watch the track, so that no trace end is lost.
                if (mode_avec_gps() && comm_gps) {
                    vue_->affiche_points_libres(kMaxPointsGps - comm_gps->nb_points);
                    if (comm_gps->nb_points > kMaxPointsGps - 50) {
                        demande_fin(QStringLiteral("Trace GPS pleine (%1 points) : l'enregistrement s'arrête ici.")
                                        .arg(comm_gps->nb_points));
                        resultat = 0;
                    }
                }
            } else if (m < metres_pk(r.pk_debut)) {
                if (cur > 1) {
                    enregistre_table(1);
                    resultat = 1;
                } else {
                    demande_fin();
                }
            }
        }
        // A fix goes with the distance of the tick it came in.
        if (gps_place && en_cours_ && comm_gps->instant_fix != position_connue_.instant)
            position_connue_ = position_gps_actuelle();
    }

    // The read-outs show live values or nothing, never the last ones as if live.
    const bool position_vivante = !mode_avec_gps() || gps_frais();
    if (!position_vivante) {
        // At every tick: a start or a step may have shown a position meanwhile.
        vue_->efface_position();
        position_effacee_ = true;
    } else if (mode_embarque() && (position_effacee_ || x_gps != x_precedent || y_gps != y_precedent) && x_gps != 0 &&
               y_gps != 0) {
        vue_->suit_vehicule(static_cast<std::int32_t>(x_precedent), static_cast<std::int32_t>(y_precedent), x_gps, y_gps);
        vue_->affiche_position(x_gps, y_gps, altitude_gps);
        position_effacee_ = false;
    }
    if (mode_avec_gps() && comm_gps) {
        const bool phrases = gps_relie() && comm_gps->instant_phrase >= 0 &&
                             clk::seconds() - comm_gps->instant_phrase <= kAgeFixPerime;
        if (!phrases) {
            vue_->affiche_gps(QString(), QString(), QString(), CouleurNote::Rouge);
        } else {
            CouleurNote c = CouleurNote::Inchangee;
            if (comm_gps->qualite == QStringLiteral("2")) c = CouleurNote::Blanc;
            else if (comm_gps->qualite == QStringLiteral("1")) c = CouleurNote::Jaune;
            else if (comm_gps->qualite == QStringLiteral("0")) c = CouleurNote::Rouge;
            // Sentences without a fix for a while: the no-fix colour.
            if (!gps_frais()) c = CouleurNote::Rouge;
            vue_->affiche_gps(comm_gps->hdop, comm_gps->satellites, comm_gps->altitude, c);
        }
    }
    x_precedent = x_gps;
    y_precedent = y_gps;
    altitude_precedente = altitude_gps;
    return resultat;
}

void Tenregistrement::controle() {
    etat_boutons_precedent = etat_boutons;
    const std::vector<BoutonPanel> boutons = vue_->boutons_panel();
    const int n = std::min<int>(40, static_cast<int>(boutons.size()));
    for (int i = 0; i < n; ++i) etat_boutons[i] = boutons[static_cast<size_t>(i)].enfonce ? QLatin1Char('1') : QLatin1Char('0');
    if (etat_boutons != etat_boutons_precedent) adapte_enregistrement();
}

void Tenregistrement::adapte_enregistrement() {
    const std::vector<BoutonPanel> boutons = vue_->boutons_panel();
    for (int rangee = 1; rangee <= 9; ++rangee)
        if (const char c = code_rangee(rangee, boutons)) section_affichee.set_code(rangee + 1, c);
}

// ---- start, cut, end ---------------------------------------------------------

bool Tenregistrement::debute() {
    if (!feuille_chargee || nb_sections < 1) return false;
    Tsection& premier = R(1);
    premier.pk_debut = static_cast<float>(static_cast<double>(num::Round(static_cast<double>(premier.pk_debut) * 1000.0)) / 1000.0);
    const std::int64_t debut_m = num::Round(static_cast<double>(premier.pk_debut) * 1000.0);
    const bool odometre = (mode_gps_odometre || mode_odometre_seul) && comm_dm5e;
    const bool gps = mode_avec_gps() && comm_gps;
    if (mode_embarque()) {
        vue_->relache_boutons_panel();
        if (odometre) comm_dm5e->purge();
        if (gps) comm_gps->purge();
    }
    if (mode_gps_seul) {
        distance_gps = 0;
        x_gps_precedent = 0;
        y_gps_precedent = 0;
        distance_courante = QString::number(debut_m).rightJustified(5, QLatin1Char('0'));
    }
    if (gps) {
        comm_gps->nb_points = 1;
        enregistrement_gps = true;
        comm_gps->point_courant.distance = static_cast<float>(debut_m);
        // The start stands on a fix (it is refused without one): the zone is
        // that fix's until the next one.
        coord_utm.fuseau = fix_recent() ? comm_gps->fuseau_fix : -1;
    }
    section_courante = 1;
    if (!lit_premiere_section()) return false;
    if (odometre) comm_dm5e->envoie_commande(QStringLiteral("0"), 2);
    const bool nouvelle = etat_feuille == kNouvelle;
    const std::optional<std::int64_t> lu = lecture_courante();
    if (mode_embarque()) {
        if (lu) distance_km = static_cast<float>(static_cast<double>(*lu) / 1000.0);
        if (nouvelle && mode_avec_gps()) {
            section_affichee.x_debut = section_affichee.x_fin = x_gps;
            section_affichee.y_debut = section_affichee.y_fin = y_gps;
        }
    }
    en_cours_ = true;
    fin_attendue_ = false;
    sauvegarde_faite_ = false;
    sans_reponse_ = false;
    refus_depuis_ = -1;
    source_.commence(releve_odometre(), debut_m, lu.value_or(debut_m));
    avis_retour_depuis_ = -1;
    fix_vu_ = -1;
    fixes_en_attente_.clear();
    debut_instant_ = clk::seconds();
    sans_gps_depuis_ = 0;
    position_connue_ = PositionConnue{};
    if (mode_avec_gps()) position_connue_ = position_gps_actuelle();
    vue_->boutons_enregistrement(true);
    if (mode_manuel) vue_->fleches(false, nb_sections > 1);
    const Tsection& s1 = R(1);
    vue_->panel_enregistrement(true, nouvelle, s1.sens == 1 ? s1.pr - 1 : s1.pr + 1);
    etape(EtapeEnregistrement::Debut);
    return true;
}

bool Tenregistrement::reprend_distance() {
    if (!en_cours_ || fin_attendue_) return false;
    const bool retour = odometre_present() && source_.defaut() != SourceDistance::Defaut::Aucun;
    // Offered once the refusals are told, and only for a reading ahead.
    if (!retour && (refus_depuis_ < 0 || clk::seconds() - refus_depuis_ < kDelaiRefus || !refus_en_avant_)) return false;
    const double maintenant = clk::seconds();
    std::optional<std::int64_t> prise = lecture_courante();
    if (retour) {
        const std::optional<SourceDistance::Reprise> r = source_.reprend(maintenant);
        if (!r) return false;
        if (r->relance) {
            // Not counting: told again to count; its next readings move the recording.
            relance_odometre(source_.distance_relance(maintenant));
            montre_avis();
            return true;
        }
        // Counting, but from where it restarted: followed from its reading at the distance due.
        comm_dm5e->recalage += r->recalage;
        prise = source_.attendu();
        distance_courante = QString::number(*prise);
        annonce_retour({AvisSaisie::Genre::Retour,
                        QStringLiteral("ODOMETRE : suivi depuis sa lecture (il ne prend pas la remise), "
                                       "l'enregistrement reprend à %1 m")
                            .arg(*prise),
                        false});
    }
    if (!prise) return false;
    const int k0 = section_courante;
    const PositionConnue avant = debut_section();
    // The refusals put the vehicle back to the section start; the reading
    // now taken goes with the receiver's last fix.
    if (mode_avec_gps() && gps_frais()) {
        x_gps = comm_gps->x_fix;
        y_gps = comm_gps->y_fix;
    }
    if (!fixes_en_attente_.empty()) place_fixes_en_attente(*prise);
    source_.admet(*prise, maintenant);
    refus_depuis_ = -1;
    rattrape(k0, avant);
    montre_avis();
    if (en_cours_) etape(EtapeEnregistrement::Avance);
    return true;
}

void Tenregistrement::rattrape(int k0, const PositionConnue& avant) {
    for (int n = 0; n <= kCapaciteFeuille && en_cours_ && !fin_attendue_; ++n)
        if (adapte_position() != 1) break;
    if (en_cours_ && !fin_attendue_ && mode_avec_gps() && gps_frais() && sans_gps_depuis_ == 0)
        place_sans_gps(k0, avant, position_gps_actuelle());
}

void Tenregistrement::place_sans_gps(int k0, const PositionConnue& avant, const PositionConnue& apres) {
    const int dernier = std::min(section_courante - 1, nb_sections);
    if (!avant.valide || !apres.valide || k0 < 1 || k0 > dernier) return;
    auto entre = [](std::int32_t a, std::int32_t b, double t) {
        const double v = static_cast<double>(a) + static_cast<double>(num::Round((static_cast<double>(b) - a) * t));
        return static_cast<std::int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX));
    };
    auto part = [](double d, const PositionConnue& a, const PositionConnue& b) {
        const double l = b.distance - a.distance;
        return l > 0 ? std::clamp((d - a.distance) / l, 0.0, 1.0) : 1.0;
    };
    // What is known of the stretch, by distance: its two ends, and the fixes
    // the track holds between them (kept while the odometer was not followed).
    std::vector<PositionConnue> jalons{avant};
    if (comm_gps)
        for (int i = 1; i <= comm_gps->nb_points; ++i) {
            const Tpoint_gps& p = comm_gps->point(i);
            if (p.distance > avant.distance && p.distance < apres.distance) jalons.push_back({true, p.x, p.y, 0, p.distance});
        }
    jalons.push_back(apres);
    size_t j = 0;
    for (int i = k0; i <= dernier; ++i) {
        Tsection& r = R(i);
        const double d = static_cast<double>(r.pk_fin) * 1000.0;
        while (j + 2 < jalons.size() && jalons[j + 1].distance <= d) ++j;
        const double t = part(d, jalons[j], jalons[j + 1]);
        r.x_fin = entre(jalons[j].x, jalons[j + 1].x, t);
        r.y_fin = entre(jalons[j].y, jalons[j + 1].y, t);
        // The track keeps no height: the straight line of the stretch.
        r.z_fin = entre(avant.z, apres.z, part(d, avant, apres));
        Tsection& s = R(i + 1);
        s.x_debut = r.x_fin;
        s.y_debut = r.y_fin;
        s.z_debut = r.z_fin;
    }
    section_affichee.x_debut = R(section_courante).x_debut;
    section_affichee.y_debut = R(section_courante).y_debut;
    section_affichee.z_debut = R(section_courante).z_debut;
    vue_->dessine_section();
}

void Tenregistrement::coupe() {
    if (!en_cours_ || fin_attendue_) return;
    enregistre_table(mode_manuel ? 5 : 2);
    etape(EtapeEnregistrement::Avance);
}

void Tenregistrement::termine(bool depuis_bouton) {
    // One end per recording: the rules may ask for it again within the
    // same tick, on a buffer that the first end released.
    if (!en_cours_) return;
    vue_->minuterie(false);
    etape(EtapeEnregistrement::Arret);
    // The rules reached the end already: nothing left to confirm.
    if (depuis_bouton && !fin_attendue_ && mode_embarque() && !msg::confirm(QStringLiteral("Fin enregistrement ?"))) {
        vue_->minuterie(true);
        return;
    }
    en_cours_ = false;
    fin_attendue_ = false;
    raison_fin_.clear();
    vue_->panel_enregistrement(false, false, 0);
    const bool odometre = (mode_gps_odometre || mode_odometre_seul) && comm_dm5e;
    if (odometre) comm_dm5e->envoie_commande(QStringLiteral(" "), 3);
    if (mode_avec_gps()) enregistrement_gps = false;
    if (mode_embarque()) {
        enregistre_table(3);
        vue_->centre_carte();
    } else {
        enregistre_table(6);
    }
    etape(EtapeEnregistrement::Fin);
    refus_depuis_ = -1;
    source_.arrete();
    fixes_en_attente_.clear();
    avis_retour_depuis_ = -1;
    sans_gps_depuis_ = 0;
    position_connue_ = PositionConnue{};
    purge_tampon();
    vue_->boutons_enregistrement(false);
    vue_->mise_a_zero();
    if (odometre) comm_dm5e->envoie_commande(QStringLiteral(" "), 2);
    vue_->minuterie(true);
}

void Tenregistrement::demande_fin(const QString& raison) {
    if (!en_cours_ || fin_attendue_) return;
    fin_attendue_ = true;
    raison_fin_ = raison;
    vue_->minuterie(false);
    vue_->fin_atteinte();
}

void Tenregistrement::termine_attendue() {
    if (!fin_attendue_) return;
    if (!raison_fin_.isEmpty()) msg::information(std::exchange(raison_fin_, QString()));
    termine(false);
}

// ---- section operations -------------------------------------------------------

void Tenregistrement::decale_sections() { decale_depuis(section_courante); }

void Tenregistrement::ferme_section() {
    const bool gps = mode_avec_gps();
    if (gps && position_connue_.valide && !gps_frais()) {
        // No fix to end the section on: the last known position stands in
        // until one comes, and the ends are then placed between the two.
        section_affichee.x_fin = position_connue_.x;
        section_affichee.y_fin = position_connue_.y;
        section_affichee.z_fin = position_connue_.z;
        if (sans_gps_depuis_ == 0) sans_gps_depuis_ = section_courante;
    } else if (gps) {
        section_affichee.x_fin = x_gps;
        section_affichee.y_fin = y_gps;
        section_affichee.z_fin = altitude_gps;
    }
}

void Tenregistrement::stocke_section() {
    ferme_section();
    range_section(section_courante, section_affichee);
    if (mode_avec_gps()) vue_->dessine_section();
}

void Tenregistrement::avance_par_distance() {
    int cur = section_courante;
    const std::int64_t m = metres_pk(distance_km);
    if (m >= metres_pk(R(cur).pk_fin)) {
        ++cur;
        report_classes = true;
    } else {
        if (cur > 1) --cur;
        report_classes = false;
    }
    if (m >= metres_pk(R(nb_sections).pk_fin)) cur = nb_sections;
    section_courante = std::clamp(cur, 1, std::max(1, nb_sections));
    if (section_courante > 1) {
        const Tsection& p = R(section_courante - 1);
        Tsection& s = R(section_courante);
        s.x_debut = p.x_fin;
        s.y_debut = p.y_fin;
        s.z_debut = p.z_fin;
    }
    lit_section();
    vue_->dessine_section();
}

bool Tenregistrement::sauve_avec_questions(bool rappel, const std::function<void()>& prepare) {
    bool prepare_fait = false;
    std::int32_t points = comm_gps ? comm_gps->nb_points : 0;
    for (;;) {
        msg::Answer r = question_oui_abandon(QStringLiteral("Sauvegarder feuille en cours ?"));
        if (r != msg::Answer::Yes && rappel) r = question_oui_abandon(QStringLiteral("RAPPEL !!! Sauvegarder feuille en cours ?"));
        if (r != msg::Answer::Yes) {
            // A question gone with its window is no refusal: the recording is kept to be offered again.
            sans_reponse_ = r == msg::Answer::Unanswered;
            return false;
        }
        if (!prepare_fait) {
            prepare();
            prepare_fait = true;
            if (comm_gps) points = comm_gps->nb_points;
        }
        // A refused save may have completed the track already: the next try starts from it as it was.
        if (comm_gps) comm_gps->nb_points = points;
        etape(EtapeEnregistrement::Sauvegarde);
        if (vue_->sauvegarde(etat_feuille)) {
            sauvegarde_faite_ = true;
            return true;
        }
        // Refused (no backup copy, trace not written): nothing was written and the buffer is kept; ask again.
    }
}

void Tenregistrement::enregistre_table(int mode) {
    if (!feuille_chargee || nb_sections < 1) return;
    if (mode_embarque() && section_courante + 1 == nb_sections) son::avertissement();
    const int cur = section_courante;
    switch (mode) {
    case 1:
        if (section_affichee.pk_fin < section_affichee.pk_debut) section_affichee.pk_fin = section_affichee.pk_debut;
        stocke_section();
        avance_par_distance();
        break;
    case 2: {
        // The accepted distance, not the raw reading: a refused jump must not cut.
        const float d = distance_km;
        if (metres_pk(d) < metres_pk(section_affichee.pk_debut) || nb_sections >= kMaxSectionsSaisie) return;
        if (metres_pk(d) >= metres_pk(R(cur).pk_fin)) {
            // At or past the end of the record: stored whole, the recording moves on.
            if (section_affichee.pk_fin < section_affichee.pk_debut) section_affichee.pk_fin = section_affichee.pk_debut;
            stocke_section();
            avance_par_distance();
            break;
        }
        decale_sections();
        section_affichee.pk_fin = d;
        stocke_section();
        if (mode_odometre_seul) interpole_fin_de(cur, false);
        debut_a_la_coupe(cur);
        ++nb_sections;
        avance_par_distance();
        break;
    }
    case 3: {
        const float fin_feuille = R(nb_sections).pk_fin;
        const float d = std::min(distance_km, fin_feuille);
        if (etat_feuille == kNouvelle) {
            sauve_avec_questions(true, [&] {
                // Ended where the current section starts: it would have no
                // length, and the sheet ends with the record before it.
                if (section_courante > 1 && metres_pk(d) <= metres_pk(section_affichee.pk_debut)) {
                    nb_sections = section_courante - 1;
                    return;
                }
                section_affichee.pk_fin = std::max(d, section_affichee.pk_debut);
                stocke_section();
                nb_sections = section_courante;
            });
        } else if (std::llabs(metres_pk(d) - metres_pk(fin_feuille)) <= 20) {
            sauve_avec_questions(true, [&] { stocke_section(); });
        } else {
            sauve_avec_questions(true, [&] { termine_avant_fin(d); });
        }
        break;
    }
    case 4: stocke_section(); break;
    case 5: {
        const QString mini = QStringLiteral("Mini : ") + nombre_aligne(num::Round(static_cast<double>(section_affichee.pk_debut) * 1000.0), 8);
        const QString maxi = QStringLiteral("Maxi : ") + nombre_aligne(num::Round(static_cast<double>(section_affichee.pk_fin) * 1000.0), 8);
        const std::optional<QString> tape = vue_->demande_coupure(mini, maxi);
        double v = 0;
        if (tape && num::parseDouble(tape->trimmed(), v)) {
            const float d = static_cast<float>(v / 1000.0);
            if (metres_pk(section_affichee.pk_debut) < metres_pk(d) && metres_pk(d) < metres_pk(section_affichee.pk_fin) &&
                nb_sections < kMaxSectionsSaisie) {
                decale_sections();
                section_affichee.pk_fin = d;
                stocke_section();
                interpole_fin_de(cur, true);
                debut_a_la_coupe(cur);
                ++nb_sections;
                vue_->fleches(section_courante > 1, true);
            }
        }
        lit_section();
        vue_->dessine_section();
        break;
    }
    case 6: sauve_avec_questions(false, [&] { stocke_section(); }); break;
    default: break;
    }
}

void Tenregistrement::termine_avant_fin(float d) {
    const int cur = section_courante;
    // Stopped early: the track no longer matches the sheet and is not written.
    if (mode_avec_gps() && comm_gps) comm_gps->nb_points = 1;
    const CoupeAvantFin c = coupe_avant_fin(section_affichee, cur, d);
    std::optional<std::string> numero;
    if (demande_coupe_avant_fin(c))
        if (const std::optional<QString> n = vue_->numero_feuille_suivant()) numero = n->toStdString();
    ferme_section();
    termine_feuille_avant_fin(cur, section_affichee, d, c, numero);
    if (mode_avec_gps()) vue_->dessine_section();
}

void Tenregistrement::lit_section() {
    if (!mode_consultation) {
        if (!feuille_chargee || section_courante < 1 || section_courante > nb_sections) return;
        section_affichee = R(section_courante);
        if (section_courante > 1 && report_classes) {
            const Tsection& p = R(section_courante - 1);
            bool reporte = false;
            if (etat_feuille == kNouvelle) {
                section_affichee.largeur = p.largeur;
                section_affichee.codes = p.codes;
                // A point event is not carried on.
                if (caracteristiques_unitaires[4]) section_affichee.set_code(5, '0');
                reporte = true;
            } else if (etat_feuille == kOuvrir) {
                if (vue_->rangee_visible(0)) section_affichee.largeur = p.largeur;
                for (int rangee = 1; rangee <= 9; ++rangee) {
                    if (!vue_->rangee_visible(rangee)) continue;
                    section_affichee.set_code(rangee + 1,
                                              rangee == 4 && caracteristiques_unitaires[4] ? '0' : p.code(rangee + 1));
                }
                reporte = true;
            }
            // The next controle applies the buttons again.
            if (reporte) etat_boutons = QString(40, QLatin1Char('5'));
        }
        vue_->affiche_pr(nombre_aligne(section_affichee.pr, 3), QString::number(section_affichee.abscisse_pr),
                         nombre_aligne(section_affichee.pr, 3));
        controle();
    } else {
        if (!consultation_.isOpen() || consultation_.size() < 1) return;
        if (consultation_.eof()) consultation_.seek(0);
        std::uint8_t tampon[Tsection::kSize];
        if (consultation_.read(tampon, 1) != 1) return;
        section_affichee = Tsection::decode(tampon);
        vue_->affiche_pr(nombre_aligne(section_affichee.pr, 3), QString::number(section_affichee.abscisse_pr),
                         nombre_aligne(section_affichee.pr, 3));
    }
    if (mode_manuel || mode_consultation) {
        const std::int64_t l = num::Round((static_cast<double>(section_affichee.pk_fin) -
                                           static_cast<double>(section_affichee.pk_debut)) * 1000.0);
        vue_->affiche_inter_pr_fin(
            QString::number(section_affichee.sens == 1 ? section_affichee.abscisse_pr - l : section_affichee.abscisse_pr + l));
    }
    if (mode_manuel)
        vue_->affiche_pk(num::grouped(section_affichee.pk_debut, 3), num::grouped(section_affichee.pk_fin, 3));
    if (vue_->panel_present()) {
        if (mode_consultation || mode_manuel) vue_->applique_panel(section_affichee);
        vue_->affiche_largeur(section_affichee.largeur);
    }
    vue_->dessine_schema_courant();
}

bool Tenregistrement::lit_premiere_section() {
    const bool gps = mode_avec_gps();
    // The start is where the receiver is, not where the sheets dialog put the map.
    if (gps && fix_recent()) {
        x_gps = comm_gps->x_fix;
        y_gps = comm_gps->y_fix;
    }
    vue_->affiche_position(x_gps, y_gps, altitude_gps);
    section_courante = 1;
    lit_section();
    if (gps && etat_feuille == kNouvelle) {
        section_affichee.x_debut = section_affichee.x_fin = x_gps;
        section_affichee.y_debut = section_affichee.y_fin = y_gps;
        section_affichee.z_debut = section_affichee.z_fin = altitude_gps;
    }
    vue_->selectionne_voie(section_affichee);
    vue_->dessine_section();
    auto refuse = [&] {
        purge_tampon();
        vue_->mise_a_zero();
        enregistrement_gps = false;
        return false;
    };
    if (gps && !fix_recent()) {
        msg::warning(message_sans_xy());
        return refuse();
    }
    if (gps && etat_feuille == kOuvrir && (section_affichee.x_debut != x_gps || section_affichee.y_debut != y_gps)) {
        auto n = [](std::int32_t v) { return QString::number(v).leftJustified(10, QLatin1Char(' ')); };
        const QString texte = QStringLiteral("Votre position diffère de l'originale\r\rOriginale : x=") +
                              n(section_affichee.x_debut) + QStringLiteral("y=") + n(section_affichee.y_debut) +
                              QStringLiteral("\rActuelle : x=") + n(x_gps) + QStringLiteral("y=") + n(y_gps) +
                              QStringLiteral("\r\rVoulez vous continuer?");
        if (msg::show(msg::Icon::Warning, texte, msg::Buttons::YesNo) != msg::Answer::Yes) return refuse();
        section_affichee.x_debut = x_gps;
        section_affichee.y_debut = y_gps;
        section_affichee.z_debut = altitude_gps;
    }
    return true;
}

void Tenregistrement::consultation_pas(bool arriere) {
    if (!consultation_.isOpen() || consultation_.size() < 1) return;
    if (arriere) {
        // The record shown is the one before the position; the one before
        // it, or the last of the file from the first.
        const std::int64_t montre = consultation_.position() - 1;
        consultation_.seek(montre <= 0 ? consultation_.size() - 1 : montre - 1);
    }
    lit_premiere_section();
    x_gps = section_affichee.x_fin;
    y_gps = section_affichee.y_fin;
    altitude_gps = section_affichee.z_fin;
    vue_->affiche_position(x_gps, y_gps, altitude_gps);
    controle();
}

void Tenregistrement::precedent() {
    if (mode_consultation) return consultation_pas(true);
    if (!feuille_chargee || section_courante <= 1) return;
    enregistre_table(4);
    --section_courante;
    lit_section();
    x_gps = section_affichee.x_fin;
    y_gps = section_affichee.y_fin;
    altitude_gps = section_affichee.z_fin;
    vue_->dessine_section();
    vue_->fleches(section_courante > 1, section_courante < nb_sections);
    controle();
}

void Tenregistrement::suivant() {
    if (mode_consultation) return consultation_pas(false);
    if (!feuille_chargee || section_courante >= nb_sections) return;
    enregistre_table(4);
    ++section_courante;
    lit_section();
    x_gps = section_affichee.x_fin;
    y_gps = section_affichee.y_fin;
    altitude_gps = section_affichee.z_fin;
    vue_->dessine_section();
    vue_->fleches(section_courante > 1, section_courante < nb_sections);
    vue_->affiche_position(x_gps, y_gps, altitude_gps);
    controle();
}
