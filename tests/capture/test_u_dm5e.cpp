// The odometer link against a small odometer simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/u_dm5e.h"
#include "capture/variables.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "support/pty.h"
#include "support/test_support.h"

using testsupport::Pty;

namespace {

// Orvel.ini pointing COM1 (and, for the naming case, COM12) at the pseudo-terminal.
QString iniFor(const testsupport::Scratch& dir, const QString& device, const QByteArray& odometre) {
    // The odometre text is pasted as it stands after the [ODOMETRE] header, so each key in it has
    // to bring its own line ending. An empty text leaves the section without keys, and the link
    // then opens with its defaults. COM1 and COM12 name the same device, so a case that selects
    // port 12 still reaches the one pseudo-terminal. The path of the written file is returned.
    return dir.write("Orvel.ini", "[PORTS]\r\nCOM1=" + device.toLocal8Bit() + "\r\nCOM12=" + device.toLocal8Bit() +
                                      "\r\n[ODOMETRE]\r\n" + odometre);
}

// Sections count from 1: the vector gets two entries and the start distance goes into entry 1,
// while nb_sections says 1 or 0. pk_debut is in kilometres, so 0.5 with a count of 1234 m shows
// 1734.
void chargeFeuille(bool chargee, float pk_debut = 0) {
    feuille_chargee = chargee;
    feuille_sections.assign(2, Tsection::nouvelle());
    feuille_sections[1].pk_debut = pk_debut;
    nb_sections = chargee ? 1 : 0;
}

// The sheet lives in globals shared by the tests. Clearing it in a destructor also covers a test
// that a failed ASSERT leaves early. It sets the "no sheet" state and does not bring back what was
// there before.
struct SheetReset {
    ~SheetReset() { chargeFeuille(false); }
};

// A line error cannot be made on a pseudo-terminal: a fake port reports it.
class FakePort : public serial::Port {
public:
    // The state stays with the test because the port itself is handed over to the link in a
    // unique_ptr. The test can therefore feed input and read counters while the link owns the
    // port, but it must keep the state alive longer than the link.
    struct State {
        std::string input;
        bool error = false;
        int purges = 0;
    };
    // With takesLine false the device opens but refuses its line settings, which is a different
    // failure from an opener that returns no port.
    explicit FakePort(State& s, bool takesLine = true) : s_(s), takesLine_(takesLine) {}
    bool setLine(const serial::LineSettings&) override { return takesLine_; }
    // The error flag is cleared as it is reported, so one error set by the test is seen by a
    // single status call. The input waiting at that moment is still counted in the same answer.
    serial::LineStatus status() override {
        serial::LineStatus st;
        st.lineError = s_.error;
        s_.error = false;
        st.waiting = static_cast<int>(s_.input.size());
        return st;
    }
    // Hands over at most max bytes and removes just those, so a reader with a small buffer finds
    // the rest at its next call.
    int read(std::uint8_t* b, int max) override {
        const int n = std::min<int>(max, static_cast<int>(s_.input.size()));
        std::memcpy(b, s_.input.data(), static_cast<size_t>(n));
        s_.input.erase(0, static_cast<size_t>(n));
        return n;
    }
    serial::WriteResult write(const std::uint8_t*, int) override { return serial::WriteResult::Done; }
    // Drops the waiting input, as flushing a real line does, and counts the call so a test can
    // tell a purge from an ordinary read.
    void purge() override {
        ++s_.purges;
        s_.input.clear();
    }
    void setDtr(bool) override {}

private:
    State& s_;
    bool takesLine_;
};

// ---- Frames ----

struct FrameCase {
    const char* name;
    std::vector<std::string> polls;   // bytes delivered before each poll
    bool sheet;
    float pk;
    const char* expected;
};

class OdometerFrames : public ::testing::TestWithParam<FrameCase> {};

// The link starts from "00000" on opening, so a case expecting that text shows that no complete
// frame was accepted. SheetReset comes first among the locals and is destroyed last, once the link
// is gone.
TEST_P(OdometerFrames, DistanceText) {
    const FrameCase& c = GetParam();
    SheetReset reset;
    chargeFeuille(c.sheet, c.pk);
    Pty pty;
    testsupport::Scratch dir;
    msg::Scripted messages;
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, pty.name(), ""));
    ASSERT_TRUE(odo.port_ouvert);
    EXPECT_EQ(distance_courante, "00000");
    for (const std::string& bytes : c.polls) {
        pty.deliver(bytes);
        // One call has to empty the line, even when it holds several frames or a piece of one. An
        // unfinished piece is kept by the link for the next poll, as the split cases show.
        odo.lit();
        EXPECT_EQ(pty.pending(), 0) << "a poll reads everything that waits";
    }
    EXPECT_EQ(distance_courante, c.expected);
    EXPECT_TRUE(messages.shown.empty());
}

