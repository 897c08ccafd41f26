// The GPS receiver link: GGA sentences over a pseudo-terminal, the track,
// the 17-byte point and the trace files, and recorded logs of real
// receivers replayed at arbitrary byte boundaries.
#include <gtest/gtest.h>

#include <limits>
#include <sys/resource.h>
#include <csignal>

#include <GeographicLib/UTMUPS.hpp>
#include <QFile>
#include <cmath>
#include <random>

#include "capture/u_gps.h"
#include "capture/variables.h"
#include "core/variables.h"
#include "platform/messages.h"
#include "support/pty.h"
#include "support/test_support.h"

using testsupport::Pty;

namespace {

// UTM of a position by GeographicLib, the northing negated in the south.
struct Utm {
    long x, y;
};
// STANDARD lets the library choose the zone from the position. Coordinates are rounded to the
// metre, so the tests compare with a tolerance of 1 where the link may round the other way.
Utm reference(double lat, double lon) {
    int zone = 0;
    bool northp = true;
    double x = 0, y = 0;
    GeographicLib::UTMUPS::Forward(lat, lon, zone, northp, x, y, GeographicLib::UTMUPS::STANDARD);
    return {std::lround(x), std::lround(northp ? y : -y)};
}

// The shared capture state as a fresh program has it.
void resetCapture() {
    x_gps = y_gps = altitude_gps = 0;
    enregistrement_gps = false;
    distance_gps = 0;
    x_gps_precedent = y_gps_precedent = 0;
    texte_distance_gps.clear();
    distance_courante = "00000";
    mode_gps_odometre = mode_gps_seul = mode_odometre_seul = mode_consultation = false;
    mode_manuel = true;
    feuille_chargee = false;
    nb_sections = 0;
    feuille_sections.clear();
}

// A GPS on a pseudo-terminal, its port opened through [PORTS] of a scratch Orvel.ini.
class GpsOnPty : public ::testing::Test {
protected:
    // The file has no section for the receiver, so the link falls back on its own defaults, COM5
    // among them. Globals are reset before the port opens, because opening works on some of them.
    void SetUp() override {
        resetCapture();
        ini = dir.write("Orvel.ini", "[PORTS]\r\nCOM5=" + pty.name().toLocal8Bit() + "\r\n");
        gps.ouvre_port(ini);
        ASSERT_TRUE(gps.port_ouvert);
    }
    void TearDown() override { resetCapture(); }
    // Delivers the bytes and polls once. The line must be empty afterwards, whether the bytes held
    // a whole sentence, several or a fragment.
    void poll(std::string_view bytes) {
        pty.deliver(bytes);
        gps.lit();
        EXPECT_EQ(pty.pending(), 0);
    }
    // Sets up by hand the state of a recording that has just begun: one point in the track, at the
    // start distance. The purge comes first so that bytes received before the start do not reach
    // the track. A first fix at that same distance fills point 1 and adds no point.
    void startRecording(float startDistance) {
        gps.purge();
        gps.nb_points = 1;
        enregistrement_gps = true;
        gps.point_courant.distance = startDistance;
    }
    // The link comes last so that it is destroyed before the terminal and the scripted boxes it
    // works with.
    Pty pty;
    testsupport::Scratch dir;
    QString ini;
    msg::Scripted messages;
    tcomm_gps gps;
};

// The checksum covers the characters between the dollar sign and the star, so a change to this
// sentence needs a new one. The case bad_checksum_drops relies on this: it alters one latitude
// digit and keeps 76.
const char* kDublin = "$GPGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n";

// With no keys to read, the line runs at 4800 baud with two stop bits, unlike the odometer link,
// whose defaults are 9600 and one.
TEST_F(GpsOnPty, OpensWithGpsDefaults) {
    const termios t = pty.settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(gps.texte_altitude_precedente, "0");
    EXPECT_FALSE(enregistrement_gps);
    EXPECT_TRUE(messages.shown.empty());
}

// Angles arrive as degrees and minutes run together: 5321.6802 is 53 + 21.6802 / 60 = 53.36134,
// and 00630.3372 W is -6.50562. The altitude text stays as received, while altitude_gps is
// rounded, 61.7 giving 62. The raw angle texts are kept beside the numbers.
TEST_F(GpsOnPty, ReferenceSentence) {
    poll(kDublin);
    EXPECT_NEAR(gps.latitude, 53.0 + 21.6802 / 60.0, 1e-9);
    EXPECT_NEAR(gps.latitude, 53.36134, 1e-5);
    EXPECT_NEAR(gps.longitude, -6.50562, 1e-5);
    EXPECT_EQ(gps.qualite, "1");
    EXPECT_EQ(gps.satellites, "8");
    EXPECT_EQ(gps.hdop, "1.03");
    EXPECT_EQ(gps.altitude, "61.7");
    EXPECT_EQ(altitude_gps, 62);
    EXPECT_EQ(gps.texte_latitude, "5321.6802");
    EXPECT_EQ(gps.texte_longitude, "00630.3372");
    const Utm u = reference(gps.latitude, gps.longitude);
    EXPECT_NEAR(x_gps, u.x, 1);
    EXPECT_NEAR(y_gps, u.y, 1);
}

// Each case: what arrives after the reference fix, and whether it moves the
// position or changes the values shown.
struct SentenceCase {
    const char* name;
    std::vector<std::string> polls;
    bool moves;           // x_gps changes
    const char* qualite;  // fix quality shown afterwards
    const char* altitude; // altitude text afterwards
};

class GgaSentences : public GpsOnPty, public ::testing::WithParamInterface<SentenceCase> {};

// The reference fix gives each case known values to lose or keep. A refused sentence must leave
// position, quality and altitude together as they were, with no field taken from it before the
// fault was found.
TEST_P(GgaSentences, AfterReferenceFix) {
    const SentenceCase& c = GetParam();
    poll(kDublin);
    const std::int32_t x0 = x_gps, y0 = y_gps;
    for (const std::string& p : c.polls) poll(p);
    EXPECT_EQ(x_gps != x0 || y_gps != y0, c.moves);
    EXPECT_EQ(gps.qualite, c.qualite);
    EXPECT_EQ(gps.altitude, c.altitude);
}

// Most refused cases carry latitude 5322 and altitude 40.0, so a sentence accepted by mistake
// shows up in both. gngga_checksum_ok is accepted but repeats the same position, hence no move.
// Quality 0 updates the quality shown and keeps the position and the altitude. A missing checksum
// is accepted, a wrong or one-digit checksum is not. An empty altitude keeps the previous 61.7.
INSTANTIATE_TEST_SUITE_P(
    Cases, GgaSentences,
    ::testing::Values(
        SentenceCase{"gngga_alike", {"$GNGGA,092751.000,5322.6802,N,00630.3372,W,2,9,0.9,70.2,M,55.2,M,,*56\r\n"}, true, "2", "70.2"},
        SentenceCase{"gngga_checksum_ok", {"$GNGGA,092750.000,5321.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*68\r\n"}, false, "1", "61.7"},
        SentenceCase{"rmc_ignored", {"$GPRMC,092750.000,A,5322.6802,N,00630.3372,W,0.02,31.66,280511,,,A*43\r\n"}, false, "1", "61.7"},
        SentenceCase{"quality_0_no_position", {"$GPGGA,092751.000,,,,,0,00,,,M,,M,,*70\r\n"}, false, "0", "61.7"},
        SentenceCase{"no_checksum_read", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0,40.0\r\n"}, true, "1", "40.0"},
        SentenceCase{"empty_altitude_keeps", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0,,M\r\n"}, true, "1", "61.7"},
        SentenceCase{"split_over_polls", {"$GPGGA,1,5322.68", "02,N,00630.3372,W,1,8,1.0,40.0\r", "\n"}, true, "1", "40.0"},
        SentenceCase{"no_carriage_return", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0,40.0\n"}, false, "1", "61.7"},
        SentenceCase{"lower_case_drops", {"$GPGGA,1,5322.6802,n,00630.3372,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"bad_checksum_drops", {"$GPGGA,092750.000,5322.6802,N,00630.3372,W,1,8,1.03,61.7,M,55.2,M,,*76\r\n"}, false, "1", "61.7"},
        SentenceCase{"broken_checksum_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0,40.0*7\r\n"}, false, "1", "61.7"},
        SentenceCase{"bad_quality_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1A,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"bad_hdop_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0.3,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"bad_altitude_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0,4:0\r\n"}, false, "1", "61.7"},
        SentenceCase{"empty_latitude_with_fix_drops", {"$GPGGA,1,,N,00630.3372,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        // Lines without "*" pass the checksum rule: their numbers must be plausible.
        SentenceCase{"huge_latitude_drops", {"$GPGGA,1,9E99,N,00630.3372,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"latitude_past_pole_drops", {"$GPGGA,1,9100.0000,N,00630.3372,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"minutes_past_60_drops", {"$GPGGA,1,5361.0000,N,00630.3372,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"negative_latitude_drops", {"$GPGGA,1,-5321.6802,N,00630.3372,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"huge_longitude_drops", {"$GPGGA,1,5322.6802,N,1E300,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"longitude_past_180_drops", {"$GPGGA,1,5322.6802,N,18100.0000,W,1,8,1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"huge_altitude_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1.0,9E99\r\n"}, false, "1", "61.7"},
        SentenceCase{"huge_hdop_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,1E40,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"negative_hdop_drops", {"$GPGGA,1,5322.6802,N,00630.3372,W,1,8,-1.0,40.0\r\n"}, false, "1", "61.7"},
        SentenceCase{"pole_and_antimeridian_read", {"$GPGGA,1,8959.9999,N,17959.9999,W,1,8,1.0,40.0\r\n"}, true, "1", "40.0"},
        SentenceCase{"noise_byte_inside_drops", {std::string("$GPGGA,1,5322.6802,N,0063\x01" "0.3372,W,1,8,1.0,40.0\r\n")}, false, "1", "61.7"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sentence stops after the hdop field. With no altitude received before, the text falls back
// to "0", the value set on opening, and the position is still taken.
TEST_F(GpsOnPty, AltitudeBeforeAnyIsZero) {
    poll("$GPGGA,1,5321.6802,N,00630.3372,W,1,8,1.0\r\n");
    EXPECT_EQ(gps.altitude, "0");
    EXPECT_EQ(altitude_gps, 0);
    EXPECT_NE(x_gps, 0);
}

// The carriage return may be the 100th character of a line; a line longer
// than that is never handled.
TEST_F(GpsOnPty, HundredCharacterEdge) {
    // The head is 49 characters long and its altitude starts at index 42, which is why the calls
    // below replace four characters there. Changing a field before the altitude would move that
    // index.
    const std::string head = "$GPGGA,1,5321.6802,N,00630.3372,W,1,8,1.0,12.0,M,";
    // The argument is the length before the carriage return, made up with zeros. With 99 the
    // return is the 100th character and the line is read; with 100 it is the 101st and the line is
    // dropped, leaving the altitude at 13.0.
    auto line = [&](size_t withoutCr) {
        std::string s = head;
        s.append(withoutCr - head.size(), '0');
        return s + "\r\n";
    };
    poll(line(99));
    EXPECT_EQ(gps.altitude, "12.0");
    poll(line(98).replace(42, 4, "13.0"));
    EXPECT_EQ(gps.altitude, "13.0");
    poll(line(100).replace(42, 4, "14.0"));
    EXPECT_EQ(gps.altitude, "13.0");
}

// South makes the latitude and the northing negative, and east keeps the longitude positive. The
// longitude has three degree digits: 15303.1201 is 153 + 3.1201 / 60.
TEST_F(GpsOnPty, SouthAndWestSigns) {
    poll("$GPGGA,1,2712.6404,S,15303.1201,E,1,05,1.2,4.0\r\n");
    EXPECT_NEAR(gps.latitude, -(27 + 12.6404 / 60), 1e-9);
    EXPECT_NEAR(gps.longitude, 153 + 3.1201 / 60, 1e-9);
    const Utm u = reference(gps.latitude, gps.longitude);
    EXPECT_LT(y_gps, 0);
    EXPECT_NEAR(x_gps, u.x, 1);
    EXPECT_NEAR(y_gps, u.y, 1);
}

// ---- Track ----

std::string fixAt(double minutes) {
    // Room is ample for the fixed text and seven characters of minutes; snprintf would cut a
    // longer line and not overrun.
    char b[96];
    std::snprintf(b, sizeof b, "$GPGGA,1,48%07.4f,N,00214.8872,E,1,08,1.5,100.0\r\n", minutes);
    return b;
}

// In manual mode the distance comes from distance_courante, set before each poll. A fix further on
// adds a point, a fix at the same distance replaces the last point, and a step back removes the
// points that lie beyond it.
TEST_F(GpsOnPty, TrackForwardSameDistanceAndSteppingBack) {
    distance_courante = "10";
    startRecording(10);
    struct Step { const char* d; double minutes; int count; };
    // The counts go 1, 2, 2, 3, 2. At 25 m the point at 30 m goes, and so does the fix at 20 m as
    // last point, which leaves the start and the new fix.
    const Step steps[] = {{"10", 40.0000, 1}, {"20", 40.0050, 2}, {"20", 40.0060, 2}, {"30", 40.0100, 3}, {"25", 40.0080, 2}};
    std::vector<Utm> fixes;
    for (const Step& s : steps) {
        distance_courante = s.d;
        poll(fixAt(s.minutes));
        EXPECT_EQ(gps.nb_points, s.count) << s.d;
        fixes.push_back({x_gps, y_gps});
    }
    // 10 m kept, 20 m replaced by the new fix at 25 m, 30 m dropped.
    EXPECT_FLOAT_EQ(gps.point(1).distance, 10);
    EXPECT_EQ(gps.point(1).y, fixes[0].y);
    EXPECT_FLOAT_EQ(gps.point(2).distance, 25);
    EXPECT_EQ(gps.point(2).y, fixes[4].y);
    EXPECT_EQ(gps.point(2).qualite, '1');
    EXPECT_FLOAT_EQ(gps.point(2).hdop, 1.5f);
}

// The first fix at 40 m adds point 2 and the three after it overwrite that point, so a vehicle
// standing still does not fill the track.
TEST_F(GpsOnPty, SeveralFixesAtOneDistanceLeaveTheLast) {
    distance_courante = "0";
    startRecording(0);
    distance_courante = "40";
    for (double m : {40.0, 40.001, 40.002, 40.003}) poll(fixAt(m));
    EXPECT_EQ(gps.nb_points, 2);
    EXPECT_EQ(gps.point(2).y, y_gps);
}

// A sentence with quality 0 has no position. It must neither add a point at 0, 0 nor change the
// count, even though the distance has moved on to 50.
TEST_F(GpsOnPty, NoFixLeavesTrack) {
    distance_courante = "0";
    startRecording(0);
    distance_courante = "50";
    poll("$GPGGA,092751.000,,,,,0,00,,,M,,M,,*70\r\n");
    EXPECT_EQ(gps.nb_points, 1);
    EXPECT_EQ(x_gps, 0);
}

TEST_F(GpsOnPty, TrackNeverPassesItsRoom) {
    distance_courante = "7998";
    startRecording(7998);
    // Starts one short of the limit. Four fixes that each added a point would pass it by three.
    // Instead the count stops at the limit and the last entry is overwritten, ending with the fix
    // at 7999 + 3 = 8002.
    gps.nb_points = kMaxPointsGps - 1;
    for (int i = 0; i < 4; ++i) {
        distance_courante = QString::number(7999 + i);
        poll(fixAt(40.0 + i * 0.001));
    }
    EXPECT_EQ(gps.nb_points, kMaxPointsGps);
    EXPECT_TRUE(gps.trace_pleine());
    // The vector has one entry more than the limit because points are numbered from 1.
    EXPECT_EQ(gps.points.size(), static_cast<size_t>(kMaxPointsGps) + 1);
    EXPECT_FLOAT_EQ(gps.point(kMaxPointsGps).distance, 8002);
    EXPECT_EQ(gps.point(kMaxPointsGps).y, y_gps);
}

// In this mode the distance is measured between fixes. The first fix has nothing to be measured
// from and leaves 500; the second adds the length of the step to the sheet start of 0.5 km.
TEST_F(GpsOnPty, GpsOnlyDistanceFromSheetStart) {
    mode_manuel = false;
    mode_gps_seul = true;
    feuille_chargee = true;
    feuille_sections.assign(2, Tsection::nouvelle());
    feuille_sections[1].pk_debut = 0.5f;
    nb_sections = 1;
    distance_gps = 0;
    distance_courante = "500";
    startRecording(500);
    poll(fixAt(40.0000));
    const Utm a{x_gps, y_gps};
    EXPECT_EQ(distance_courante, "500");
    // A minute of latitude is about 1852 m, so 0.0067 of one is about 12.4 m.
    poll(fixAt(40.0067));  // about 12.4 m north
    const double d = std::hypot(double(x_gps - a.x), double(y_gps - a.y));
    // Both positions are whole metres, so the length between them can be off by some tenths.
    EXPECT_NEAR(d, 12.4, 0.6);
    const long m = std::lround(d);
    // The GPS distance is padded to five digits, 00012 for 12 m, while the current distance is
    // not: 512.
    EXPECT_EQ(texte_distance_gps, QString::number(m).rightJustified(5, '0'));
    EXPECT_EQ(distance_courante, QString::number(500 + m));
    EXPECT_EQ(gps.nb_points, 2);
    EXPECT_FLOAT_EQ(gps.point(2).distance, static_cast<float>(500 + m));
}

TEST_F(GpsOnPty, UnpluggedReceiverReportedOnce) {
    poll(kDublin);
    pty.unplug();
    gps.lit();
    // The second call finds the loss already recorded. The text is given out once and is then
    // empty, as with the odometer link.
    gps.lit();
    EXPECT_FALSE(gps.port_ouvert);
    // Recorded by the poll, told by whoever polls, after it.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(gps.defaut_a_signaler().contains("GPS : liaison perdue"));
    EXPECT_TRUE(gps.defaut_a_signaler().isEmpty());
}

TEST(GpsOpening, PortThatCannotOpen) {
    resetCapture();
    testsupport::Scratch dir;
    const QString ini = dir.write("Orvel.ini", "[PORTS]\r\nCOM5=/nonexistent/ttyACM3\r\n");
    msg::Scripted messages;
    tcomm_gps gps;
    gps.ouvre_port(ini);
    EXPECT_FALSE(gps.port_ouvert);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "ERREUR GPS : Ouverture port\n/nonexistent/ttyACM3 : port inexistant");
    // Polling a link that did not open must do nothing. The track has its full size even so, which
    // lets callers index it without asking whether the port opened.
    gps.lit();
    EXPECT_EQ(gps.points.size(), static_cast<size_t>(kMaxPointsGps) + 1);
}

// ---- Point record and trace files ----

TEST(PointGps, SeventeenBytesFieldByField) {
    // x = -2 (FE FF FF FF), y = 5 400 000 (0x005265C0), hdop = 1.5f (0x3FC00000),
    // quality '2', distance = 1234.5f (0x449A5000).
    const std::uint8_t bytes[17] = {0xFE, 0xFF, 0xFF, 0xFF, 0xC0, 0x65, 0x52, 0x00, 0x00, 0x00, 0xC0, 0x3F,
                                    '2',  0x00, 0x50, 0x9A, 0x44};
    // The numbers are little-endian and packed without padding: x at 0, y at 4, hdop at 8, quality
    // at 12 and distance at 13. A plain structure would usually be padded after the quality byte,
    // so the record goes through decode and bytes. Writing the decoded point back must give the
    // same 17 bytes.
    const Tpoint_gps p = Tpoint_gps::decode(bytes);
    EXPECT_EQ(p.x, -2);
    EXPECT_EQ(p.y, 5400000);
    EXPECT_FLOAT_EQ(p.hdop, 1.5f);
    EXPECT_EQ(p.qualite, '2');
    EXPECT_FLOAT_EQ(p.distance, 1234.5f);
    const auto back = p.bytes();
    EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes));
}

// Neighbouring points differ in each field, the quality alternating between '1' and '2', so a
// field read at the wrong offset or from the wrong record cannot pass unnoticed.
std::vector<Tpoint_gps> somePoints(int n) {
    std::vector<Tpoint_gps> v;
    for (int i = 0; i < n; ++i) v.push_back({600000 + i, 5400000 - i, 0.5f + i, i % 2 ? '2' : '1', 10.0f * i});
    return v;
}

TEST(TraceFile, WrittenThenReadBack) {
    testsupport::Scratch dir;
    const auto pts = somePoints(3);
    const QString path = dir.file("RD12_01.gps");
    ASSERT_TRUE(ecrit_trace_gps(path, pts.data(), 3));
    const QByteArray raw = testsupport::readAll(path);
    // Three records of 17 bytes and nothing else: the file has no header and no count, and its
    // size alone tells how many points it holds.
    ASSERT_EQ(raw.size(), 51);
    // Second point's x (600001) at offset 17, quality '2' at 29.
    EXPECT_EQ(raw.mid(17, 4), QByteArray("\xC1\x27\x09\x00", 4));
    EXPECT_EQ(raw.at(29), '2');
    std::vector<Tpoint_gps> back;
    EXPECT_EQ(lit_trace_gps(path, back), LectureTrace::Ok);
    ASSERT_EQ(back.size(), 3u);
    // Records are compared by their bytes, which asks for exact equality of the floats as well.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(back[i].bytes(), pts[i].bytes());
}

// A damaged trace file may hold any bytes in its float fields: they are
// refused (read as 0) and the reader says so.
TEST(TraceFile, NumbersNoSurveyGivesAreRefused) {
    testsupport::Scratch dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first pair of numbers is what is written to the file, the second what must be read back.
    // A refused number becomes 0.
    struct Case { const char* name; float hdop, distance; float hdopRead, distanceRead; };
    const Case cases[] = {{"nan_hdop", nan, 12.5f, 0, 12.5f},
                          {"inf_distance", 1.5f, inf, 1.5f, 0},
                          {"huge_distance", 1.5f, -3e20f, 1.5f, 0},
                          {"both", -inf, nan, 0, 0}};
    for (const Case& c : cases) {
        // Only the middle point is damaged. Its coordinates, its other float and the point after
        // it must come through, so one bad number costs neither the record nor the rest of the
        // track. The value -3e20 is finite and still refused, so the rule is a range and not
        // merely a test for nan or infinity.
        std::vector<Tpoint_gps> pts = somePoints(3);
        pts[1].hdop = c.hdop;
        pts[1].distance = c.distance;
        const QString path = dir.file(QString(c.name) + ".gps");
        ASSERT_TRUE(ecrit_trace_gps(path, pts.data(), 3));
        std::vector<Tpoint_gps> back;
        EXPECT_EQ(lit_trace_gps(path, back), LectureTrace::NombresRefuses) << c.name;
        ASSERT_EQ(back.size(), 3u) << c.name;
        EXPECT_EQ(back[1].hdop, c.hdopRead) << c.name;
        EXPECT_EQ(back[1].distance, c.distanceRead) << c.name;
        EXPECT_EQ(back[1].x, pts[1].x) << c.name;
        EXPECT_EQ(back[2].bytes(), pts[2].bytes()) << c.name;
    }
    EXPECT_TRUE(message_lecture_trace(LectureTrace::NombresRefuses, "x.gps").contains("nombres invalides"));
}

TEST(TraceFile, ReadingIsBounded) {
    testsupport::Scratch dir;
    // count is the number of points delivered, including when the result reports a fault: what
    // could be read is still given to the caller.
    struct Case { const char* name; QByteArray bytes; int capacity; LectureTrace result; size_t count; };
    QByteArray five;
    for (const auto& p : somePoints(5)) {
        const auto b = p.bytes();
        five.append(reinterpret_cast<const char*>(b.data()), 17);
    }
    // Five points into room for four give the first four and TropLongue. A length of 17 * 2 + 9 =
    // 43 bytes gives two points and Tronquee, the last 9 bytes being dropped. An empty file is a
    // valid trace without points.
    const Case cases[] = {
        {"exact", five, 5, LectureTrace::Ok, 5},
        {"longer_than_room", five, 4, LectureTrace::TropLongue, 4},
        {"trailing_piece", five.left(17 * 2 + 9), 5, LectureTrace::Tronquee, 2},
        {"empty", QByteArray(), 5, LectureTrace::Ok, 0},
    };
    for (const Case& c : cases) {
        const QString path = dir.write(QString(c.name) + ".gps", c.bytes);
        // The vector starts with seven points, more than a case delivers, so a reader that
        // appended, or left old entries behind, would give a wrong size.
        std::vector<Tpoint_gps> pts(7);
        EXPECT_EQ(lit_trace_gps(path, pts, c.capacity), c.result) << c.name;
        EXPECT_EQ(pts.size(), c.count) << c.name;
    }
    std::vector<Tpoint_gps> pts;
    EXPECT_EQ(lit_trace_gps(dir.file("none.gps"), pts), LectureTrace::Absente);
    EXPECT_TRUE(message_lecture_trace(LectureTrace::TropLongue, "x.gps").contains("8000"));
    // A whole track of 8001 points gives its first 8000.
    const auto many = somePoints(kMaxPointsGps + 1);
    const QString big = dir.file("big.gps");
    ASSERT_TRUE(ecrit_trace_gps(big, many.data(), static_cast<int>(many.size())));
    // Called without a capacity, the reader applies the limit of the track itself.
    EXPECT_EQ(lit_trace_gps(big, pts), LectureTrace::TropLongue);
    EXPECT_EQ(pts.size(), static_cast<size_t>(kMaxPointsGps));
}

TEST(TraceFile, FailedWriteLeavesOldFile) {
    testsupport::Scratch dir;
    const QString path = dir.write("levesGPS/RD1_01.gps", QByteArray(17, 'a'));
    const auto pts = somePoints(2);
    // A file-size limit makes the write fail for root too (a read-only
    // folder does not stop root): the new trace cannot be written whole.
    rlimit ancienne{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write return an error that the code can handle.
    const auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit petite = ancienne;
    // Two points need 34 bytes, so the write fails partway, after 20. Only the soft limit is
    // lowered; it can then be raised again without special rights.
    petite.rlim_cur = 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &petite), 0);
    const bool written = ecrit_trace_gps(path, pts.data(), 2);
    // The limit and the signal are restored before the checks, since they hold for the whole
    // process and would also hit whatever googletest or a later test writes to a file.
    setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, ancien_signal);
    EXPECT_FALSE(written);
    // The old 17 bytes must still be there in full: a failed write may not truncate or partly
    // replace the trace on disk.
    EXPECT_EQ(testsupport::readAll(path), QByteArray(17, 'a'));
}

// ---- Recorded logs ----

struct Fix {
    Utm utm;
    long altitude;
};

// The fixes of a log by the independent reference: GGA sentences with a
// fix whose checksum is right.
std::vector<Fix> referenceFixes(const QByteArray& log) {
    std::vector<Fix> out;
    for (const QByteArray& raw : log.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("$GPGGA") && !line.startsWith("$GNGGA")) continue;
        // A line without a star is accepted unchecked, the same rule as in the link.
        const int star = line.indexOf('*');
        if (star >= 0) {
            unsigned sum = 0;
            // The checksum is the exclusive or of the characters between the dollar sign and the
            // star. The length test after it asks for exactly two characters behind the star.
            for (int i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
            if (line.mid(star + 1).toUInt(nullptr, 16) != sum || line.size() != star + 3) continue;
        }
        const QList<QByteArray> f = line.left(star >= 0 ? star : line.size()).split(',');
        // Ten fields are needed because the altitude is field 9. Field 6 is the quality, and 0 or
        // an empty field means no fix.
        if (f.size() < 10 || f[6].toInt() <= 0) continue;
        // Latitudes have two degree digits and longitudes three, so the cut depends on the field:
        // "00630.3372" cut at 3 is 6 + 30.3372 / 60 = 6.50562.
        auto angle = [](const QByteArray& t, int degreeDigits) {
            return t.left(degreeDigits).toDouble() + t.mid(degreeDigits).toDouble() / 60.0;
        };
        double lat = angle(f[2], 2), lon = angle(f[4], 3);
        if (f[3] == "S") lat = -lat;
        if (f[5] == "W") lon = -lon;
        out.push_back({reference(lat, lon), std::lround(f[9].toDouble())});
    }
    return out;
}

class RecordedLogs : public GpsOnPty, public ::testing::WithParamInterface<const char*> {};

// Replays a log in random pieces and compares three results with the reference: the positions
// taken, the last altitude and the recorded track.
TEST_P(RecordedLogs, ReplayedAtArbitraryBoundaries) {
    QByteArray log = testsupport::readAll(testsupport::fixture(QString("nmea/") + GetParam()));
    ASSERT_FALSE(log.isEmpty());
    // Receivers end their lines with CR LF; some logs were stored with LF alone.
    log.replace("\r\n", "\n");
    // The endings were first reduced to LF alone, so a log already stored with CR LF does not end
    // up with two carriage returns.
    log.replace("\n", "\r\n");
    const std::vector<Fix> expected = referenceFixes(log);
    ASSERT_GE(expected.size(), 5u);

    mode_manuel = false;
    mode_gps_seul = true;
    distance_courante = "0";
    startRecording(0);

    // The fixed seed repeats the same cuts on each run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> size(1, 40);
    std::vector<Utm> seen;
    for (qsizetype at = 0; at < log.size();) {
        // Pieces of 1 to 40 bytes are shorter than a usual GGA sentence with a fix. One poll
        // therefore does not normally complete two of them, which matters because the position is
        // looked at only after the poll.
        const qsizetype n = std::min<qsizetype>(size(random), log.size() - at);
        poll(std::string_view(log.constData() + at, static_cast<size_t>(n)));
        at += n;
        // An x of 0 means that no fix has been taken yet. Repeated positions are stored once,
        // since a new fix at the same place cannot be told from no fix; the reference list is
        // thinned in the same way so that the two can be compared one by one.
        if (x_gps != 0 && (seen.empty() || seen.back().x != x_gps || seen.back().y != y_gps)) seen.push_back({x_gps, y_gps});
    }
    // Every position taken, in order, is the reference's (to the metre the
    // rounding may differ by); consecutive equal ones count once.
    std::vector<Utm> distinct;
    for (const Fix& f : expected)
        if (distinct.empty() || distinct.back().x != f.utm.x || distinct.back().y != f.utm.y) distinct.push_back(f.utm);
    ASSERT_EQ(seen.size(), distinct.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].x, distinct[i].x, 1) << i;
        EXPECT_NEAR(seen[i].y, distinct[i].y, 1) << i;
    }
    EXPECT_EQ(altitude_gps, expected.back().altitude);
    // The track: distances never decrease, every point is a fix of the log,
    // and the last one is the last fix.
    ASSERT_GE(gps.nb_points, 1);
    // The track may hold fewer points than there were fixes, because a fix without progress
    // replaces the last point. Each point is therefore looked up among the reference positions,
    // within a metre, and not matched by index.
    for (int i = 2; i <= gps.nb_points; ++i) {
        EXPECT_GE(gps.point(i).distance, gps.point(i - 1).distance);
        const bool known = std::any_of(distinct.begin(), distinct.end(), [&](const Utm& u) {
            return std::abs(u.x - gps.point(i).x) <= 1 && std::abs(u.y - gps.point(i).y) <= 1;
        });
        EXPECT_TRUE(known) << "point " << i;
    }
    EXPECT_EQ(gps.point(gps.nb_points).x, x_gps);
    EXPECT_EQ(gps.point(gps.nb_points).y, y_gps);
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Logs, RecordedLogs,
                         ::testing::Values("motorola-t805.log", "telit-he910.log", "bundg_zeus_9.log", "haicom-305N.log"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "telit-he910.log" becomes "telit_he910_log". The cast matters
                             // because isalnum is undefined for negative values, which a plain
                             // char can have.
                             std::string s = info.param;
                             for (char& c : s)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

} // namespace
