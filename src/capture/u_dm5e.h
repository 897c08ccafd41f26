#pragma once
// The odometer link: the "dm5e" counts the metres driven and sends them as
// six-byte frames "A" + five digits; it takes six-byte commands. The port
// settings come from Orvel.ini ([ODOMETRE]); the same opening rule serves the
// GPS receiver ([GPS]).
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/serial_port.h"

// Settings of one device's port as Orvel.ini gives them, with the device's
// defaults for missing keys.
struct Treglages_port {
    QString port;     // COM number as text
    QString vitesse;  // hundreds of baud: 12, 24, 48, 96
    QString parite;   // first character: n none, p even, else odd
    QString stop;     // first character: 1 one stop bit, else two
    QString data;     // first character: 7 seven data bits, else eight
};

// Reads the settings of section ("ODOMETRE" or "GPS") from iniFile.
Treglages_port lit_reglages_port(const QString& iniFile, const QString& section, const Treglages_port& defauts);
Treglages_port defauts_odometre();
Treglages_port defauts_gps();

// "COM3" below 10, "\\.\COM12" from 10 on; empty when the value is not a
// whole number.
QString nom_peripherique_com(const QString& valeur_port);
// Line settings of a speed code (12/24/48/96/192; any other keeps the
// present speed) and the parity, stop and data texts.
serial::LineSettings reglages_ligne(int code_vitesse, const QString& parite, const QString& stop, const QString& data);

// Opens the port of a device by the rule above: resolves the COM name
// through [PORTS] of iniFile, opens, sets the line, purges, raises DTR.
// On failure (the port does not open, or refuses the line settings) returns
// nullptr with message_ouverture_port: in *erreur when given (the retries
// of a lost link, which run under the recording's timer), else in a box.
std::unique_ptr<serial::Port> ouvre_port_appareil(const QString& iniFile, const QString& section,
                                                  const Treglages_port& defauts, const QString& appareil,
                                                  QString* erreur = nullptr);
// "ERREUR " + appareil + "Ouverture port", then the device and the reason in
// French; a refused access also names the dialout group the user needs.
QString message_ouverture_port(const QString& appareil, const QString& chemin, const serial::OpenError& erreur);

// The start of the loaded sheet in metres, Round(pk_debut of section 1 x 1000);
// false when no sheet is loaded.
bool debut_feuille_metres(std::int64_t& metres);

// Seconds the odometer is given after each command (a millionth of a day).
constexpr double kPauseCommande = 0.0864;

class Tcomm_dm5e {
public:
    Tcomm_dm5e() = default;
    virtual ~Tcomm_dm5e();
    Tcomm_dm5e(const Tcomm_dm5e&) = delete;
    Tcomm_dm5e& operator=(const Tcomm_dm5e&) = delete;

    // Opens the port with [ODOMETRE] of the program's Orvel.ini.
    void ouvre_port();
    // Same with the settings file given.
    void ouvre_port(const QString& iniFile);
    // A lost link opened again with the settings of the last ouvre_port,
    // without a box and without touching the distance: the odometer may have
    // counted on while its line was away, or lost its count with its power;
    // the recording tells which from what it sends next. True when the port
    // is open.
    bool rouvre_port();
    // ouvre_port was called: the device belongs to the capture mode, and a
    // port that is not open is a lost link.
    bool liaison_prevue() const { return !ini_.isEmpty(); }
    // Reads every waiting byte and takes each complete distance frame. A
    // device fault is recorded, never shown from here: the poll runs under the
    // recording's timer, and a message box would run the timer's next ticks
    // inside this one. Whoever polls tells it afterwards (defaut_a_signaler,
    // or Tsondage_appareils which does both).
    virtual void lit();
    // The fault recorded since the last call, in French; empty when none.
    QString defaut_a_signaler();
    // Sends the command sequence of mode 1 (sheet chosen), 2 (start and
    // after the save) or 3 (end); modes 1 and 2 end with the preset. A fault
    // met on the way is told once the sequence is over.
    void envoie_commande(const QString& preset, std::uint8_t mode);
    // The odometer came back without its count: the start sequence (mode 2)
    // sets it counting from `compte` metres, sent without holding the
    // recording's tick. Each call writes the next command of the sequence
    // once the pause of the one before has elapsed on the clock (the tick
    // calls again 200 ms later); the preset, last, takes the `compte` of the
    // call that writes it, so that it holds the road driven up to then. True
    // when this call wrote the preset. No box (it runs under the recording's
    // timer): a fault is kept for defaut_a_signaler.
    bool relance(std::int64_t compte);
    // Commands of a relaunch wait to be written.
    bool relance_en_cours() const { return !file_.empty(); }
    void purge();
    void ferme_port();

    // Handles the bytes as if they had come from the port (the frame
    // parser); lit() feeds the port's bytes through here.
    void traite_octets(const std::uint8_t* octets, int nombre);

    bool port_ouvert = false;
    char trame[7] = {};
    std::int32_t longueur_trame = 0;
    // How many times rouvre_port opened the lost port again.
    int reouvertures = 0;
    // Commands written since the port was opened.
    int commandes_ecrites = 0;
    // Clock time of the last distance frame taken; negative before the first.
    double instant_trame = -1;
    // The count of that frame: metres since the device's last preset.
    std::int64_t compte_trame = 0;
    // Metres added to the device's count while a sheet is loaded: an odometer
    // that lost its count and does not take a preset is followed from where
    // the operator took it up. Any preset sent clears it.
    std::int64_t recalage = 0;

private:
    // Writes a command, then waits the device's pause on the clock.
    void ecrit(const char* commande, int longueur);
    // Writes a command without waiting.
    void ecrit_seul(const QByteArray& commande);
    void perte_liaison();
    void vide_trame();
    void prend_octet(char c);

    void signale(const QString& defaut);
    void envoie_sequence(const QString& preset, std::uint8_t mode);

    std::unique_ptr<serial::Port> port_;
    // The relaunch's commands still to write; an empty one stands for the preset.
    std::vector<QByteArray> file_;
    // Clock time of the last command written.
    double dernier_envoi_ = -1e9;
    bool sortie_pleine_signalee_ = false;
    QString defaut_;
    QString ini_;
};