// Without a sheet the count is shown on six digits: A01234 gives "001234". With a sheet starting
// at 0.5 km it is added to 500 and shown unpadded, "1734". Only a complete A frame changes the
// distance: in A1D345 the letter breaks the frame and the text stays "00000", and after A00010 a
// broken A0D020 leaves "000010". In B1234567A00005 the surplus digits do not spoil the A frame
// behind them.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdometerFrames,
    ::testing::Values(
        FrameCase{"plain", {"A01234"}, false, 0, "001234"},
        FrameCase{"from_sheet_start", {"A01234"}, true, 0.5f, "1734"},
        FrameCase{"sheet_at_zero", {"A00042"}, true, 0.0f, "42"},
        FrameCase{"b_restarts", {"A012B00123"}, false, 0, "00000"},
        FrameCase{"noise_clears", {"A01X234"}, false, 0, "00000"},
        FrameCase{"d_frame_dropped", {"D12345A54210"}, false, 0, "054210"},
        FrameCase{"split_over_polls", {"A01", "234"}, false, 0, "001234"},
        FrameCase{"split_each_byte", {"A", "0", "0", "9", "8", "7"}, false, 0, "000987"},
        FrameCase{"letter_inside", {"A1D345"}, false, 0, "00000"},
        FrameCase{"last_frame_wins", {"\r\nA00010C12A00020E"}, false, 0, "000020"},
        FrameCase{"later_bad_frame_keeps", {"A00010", "A0D020"}, false, 0, "000010"},
        FrameCase{"seventh_byte_restarts", {"B1234567A00005"}, false, 0, "000005"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Opening rule ----

struct OpenCase {
    const char* name;
    const char* keys;
    serial::LineSettings line;   // what the rule asks of the port
    speed_t speed;               // what the terminal then runs at
};

// Two settings are equal when these four fields are. The operator sits in this unnamed namespace
// and not in serial, so the lookup inside the templates of EXPECT_EQ would not find it;
// comparisons are written out in an EXPECT_TRUE.
bool operator==(const serial::LineSettings& a, const serial::LineSettings& b) {
    return a.baud == b.baud && a.parity == b.parity && a.stopBits == b.stopBits && a.dataBits == b.dataBits;
}

// A port that records the line it is given.
class RecordingPort : public serial::Port {
public:
    // The list belongs to the test and has to outlive the port, which the link owns. That is why
    // the tests declare it before the odometer.
    explicit RecordingPort(std::vector<serial::LineSettings>& lines) : lines_(lines) {}
    bool setLine(const serial::LineSettings& s) override {
        lines_.push_back(s);
        return true;
    }
    serial::LineStatus status() override { return {}; }
    int read(std::uint8_t*, int) override { return 0; }
    serial::WriteResult write(const std::uint8_t*, int) override { return serial::WriteResult::Done; }
    void purge() override {}
    void setDtr(bool) override {}

private:
    std::vector<serial::LineSettings>& lines_;
};

class OdometerOpening : public ::testing::TestWithParam<OpenCase> {};

// Replaces the opener to see the settings before a terminal driver can alter or ignore them. This
// is where parity and data size are checked; the test on the real terminal looks at speed and stop
// bits.
TEST_P(OdometerOpening, LineAskedOfThePort) {
    const OpenCase& c = GetParam();
    std::vector<serial::LineSettings> lines;
    QString opened;
    auto previous = serial::installOpener([&](const QString& path, serial::OpenError*) -> std::unique_ptr<serial::Port> {
        opened = path;
        return std::make_unique<RecordingPort>(lines);
    });
    testsupport::Scratch dir;
    msg::Scripted messages;
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, "/dev/ttyFAKE", c.keys));
    // The opener is put back before the assertions. A failed ASSERT returns from the test at once
    // and would otherwise leave installed a lambda holding references to locals that no longer
    // exist.
    serial::installOpener(previous);
    EXPECT_TRUE(odo.port_ouvert);
    EXPECT_EQ(opened, "/dev/ttyFAKE");
    // The settings must be applied in one call. The size is asserted before lines[0] is read,
    // since an empty list has no such element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0] == c.line) << "baud " << lines[0].baud << " parity " << int(lines[0].parity) << " stop "
                                    << lines[0].stopBits << " data " << lines[0].dataBits;
}

