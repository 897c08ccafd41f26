/*
 * Opens the serial devices from their ini settings and runs the dialogue with the odometer.
 * Received bytes go from lit through traite_octets to prend_octet, which builds frames and updates
 * the count and the displayed distance. Commands leave either through envoie_sequence, which waits
 * after each one, or through relance, which sends at most one per call. A lost link closes the
 * port and keeps a message until defaut_a_signaler takes it; rouvre_port can then try again with
 * the remembered ini file.
 */
#include "capture/u_dm5e.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "capture/variables.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/port_names.h"

namespace {

// Values are read into the program's 121-character buffer.
constexpr int kTampon = 121;

QChar premier(const QString& s) { return s.isEmpty() ? QChar() : s.at(0); }

// The preset command: "A" and the preset text, its blanks made "0" and "0"s
// put in front up to five characters.
QByteArray commande_preset(QString texte) {
    // "12" becomes "A00012". Text longer than five characters is not shortened.
    texte.replace(' ', '0');
    while (texte.size() < 5) texte.prepend('0');
    return "A" + texte.toLatin1();
}

} // namespace

// Each key has its own default, so a partly filled section works. Values are not checked here; the
// functions that use them decide about odd ones.
Treglages_port lit_reglages_port(const QString& iniFile, const QString& section, const Treglages_port& d) {
    Treglages_port r;
    r.port = ini::readString(iniFile, section, "port", d.port, kTampon);
    r.vitesse = ini::readString(iniFile, section, "vitesse", d.vitesse, kTampon);
    r.parite = ini::readString(iniFile, section, "parite", d.parite, kTampon);
    r.stop = ini::readString(iniFile, section, "stop", d.stop, kTampon);
    r.data = ini::readString(iniFile, section, "data", d.data, kTampon);
    return r;
}

Treglages_port defauts_odometre() { return {"1", "96", "n", "1", "8"}; }
Treglages_port defauts_gps() { return {"5", "48", "n", "2", "8"}; }

QString nom_peripherique_com(const QString& valeur_port) {
    std::int64_t n = 0;
    if (!num::parseInt(valeur_port, n)) return {};
    return n < 10 ? "COM" + valeur_port : "\\\\.\\COM" + valeur_port;
}

// The speed code is the baud rate divided by 100. Only first characters count for the rest, and
// what is not recognised, empty text included, falls to the last choice: odd parity, 2 stop bits,
// 8 data bits.
serial::LineSettings reglages_ligne(int code_vitesse, const QString& parite, const QString& stop, const QString& data) {
    serial::LineSettings s;
    switch (code_vitesse) {
    case 12: s.baud = 1200; break;
    case 24: s.baud = 2400; break;
    case 48: s.baud = 4800; break;
    case 96: s.baud = 9600; break;
    case 192: s.baud = 19200; break;
    default: s.baud = 0; break; // keep the present speed
    }
    const QChar p = premier(parite);
    s.parity = p == 'n' ? serial::Parity::None : p == 'p' ? serial::Parity::Even : serial::Parity::Odd;
    s.stopBits = premier(stop) == '1' ? 1 : 2;
    s.dataBits = premier(data) == '7' ? 7 : 8;
    return s;
}

