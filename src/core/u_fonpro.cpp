#include "core/u_fonpro.h"

#include "core/u_libelles.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "core/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/printing.h"
#include "platform/record_file.h"
#include "platform/waitcursor.h"
#include "platform/whole_file.h"

namespace {

constexpr double kGradsParRadian = 200.0 / std::numbers::pi;
constexpr double kRadiansParGrade = std::numbers::pi / 200.0;
constexpr qint64 kBlocCopie = 64000;

std::int32_t arrondi(double v) { return static_cast<std::int32_t>(num::Round(v)); }

QString erreur_numero(int numero, const char* unite) {
    return QStringLiteral("erreur ") + QString::number(numero) + ' ' + QString::fromUtf8(unite);
}

} // namespace

char* t_fonctions_procedures::champ_suivant(char* texte, char separateur) {
    // Returned when a caller asks to go on after the last field; a fresh
    // empty string each time, so that a caller writing into it harms nothing.
    static char vide[1];
    char* debut = texte ? texte : position_champ_;
    if (!debut) {
        vide[0] = '\0';
        return vide;
    }
    char* sep = std::strchr(debut, separateur);
    if (separateur == '\0' || !sep) {
        position_champ_ = nullptr;
        return debut;
    }
    *sep = '\0';
    position_champ_ = sep + 1;
    return debut;
}

bool t_fonctions_procedures::verifie_resultat(std::int32_t code, const char* appareil, const char* operation) {
    if (code >= 0) return true;
    msg::Message m;
    m.icon = msg::Icon::Warning;
    m.buttons = msg::Buttons::Ok;
    m.text = QStringLiteral("ERREUR ") + QString::fromUtf8(appareil ? appareil : "") +
             QString::fromUtf8(operation ? operation : "");
    msg::service().show(m);
    return false;
}

bool t_fonctions_procedures::execute_dialogue_impression(const std::function<bool()>& executer_dialogue) {
    if (printing::busy()) {
        msg::Message m;
        m.icon = msg::Icon::Error;
        m.buttons = msg::Buttons::Ok;
        m.text = QStringLiteral("Commande impossible, impression en cours");
        m.position = QPoint(50, 50);
        msg::service().show(m);
        return false;
    }
    return executer_dialogue && executer_dialogue();
}

double t_fonctions_procedures::gisement(long double x1, long double y1, long double x2, long double y2) {
    const long double dx = x2 - x1;
    const long double dy = y2 - y1;
    double g;
    if (dx == 0) {
        g = dy >= 0 ? 0.0 : 200.0;
    } else if (dy == 0) {
        g = dx > 0 ? 100.0 : 300.0;
    } else if (dx > 0 && dy > 0) {
        g = std::atan(static_cast<double>(dx / dy)) * kGradsParRadian;
    } else if (dx > 0) { // dy < 0
        g = std::atan(static_cast<double>(-dy / dx)) * kGradsParRadian + 100.0;
    } else if (dy < 0) { // dx < 0
        g = std::atan(static_cast<double>(dx / dy)) * kGradsParRadian + 200.0;
    } else { // dx < 0, dy > 0
        g = std::atan(static_cast<double>(-dy / dx)) * kGradsParRadian + 300.0;
    }
    // A point almost due north on the west side can round up to a full
    // turn; bearings are kept below 400.
    if (g >= 400.0) g -= 400.0;
    return g;
}

void t_fonctions_procedures::point_polaire(std::int32_t longueur, double g, std::int32_t& x, std::int32_t& y) {
    if (g > 400.0) g -= 400.0;
    if (g < 0.0) g += 400.0;
    const double l = longueur;
    if (g <= 100.0) {
        x = arrondi(l * std::sin(g * kRadiansParGrade));
        y = arrondi(l * std::cos(g * kRadiansParGrade));
    } else if (g <= 200.0) {
        const double a = (g - 100.0) * kRadiansParGrade;
        x = arrondi(l * std::cos(a));
        y = arrondi(-l * std::sin(a));
    } else if (g <= 300.0) {
        const double a = (g - 200.0) * kRadiansParGrade;
        x = arrondi(-l * std::sin(a));
        y = arrondi(-l * std::cos(a));
    } else if (g <= 400.0) {
        const double a = (g - 300.0) * kRadiansParGrade;
        x = arrondi(-l * std::cos(a));
        y = arrondi(l * std::sin(a));
    }
    // Above 400 still (or not a number): the point stays as it was.
}