// The terminal starts at 38400, a speed that no accepted value of the key gives. Reading 38400
// back therefore means that the link left the speed alone, as it does for vitesse=19.
TEST_P(OdometerOpening, LineReadBackFromTheTerminal) {
    const OpenCase& c = GetParam();
    Pty pty;   // starts at 38400 baud
    testsupport::Scratch dir;
    msg::Scripted messages;
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, pty.name(), c.keys));
    ASSERT_TRUE(odo.port_ouvert);
    const termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.line.stopBits == 2);
}

using P = serial::Parity;
// The speed key is in hundreds of baud: 12 gives 1200 and 96 gives 9600. The value 19 gives 0,
// which asks the port to keep its speed. Parity p is even, while impair and a capital N both give
// odd. A stop value of 1.5 counts as one stop bit, and a data value other than 7, such as x, falls
// back to 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdometerOpening,
    ::testing::Values(
        OpenCase{"defaults", "", {9600, P::None, 1, 8}, B9600},
        OpenCase{"v12", "vitesse=12\r\n", {1200, P::None, 1, 8}, B1200},
        OpenCase{"v24", "vitesse=24\r\n", {2400, P::None, 1, 8}, B2400},
        OpenCase{"v48", "vitesse=48\r\n", {4800, P::None, 1, 8}, B4800},
        OpenCase{"v96", "vitesse=96\r\n", {9600, P::None, 1, 8}, B9600},
        OpenCase{"v19_keeps_speed", "vitesse=19\r\n", {0, P::None, 1, 8}, B38400},
        OpenCase{"parity_p_even", "parite=p\r\n", {9600, P::Even, 1, 8}, B9600},
        OpenCase{"parity_i_odd", "parite=impair\r\n", {9600, P::Odd, 1, 8}, B9600},
        OpenCase{"parity_upper_N_odd", "parite=N\r\n", {9600, P::Odd, 1, 8}, B9600},
        OpenCase{"stop_2", "stop=2\r\n", {9600, P::None, 2, 8}, B9600},
        OpenCase{"stop_1_5_one", "stop=1.5\r\n", {9600, P::None, 1, 8}, B9600},
        OpenCase{"data_7", "data=7\r\n", {9600, P::None, 1, 7}, B9600},
        OpenCase{"data_other_8", "data=x\r\n", {9600, P::None, 1, 8}, B9600},
        OpenCase{"port_12", "port=12\r\nvitesse=48\r\nstop=2\r\nparite=p\r\ndata=7\r\n", {4800, P::Even, 2, 7}, B4800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OdometerOpening, DeviceNames) {
    struct { const char* value; const char* name; } cases[] = {
        {"1", "COM1"}, {"3", "COM3"}, {"9", "COM9"}, {"10", "\\\\.\\COM10"}, {"12", "\\\\.\\COM12"}, {"abc", ""}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(nom_peripherique_com(c.value), QString(c.name)) << c.value;
}

// Covers two ways to fail: port 2 has a device path that does not exist, and "deux" is not a
// number at all. Both must give one box, and the calls made afterwards on the closed link must add
// no second one.
TEST(OdometerOpening, PortThatCannotOpenIsReportedAndEveryCallDoesNothing) {
    for (const char* keys : {"port=2\r\n", "port=deux\r\n"}) {
        testsupport::Scratch dir;
        const QString ini = dir.write("Orvel.ini", QByteArray("[PORTS]\r\nCOM2=/nonexistent/ttyUSB0\r\n[ODOMETRE]\r\n") + keys);
        msg::Scripted messages;
        clk::Fake clock;
        // A leftover value is planted so that the later "00000" can only come from ouvre_port,
        // which resets the distance even when the port does not open.
        distance_courante = "123";
        Tcomm_dm5e odo;
        odo.ouvre_port(ini);
        EXPECT_FALSE(odo.port_ouvert);
        ASSERT_EQ(messages.shown.size(), 1u) << keys;
        EXPECT_TRUE(messages.shown[0].text.startsWith("ERREUR ODOMETRE : Ouverture port\n")) << keys;
        EXPECT_TRUE(messages.shown[0].text.contains(QString(keys) == "port=2\r\n" ? "/nonexistent/ttyUSB0 : port inexistant"
                                                                               : "numéro de port « deux » invalide"))
            << messages.shown[0].text.toStdString();
        EXPECT_EQ(distance_courante, "00000");
        odo.lit();
        odo.envoie_commande("0", 1);
        odo.purge();
        // On a closed link envoie_commande returns without its pauses, so the caller is not held
        // up for a device that is not there.
        EXPECT_TRUE(clock.pauses.empty());
        EXPECT_EQ(messages.shown.size(), 1u);
        odo.ferme_port();
    }
}

// Why a port did not open reaches the user in French; a refused access names
// the group that gives it.
TEST(OdometerOpening, TheReasonOfAFailedOpenIsShown) {
    // reglage marks the case where the port opens but refuses the line settings; groupe says
    // whether the message has to name the dialout group. EACCES and EPERM both count as a refused
    // access.
    struct Cas { const char* nom; int code; const char* raison; bool reglage; bool groupe; };
    const Cas cas[] = {
        {"refused", EACCES, "accès refusé", false, true},
        {"not_permitted", EPERM, "accès refusé", false, true},
        {"busy", EBUSY, "port déjà utilisé", false, false},
        {"absent", ENOENT, "port inexistant", false, false},
        {"line_refused", 0, "refuse le réglage de la ligne", true, false},
    };
    for (const Cas& c : cas) {
        FakePort::State state;
        auto previous = serial::installOpener(
            [&](const QString&, serial::OpenError* e) -> std::unique_ptr<serial::Port> {
                // Here the error structure is left untouched, so the reason shown has to be worded
                // by the link itself and not taken from the opener.
                if (c.reglage) return std::make_unique<FakePort>(state, false);
                e->code = c.code;
                e->text = QString::fromUtf8(c.raison);
                return nullptr;
            });
        testsupport::Scratch dir;
        msg::Scripted messages;
        Tcomm_dm5e odo;
        odo.ouvre_port(iniFor(dir, "/dev/ttyUSB0", ""));
        // The lambda refers to the state and the case of this turn of the loop, so it is removed
        // before the turn ends and before an ASSERT can leave the test.
        serial::installOpener(previous);
        EXPECT_FALSE(odo.port_ouvert) << c.nom;
        ASSERT_EQ(messages.shown.size(), 1u) << c.nom;
        const QString t = messages.shown[0].text;
        EXPECT_TRUE(t.startsWith("ERREUR ODOMETRE : Ouverture port\n/dev/ttyUSB0 : ")) << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.raison))) << t.toStdString();
        EXPECT_EQ(t.contains("groupe dialout"), c.groupe) << t.toStdString();
    }
}

