// Serial-port settings: the lists read from and written to Orvel.ini, the
// test of one port and the scan of COM1..COM20 over pseudo-terminals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>

#include "capture/d_com.h"
#include "capture/u_com.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/port_names.h"
#include "support/pty.h"
#include "support/test_support.h"

using testsupport::Pty;

namespace {

// [PORTS] naming every COM port, so that no real device of the machine
// takes part: the given ones, the others missing.
QByteArray portsSection(const std::map<int, QString>& devices) {
    // Callers key the map by real COM number, 1 to 20, whereas Tchoix_port holds list indexes
    // counted from 0. COM12 is therefore key 12 here and port 11 in a choice.
    QByteArray s = "[PORTS]\r\n";
    for (int n = 1; n <= 20; ++n) {
        const auto it = devices.find(n);
        s += "COM" + QByteArray::number(n) + "=" +
             (it != devices.end() ? it->second.toLocal8Bit() : "/nonexistent/ttyS" + QByteArray::number(n)) + "\r\n";
    }
    return s;
}

TEST(PortSettings, ChoicesReadFromIni) {
    // The expected values are list indexes, not the settings themselves: port=12 gives 11,
    // vitesse=96 gives 1, data=7 gives 0.
    struct Case { const char* name; const char* gps; Tchoix_port expected; };
    // An absent key takes its default, while a key whose value is not in the list gives -1, an
    // empty selection. In the last case vitesse is absent and stays at 0 while the four unknown
    // values all become -1.
    const Case cases[] = {
        {"defaults", "", {4, 0, 2, 1, 1}},
        {"all_set", "port=12\r\nvitesse=96\r\nparite=impair\r\ndata=7\r\nstop=1\r\n", {11, 1, 1, 0, 0}},
        {"speed_12_selects_none", "vitesse=12\r\n", {4, -1, 2, 1, 1}},
        {"unknown_values", "port=25\r\nparite=x\r\ndata=9\r\nstop=3\r\n", {-1, 0, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        testsupport::Scratch dir;
        const QString ini = dir.write("Orvel.ini", QByteArray("[GPS]\r\n") + c.gps);
        const Tchoix_port r = lit_choix_port(ini, true);
        EXPECT_EQ(r.port, c.expected.port) << c.name;
        EXPECT_EQ(r.vitesse, c.expected.vitesse) << c.name;
        EXPECT_EQ(r.parite, c.expected.parite) << c.name;
        EXPECT_EQ(r.data, c.expected.data) << c.name;
        EXPECT_EQ(r.stop, c.expected.stop) << c.name;
    }
    testsupport::Scratch dir;
    // With false the odometer's settings are read, and a missing file yields its own defaults:
    // COM1, second speed, one stop bit, where the GPS starts on COM5 with stop index 1.
    const Tchoix_port odo = lit_choix_port(dir.file("missing.ini"), false);
    EXPECT_EQ(odo.port, 0);
    EXPECT_EQ(odo.vitesse, 1);
    EXPECT_EQ(odo.stop, 0);
}

TEST(PortSettings, EachListWritesItsKey) {
    // Tags 1 to 5 are the odometer's lists and 6 to 10 the GPS's, both in the order port, vitesse,
    // parite, data, stop. The number written is the setting itself, so index 11 of a port list is
    // stored as 12.
    struct Case { int tag; int index; const char* section; const char* key; const char* value; };
    const Case cases[] = {
        {1, 11, "ODOMETRE", "port", "12"}, {2, 0, "ODOMETRE", "vitesse", "48"}, {3, 0, "ODOMETRE", "parite", "p"},
        {4, 0, "ODOMETRE", "data", "7"},   {5, 1, "ODOMETRE", "stop", "2"},     {6, 0, "GPS", "port", "1"},
        {7, 1, "GPS", "vitesse", "96"},    {8, 2, "GPS", "parite", "n"},        {8, 1, "GPS", "parite", "i"},
        {9, 1, "GPS", "data", "8"},        {10, 0, "GPS", "stop", "1"},
    };
    for (const Case& c : cases) {
        testsupport::Scratch dir;
        const QString ini = dir.write("Orvel.ini", "; réglages\r\n[GPS]\r\nport=5\r\n");
        ASSERT_TRUE(ecrit_choix_port(ini, c.tag, c.index));
        // The fallback "?" matches no expected value, so a key that was never written fails the
        // check.
        EXPECT_EQ(ini::readString(ini, c.section, c.key, "?"), c.value) << c.tag << " " << c.index;
    }
    testsupport::Scratch dir;
    // A tag past the tenth list is refused, and so is an index past the end of a list: speeds have
    // only 0 (48) and 1 (96).
    EXPECT_FALSE(ecrit_choix_port(dir.file("o.ini"), 11, 0));
    EXPECT_FALSE(ecrit_choix_port(dir.file("o.ini"), 2, 2));
}

TEST(PortSettingsDialog, ShowsAndWritesSettings) {
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", "[GPS]\r\nvitesse=12\r\nport=3\r\n[ODOMETRE]\r\nparite=p\r\n");
    msg::Scripted messages;
    TDialogue_ports_serie d(nullptr, ini);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuration Communication Série"));
    EXPECT_EQ(d.Combo_gps_vitesse->currentIndex(), -1);
    EXPECT_EQ(d.Combo_gps_port->currentText(), "C0M3");
    EXPECT_EQ(d.Combo_dm5E_parite->currentText(), "Pair");
    EXPECT_EQ(d.Combo_dm5E_port->count(), 20);
    // Showing the file's values wrote nothing back.
    EXPECT_EQ(ini::readString(ini, "ODOMETRE", "port", "absent"), "absent");
    // Each change of selection is written at once, with no validation step; the reads below find
    // the new values while the dialog is still open.
    d.Combo_dm5E_port->setCurrentIndex(11);
    d.Combo_gps_vitesse->setCurrentIndex(1);
    d.Combo_gps_parite->setCurrentIndex(0);
    EXPECT_EQ(ini::readString(ini, "GPS", "parite", ""), "p");
    // A second choice in the same list must replace the first: p, checked just above, becomes n.
    d.Combo_gps_parite->setCurrentIndex(2);
    EXPECT_EQ(ini::readString(ini, "ODOMETRE", "port", ""), "12");
    EXPECT_EQ(ini::readString(ini, "GPS", "vitesse", ""), "96");
    EXPECT_EQ(ini::readString(ini, "GPS", "parite", ""), "n");
    EXPECT_TRUE(messages.shown.empty());
}

// Longer than what a test or a scan shows, so that truncation is visible: three whole alphabets
// and 22 letters more.
const std::string kHundred = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}();

TEST(PortTest, ShowsWhatThePortSends) {
    Pty pty;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", portsSection({{12, pty.name()}}));
    pty.deliver(kHundred);
    Tchoix_port c{11, 1, 2, 1, 0};
    const QString line = teste_port(ini, c, 0);
    ASSERT_EQ(line.size(), 51);
    // The 51 characters include the port's name: the prefix takes 11, which leaves 40 for the
    // data, A to Z then A to N. The other 60 must be gone from the line afterwards.
    EXPECT_EQ(line, "\\\\.\\COM12: " + QString::fromStdString(kHundred.substr(0, 51 - 11)));
    // The test purges what it left.
    EXPECT_EQ(pty.pending(), 0);
}

// A port that does not open says why; one that opens and stays silent says
// that too, so that neither is left as a bare name.
TEST(PortTest, SaysWhyNothingCameIn) {
    Pty silencieux;
    testsupport::Scratch dir;
    // An ordinary file given as COM4's device: the path exists, so the refusal must come from its
    // not being a serial port.
    const QString fichier = dir.write("pas_un_port", "x");
    QByteArray ports = portsSection({{2, silencieux.name()}, {4, fichier}});
    // COM20 loses its entry, so its lookup falls back on the machine's own devices and the message
    // names no path.
    ports.replace("COM20=/nonexistent/ttyS20\r\n", "");
    const QString ini = dir.write("Orvel.ini", ports);
    struct Cas { int port; QString attendu; };
    // Ports are indexes here, so 2 is COM3, 3 is COM4 and 1 is COM2.
    const Cas cas[] = {
        {2, QString::fromUtf8("COM3: ce port n'existe pas (/nonexistent/ttyS3)")},
        {3, QString::fromUtf8("COM4: ouverture impossible (%1 : ce n'est pas un port série)").arg(fichier)},
        {1, QString::fromUtf8("COM2: \nPort ouvert, rien reçu")},
    };
    for (const Cas& c : cas) EXPECT_EQ(teste_port(ini, Tchoix_port{c.port, 1, 2, 1, 0}, 0), c.attendu) << c.port;
    // A number with no device of the machine behind it.
    if (portnames::serialDevices().size() < 20) {
        EXPECT_EQ(teste_port(ini, Tchoix_port{19, 1, 2, 1, 0}, 0),
                  QString::fromUtf8("\\\\.\\COM20: ce port n'existe pas sur cet ordinateur"));
    }
}

TEST(PortScan, ListsValidAndInvalidPorts) {
    Pty talking, silent;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", portsSection({{2, talking.name()}, {11, silent.name()}}));
    // Only COM2 receives bytes. COM11 opens but stays silent, which separates a valid port from a
    // connected one.
    talking.deliver(kHundred);
    const Tresultat_scan r = scanne_ports(ini, 0);
    ASSERT_EQ(r.lignes.size(), 20);
    // Line n-1 describes COMn. The trailing spaces belong to the text, and COM10 and COM11 carry
    // the device prefix that COM1 and COM2 lack.
    EXPECT_EQ(r.lignes[0], "COM1: Invalide  ");
    EXPECT_EQ(r.lignes[1], "COM2: VALIDE   BRANCHE");
    EXPECT_EQ(r.lignes[9], "\\\\.\\COM10: Invalide  ");
    EXPECT_EQ(r.lignes[10], QStringLiteral("\\\\.\\COM11: VALIDE   Non Branché"));
    EXPECT_EQ(r.ports_ouverts, 2);
    // The scan keeps the first 26 bytes heard, one alphabet out of the hundred.
    EXPECT_EQ(r.phrase, QString::fromStdString(kHundred.substr(0, 26)));
    // The scan leaves the line empty behind it and the settings alone.
    EXPECT_EQ(talking.pending(), 0);
    EXPECT_EQ(ini::keys(ini, "ODOMETRE"), QStringList());
}

TEST(PortScan, DialogReportsFewerThanTwoPorts) {
    Pty only;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", portsSection({{4, only.name()}}));
    only.deliver("$GPGGA,1");
    msg::Scripted messages;
    TDialogue_ports_serie d(nullptr, ini);
    d.pause_sondage = 0;
    // The scan runs to its end inside this call, so the memos and the message can be checked
    // straight after.
    d.bouton_testsClick();
    const QStringList lines = d.Memo_config_possibles->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[3], "COM4: VALIDE   BRANCHE");
    EXPECT_EQ(lines[4], "COM5: Invalide  ");
    EXPECT_EQ(d.Memo_phrase->toPlainText(), "$GPGGA,1");
    // One open port is too few for a GPS and an odometer together, hence this single message.
    EXPECT_EQ(messages.texts(), QStringList{"Saisie embarquée avec GPS et ODOMETRE impossible"});
}

TEST(PortScan, DialogTestButtonFillsPhrase) {
    Pty gps;
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", portsSection({{5, gps.name()}}) + "[GPS]\r\nport=5\r\n");
    gps.deliver("$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n");
    msg::Scripted messages;
    TDialogue_ports_serie d(nullptr, ini);
    d.pause_sondage = 0;
    // The argument 2 tests the GPS port, whose number comes from the [GPS] section of the file:
    // port=5, so COM5.
    d.TEST_COM(2);
    // The shorter prefix, 6 characters, leaves 45 for the sentence, which is cut after the fix
    // quality.
    EXPECT_EQ(d.Memo_phrase->toPlainText().toStdString(), "COM5: $GPGGA,092750.000,5321.6802,N,00630.3372,W,1,");  // 51 characters
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
