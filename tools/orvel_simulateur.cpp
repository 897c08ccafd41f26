// orvel_simulateur: plays the odometer and the GPS receiver on the device
// ends of two serial lines (pseudo-terminal pairs made by scripts/simulateur)
// so that a road can be recorded at the desk. The odometer obeys Orvel's
// commands and sends its count every 100 ms at the speed set from the
// terminal; the receiver replays an NMEA log, or follows a road of a survey
// year at the odometer's distance.
//
// Usage: orvel_simulateur --help (the text of kUsage below).
//
// A line whose pseudo-terminal pair goes away and is made again under the
// same name (a cable pulled out and plugged in again) is reopened within a
// second; meanwhile the odometer goes on counting. A power cut of the
// odometer (key c) loses its count instead, and a brown-out (key b) sets it
// back to 0 without a pause in its frames. Along a road the receiver may
// wander while the vehicle stands (key w), as one under trees does.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "capture/u_simulateurs.h"
#include "core/u_section.h"
#include "platform/cp1252.h"

namespace {

const char kUsage[] =
    "usage : orvel_simulateur --odometre LIGNE --gps LIGNE [--journal JOURNAL_NMEA]\n"
    "          [--annee DOSSIER_ANNEE --voie VOIE [--depart METRES] [--fuseau N] [--sud]]\n"
    "          [--vitesse KMH] [--errant]\n"
    "       orvel_simulateur --verifie [options]   (vérifie les options et s'arrête)\n"
    "Touches (depuis un terminal) :\n"
    "  + / -   vitesse +/- 5 km/h      espace  arrêt      r  marche arrière\n"
    "  c       coupe l'alimentation de l'odomètre ; c de nouveau la rétablit :\n"
    "          il repart de 0 en comptant\n"
    "  x       rétablit l'alimentation, l'odomètre ne compte pas avant l'ordre COMPTA\n"
    "  s       odomètre sourd : il n'obéit plus aux commandes (s de nouveau : il obéit)\n"
    "  b       baisse de tension de l'odomètre : son compteur retombe à 0 sans que ses trames\n"
    "          s'arrêtent, et il continue de compter depuis 0\n"
    "  n       la même baisse de tension, après laquelle il ne compte plus avant l'ordre COMPTA\n"
    "  w       GPS errant à l'arrêt (le long d'une voie, --voie) : à vitesse 0, les positions\n"
    "          errent à 10 m au plus du point d'arrêt et sautent parfois de 16 à 20 m d'un côté\n"
    "          puis reviennent ; w de nouveau : GPS stable (--errant : errant dès le départ)\n"
    "  q       quitter\n";

// Options that take a value, and those that do not.
const QStringList kAvecValeur = {"--odometre", "--gps", "--journal", "--annee", "--voie", "--depart", "--fuseau", "--vitesse"};
const QStringList kSansValeur = {"--sud", "--errant", "--verifie", "--help", "-h"};

// The first fault of the arguments, in French; empty when they hold.
QString refus_arguments(const QStringList& a) {
    for (int i = 1; i < a.size(); ++i) {
        if (kSansValeur.contains(a[i])) continue;
        if (!kAvecValeur.contains(a[i])) return QStringLiteral("option inconnue : %1").arg(a[i]);
        if (i + 1 >= a.size()) return QStringLiteral("valeur manquante après %1").arg(a[i]);
        ++i;
    }
    return {};
}

int ouvre_ligne(const QString& chemin) {
    const int fd = ::open(chemin.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// A device line reached by its name, reopened when the name leads to
// another terminal (or to one again).
struct Ligne {
    explicit Ligne(const QString& c) : chemin(c) {}
    QString chemin;
    int fd = -1;
    QString cible;

    bool ouvre() {
        fd = chemin.isEmpty() ? -1 : ouvre_ligne(chemin);
        cible = fd >= 0 ? QFileInfo(chemin).canonicalFilePath() : QString();
        return fd >= 0;
    }
    void suit() {
        if (chemin.isEmpty()) return;
        const QString c = QFileInfo(chemin).canonicalFilePath();
        if (fd >= 0 && c == cible) return;
        if (fd >= 0) ::close(fd);
        fd = -1;
        cible.clear();
        if (!c.isEmpty()) ouvre();
    }
};

std::string lit_tout(int fd) {
    std::string r;
    char b[256];
    for (;;) {
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n <= 0) break;
        r.append(b, static_cast<size_t>(n));
    }
    return r;
}

void ecrit_tout(int fd, const std::string& s) {
    size_t fait = 0;
    for (int essais = 0; fait < s.size() && essais < 100; ++essais) {
        const ssize_t n = ::write(fd, s.data() + fait, s.size() - fait);
        if (n > 0)
            fait += static_cast<size_t>(n);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The sections of one road of a year's sections.dat, in file order.
std::vector<Tsection> sections_de(const QString& dossier_annee, const QString& voie) {
    std::vector<Tsection> r;
    QFile f(dossier_annee + "/sections.dat");
    if (!f.open(QIODevice::ReadOnly)) return r;
    const QByteArray tout = f.readAll();
    const std::string v = cp1252::encode(voie.toUpper());
    for (int i = 0; i + Tsection::kSize <= tout.size(); i += Tsection::kSize) {
        const Tsection s = Tsection::decode(reinterpret_cast<const std::uint8_t*>(tout.constData()) + i);
        if (s.voie.view() == v) r.push_back(s);
    }
    return r;
}

struct Clavier {
    termios avant{};
    bool actif = false;
    Clavier() {
        if (!::isatty(0) || ::tcgetattr(0, &avant) != 0) return;
        termios t = avant;
        t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        actif = ::tcsetattr(0, TCSANOW, &t) == 0;
    }
    ~Clavier() {
        if (actif) ::tcsetattr(0, TCSANOW, &avant);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    auto option = [&](const QString& nom) -> QString {
        const int i = a.indexOf(nom);
        return i >= 0 && i + 1 < a.size() ? a[i + 1] : QString();
    };
    if (a.contains("--help") || a.contains("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const QString refus = refus_arguments(a);
    if (!refus.isEmpty()) {
        std::fprintf(stderr, "orvel_simulateur: %s\n%s", qPrintable(refus), kUsage);
        return 2;
    }
    if (a.contains("--verifie")) return 0;
    const QString chemin_odometre = option("--odometre"), chemin_gps = option("--gps");
    if (chemin_odometre.isEmpty() && chemin_gps.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    Ligne ligne_odometre(chemin_odometre), ligne_gps(chemin_gps);
    const bool odometre_ouvert = ligne_odometre.ouvre(), gps_ouvert = ligne_gps.ouvre();
    if ((!chemin_odometre.isEmpty() && !odometre_ouvert) || (!chemin_gps.isEmpty() && !gps_ouvert)) {
        std::fprintf(stderr, "orvel_simulateur: cannot open the device lines\n");
        return 1;
    }

    JournalNmea journal;
    std::vector<Tsection> voie;
    if (!option("--journal").isEmpty() && !journal.charge(option("--journal"))) {
        std::fprintf(stderr, "orvel_simulateur: no NMEA sentence in %s\n", qPrintable(option("--journal")));
        return 1;
    }
    if (!option("--voie").isEmpty()) {
        voie = sections_de(option("--annee"), option("--voie"));
        if (voie.empty()) {
            std::fprintf(stderr, "orvel_simulateur: road %s not found in %s/sections.dat\n", qPrintable(option("--voie")),
                         qPrintable(option("--annee")));
            return 1;
        }
    }
    const double depart = option("--depart").toDouble();
    int fuseau = option("--fuseau").toInt();
    if (fuseau == 0 && !voie.empty()) fuseau = voie.front().fuseau_utm;
    if (fuseau <= 0) fuseau = 31;
    const bool sud = a.contains("--sud");

    SimulateurOdometre odometre;
    ErranceGps errance;
    errance.active = a.contains("--errant") && !voie.empty();
    if (a.contains("--errant") && voie.empty())
        std::fprintf(stderr, "orvel_simulateur: --errant: seulement le long d'une voie (--annee, --voie)\n");
    // The starting speed; without a terminal (scripted runs) it is the only one.
    double vitesse_kmh = std::max(0.0, option("--vitesse").toDouble());
    int sens = 1;
    Clavier clavier;
    LigneEtat etat(::isatty(1));
    std::printf("Odomètre: %s  GPS: %s\n+ / - vitesse, espace arrêt, r marche arrière, c coupure de l'odomètre, "
                "b baisse de tension, w GPS errant à l'arrêt, q quitter (--help : toutes les touches)\n",
                qPrintable(chemin_odometre), qPrintable(chemin_gps));
    std::fflush(stdout);
    auto suivant = std::chrono::steady_clock::now();
    for (int tour = 0;; ++tour) {
        char c = 0;
        while (clavier.actif && ::read(0, &c, 1) == 1) {
            if (c == '+') vitesse_kmh += 5;
            if (c == '-') vitesse_kmh = std::max(0.0, vitesse_kmh - 5);
            if (c == ' ') vitesse_kmh = 0;
            if (c == 'r' || c == 'R') sens = -sens;
            if (c == 'c' || c == 'C') {
                if (odometre.alimente()) odometre.coupe_alimentation();
                else odometre.retablit_alimentation(true);
            }
            if ((c == 'x' || c == 'X') && !odometre.alimente()) odometre.retablit_alimentation(false);
            if (c == 's' || c == 'S') odometre.sourd = !odometre.sourd;
            if ((c == 'b' || c == 'B' || c == 'n' || c == 'N') && odometre.alimente()) {
                const bool cesse = c == 'n' || c == 'N';
                odometre.baisse_tension(cesse);
                std::printf("\nbaisse de tension : le compteur de l'odomètre retombe à 0%s\n",
                            cesse ? " et ne compte plus" : "");
                std::fflush(stdout);
            }
            if (c == 'w' || c == 'W') {
                if (!voie.empty()) {
                    errance.active = !errance.active;
                } else {
                    std::printf("\nGPS errant : seulement le long d'une voie (--annee, --voie)\n");
                    std::fflush(stdout);
                }
            }
            if (c == 'q' || c == 'Q') {
                std::printf("\n");
                return 0;
            }
        }
        odometre.vitesse = sens * vitesse_kmh / 3.6;
        if (tour % 10 == 0) {
            ligne_odometre.suit();
            ligne_gps.suit();
        }
        const int fd_odometre = ligne_odometre.fd, fd_gps = ligne_gps.fd;
        if (fd_odometre >= 0) {
            odometre.recoit(lit_tout(fd_odometre));
            ecrit_tout(fd_odometre, odometre.avance(0.1));
        } else if (!chemin_odometre.isEmpty()) {
            odometre.avance(0.1); // its line is away; the road goes on
        }
        if (fd_gps >= 0 && tour % 10 == 0) {
            lit_tout(fd_gps); // the receiver takes no command
            if (!journal.vide()) {
                ecrit_tout(fd_gps, journal.seconde_suivante());
            } else if (!voie.empty()) {
                // Where the vehicle is, which the count no longer tells after a power cut.
                const auto p = position_sur_voie(voie, depart + odometre.route);
                if (p) {
                    ecrit_tout(fd_gps, phrase_gga_utm(errance.fix(*p, odometre.vitesse), fuseau, sud, tour / 10));
                } else {
                    ecrit_tout(fd_gps, phrase_gga(0, 0, 0, 0, 0, tour / 10));
                }
            }
        }
        if (tour % 10 == 0) {
            char texte_etat[96], mesures[64];
            std::snprintf(texte_etat, sizeof texte_etat, "%s %5.0f km/h  %s%s%s", sens > 0 ? "avant  " : "arrière",
                          vitesse_kmh,
                          !odometre.alimente() ? "hors tension" : odometre.compte ? "compte" : "arrêté",
                          odometre.sourd ? ", sourd" : "", errance.active ? ", GPS errant" : "");
            std::snprintf(mesures, sizeof mesures, "compteur %6.0f m  route %6.0f m", odometre.metres, odometre.route);
            const std::string ligne = etat.texte(texte_etat, mesures, tour / 10.0);
            if (!ligne.empty()) {
                std::fputs(ligne.c_str(), stdout);
                std::fflush(stdout);
            }
        }
        suivant += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(suivant);
    }
}