// A port number with no device behind it is said in words of the settings,
// never as "Ouverture port" followed by "port inexistant".
TEST(OdometerOpening, APortNumberWithoutDeviceIsSaidPlainly) {
    struct Cas { const char* appareil; QString chemin; int code; QString texte; QString attendu; };
    // An empty path with ENOENT is the port number without a device, and gets the sentence that
    // sends the user to the settings. With a path, the path and the reason are shown. An empty
    // path with code 0 shows the reason alone, so the code decides and not the empty path by
    // itself.
    const Cas cas[] = {
        {"GPS : ", "", ENOENT, "port inexistant",
         QString::fromUtf8("ERREUR GPS : Ouverture port\nAucun port série de ce numéro sur cet ordinateur : choisir le "
                           "port dans Saisies > Configuration ports SERIE ...")},
        {"ODOMETRE : ", "/dev/ttyS4", ENOENT, "port inexistant",
         "ERREUR ODOMETRE : Ouverture port\n/dev/ttyS4 : port inexistant"},
        {"GPS : ", "", 0, QString::fromUtf8("numéro de port « x » invalide dans Orvel.ini"),
         QString::fromUtf8("ERREUR GPS : Ouverture port\nnuméro de port « x » invalide dans Orvel.ini")},
    };
    for (const Cas& c : cas) {
        serial::OpenError e;
        e.code = c.code;
        e.text = c.texte;
        const QString t = message_ouverture_port(c.appareil, c.chemin, e);
        EXPECT_EQ(t, c.attendu);
        // The line break is turned into a space first, so that "Ouverture port" followed on the
        // next line by "port inexistant" is caught as well.
        EXPECT_FALSE(QString(t).replace('\n', ' ').contains("port port")) << t.toStdString();
    }
}

