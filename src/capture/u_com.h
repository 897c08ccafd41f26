#pragma once
// What the serial-port settings dialog does, without the window: the choice
// of each list read from and written to Orvel.ini, the test of one port and
// the scan of COM1..COM20.
#include <QString>
#include <QStringList>
#include <functional>

// Item indexes of the five lists of one device; -1 selects nothing.
struct Tchoix_port {
    int port = -1;     // "C0M1".."C0M20"
    int vitesse = -1;  // "4800", "9600"
    int parite = -1;   // "Pair", "Impair", "Aucun"
    int data = -1;     // "7", "8"
    int stop = -1;     // "1", "2"
};

// The lists' choices from [ODOMETRE] (gps false) or [GPS] of iniFile.
Tchoix_port lit_choix_port(const QString& iniFile, bool gps);
// Writes the key of the list with this Tag (1..5 odometer, 6..10 GPS) for
// the item chosen. False when the Tag or the item is unknown or the file
// cannot be written.
bool ecrit_choix_port(const QString& iniFile, int tag, int index);

// Polls of the input count before a port is taken as silent, and the wait
// between two polls (seconds; taken sixteen polls at a time, since the
// system sleeps no shorter than some tens of microseconds; tests give 0).
constexpr int kSondagesPort = 150001;
constexpr double kPauseSondage = 10e-6;

// Test of one device's port with the choices shown: the first line of what
// the port sent, the device name and ": " first, filled until it passes 50
// characters or the waiting bytes are read. A port that does not open
// gives the name, ": " and why (the port does not exist, or the system's
// reason); one that opens but sends nothing gets a second line saying so.
QString teste_port(const QString& iniFile, const Tchoix_port& choix, double pauseSondage = kPauseSondage);

struct Tresultat_scan {
    QStringList lignes;     // 20 lines, "COMn: VALIDE   BRANCHE" ...
    QString phrase;         // what the connected ports sent, 26 bytes at most each
    int ports_ouverts = 0;
};
// Scans COM1..COM20; apres_port is called after each port (the dialog
// repaints there).
Tresultat_scan scanne_ports(const QString& iniFile, double pauseSondage = kPauseSondage,
                            const std::function<void(const Tresultat_scan&)>& apres_port = {});
// Shown when fewer than two ports open.
inline const QString kScanInsuffisant = QStringLiteral("Saisie embarquée avec GPS et ODOMETRE impossible");