std::unique_ptr<serial::Port> ouvre_port_appareil(const QString& iniFile, const QString& section,
                                                  const Treglages_port& defauts, const QString& appareil,
                                                  QString* erreur_texte) {
    // One way out for each failure: the text goes to erreur_texte if the caller gave one,
    // otherwise into a message box. The null result tells the caller that no port is open.
    auto refuse = [&](const QString& chemin_port, const serial::OpenError& e) -> std::unique_ptr<serial::Port> {
        const QString t = message_ouverture_port(appareil, chemin_port, e);
        if (erreur_texte)
            *erreur_texte = t;
        else
            msg::show(msg::Icon::Warning, t);
        return nullptr;
    };
    const Treglages_port r = lit_reglages_port(iniFile, section, defauts);
    const QString nom = nom_peripherique_com(r.port);
    std::unique_ptr<serial::Port> port;
    serial::OpenError erreur;
    QString chemin;
    if (!nom.isEmpty()) {
        chemin = portnames::resolve(nom, iniFile);
        port = serial::open(chemin, &erreur);
    } else {
        erreur.text = QStringLiteral("numéro de port « %1 » invalide dans Orvel.ini").arg(r.port);
    }
    if (!port) return refuse(chemin, erreur);
    // The reader takes 12 and 24 besides what the dialog writes; 192 is
    // reserved to the dialog's test.
    const int code = r.vitesse.toInt();
    // A port that refuses the settings is not handed out: returning null here also releases it.
    if (!port->setLine(reglages_ligne(code == 192 ? 0 : code, r.parite, r.stop, r.data))) {
        serial::OpenError reglage;
        reglage.text = QStringLiteral("le port refuse le réglage de la ligne (vitesse, parité, bits de stop, bits de données)");
        return refuse(chemin, reglage);
    }
    // Comes after the settings, so bytes received under the former ones are not taken for frames.
    port->purge();
    port->setDtr(true);
    return port;
}

// appareil must bring its own separator, as in "ODOMETRE : ", because the text follows directly.
// An error without text gives the first line alone, whatever its code.
QString message_ouverture_port(const QString& appareil, const QString& chemin, const serial::OpenError& erreur) {
    QString t = "ERREUR " + appareil + "Ouverture port";
    if (erreur.text.isEmpty()) return t;
    if (chemin.isEmpty() && erreur.code == ENOENT)
        // No device behind the port's number: say so in words of the settings.
        t += QStringLiteral("\nAucun port série de ce numéro sur cet ordinateur : choisir le port dans "
                            "Saisies > Configuration ports SERIE ...");
    else
        t += "\n" + (chemin.isEmpty() ? QString() : chemin + " : ") + erreur.text;
    if (erreur.code == EACCES || erreur.code == EPERM)
        t += QStringLiteral("\nL'utilisateur doit faire partie du groupe dialout pour utiliser les ports série "
                            "(sudo adduser $USER dialout, puis fermer et rouvrir la session).");
    return t;
}

bool debut_feuille_metres(std::int64_t& metres) {
    // Sections count from 1, so the first one needs a vector of at least two. On false, metres is
    // left untouched.
    if (!feuille_chargee || nb_sections < 1 || feuille_sections.size() < 2) return false;
    // pk_debut is in km: 12.345 gives 12345.
    metres = num::Round(static_cast<double>(feuille_sections[1].pk_debut) * 1000.0);
    return true;
}

Tcomm_dm5e::~Tcomm_dm5e() = default;

void Tcomm_dm5e::ouvre_port() { ouvre_port(chemin_ini_produit()); }

// Starts afresh: count, offset, counters and pending commands are reset before the port is opened.
void Tcomm_dm5e::ouvre_port(const QString& iniFile) {
    vide_trame();
    trame[0] = '0';
    distance_courante = QStringLiteral("00000");
    longueur_trame = 0;
    sortie_pleine_signalee_ = false;
    reouvertures = 0;
    commandes_ecrites = 0;
    // -1 stands for no frame received yet; prend_octet puts the clock time here.
    instant_trame = -1;
    compte_trame = 0;
    recalage = 0;
    file_.clear();
    // Kept even if the opening below fails, so that rouvre_port can retry.
    ini_ = iniFile;
    port_ = ouvre_port_appareil(iniFile, "ODOMETRE", defauts_odometre(), "ODOMETRE : ");
    port_ouvert = port_ != nullptr;
}