double t_fonctions_procedures::distance_points(std::int32_t x1, std::int32_t x2, std::int32_t y1, std::int32_t y2) {
    // Differences and squares in 64 bits and doubles: points more than
    // 46 km apart would overflow 32-bit squares.
    const double dx = static_cast<double>(static_cast<std::int64_t>(x2) - x1);
    const double dy = static_cast<double>(static_cast<std::int64_t>(y2) - y1);
    const double d = std::sqrt(dx * dx + dy * dy);
    return d == 0.0 ? 1.0 : d;
}

void t_fonctions_procedures::recherche_voie(RecordFile& fichier, const QString& voie) {
    const std::string octets = cp1252::encode(voie);
    recherche_voie(fichier, std::string_view(octets));
}

void t_fonctions_procedures::recherche_voie(RecordFile& fichier, std::string_view voie) {
    if (!fichier.isOpen()) return;
    const std::int64_t n = fichier.size();
    if (n <= 0) return;

    std::uint8_t tampon[Tsection::kSize];
    // Reads record i into enreg_section; the file is then just after it.
    auto lit = [&](std::int64_t i) {
        if (!fichier.seek(i) || fichier.read(tampon, 1) != 1) return false;
        enreg_section = Tsection::decode(tampon);
        return true;
    };
    auto compare = [&] { return compare_bytes(enreg_section.voie.view(), voie); };

    if (n == 1) {
        lit(0);
        return;
    }

    std::int64_t bas = 0, haut = n - 1, pos = 0;
    while (bas <= haut) {
        pos = bas + (haut - bas) / 2;
        if (!lit(pos)) return;
        const int c = compare();
        if (c == 0) break;
        if (c < 0) bas = pos + 1;
        else haut = pos - 1;
    }
    // Back to the first record of the road (or of the next one)...
    while (compare() >= 0 && pos > 0) {
        if (!lit(--pos)) return;
    }
    // ...then forward over the records of lower roads.
    while (compare() < 0 && pos < n - 1) {
        if (!lit(++pos)) return;
    }
}

bool t_fonctions_procedures::copie_fichier(const QString& source, const QString& destination) {
    const QFileInfo info_source(source);
    if (!info_source.isFile()) return false;
    // A copy onto itself has nothing to do.
    const QFileInfo info_destination(destination);
    if (info_destination.exists() && info_destination.canonicalFilePath() == info_source.canonicalFilePath())
        return true;

    waitcursor::Scope sablier;
    QFile entree(source);
    verifie_fichier_ferme(entree, 307, "U_FONPRO");
    if (!entree.open(QIODevice::ReadOnly)) return false;
    // The copy goes to a temporary file beside the destination, which takes
    // its place only once written whole and flushed: a copy cut short (a
    // full disk, the program killed) leaves the old destination as it was.
    wholefile::Writer sortie;
    if (!sortie.open(destination)) return false;

    const qint64 taille = entree.size();
    auto bloc = std::make_unique<char[]>(kBlocCopie);
    qint64 copie = 0;
    bool ok = true;
    while (ok && !entree.atEnd()) {
        const qint64 lus = entree.read(bloc.get(), kBlocCopie);
        // A failing or empty read ends the copy rather than retrying the same block.
        if (lus <= 0) {
            ok = false;
            break;
        }
        if (!sortie.write(bloc.get(), lus)) ok = false;
        copie += lus;
    }
    entree.close();
    if (!ok || copie != taille) return false; // the writer drops its temporary file
    return sortie.commit() && QFileInfo(destination).size() == taille;
}

std::uint8_t t_fonctions_procedures::etat_fichier(const RecordFile& fichier) {
    return static_cast<std::uint8_t>(fichier.state());
}

std::uint8_t t_fonctions_procedures::etat_fichier(const QFileDevice& fichier) {
    if (!fichier.isOpen()) return fichier.fileName().isEmpty() ? 5 : 1;
    const auto mode = fichier.openMode();
    const bool lit = mode.testFlag(QIODevice::ReadOnly);
    const bool ecrit = mode.testFlag(QIODevice::WriteOnly);
    if (lit && ecrit) return 4;
    if (lit) return 2;
    if (ecrit) return 3;
    return 5;
}

bool verifie_fichier_ferme(const RecordFile& fichier, int numero, const char* unite) {
    if (t_fonctions_procedures{}.etat_fichier(fichier) <= 1) return true;
    msg::plain(erreur_numero(numero, unite));
    return false;
}

bool verifie_fichier_ferme(const QFileDevice& fichier, int numero, const char* unite) {
    if (t_fonctions_procedures{}.etat_fichier(fichier) <= 1) return true;
    msg::plain(erreur_numero(numero, unite));
    return false;
}

void t_fonctions_procedures::initialise_libelles(const QString& section_application) {
    ::initialise_libelles(section_application);
}

void t_fonctions_procedures::libelles_largeurs() { ::libelles_largeurs(); }
