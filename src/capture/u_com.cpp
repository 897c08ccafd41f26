/*
 * Turns the serial settings kept in the ini file into list item indexes and back, and tries the
 * ports themselves. lit_choix_port and ecrit_choix_port mirror each other, so the item order in
 * one must match the other. teste_port uses the indexes it is handed, not the saved settings,
 * while scanne_ports tries twenty ports with fixed settings. Both poll the count of waiting bytes
 * until some arrive, the line hangs up or kSondagesPort polls have passed.
 */
#include "capture/u_com.h"

#include <cerrno>

#include "capture/u_dm5e.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/numbers.h"
#include "platform/port_names.h"
#include "platform/serial_port.h"

namespace {

constexpr int kTampon = 121;

QString section_de(bool gps) { return gps ? QStringLiteral("GPS") : QStringLiteral("ODOMETRE"); }

// The position of v's first character in choix is the item index: "n" in "pin" gives 2. An empty
// or unknown value gives -1, which selects nothing.
int index_premier(const QString& v, const char* choix) {
    if (v.isEmpty()) return -1;
    for (int i = 0; choix[i]; ++i)
        if (v.at(0) == QChar::fromLatin1(choix[i])) return i;
    return -1;
}

// Inverse of index_premier with "pin". An index of -1 also comes out as "n".
QString code_parite(int index) { return index == 0 ? "p" : index == 1 ? "i" : "n"; }

std::unique_ptr<serial::Port> ouvre_nom(const QString& iniFile, const QString& nom) {
    return serial::open(portnames::resolve(nom, iniFile));
}

} // namespace

Tchoix_port lit_choix_port(const QString& iniFile, bool gps) {
    const Treglages_port r = lit_reglages_port(iniFile, section_de(gps), gps ? defauts_gps() : defauts_odometre());
    Tchoix_port c;
    std::int64_t n = 0;
    // The file counts ports from 1 and the list from 0, so "5" becomes item 4. Text that is no
    // number or lies outside 1..20 leaves -1.
    if (num::parseInt(r.port, n) && n >= 1 && n <= 20) c.port = static_cast<int>(n) - 1;
    c.vitesse = r.vitesse == "48" ? 0 : r.vitesse == "96" ? 1 : -1;
    c.parite = index_premier(r.parite, "pin");
    c.stop = index_premier(r.stop, "12");
    c.data = index_premier(r.data, "78");
    return c;
}

bool ecrit_choix_port(const QString& iniFile, int tag, int index) {
    if (tag < 1 || tag > 10 || index < 0) return false;
    const QString section = section_de(tag > 5);
    // Both devices share one order of lists. Tag 8 is above 5, hence GPS, and (8 - 1) % 5 = 2 is
    // its parity.
    switch ((tag - 1) % 5) {
    case 0:
        if (index >= 20) return false;
        return ini::writeString(iniFile, section, "port", QString::number(index + 1));
    case 1:
        if (index >= 2) return false;
        // Item 0 gives 48 and item 1 gives 96, the two codes lit_choix_port knows.
        return ini::writeString(iniFile, section, "vitesse", QString::number((index + 1) * 48));
    case 2:
        if (index >= 3) return false;
        return ini::writeString(iniFile, section, "parite", code_parite(index));
    case 3:
        if (index >= 2) return false;
        return ini::writeString(iniFile, section, "data", index == 0 ? "7" : "8");
    default:
        if (index >= 2) return false;
        return ini::writeString(iniFile, section, "stop", index == 0 ? "1" : "2");
    }
}

QString teste_port(const QString& iniFile, const Tchoix_port& choix, double pauseSondage) {
    const QString nom = nom_peripherique_com(QString::number(choix.port + 1));
    QString ligne = nom + ": ";
    const QString chemin = portnames::resolve(nom, iniFile);
    serial::OpenError erreur;
    auto port = serial::open(chemin, &erreur);
    if (!port) {
        // Why, so that a missing port does not look like a silent one.
        if (chemin.isEmpty()) return ligne + QStringLiteral("ce port n'existe pas sur cet ordinateur");
        if (erreur.code == ENOENT) return ligne + QStringLiteral("ce port n'existe pas (%1)").arg(chemin);
        return ligne + QStringLiteral("ouverture impossible (%1 : %2)").arg(chemin, erreur.text);
    }
    // With no speed selected, -1 gives code 0, for which reglages_ligne leaves the baud at 0.
    const int code = (choix.vitesse + 1) * 48;
    port->setLine(reglages_ligne(code, code_parite(choix.parite), choix.stop == 0 ? "1" : "2",
                                 choix.data == 0 ? "7" : "8"));
    bool recu = false;
    for (int i = 0; i < kSondagesPort; ++i) {
        const serial::LineStatus st = port->status();
        if (st.hangUp) break;
        if (st.waiting > 0) {
            int reste = st.waiting;
            std::uint8_t c = 0;
            // The limit counts the device name too: after "COM3: ", 6 characters, at most 45 bytes
            // are added.
            while (reste > 0 && ligne.size() <= 50 && port->read(&c, 1) == 1) {
                ligne += QChar::fromLatin1(static_cast<char>(c));
                --reste;
                recu = true;
            }
            break;
        }
        // Over a silent port this makes 9375 pauses of 160 microseconds by default, about 1.5 s.
        if (pauseSondage > 0 && i % 16 == 15) clk::pause(pauseSondage * 16);
    }
    port->purge();
    port->setDtr(true);
    if (!recu) ligne += QString::fromUtf8("\nPort ouvert, rien reçu");
    return ligne;
}

Tresultat_scan scanne_ports(const QString& iniFile, double pauseSondage,
                            const std::function<void(const Tresultat_scan&)>& apres_port) {
    Tresultat_scan r;
    // All twenty lines exist from the start, so apres_port can index any of them; those still to
    // come are empty.
    for (int i = 0; i < 20; ++i) r.lignes << QString();
    for (int n = 1; n <= 20; ++n) {
        const QString nom = nom_peripherique_com(QString::number(n));
        QString statut = "Invalide";
        QString connexion = " ";
        // The port belongs to this branch and is released before apres_port runs and the next port
        // is opened.
        if (auto port = ouvre_nom(iniFile, nom)) {
            ++r.ports_ouverts;
            port->setLine(reglages_ligne(96, "n", "1", "8"));
            for (int i = 0; i < kSondagesPort; ++i) {
                const serial::LineStatus st = port->status();
                if (st.waiting > 0) {
                    connexion = "BRANCHE";
                    std::uint8_t tampon[26];
                    const int lus = port->read(tampon, st.waiting < 26 ? st.waiting : 26);
                    for (int k = 0; k < lus; ++k) r.phrase += QChar::fromLatin1(static_cast<char>(tampon[k]));
                    break;
                }
                // Set on each poll without data, so the blank stays only for ports that did not
                // open.
                connexion = "Non Branché";
                if (st.hangUp) break;
                if (pauseSondage > 0 && i % 16 == 15) clk::pause(pauseSondage * 16);
            }
            port->purge();
            port->setDtr(true);
            statut = "VALIDE  ";
        }
        r.lignes[n - 1] = nom + ": " + statut + " " + connexion;
        if (apres_port) apres_port(r);
    }
    return r;
}