// Unlike ouvre_port, this keeps the count, the distance and recalage, so a recording goes on from
// where it was. It gives false as long as ouvre_port has not named an ini file.
bool Tcomm_dm5e::rouvre_port() {
    if (port_ouvert) return true;
    if (ini_.isEmpty()) return false;
    // Never a box from here: the retries run under the recording's timer.
    QString raison;
    port_ = ouvre_port_appareil(ini_, "ODOMETRE", defauts_odometre(), "ODOMETRE : ", &raison);
    port_ouvert = port_ != nullptr;
    // A frame cut by the loss must not be completed by the first bytes after it.
    vide_trame();
    longueur_trame = 0;
    if (port_ouvert) ++reouvertures;
    return port_ouvert;
}

void Tcomm_dm5e::vide_trame() {
    for (char& c : trame) c = 0;
}

void Tcomm_dm5e::perte_liaison() {
    // Reported once: the port is closed, so later polls do nothing.
    port_.reset();
    port_ouvert = false;
    file_.clear();
    vide_trame();
    longueur_trame = 0;
    signale("ODOMETRE : liaison perdue, l'odomètre ne répond plus (câble débranché ?)");
}

// The first fault wins until it is collected, so a consequence does not hide its cause.
void Tcomm_dm5e::signale(const QString& defaut) {
    if (defaut_.isEmpty()) defaut_ = defaut;
}

// Reading empties the message, so each fault is reported once.
QString Tcomm_dm5e::defaut_a_signaler() { return std::exchange(defaut_, QString()); }

// Builds frames byte by byte; a frame may be spread over several reads. "A00123" becomes "000123",
// count 123; with a sheet starting at 12000 m and no offset the distance shown is "12123".
void Tcomm_dm5e::prend_octet(char c) {
    // These letters start a new frame even in the middle of one. The length test drops a full
    // frame that began with something other than A, and stops the index from going past the sixth
    // character.
    if (c == 'A' || c == 'B' || c == 'C' || c == 'E' || longueur_trame == 6) {
        vide_trame();
        longueur_trame = 0;
    }
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'E')) {
        trame[longueur_trame++] = c;
    } else {
        // Any other byte, such as a line end, discards what was gathered.
        vide_trame();
        longueur_trame = 0;
        return;
    }
    if (longueur_trame == 6 && trame[0] == 'A') {
        // The letter gives way to "0" so that the six characters read as one number.
        trame[0] = '0';
        // A letter such as D can sit inside a frame; the count and its time then stay as they
        // were.
        bool chiffres = true;
        for (int i = 1; i < 6; ++i) chiffres = chiffres && trame[i] >= '0' && trame[i] <= '9';
        if (chiffres) {
            const QString texte = QString::fromLatin1(trame, 6);
            compte_trame = texte.toLongLong();
            std::int64_t debut = 0;
            if (debut_feuille_metres(debut))
                distance_courante = QString::number(compte_trame + debut + recalage);
            else
                distance_courante = texte;
            instant_trame = clk::seconds();
        }
        vide_trame();
        longueur_trame = 0;
    }
}

void Tcomm_dm5e::traite_octets(const std::uint8_t* octets, int nombre) {
    for (int i = 0; i < nombre; ++i) prend_octet(static_cast<char>(octets[i]));
}

void Tcomm_dm5e::lit() {
    if (!port_ouvert || !port_) return;
    switch (serial::drain(*port_, [this](const std::uint8_t* o, int n) { traite_octets(o, n); })) {
    case serial::DrainResult::Gone: perte_liaison(); break;
    case serial::DrainResult::LineError:
        // After a line error bytes may be missing, so the partial frame goes too, or later digits
        // would complete it into a false count.
        purge();
        longueur_trame = 0;
        vide_trame();
        break;
    case serial::DrainResult::Read: break;
    }
}