// ---- Commands ----

struct CommandCase {
    const char* name;
    const char* preset;
    int mode;
    const char* bytes;
};

class OdometerCommands : public ::testing::TestWithParam<CommandCase> {};

// The clock stands 50 ms before midnight and one pause lasts 86.4 ms, so the sequence would run
// past midnight. The pauses must keep their length there too. The fake clock records them, so the
// test does not wait.
TEST_P(OdometerCommands, BytesAndPauses) {
    const CommandCase& c = GetParam();
    Pty pty;
    testsupport::Scratch dir;
    msg::Scripted messages;
    clk::Fake clock;
    clock.setDate(QDateTime(QDate(2026, 6, 15), QTime(23, 59, 59, 950)));  // just before midnight
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, pty.name(), ""));
    ASSERT_TRUE(odo.port_ouvert);
    odo.envoie_commande(c.preset, static_cast<std::uint8_t>(c.mode));
    const std::string sent = pty.receive();
    EXPECT_EQ(sent, c.bytes);
    // The number of writes is derived from the length: commands have six bytes, so three make 18
    // and four make 24. The unpadded long preset gives 26 bytes and is still four writes, hence
    // the comparison with 24 and not a division. Each write has its pause, the last one included.
    const size_t writes = std::string(c.bytes).size() >= 24 ? 4 : 3;
    ASSERT_EQ(clock.pauses.size(), writes);
    for (double p : clock.pauses) EXPECT_DOUBLE_EQ(p, 0.0864);
}

// Mode 2 sends COMPTA where modes 1 and 3 send STOPEA, and mode 3 sends no preset. The preset is
// right-aligned on five characters with blanks turned into zeros: "1 2" becomes 00102 and a single
// blank 00000. A preset longer than five is sent whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, OdometerCommands,
    ::testing::Values(
        CommandCase{"mode1_preset12", "12", 1, "VISUEASTOPEAAVANTAA00012"},
        CommandCase{"mode2_blank", " ", 2, "VISUEACOMPTAAVANTAA00000"},
        CommandCase{"mode3_no_preset", " ", 3, "VISUEASTOPEAAVANTA"},
        CommandCase{"mode1_zero", "0", 1, "VISUEASTOPEAAVANTAA00000"},
        CommandCase{"blanks_become_zeros", "1 2", 2, "VISUEACOMPTAAVANTAA00102"},
        CommandCase{"long_preset_unpadded", "1234567", 1, "VISUEASTOPEAAVANTAA1234567"}),
    [](const auto& info) { return std::string(info.param.name); });

// An odometer opened on a pseudo-terminal, under a fake clock and scripted boxes.
class OdometerOpen : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests of this fixture
    // can count on an open port.
    void SetUp() override {
        odo.ouvre_port(iniFor(dir, pty.name(), ""));
        ASSERT_TRUE(odo.port_ouvert);
    }
    // The link is declared last: the terminal, the scripted boxes and the fake clock exist before
    // it is built and are destroyed after it.
    Pty pty;
    testsupport::Scratch dir;
    msg::Scripted messages;
    clk::Fake clock;
    Tcomm_dm5e odo;
};

