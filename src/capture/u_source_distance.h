#pragma once
// The one source of the recording's distance. At each tick it is shown what
// the odometer sent (its reading in whole metres, the count in it, the time
// of its frame, the reopens of its port) and the fixes of the receiver, and it
// answers whether the reading is taken, or why not; the recording's position
// moves only along the distances it gives.
//
// Besides the rules every reading meets (no jump of more than 1000 m, nothing
// at or before the sheet start), it holds the return of an odometer after a
// loss: its port opened again, its frames coming again after a silence, or
// its count falling behind faster than any vehicle reverses while its frames
// flow (a brown-out, a reset). One that kept its count is followed as before.
// One that lost it is set counting again, with the start sequence of a
// recording, from the last accepted distance plus the road driven meanwhile
// (as the GPS saw it, or what the device counted since it restarted). Until it
// is seen counting from there, a reading behind that distance is refused: the
// sections already recorded are never cut again. A device that could not hear
// the order (still waking) is told again; one that heard and does not obey is
// told to the operator, who takes it up in one action. Plain logic.
#include <cstdint>
#include <optional>

// ---- the road the GPS sees driven ----------------------------------------------

// Metres two fixes of a standing receiver may lie apart: a wander of about
// 10 m around the vehicle, and jumps of up to 20 m to one side (under trees,
// between buildings), seen from a fix that wandered the other way.
constexpr double kRayonErrance = 40.0;
// Seconds between two fixes (the receiver gives one a second).
constexpr double kIntervalleFix = 1.0;
// Seconds past its last fix the road is carried on at the vehicle's speed.
constexpr double kProlongementMaxi = 2.0;

// The road a receiver sees driven, which the wander of a standing vehicle's
// fixes does not grow, however long the stop.
//
// A fix counts as a move only once it lies more than kRayonErrance from the
// last fix that counted (the anchor): no fix of a standing receiver gets that
// far from another, so a stop adds nothing. A driving vehicle is measured in
// chords of at least that length whose ends are fixes: the error of a fix
// ends one chord and starts the next, so the errors do not add up.
//
// Past the anchor, while the fixes keep up with the speed of the last chord,
// the road is carried on at that speed up to the time asked (so that the
// second since the last fix is counted too); once they fall behind it (the
// vehicle slowed or stopped short of the next chord), it is where the mean of
// the fixes since the anchor lies along the last chord, within
// [0, kRayonErrance]. A vehicle never seen driving has driven no road.
class ParcoursGps {
public:
    void ajoute(std::int32_t x, std::int32_t y, double instant);
    // Metres driven from the first fix up to `instant`.
    double route(double instant) const;
    // Metres of the chords alone.
    double confirmee() const { return confirmee_; }
    bool vide() const { return !ancre_; }

private:
    struct Fix {
        double x = 0, y = 0, instant = 0;
    };
    std::optional<Fix> ancre_;
    Fix dernier_;
    // The last fix within half the radius of the anchor (the vehicle was
    // still near it then) and how far it lay from it: the speed of a
    // vehicle setting off is counted from there.
    Fix pres_;
    double ecart_pres_ = 0;
    // The fixes since the anchor, summed for their mean.
    double somme_x_ = 0, somme_y_ = 0;
    int nombre_ = 0;
    double confirmee_ = 0;
    // The speed (m/s) and direction of the last chord; 0 before the first.
    double vitesse_ = 0, ux_ = 0, uy_ = 0;
};

// ---- the distance source --------------------------------------------------------

