// COM names resolved through [PORTS] and the serial devices of a machine.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/port_names.h"
#include "support/test_support.h"

namespace {

TEST(PortNames, ComNumber) {
    struct { const char* name; int n; } cases[] = {
        {"COM1", 1}, {"com3", 3}, {"COM20", 20}, {"\\\\.\\COM12", 12}, {" COM4 ", 4},
        {"COM", 0}, {"COMx", 0}, {"LPT1", 0}, {"/dev/ttyS0", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(portnames::comNumber(c.name), c.n) << c.name;
}

// A /dev of our own: by-id links first, a device reached twice counted
// once, numbers in numeric order, other names ignored.
class FakeDev : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS", "ttySX", "tty0", "null"})
            ASSERT_TRUE(testsupport::writeAll(dev.file(n), QByteArray()));
        ASSERT_TRUE(QDir(dev.path()).mkpath("serial/by-id"));
        ASSERT_TRUE(QFile::link(dev.file("ttyUSB1"), dev.file("serial/by-id/usb-Prolific_GPS-if00")));
    }
    testsupport::Scratch dev;
};

TEST_F(FakeDev, StableOrder) {
    const QStringList expected{
        dev.file("serial/by-id/usb-Prolific_GPS-if00"), dev.file("ttyUSB0"), dev.file("ttyACM0"),
        dev.file("ttyS0"), dev.file("ttyS1"), dev.file("ttyS2"), dev.file("ttyS10"),
    };
    EXPECT_EQ(portnames::serialDevices(dev.path()), expected);
}

TEST_F(FakeDev, ResolveThroughPortsThenByOrder) {
    testsupport::Scratch prog;
    const QString ini = prog.write("Orvel.ini", "[ODOMETRE]\r\nport=3\r\n[ports]\r\ncom3=/dev/pts/7\r\nCOM12=/dev/ttyUSB5\r\n");
    struct { const char* name; QString expected; } cases[] = {
        {"COM3", "/dev/pts/7"},                           // [PORTS], keys without regard to case
        {"\\\\.\\COM12", "/dev/ttyUSB5"},
        {"COM1", dev.file("serial/by-id/usb-Prolific_GPS-if00")},
        {"COM2", dev.file("ttyUSB0")},
        {"COM7", dev.file("ttyS10")},
        {"COM8", QString()},                               // no eighth device
        {"LPT1", QString()},
    };
    for (const auto& c : cases) EXPECT_EQ(portnames::resolve(c.name, ini, dev.path()), c.expected) << c.name;
    // Without a settings file only the machine's order counts.
    EXPECT_EQ(portnames::resolve("COM3", QString(), dev.path()), dev.file("ttyACM0"));
}

} // namespace
