// The termios layer driven over real pseudo-terminals.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include "platform/serial_port.h"
#include "support/pty.h"

using testsupport::Pty;

namespace {

// One row of the table both parameterised tests run on: the settings handed in, then what the
// termios record must hold afterwards. odd counts only where parity is true, since PARODD has no
// meaning while PARENB is clear.
struct LineCase {
    const char* name;
    serial::LineSettings settings;
    speed_t speed;          // expected speed constant
    tcflag_t size;          // CS7 or CS8
    bool parity, odd, twoStops;
};

class LineSettingsTest : public ::testing::TestWithParam<LineCase> {};

// Works on a record in memory, with no device, so character size and parity can be checked here
// although a pseudo-terminal would not keep them.
TEST_P(LineSettingsTest, TermiosRecord) {
    const LineCase& c = GetParam();
    termios t{};
    t.c_iflag = ICRNL | IXON;
    t.c_lflag = ICANON | ECHO;
    // The starting speed has to be 38400: the keep_speed row asks for speed 0 and expects B38400
    // to be still there afterwards.
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    serial::applyLineSettings(t, c.settings);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity);
    if (c.parity) {
        EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    }
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
}

// What a pseudo-terminal keeps of them (speed and stop bits; it forces 8
// data bits and no parity), read back by the device side.
TEST_P(LineSettingsTest, LineReadBackFromTheTerminal) {
    const LineCase& c = GetParam();
    Pty pty;
    auto port = serial::openDevice(pty.name());
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setLine(c.settings));
    // Read through the Pty and not through the port, so the test sees what reached the terminal
    // and not what the port believes it set.
    const termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
    // Raw: no translation of line ends, no flow control, no line editing.
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
}

// Each row runs once in each TEST_P above. For b4800_7e2, the settings {4800, Even, 2, 7} must
// give B4800, CS7, PARENB set, PARODD clear and CSTOPB set. The lambda makes the row's name part
// of the test's name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineSettingsTest,
    ::testing::Values(
        LineCase{"b1200_8n1", {1200, serial::Parity::None, 1, 8}, B1200, CS8, false, false, false},
        LineCase{"b4800_7e2", {4800, serial::Parity::Even, 2, 7}, B4800, CS7, true, false, true},
        LineCase{"b9600_8o1", {9600, serial::Parity::Odd, 1, 8}, B9600, CS8, true, true, false},
        // Speed 0 keeps what the line had (the pseudo-terminal starts at 38400).
        LineCase{"keep_speed", {0, serial::Parity::None, 2, 8}, B38400, CS8, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SerialPort, BytesPassUnchangedBothWays) {
    Pty pty;
    auto port = serial::openDevice(pty.name());
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setLine({9600, serial::Parity::None, 1, 8}));
    // The length is given because the text holds a zero byte, where a plain C string would end: 3
    // letters, CR, LF, 0x11, 0x13, 0x00 and 0xFF make 9. CR would be changed by ICRNL, and 0x11
    // and 0x13 swallowed by IXON, if the line were not raw.
    const std::string in("$GP\r\n\x11\x13\x00\xff", 9);
    pty.deliver(in);
    EXPECT_EQ(port->status().waiting, 9);
    std::uint8_t buf[32];
    ASSERT_EQ(port->read(buf, 32), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 9), in);
    // Nothing waits: the read returns at once with nothing.
    EXPECT_EQ(port->read(buf, 32), 0);

    // Six letters with CR and LF make the 8 bytes written. With output processing on, the LF could
    // arrive as CR LF and the comparison would fail.
    const std::string out("AVANTA\r\n");
    EXPECT_EQ(port->write(reinterpret_cast<const std::uint8_t*>(out.data()), 8), serial::WriteResult::Done);
    EXPECT_EQ(pty.receive(), out);
}

TEST(SerialPort, PurgeDropsWaitingInput) {
    Pty pty;
    auto port = serial::openDevice(pty.name());
    ASSERT_TRUE(port);
    pty.deliver("A01234A01235");
    port->purge();
    EXPECT_EQ(port->status().waiting, 0);
}