// Seconds without a distance frame after which the next one is a return.
constexpr double kSilenceOdometre = 2.0;
// Seconds a reopened odometer is given to send a frame before it is set
// counting, and a silent one between two orders to count.
constexpr double kAttenteRetour = 1.0;
// Metres a reading may lie behind the accepted distance and still be a
// reverse, whatever its pace.
constexpr std::int64_t kReculTolere = 10;
// The fastest a vehicle reverses, m/s (18 km/h, three times walking pace).
// Past kReculTolere, a reading that falls behind the one before it faster
// than this is no reverse but a count lost: a reverse at walking pace takes
// 0.15 m between two frames, a brown-out hundreds.
constexpr double kVitesseReculMaxi = 5.0;
// The fastest a vehicle drives, m/s (180 km/h): a device that restarted
// since its last frame counted at most this much a second since.
constexpr double kVitesseMaxi = 50.0;
// Metres the GPS must see driven, while the odometer reads no further, for it
// to be told as silent or as not counting.
constexpr double kEcartImmobile = 30.0;
// Seconds without a distance frame, in the odometer-only mode, before the
// silence is told: nothing there tells a stop from an odometer gone dark.
constexpr double kSilenceOdometreSeul = 10.0;
// Orders to count a returned odometer that says nothing is sent, a second
// apart (it may be waking); once it talks, it is told once more if it could
// not hear them, then said not to obey.
constexpr int kRelancesMaxi = 3;
// Seconds after its preset is written during which the odometer may still
// send what it counted before taking it (it takes a command in 86.4 ms).
constexpr double kPriseRelance = 0.15;
// Metres a reading may move from the accepted distance.
constexpr std::int64_t kSautMaxi = 1000;
// Seconds since the odometer's last frame within which its distance is live
// (it sends one every 100 ms).
constexpr double kFraicheurOdometre = 0.5;

class SourceDistance {
public:
    enum class Etat {
        Aucun,        // no return under way
        Attente,      // back: what it sends next tells whether it kept its count
        Verification, // set counting: waiting to see it count from there
    };
    enum class Defaut {
        Aucun,
        Recul,    // set counting, it still reads behind the recording
        Immobile, // set counting, it reads no further while the GPS moves on
    };
    // What made the return known.
    enum class Cause {
        PortRouvert, // its port was opened again
        Silence,     // its frames came again after kSilenceOdometre
        Chute,       // its count fell behind, frames flowing
    };
    // Where the road driven since the last accepted distance was measured.
    enum class Origine { Aucune, Gps, Odometre };
    // Why a reading is not taken.
    enum class Refus {
        Aucun,
        Saut,       // more than 1000 m ahead of the accepted distance
        Arriere,    // more than 1000 m behind it
        AvantDebut, // at or before the sheet start
        Retour,     // behind the distance held at an odometer's return
    };

    // What the recording sees of its odometer at one tick.
    struct Tick {
        double instant = 0;
        // The distance read, metres as the recording reads it (from the
        // sheet start); none when it is no number.
        std::optional<std::int64_t> lu;
        // An odometer gives the distance (otherwise the reading is set by
        // the GPS-only mode or by whoever drives the recording).
        bool odometre = false;
        bool port_ouvert = false;
        int reouvertures = 0;
        // Clock time of its last distance frame; negative before the first.
        double instant_trame = -1;
        // Its count in the reading: metres since its last preset, or since its power came back.
        std::int64_t compte = 0;
        // Its fixes measure the road (the mode GPS and odometer).
        bool gps = false;
    };

    struct Pesee {
        bool acceptee = true;
        // The distance read; none when it is no number (then taken, and the distance stays).
        std::optional<std::int64_t> distance;
        Refus refus = Refus::Aucun;
        bool immobile = false; // it is the accepted distance: nothing moved
    };

    // "Reprendre ici" on a device told as not obeying: a device reading
    // behind is followed from its reading as if it read the distance due
    // (recalage, metres to add to its count); a device not counting is sent
    // the order to count again (relance).
    struct Reprise {
        bool relance = false;
        std::int64_t recalage = 0;
    };

    // A recording starts at the distance `acquis` on a sheet starting at
    // `debut` (metres); `t` gives the odometer as it is then.
    void commence(const Tick& t, std::int64_t debut, std::int64_t acquis);
    // The recording ended.
    void arrete();
    bool en_cours() const { return en_cours_; }

    // A fresh fix of the receiver.
    void fix(std::int32_t x, std::int32_t y, double instant) { parcours_.ajoute(x, y, instant); }
    // The odometer at this tick, before its reading is weighed. Returns the
    // distance (metres, as the recording reads it) the device is to be set
    // counting from, at every tick until the recording says the preset is
    // written (relance_ecrite), so that it holds the road driven until then.
    std::optional<std::int64_t> suit(const Tick& t);
    // The preset of the order to count was written: the device counts from `distance`.
    void relance_ecrite(std::int64_t distance, double instant);

