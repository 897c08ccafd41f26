#pragma once
// An odometer back after a loss during a recording: its port opened again,
// or its frames coming again after a silence. One that kept its power
// counted on and is followed as before. One that lost it (a flat battery, or
// the cable that powers it pulled out) comes back counting from 0, or not
// counting until told: it is set counting again from the last accepted
// distance, plus the road driven meanwhile as the GPS saw it (or at least
// what it counted since its power came back), with the start sequence of a
// recording. Until it is seen counting from there, a reading
// behind what was recorded is refused (the sections already recorded are
// never cut again), and a device that does not obey is told at once so that
// the operator takes it up in one action. Plain logic: the recording feeds
// it at each tick and does what it says.
#include <cstdint>
#include <optional>

// Seconds without a distance frame after which the next one is a return.
constexpr double kSilenceOdometre = 2.0;
// Seconds a reopened odometer is given to send a frame before it is set counting.
constexpr double kAttenteRetour = 1.0;
// Metres a returned odometer may read behind the accepted distance and still
// hold its own count (a short reverse).
constexpr std::int64_t kReculTolere = 10;
// Metres, in a straight line, the GPS must see driven while an odometer set
// counting reads no further for it to be told as not counting.
constexpr double kEcartImmobile = 30.0;
// Metres a fix must lie from the last one counted for the road the GPS sees
// driven to grow: the fixes of a standing vehicle wander by a few metres,
// and summed over a long stop they would make a road of their own.
constexpr double kPasGps = 15.0;
// Seconds without a distance frame, in the odometer-only mode, before the
// silence is told: nothing there tells a stop from an odometer gone dark.
constexpr double kSilenceOdometreSeul = 10.0;

class RetourOdometre {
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

    // What the recording saw at one tick, before it weighs the reading.
    struct Tick {
        double instant = 0;
        bool reouvert = false;   // the port was opened again since the last tick
        bool trame = false;      // a distance frame came at this tick
        double silence = 0;      // seconds without a frame before it
        std::int64_t lu = 0;     // the distance read, metres
        std::int64_t compte = 0; // the device's own count in it: metres since its last preset, or since its power came back
        std::int64_t acquis = 0; // the last accepted distance, metres
        bool fix = false;        // a new fix places the vehicle at x, y
        std::int32_t x = 0, y = 0;
    };

    // Returns the distance (metres, as the recording reads it) the device
    // is to be set counting from, when it has to be.
    std::optional<std::int64_t> suit(const Tick& t);
    // The accepted distance moved on: the road seen by the GPS counts from here.
    void avance() {
        parcours_gps_ = 0;
        ancre_ = fix_;
    }
    // A reading the recording refuses: behind the distance held at the
    // return, or any reading of a device that reads behind and was not taken up.
    bool refuse(std::int64_t lu) const;
    // A reading the start sequence just sent asked for: taken even past the
    // 1000 m a reading may move, since the GPS measured the stretch.
    bool attendu_par_relance(std::int64_t lu) const;

    // "Reprendre ici" on a device told as not obeying: a device reading
    // behind is followed from its reading as if it read the distance due
    // (recalage, metres to add to its count); a device not counting is sent
    // the start sequence again (relance, the distance to count from).
    struct Reprise {
        std::optional<std::int64_t> relance;
        std::int64_t recalage = 0;
    };
    std::optional<Reprise> reprend(double instant, std::int64_t acquis);

    // A recording starts or ends.
    void oublie() { *this = RetourOdometre{}; }

    // Whether an odometer silent for `silence` seconds, its port open, is
    // to be told: with the GPS, only once the fixes show the vehicle driving
    // on without it (an odometer may say nothing while the vehicle stands).
    bool silence_a_dire(double silence, bool gps) const {
        return gps ? silence > kSilenceOdometre && parcours_gps() > kEcartImmobile : silence > kSilenceOdometreSeul;
    }

    Etat etat() const { return etat_; }
    Defaut defaut() const { return defaut_; }
    // The distance held at the return, and the one the device was set to count from.
    std::int64_t acquis() const { return acquis_; }
    std::int64_t attendu() const { return attendu_; }
    // Road driven since the accepted distance last moved, by the fixes, metres
    // (in steps of kPasGps, so that a standing vehicle drives none).
    double parcours_gps() const { return parcours_gps_ + (ancre_ && fix_ ? ecart(*ancre_, *fix_) : 0.0); }

private:
    struct Point {
        std::int32_t x = 0, y = 0;
    };
    // Set counting from the distance held plus the road driven since; `compte` is what the device counted of it.
    std::int64_t relance(const Tick& t, std::int64_t compte);
    bool compte_perdu(const Tick& t) const;
    static double ecart(const Point& a, const Point& b);

    Etat etat_ = Etat::Aucun;
    Defaut defaut_ = Defaut::Aucun;
    double depuis_ = 0;
    std::int64_t acquis_ = 0;
    std::int64_t attendu_ = 0;
    std::int64_t lu_ = 0;
    std::int64_t compte_ = 0;
    double parcours_gps_ = 0;
    std::optional<Point> fix_;
    std::optional<Point> ancre_; // the last fix counted in parcours_gps_
    std::optional<Point> fix_relance_;
};