// The first port must stay alive during the second open, since it is what holds the line. The
// exclusive mark belongs to the terminal and not to one descriptor, so the Pty's own descriptor
// can read it both while the port is open and after it is closed.
TEST(SerialPort, SecondOpenOfAHeldPortIsRefused) {
    Pty pty;
    auto first = serial::openDevice(pty.name());
    ASSERT_TRUE(first);
    serial::OpenError e;
    EXPECT_FALSE(serial::openDevice(pty.name(), &e));
    EXPECT_EQ(e.code, EBUSY);
    EXPECT_EQ(e.text, QStringLiteral("port déjà utilisé"));
    int exclusif = 0;
    ASSERT_EQ(::ioctl(pty.slave(), TIOCGEXCL, &exclusif), 0);
    EXPECT_EQ(exclusif, 1);
    // Closed, the line is nobody's: a pseudo-terminal outlives its user, and
    // one left exclusive would refuse every later open but root's.
    first.reset();
    ASSERT_EQ(::ioctl(pty.slave(), TIOCGEXCL, &exclusif), 0);
    EXPECT_EQ(exclusif, 0);
    EXPECT_TRUE(serial::openDevice(pty.name()));
}

// Two different failures: the first path does not exist, so opening it gives ENOENT; /dev/null
// does open but is no terminal, hence ENOTTY. For an empty name only the refusal is checked, not
// the code.
TEST(SerialPort, MissingDeviceAndNonTerminalAreRefused) {
    serial::OpenError e;
    EXPECT_FALSE(serial::openDevice("/nonexistent/ttyUSB9", &e));
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_FALSE(serial::openDevice("/dev/null", &e));
    EXPECT_EQ(e.code, ENOTTY);
    EXPECT_FALSE(serial::openDevice("", &e));
}

// The status is asked before and after, so that a port reporting a hang-up from the start would
// fail too. After it, the waiting count is a plain 0, not an error value.
TEST(SerialPort, UnpluggedDeviceIsReportedAsHangUp) {
    Pty pty;
    auto port = serial::openDevice(pty.name());
    ASSERT_TRUE(port);
    EXPECT_FALSE(port->status().hangUp);
    pty.unplug();
    const serial::LineStatus st = port->status();
    EXPECT_TRUE(st.hangUp);
    EXPECT_EQ(st.waiting, 0);
}

TEST(SerialPort, FullOutputQueueIsReportedNotWaitedFor) {
    Pty pty;
    auto port = serial::openDevice(pty.name());
    ASSERT_TRUE(port);
    // Nobody reads the device side: the queue fills and the write says so.
    std::string block(4096, 'x');
    serial::WriteResult r = serial::WriteResult::Done;
    // Stops at the first result other than Done. The limit of 256 blocks of 4096 bytes, 1 MiB in
    // all, ends the loop even if the queue never filled, and the check below then fails.
    for (int i = 0; i < 256 && r == serial::WriteResult::Done; ++i)
        r = port->write(reinterpret_cast<const std::uint8_t*>(block.data()), static_cast<int>(block.size()));
    EXPECT_EQ(r, serial::WriteResult::Full);
}

// Both directions are checked, so each listed speed must survive the round trip. A speed with no
// constant, such as 1234, gives 0.
TEST(SerialPort, SpeedTable) {
    struct { int baud; speed_t c; } cases[] = {{1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}};
    for (const auto& c : cases) {
        EXPECT_EQ(serial::speedConstantOf(c.baud), c.c);
        EXPECT_EQ(serial::baudOf(c.c), c.baud);
    }
    EXPECT_EQ(serial::speedConstantOf(1234), 0u);
}

// installOpener hands back the opener it replaces, which is kept so it can be put back. The lambda
// refers to the local calls, so it must not stay installed after this test ends.
TEST(SerialPort, InstalledOpenerStandsIn) {
    int calls = 0;
    auto previous = serial::installOpener([&](const QString& path, serial::OpenError*) -> std::unique_ptr<serial::Port> {
        ++calls;
        EXPECT_EQ(path, QStringLiteral("/dev/fake"));
        return nullptr;
    });
    EXPECT_FALSE(serial::open("/dev/fake"));
    EXPECT_EQ(calls, 1);
    serial::installOpener(previous);
    Pty pty;
    EXPECT_TRUE(serial::open(pty.name()));
    // Still 1: the second open went to the restored opener and reached the real pseudo-terminal.
    EXPECT_EQ(calls, 1);
}

} // namespace