    // Whether the recording takes the reading `lu`, on a sheet starting at
    // `debut` (none: no sheet, every reading is taken).
    Pesee pese(std::optional<std::int64_t> lu, std::optional<std::int64_t> debut) const;
    // The recording took `distance` at `instant`.
    void prend(std::int64_t distance, double instant);
    // The odometer gives, now, a distance the recording takes.
    bool suivi(const Tick& t, const Pesee& p) const;
    // The operator took `distance` as the recording's position.
    void admet(std::int64_t distance, double instant);

    std::optional<Reprise> reprend(double instant);

    // Whether an odometer silent for `silence` seconds, its port open, is
    // to be told: with the GPS, only once the fixes show the vehicle driving
    // on without it (an odometer may say nothing while the vehicle stands).
    bool silence_a_dire(double silence, double instant) const {
        return gps_ ? silence > kSilenceOdometre && route_depuis_acquis(instant) > kEcartImmobile
                    : silence > kSilenceOdometreSeul;
    }

    Etat etat() const { return etat_; }
    Defaut defaut() const { return defaut_; }
    Cause cause() const { return cause_; }
    // The last accepted distance; the one held at the return; the one the
    // device was last set counting from.
    std::optional<std::int64_t> acquis() const { return acquis_; }
    std::int64_t acquis_retour() const { return acquis_retour_; }
    std::int64_t attendu() const { return attendu_; }
    // The readings before and after the count fell (Cause::Chute).
    std::int64_t chute_depuis() const { return chute_depuis_; }
    std::int64_t chute_vers() const { return chute_vers_; }
    // The road in the last distance to count from, and where it was measured.
    std::int64_t route_relance() const { return route_relance_; }
    Origine origine() const { return origine_; }
    // The road the receiver saw: up to `instant`, and as it was when the
    // accepted distance last moved.
    double route_gps(double instant) const { return parcours_.route(instant); }
    double route_gps_acquis() const { return route_acquis_; }
    // Metres the receiver saw driven since the accepted distance last moved.
    double route_depuis_acquis(double instant) const;
    // The distance to count from, were the device told now.
    std::int64_t distance_relance(double instant);

private:
    bool compte_perdu(std::int64_t lu, double instant) const;
    void demande_relance(double instant);
    void verifie(const Tick& t, bool trame);
    // It does not do what it was told: asked again when it could not hear
    // the order, otherwise told.
    void echoue(Defaut d, double instant);

    bool en_cours_ = false;
    bool gps_ = false;
    std::int64_t debut_ = 0;
    std::optional<std::int64_t> acquis_;
    double route_acquis_ = 0;
    ParcoursGps parcours_;

    // The odometer as last seen.
    int reouvertures_vues_ = 0;
    double trame_vue_ = -1;
    std::optional<std::int64_t> lu_vu_;
    std::int64_t lu_ = 0;
    std::int64_t compte_ = 0;

    Etat etat_ = Etat::Aucun;
    Defaut defaut_ = Defaut::Aucun;
    Cause cause_ = Cause::PortRouvert;
    double depuis_ = 0;
    // Clock time of its last frame before the return.
    double derniere_trame_ = 0;
    std::int64_t acquis_retour_ = 0;
    std::int64_t chute_depuis_ = 0, chute_vers_ = 0;
    // It sent a frame since its return; since its last preset.
    bool entendu_ = false;
    bool entendu_depuis_preset_ = false;
    // Its last preset was written before it had sent anything since its
    // return: it may not have been awake to hear it.
    bool aveugle_ = false;
    // It read the distance it was set to since its last preset.
    bool preset_pris_ = false;
    bool relance_due_ = false;
    int relances_ = 0;
    std::int64_t attendu_ = 0;
    double instant_preset_ = 0;
    double route_preset_ = 0;
    std::int64_t route_relance_ = 0;
    Origine origine_ = Origine::Aucune;
};