void Tcomm_dm5e::ecrit_seul(const QByteArray& commande) {
    // Set before the write, as relance measures its waiting time from here.
    dernier_envoi_ = clk::seconds();
    if (!port_) return;
    // Counts attempts, including those the port turns down.
    ++commandes_ecrites;
    const serial::WriteResult r = port_->write(reinterpret_cast<const std::uint8_t*>(commande.constData()),
                                               static_cast<int>(commande.size()));
    // Reported once until ouvre_port clears the flag, since a full queue may last over many
    // commands.
    if (r == serial::WriteResult::Full && !sortie_pleine_signalee_) {
        sortie_pleine_signalee_ = true;
        signale("ODOMETRE : commande non envoyée, la file de sortie du port est pleine");
    } else if (r == serial::WriteResult::Failed) {
        perte_liaison();
    }
}

// Blocks the caller for the rest of kPauseCommande. relance calls ecrit_seul instead and lets its
// ticks do the waiting.
void Tcomm_dm5e::ecrit(const char* commande, int longueur) {
    const double debut = clk::seconds();
    ecrit_seul(QByteArray(commande, longueur));
    // The odometer needs this long to take a command, whatever the write gave.
    const double ecoule = clk::seconds() - debut;
    if (ecoule < kPauseCommande) clk::pause(kPauseCommande - ecoule);
}

void Tcomm_dm5e::envoie_commande(const QString& preset, std::uint8_t mode) {
    if (!port_ouvert) return;
    envoie_sequence(preset, mode);
    // Takes any fault already pending too, not just one from this sequence.
    const QString defaut = defaut_a_signaler();
    if (!defaut.isEmpty()) msg::show(msg::Icon::Warning, defaut);
}

// Call it on successive ticks until it returns true, which happens on the call that sends the
// preset. A further call after that starts the whole sequence again, because the queue is empty.
bool Tcomm_dm5e::relance(std::int64_t compte) {
    if (!port_ouvert) {
        file_.clear();
        return false;
    }
    // The empty entry marks the preset, whose value is filled in when its turn comes, so it
    // carries the count of that call and not of the first.
    if (file_.empty()) file_ = {"VISUEA", "COMPTA", "AVANTA", QByteArray()};
    // The device takes a command in kPauseCommande: the next one waits for
    // a later tick rather than holding this one.
    if (clk::seconds() - dernier_envoi_ < kPauseCommande) return false;
    // Copied before the erase, which destroys the queue's own entry.
    QByteArray commande = file_.front();
    file_.erase(file_.begin());
    const bool preset = commande.isEmpty();
    // The clamp keeps the preset to five digits: 120 gives "A00120", and a negative count gives
    // "A00000".
    if (preset) commande = commande_preset(QString::number(std::clamp<std::int64_t>(compte, 0, 99999)));
    ecrit_seul(commande);
    // Taken, the preset sets the count: the offset of a device followed from its own count goes with it.
    if (preset) recalage = 0;
    // port_ouvert is read again because a failed write has closed the port by now.
    return preset && port_ouvert;
}

// Mode 2 sends COMPTA and the preset, mode 1 STOPEA and the preset, any other mode STOPEA alone.
// The caller is held for three or four times kPauseCommande, and has to collect any fault itself.
void Tcomm_dm5e::envoie_sequence(const QString& preset, std::uint8_t mode) {
    // A sequence of the recording's own replaces a relaunch under way.
    file_.clear();
    if (mode == 1 || mode == 2) recalage = 0;
    ecrit("VISUEA", 6);
    ecrit(mode == 2 ? "COMPTA" : "STOPEA", 6);
    ecrit("AVANTA", 6);
    if (mode == 1 || mode == 2) {
        const QByteArray octets = commande_preset(preset);
        ecrit(octets.constData(), static_cast<int>(octets.size()));
    }
}

void Tcomm_dm5e::purge() {
    if (!port_ouvert || !port_) return;
    port_->purge();
    port_->setDtr(true);
    longueur_trame = 0;
}

// The last count and distance stay readable, and the ini file stays known for rouvre_port.
void Tcomm_dm5e::ferme_port() {
    port_.reset();
    port_ouvert = false;
    file_.clear();
}