// An odometer back without its count is set counting from a distance under
// the recording's timer without holding it: each call (one a tick) writes
// the next command of the start sequence once the pause of the one before
// has elapsed on the clock, and waits for nothing; the preset takes the
// count of the call that writes it. No box. A count followed from where the
// operator took it up holds until a preset is written; a sequence of the
// recording's own replaces a relaunch under way.
TEST_F(OdometerOpen, ARelaunchWritesOneCommandATickAndHoldsNoTick) {
    SheetReset reset;
    chargeFeuille(true, 0.5f);
    // recalage is added to the sheet start and the raw count: 500 + 100 + 10 shows 610, while
    // compte_trame keeps the bare 10 of the frame.
    odo.recalage = 100;
    pty.deliver("A00010");
    odo.lit();
    EXPECT_EQ(distance_courante, "610");
    EXPECT_EQ(odo.compte_trame, 10);
    struct Appel {
        double attente; // seconds on the clock before the call
        std::int64_t compte;
        const char* ecrit;
        bool preset;
    };
    // The second call comes 0.05 s after the first write, less than the 0.0864 s pause, and writes
    // nothing; 0.15 s later the pause is over and COMPTA goes out. The count 120000 does not fit
    // five digits and is written as A99999. The next call begins a second sequence, whose preset
    // takes 751, the count of that call, and not the 750 given before.
    const Appel appels[] = {{0, 700, "VISUEA", false},   {0.05, 702, "", false},     {0.15, 705, "COMPTA", false},
                            {0.2, 710, "AVANTA", false}, {0.2, 120000, "A99999", true}, {0.2, 750, "VISUEA", false},
                            {0.2, 750, "COMPTA", false}, {0.2, 750, "AVANTA", false}, {0.2, 751, "A00751", true}};
    for (const Appel& a : appels) {
        SCOPED_TRACE(a.ecrit);
        clock.advance(a.attente);
        EXPECT_EQ(odo.relance(a.compte), a.preset);
        EXPECT_EQ(pty.receive(*a.ecrit ? 200 : 50), a.ecrit);
        // The pointer comparison is 1 for the first four calls and 0 from the fifth on. The offset
        // is thus expected to stay at 100 until the first preset is written and to be 0 from then
        // on, also during the second sequence.
        EXPECT_EQ(odo.recalage, a.preset ? 0 : 100 * (&a < &appels[4]));
        EXPECT_EQ(odo.relance_en_cours(), !a.preset);
    }
    EXPECT_TRUE(clock.pauses.empty()) << "the tick is never held";
    EXPECT_TRUE(messages.shown.empty());
    pty.deliver("A00752");
    odo.lit();
    EXPECT_EQ(distance_courante, "1252");
    // The offset was cleared by the preset, so 752 showed as 500 + 752 = 1252. Set again, it
    // counts again: 500 + 100 + 753 = 1353.
    odo.recalage = 100;
    pty.deliver("A00753");
    odo.lit();
    EXPECT_EQ(distance_courante, "1353");

    clock.advance(0.2);
    odo.relance(800);
    EXPECT_EQ(pty.receive(), "VISUEA");
    // Mode 3 writes no preset, so the offset of 100 survives it, but it does end the relaunch that
    // had sent only its first command.
    odo.envoie_commande(" ", 3);
    EXPECT_EQ(pty.receive(), "VISUEASTOPEAAVANTA");
    EXPECT_FALSE(odo.relance_en_cours());
    EXPECT_EQ(odo.recalage, 100);
    clock.advance(0.2);
    odo.relance(800);
    EXPECT_EQ(pty.receive(), "VISUEA") << "the relaunch starts again from its first command";
    odo.ferme_port();
    EXPECT_FALSE(odo.relance(10));
    EXPECT_FALSE(odo.relance_en_cours());
    EXPECT_EQ(pty.receive(50), "");
}

// On the real clock the whole sequence takes at least its four pauses, and
// the device receives the four commands whole and in order.
TEST(OdometerCommands, RealSpacingOfCommands) {
    Pty pty;
    testsupport::Scratch dir;
    msg::Scripted messages;
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, pty.name(), ""));
    ASSERT_TRUE(odo.port_ouvert);

    using steady = std::chrono::steady_clock;
    std::vector<std::pair<steady::time_point, std::string>> commands;
    std::atomic<bool> stop{false};
    // The thread plays the device and cuts the byte stream into commands of six bytes, whatever
    // pieces the reads bring. The 5 ms poll limit lets it notice the stop flag on a silent line.
    // No fatal assertion may stand between here and the join: destroying a thread that was not
    // joined ends the whole program.
    std::thread simulator([&] {
        std::string pending;
        while (!stop) {
            pollfd p{pty.master(), POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0) continue;
            char buf[64];
            const ssize_t r = ::read(pty.master(), buf, sizeof buf);
            if (r <= 0) continue;
            const auto now = steady::now();
            for (ssize_t i = 0; i < r; ++i) {
                if (pending.empty()) commands.push_back({now, {}});
                pending += buf[i];
                commands.back().second += buf[i];
                if (pending.size() == 6) pending.clear();
            }
        }
    });
    const auto start = steady::now();
    odo.envoie_commande("250", 2);
    const auto end = steady::now();
    // Leaves the reader time to take the last bytes before it is told to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    // The command list has no lock. It may be read here only because the thread has ended.
    simulator.join();

    EXPECT_GE(std::chrono::duration<double>(end - start).count(), 4 * 0.0864);
    ASSERT_EQ(commands.size(), 4u);
    const char* expected[] = {"VISUEA", "COMPTA", "AVANTA", "A00250"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(commands[i].second, expected[i]);
    // The gap between two commands is checked on the recorded pauses above:
    // arrival stamps taken by a reader thread shrink or merge whenever that
    // thread is scheduled late, so on a busy machine they prove nothing.
}

