#pragma once
// The recording's devices at each tick of its timer: the odometer and the
// GPS receiver read what waits on their lines. Nothing here ever stops the
// tick: a link that goes is told as a line of notice (never a box, which
// would hold the timer while the vehicle drives on), tried again every
// kDelaiEssai seconds without waiting, and reopened as soon as the device
// answers; a receiver whose sentences all fail their checksum is told too.
// The recording window shows the lines.
#include <QString>
#include <functional>
#include <vector>

class Tcomm_dm5e;
class tcomm_gps;

// One line of the notices the recording window shows over its read-outs.
struct AvisSaisie {
    // Alerte: a fault that lasts (red) until it is over; Retour: a link
    // back (green), shown for kDureeRetour seconds.
    enum class Genre { Alerte, Retour };
    Genre genre = Genre::Alerte;
    QString texte;
    // The operator may take the distance read as the recording's position.
    bool reprise = false;
    bool operator==(const AvisSaisie&) const = default;
};

// Seconds between two tries to open a lost link.
constexpr double kDelaiEssai = 2.0;
// Seconds a "liaison rétablie" line stays.
constexpr double kDureeRetour = 10.0;
// Seconds of sentences refused for their checksum before it is told.
constexpr double kDelaiSommesFausses = 3.0;

class Tsondage_appareils {
public:
    // Polls the devices (either may be nullptr, when the capture mode does
    // not use it) and tries the lost links again when their time comes.
    // entre_releves runs between the odometer's poll and the receiver's, so
    // that the recording weighs the distance read before the track takes it.
    void sonde(Tcomm_dm5e* odometre, tcomm_gps* gps, const std::function<void()>& entre_releves = {});
    // The ports were closed, or opened for another capture mode.
    void oublie();

    bool odometre_perdu() const { return odometre_.perdue; }
    bool gps_perdu() const { return gps_.perdue; }
    // The lines in force, the odometer's first.
    std::vector<AvisSaisie> avis() const;

private:
    struct Liaison {
        bool perdue = false;
        QString texte;
        double prochain_essai = 0;
        double retour = -1; // when the link came back; negative when no line is due
        QString texte_retour;
    };
    // One device: its fault recorded by the read, the loss, the retries.
    static void suit(Liaison& l, bool present, bool ouvert, bool prevu, const QString& defaut, const QString& appareil,
                     const QString& sans_liaison, const std::function<bool()>& rouvre);

    Liaison odometre_, gps_;
    bool sommes_fausses_ = false;
};