// ---- Failures ----

TEST(OdometerFailures, UnpluggedDeviceReportedOnce) {
    Pty pty;
    testsupport::Scratch dir;
    msg::Scripted messages;
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, pty.name(), ""));
    ASSERT_TRUE(odo.port_ouvert);
    pty.deliver("A00100");
    odo.lit();
    EXPECT_EQ(distance_courante, "000100");
    pty.unplug();
    odo.lit();
    // Recorded by the poll, told by whoever polls, after it.
    EXPECT_TRUE(messages.shown.empty());
    // A second poll after the loss must not record the fault again: the text is handed out once,
    // and the next request gets an empty one. The last distance stays on display.
    odo.lit();
    EXPECT_FALSE(odo.port_ouvert);
    EXPECT_TRUE(odo.defaut_a_signaler().contains("ODOMETRE : liaison perdue"));
    EXPECT_TRUE(odo.defaut_a_signaler().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(distance_courante, "000100");
}

TEST_F(OdometerOpen, FullOutputQueueReportedOnceAndPausesKept) {
    // Fill the line's output queue from our side of it: nobody plays the device.
    // The terminal layer moves queued bytes on to the device side a moment
    // later, making room again: fill until the queue stays full.
    const std::string block(4096, 'x');
    bool full = false;
    // One accepted block in a round means that the queue had made room, so the loop goes on. The
    // first round cannot end it, because the move to the device side needs the 20 ms wait to show.
    // After 200 rounds, about 4 s, the test gives up.
    for (int round = 0; round < 200 && !full; ++round) {
        int accepted = 0;
        while (::write(pty.slave(), block.data(), block.size()) > 0) ++accepted;
        ASSERT_EQ(errno, EAGAIN);
        if (round > 0 && accepted == 0) full = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(full);
    // Two sequences of four writes give eight pauses although the queue is full, and a single box
    // for the eight refused writes. A full queue does not close the port.
    odo.envoie_commande("0", 1);
    odo.envoie_commande("0", 2);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.saw("file de sortie"));
    EXPECT_EQ(clock.pauses.size(), 8u);
    EXPECT_TRUE(odo.port_ouvert);
}


TEST(OdometerFailures, LineErrorDropsFrameAndWaitingBytes) {
    FakePort::State state;
    auto previous = serial::installOpener([&](const QString&, serial::OpenError*) -> std::unique_ptr<serial::Port> {
        return std::make_unique<FakePort>(state);
    });
    testsupport::Scratch dir;
    msg::Scripted messages;
    Tcomm_dm5e odo;
    odo.ouvre_port(iniFor(dir, "/dev/fake", ""));
    ASSERT_TRUE(odo.port_ouvert);
    // Opening may purge the line too, so purges are counted from this point.
    const int purgesAtOpen = state.purges;
    state.input = "A001";
    odo.lit();
    EXPECT_EQ(odo.longueur_trame, 4);
    // Without the error, "23" would complete A00123 and A00077 would follow. Both must be lost:
    // the frame begun earlier is forgotten and the waiting bytes are purged. Afterwards "45" has
    // no frame to join, and only A00078 is read.
    state.input = "23A00077";
    state.error = true;
    odo.lit();
    EXPECT_EQ(state.purges, purgesAtOpen + 1);
    EXPECT_EQ(odo.longueur_trame, 0);
    EXPECT_EQ(distance_courante, "00000");
    // The frame begun before the error does not complete with later digits.
    state.input = "45A00078";
    odo.lit();
    EXPECT_EQ(distance_courante, "000078");
    EXPECT_TRUE(messages.shown.empty());
    serial::installOpener(previous);
}

} // namespace
