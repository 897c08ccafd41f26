// The recovery file of a recording: its layout byte for byte, the refusal
// of torn and foreign files, what the recording writes into it at each of
// its steps and those of the save, and what the opening of the year does
// with it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <zlib.h>

#include "capture/u_enregistrement.h"
#include "capture/u_gps.h"
#include "capture/u_secours.h"
#include "capture/variables.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "platform/binio.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::readAll;

namespace {

// A file written by hand from the layout: a new sheet of D979, two sections
// and two points, written at the save's second step on 3 June 2024 at
// 07:12:40 UTC; in version 1, at that time of the writer's clock in Paris.
QByteArray fixture(int version = 2) {
    const bool v1 = version == 1;
    return QByteArray::fromHex(
        // magic "ORVSECOU", version
        QByteArray("4f52565345434f55") + (v1 ? "0100" : "0200") +
        // step 2, mode 1 (GPS and odometer), new sheet, 0
        "02010100"
        // zone 31, current section 2, distance 45 m, write 7
        "1f000000"
        "02000000"
        "2d000000"
        "07000000" +
        // 1717398760000 ms since 1970 and 6 bytes 0; in version 1 "20240603091240"
        (v1 ? "3230323430363033303931323430" : "406af1dc8f010000000000000000") +
        // year "2024"
        "0432303234"
        // title "Routes du Gard", 63 bytes of room
        "0e526f75746573206475204761726400000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        // road "D979", sheet "02"
        "0444393739000000000000"
        "023032"
        // 2 sections, 2 points, CRC-32 of the records, CRC-32 of the header
        "02000000"
        "02000000"
        "1e316860" +
        (v1 ? "ce52825d" : "f8a02eeb") +
        // section 1: 600100,4800200 to 600120,4800200, PK 0 to 0.02 km, 20 m
        "24280900c83e49000000000038280900c83e490000000000"
        "0444393739000000000000023032"
        "000000000ad7a33c"
        "7b14ae47e17a943f"
        "00000000000000000000000000000000000000000000000000000000000030303030303030303030303030303030"
        "30303030303030303030303030303030303030303030303030303030303030"
        // section 2: to 600145,4800201, PK 0.02 to 0.045 km
        "38280900c83e49000000000051280900c93e490000000000"
        "0444393739000000000000023032"
        "0ad7a33cec51383d"
        "9a9999999999993f"
        "00000000000000000000000000000000000000000000000000000000000030303030303030303030303030303030"
        "30303030303030303030303030303030303030303030303030303030303030"
        // points: 600100,4800200 hdop 0.9 '1' at 0 m; 600121,4800201 hdop 1.1 '1' at 21 m
        "24280900c83e49006666663f3100000000"
        "39280900c93e4900cdcc8c3f310000a841");
}

// The local time of the process, for the span of a test: "CET-1CEST..."
// is Paris, whose clocks skip 02:00 to 03:00 on 31 March 2024.
class FuseauHoraire {
public:
    explicit FuseauHoraire(const char* tz) : avant_(qgetenv("TZ")), avait_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~FuseauHoraire() {
        if (avait_) qputenv("TZ", avant_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray avant_;
    bool avait_;
};
constexpr const char* kParis = "CET-1CEST,M3.5.0,M10.5.0/3";

Tsection section(float debut, float fin, double longueur, std::int32_t xd, std::int32_t yd, std::int32_t xf, std::int32_t yf) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign("D979");
    s.numero_feuille.assign("02");
    s.pk_debut = debut;
    s.pk_fin = fin;
    s.longueur = longueur;
    s.x_debut = xd;
    s.y_debut = yd;
    s.x_fin = xf;
    s.y_fin = yf;
    return s;
}

Secours secours_fixture() {
    Secours s;
    s.etape = EtapeSecours::Sauvegarde;
    s.mode = 1;
    s.nouvelle = true;
    s.fuseau = 31;
    s.section_courante = 2;
    s.distance = 45;
    s.numero = 7;
    s.instant = 1717398760000;
    s.annee = "2024";
    s.application = "Routes du Gard";
    s.sections = {section(0.0f, 0.02f, 0.02, 600100, 4800200, 600120, 4800200),
                  section(0.02f, 0.045f, 0.025, 600120, 4800200, 600145, 4800201)};
    s.points = {Tpoint_gps{600100, 4800200, 0.9f, '1', 0.0f}, Tpoint_gps{600121, 4800201, 1.1f, '1', 21.0f}};
    return s;
}

Secours secours_fixture_v1() {
    Secours s = secours_fixture();
    s.version = 1;
    s.instant = 0;
    s.horodatage = "20240603091240";
    return s;
}

// Both checksums worked out again, as a file made on purpose would carry them.
void recalcule(QByteArray& o) {
    auto* b = reinterpret_cast<std::uint8_t*>(o.data());
    binio::putU32(b + 135, static_cast<std::uint32_t>(crc32(0, b + 143, static_cast<uInt>(o.size() - 143))));
    binio::putU32(b + 139, static_cast<std::uint32_t>(crc32(0, b, 139)));
}

TEST(FichierSecours, LayoutIsTheHandMadeFileByteForByte) {
    const FuseauHoraire paris(kParis);
    const QByteArray attendu = fixture();
    ASSERT_EQ(attendu.size(), 143 + 2 * 131 + 2 * 17);
    EXPECT_EQ(encode_secours(secours_fixture()).toHex(), attendu.toHex());

    const LectureSecours l = decode_secours(attendu);
    ASSERT_TRUE(l.secours) << l.defaut.toStdString();
    const Secours& s = *l.secours;
    EXPECT_EQ(s.version, 2);
    EXPECT_EQ(s.etape, EtapeSecours::Sauvegarde);
    EXPECT_EQ(s.mode, 1);
    EXPECT_TRUE(s.nouvelle);
    EXPECT_EQ(s.fuseau, 31);
    EXPECT_EQ(s.section_courante, 2);
    EXPECT_EQ(s.distance, 45);
    EXPECT_EQ(s.numero, 7u);
    EXPECT_EQ(s.instant, 1717398760000);
    ASSERT_TRUE(s.quand());
    EXPECT_EQ(s.quand()->date, QDate(2024, 6, 3));
    EXPECT_EQ(s.quand()->heure, QTime(9, 12, 40)); // summer time in Paris
    EXPECT_EQ(s.annee, "2024");
    EXPECT_EQ(s.application, "Routes du Gard");
    ASSERT_EQ(s.sections.size(), 2u);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.sections[1].bytes(), secours_fixture().sections[1].bytes());
    EXPECT_EQ(s.points[1].bytes(), secours_fixture().points[1].bytes());
    EXPECT_EQ(encode_secours(s), attendu);

    // The former layout is read, and kept when written back.
    const QByteArray ancien = fixture(1);
    EXPECT_EQ(encode_secours(secours_fixture_v1()).toHex(), ancien.toHex());
    const LectureSecours l1 = decode_secours(ancien);
    ASSERT_TRUE(l1.secours) << l1.defaut.toStdString();
    EXPECT_EQ(l1.secours->version, 1);
    EXPECT_EQ(l1.secours->horodatage, "20240603091240");
    EXPECT_EQ(l1.secours->fuseau_connu(), 31);
    EXPECT_EQ(l1.secours->sections[1].bytes(), s.sections[1].bytes());
    EXPECT_EQ(encode_secours(*l1.secours), ancien);
}

TEST(FichierSecours, TornOrForeignFilesAreNeverTakenForData) {
    struct Cas {
        const char* nom;
        std::function<void(QByteArray&)> change;
        const char* defaut;
    };
    auto octet = [](int position, char valeur, bool sommes) {
        return [=](QByteArray& o) {
            o[position] = valeur;
            if (sommes) recalcule(o);
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Cas cas[] = {
        {"vide", [](QByteArray& o) { o.clear(); }, "pas un fichier de secours"},
        {"sections.dat", [](QByteArray& o) { o = o.mid(143, 262); }, "pas un fichier de secours"},
        {"en-tête coupé", [](QByteArray& o) { o.truncate(100); }, "tronqué"},
        {"dernier point coupé", [](QByteArray& o) { o.chop(1); }, "tronqué"},
        {"octet en trop", [](QByteArray& o) { o.append('\0'); }, "en trop"},
        {"section abîmée", octet(143 + 40, 'x', false), "données abîmées"},
        {"année abîmée", octet(46, '9', false), "en-tête abîmé"},
        {"version 3", octet(8, 3, true), "version 3 inconnue"},
        {"version 0", octet(8, 0, true), "version 0 inconnue"},
        {"étape 4", octet(10, 4, true), "incohérent"},
        {"mode 0", octet(11, 0, true), "incohérent"},
        {"section courante 3 sur 2", octet(18, 3, true), "incohérent"},
        {"octet réservé après l'heure", octet(40, 1, true), "incohérent"},
        {"aucune section", [](QByteArray& o) {
             o[127] = 0;
             o.remove(143, 262);
             recalcule(o);
         }, "impossibles"},
        {"section d'une autre voie", octet(143 + 131 + 25, 'E', true), "autre feuille"},
        {"PK non nombre", [&](QByteArray& o) {
             binio::putF32(reinterpret_cast<std::uint8_t*>(o.data()) + 143 + 38, nan);
             recalcule(o);
         }, "nombres de section"},
        {"distance de point non nombre", [&](QByteArray& o) {
             binio::putF32(reinterpret_cast<std::uint8_t*>(o.data()) + 143 + 262 + 13, nan);
             recalcule(o);
         }, "points GPS"},
    };
    for (const Cas& c : cas) {
        QByteArray o = fixture();
        c.change(o);
        const LectureSecours l = decode_secours(o);
        EXPECT_FALSE(l.secours) << c.nom;
        EXPECT_TRUE(l.defaut.contains(QString::fromUtf8(c.defaut))) << c.nom << ": " << l.defaut.toStdString();
    }
}

// The header's numbers that the save writes into every record, or that
// place the recording, are refused out of their range as the records' are,
// with their checksums right: in both layouts.
TEST(FichierSecours, HeaderFieldsOutOfTheirRangeAreRefused) {
    auto i32 = [](int position, std::int32_t v) {
        return [=](QByteArray& o) {
            binio::putI32(reinterpret_cast<std::uint8_t*>(o.data()) + position, v);
            recalcule(o);
        };
    };
    // A manual recording (mode 4) whose file still holds the track.
    auto manuelle = [](QByteArray& o) {
        o[11] = 4;
        binio::putI32(reinterpret_cast<std::uint8_t*>(o.data()) + 14, 0);
        recalcule(o);
    };
    struct Cas {
        const char* nom;
        int version;
        std::function<void(QByteArray&)> change;
        const char* defaut; // empty: read
    };
    const Cas cas[] = {
        {"fuseau 80", 2, i32(14, 80), "fuseau UTM 80 impossible"},
        {"fuseau 2147483647", 2, i32(14, 2147483647), "fuseau UTM 2147483647 impossible"},
        {"fuseau 61", 2, i32(14, 61), "fuseau UTM 61"},
        {"fuseau -1", 2, i32(14, -1), "fuseau UTM -1"},
        {"fuseau 0 : aucun fix", 2, i32(14, 0), ""},
        {"fuseau 60", 2, i32(14, 60), ""},
        {"ancien : fuseau 80", 1, i32(14, 80), "fuseau UTM 80 impossible"},
        {"ancien : fuseau 0", 1, i32(14, 0), "fuseau UTM 0"},
        {"ancien : fuseau -1, aucun fix", 1, i32(14, -1), ""},
        {"distance 10^9 + 1 m", 2, i32(22, 1000000001), "distance de 1000000001 m impossible"},
        {"distance -2^31 m", 2, i32(22, -2147483647 - 1), "distance"},
        {"distance 10^9 m", 2, i32(22, 1000000000), ""},
        {"trace d'une saisie manuelle", 2, manuelle, "points GPS hors"},
        {"trace à la réécriture", 2, [](QByteArray& o) { o[10] = 3; recalcule(o); }, "points GPS hors"},
    };
    for (const Cas& c : cas) {
        QByteArray o = fixture(c.version);
        c.change(o);
        const LectureSecours l = decode_secours(o);
        if (*c.defaut) {
            EXPECT_FALSE(l.secours) << c.nom;
            EXPECT_TRUE(l.defaut.contains(QString::fromUtf8(c.defaut))) << c.nom << ": " << l.defaut.toStdString();
        } else {
            EXPECT_TRUE(l.secours) << c.nom << ": " << l.defaut.toStdString();
        }
    }
    // Outside the GPS modes the former layout held the application's zone,
    // which nothing reads: any is taken, and known as none.
    QByteArray o = fixture(1);
    o[11] = 3;
    binio::putI32(reinterpret_cast<std::uint8_t*>(o.data()) + 14, 123);
    o.chop(2 * 17);
    binio::putU32(reinterpret_cast<std::uint8_t*>(o.data()) + 131, 0);
    recalcule(o);
    const LectureSecours l = decode_secours(o);
    ASSERT_TRUE(l.secours) << l.defaut.toStdString();
    EXPECT_EQ(l.secours->fuseau_connu(), 0);
}

// The time stamp says when the file was written; whatever it holds, the
// sections are offered. The present layout keeps an instant, which no time
// zone or change of summer time makes impossible.
TEST(FichierSecours, ATimeStampNeverCostsTheSections) {
    const FuseauHoraire paris(kParis);
    auto horodate = [](const char* h) {
        QByteArray o = fixture(1);
        std::memcpy(o.data() + 30, h, 14);
        recalcule(o);
        return o;
    };
    // Written by a clock in another time zone at 02:30 on 31 March 2024,
    // an hour that Paris skips.
    const LectureSecours saute = decode_secours(horodate("20240331023000"));
    ASSERT_TRUE(saute.secours) << saute.defaut.toStdString();
    ASSERT_TRUE(saute.secours->quand());
    EXPECT_EQ(saute.secours->quand()->date, QDate(2024, 3, 31));
    EXPECT_EQ(saute.secours->quand()->heure, QTime(2, 30));
    EXPECT_TRUE(question_secours(*saute.secours, "g.sec").contains(QStringLiteral("État du 31/03/2024 à 02:30:00")));
    for (const char* illisible : {"2024033102300x", "20241341023000", "20240331256100", "\0\0\0\0\0\0\0\0\0\0\0\0\0\0"}) {
        const LectureSecours l = decode_secours(horodate(illisible));
        ASSERT_TRUE(l.secours) << illisible << ": " << l.defaut.toStdString();
        EXPECT_FALSE(l.secours->quand()) << illisible;
        EXPECT_TRUE(question_secours(*l.secours, "g.sec").contains(QStringLiteral("État enregistré à une date illisible")));
        EXPECT_EQ(l.secours->sections.size(), 2u);
    }
    // The instant of 01:30 UTC that morning is 03:30 in Paris; one before
    // 1970 or past year 9999 is only unknown.
    QByteArray o = fixture();
    binio::putU64(reinterpret_cast<std::uint8_t*>(o.data()) + 30, 1711848600000);
    recalcule(o);
    const LectureSecours l = decode_secours(o);
    ASSERT_TRUE(l.secours) << l.defaut.toStdString();
    EXPECT_EQ(l.secours->quand()->heure, QTime(3, 30));
    for (const std::int64_t instant : {std::int64_t(-1), std::int64_t(253402300800000), std::numeric_limits<std::int64_t>::max(),
                                       std::numeric_limits<std::int64_t>::min()}) {
        binio::putU64(reinterpret_cast<std::uint8_t*>(o.data()) + 30, static_cast<std::uint64_t>(instant));
        recalcule(o);
        const LectureSecours x = decode_secours(o);
        ASSERT_TRUE(x.secours) << instant;
        EXPECT_FALSE(x.secours->quand()) << instant;
    }
}

// A year folder, the opened application and year, and a recording's state.
class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        horloge_.setDate(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
        repertoire_application = s_.path() + "/";
        annee_ouverte = "2024";
        titre_application = "Routes du Gard";
        QDir().mkpath(s_.file("2024"));
        mode_manuel = false;
        mode_gps_odometre = true;
        coord_utm.fuseau = 31;
        gps_.nb_points = 0;
        comm_gps = &gps_;
    }
    void TearDown() override {
        comm_gps = nullptr;
        mode_gps_odometre = false;
        mode_manuel = true;
        if (feuille_chargee) purge_tampon();
        etat_feuille.clear();
        x_gps = y_gps = altitude_gps = 0;
    }
    // A new sheet of 30 sections of 1 km from PK 0, recorded to `metres`,
    // cut every 20 m, the vehicle at (600000 + metres, 4800000).
    void nouvelle_jusqu_a(int metres) {
        ASSERT_TRUE(alloue_feuille_sections(30));
        for (int i = 1; i <= 30; ++i)
            feuille_sections[static_cast<size_t>(i)] = section(static_cast<float>(i - 1), static_cast<float>(i), 1.0, 0, 0, 0, 0);
        etat_feuille = "Nouvelle";
        section_courante = 1;
        int debut = 0;
        while (debut + 20 < metres) {
            Tsection& r = feuille_sections[static_cast<size_t>(section_courante)];
            std::copy_backward(feuille_sections.begin() + section_courante, feuille_sections.begin() + nb_sections + 1,
                               feuille_sections.begin() + nb_sections + 2);
            r.pk_fin = static_cast<float>(debut + 20) / 1000.0f;
            r.x_fin = 600000 + debut + 20;
            r.y_fin = 4800000;
            Tsection& suite = feuille_sections[static_cast<size_t>(section_courante) + 1];
            suite.pk_debut = r.pk_fin;
            suite.x_debut = r.x_fin;
            suite.y_debut = r.y_fin;
            ++nb_sections;
            ++section_courante;
            debut += 20;
        }
        e_.section_affichee = feuille_sections[static_cast<size_t>(section_courante)];
        e_.section_affichee.set_code(3, '2');
        e_.distance_km = static_cast<float>(metres) / 1000.0f;
        x_gps = 600000 + metres;
        y_gps = 4800000;
        gps_.nb_points = metres / 10 + 1;
        for (int i = 1; i <= gps_.nb_points; ++i) gps_.point(i) = Tpoint_gps{600000 + 10 * (i - 1), 4800000, 1.0f, '1', 10.0f * (i - 1)};
    }
    std::optional<Secours> lu() const {
        const LectureSecours l = lit_secours(s_.file("2024/saisie_en_cours.sec"));
        EXPECT_TRUE(l.secours) << l.defaut.toStdString();
        return l.secours;
    }
    QStringList de_cote() const { return QDir(s_.file("2024")).entryList({"saisie_interrompue_*.sec"}, QDir::Files); }

    testsupport::Scratch s_;
    clk::Fake horloge_;
    msg::Scripted messages_;
    tcomm_gps gps_;
    Tenregistrement e_;
};

TEST_F(Recording, TheStateIsTheSheetTheEndOfTheRecordingWouldSave) {
    nouvelle_jusqu_a(47);
    const Secours n = etat_secours(e_, EtapeSecours::Enregistrement);
    // Sections of 20, 20 and 7 m, the last closed at the vehicle with its classes.
    ASSERT_EQ(n.sections.size(), 3u);
    EXPECT_TRUE(n.nouvelle);
    EXPECT_EQ(n.mode, 1);
    EXPECT_EQ(n.fuseau, 31);
    EXPECT_EQ(n.distance, 47);
    EXPECT_FLOAT_EQ(n.sections[2].pk_debut, 0.04f);
    EXPECT_FLOAT_EQ(n.sections[2].pk_fin, 0.047f);
    EXPECT_NEAR(n.sections[2].longueur, 0.007, 1e-6);
    EXPECT_EQ(n.sections[2].x_fin, 600047);
    EXPECT_EQ(n.sections[2].code(3), '2');
    EXPECT_EQ(n.points.size(), 5u);
    EXPECT_EQ(n.annee, "2024");
    EXPECT_EQ(n.application, "Routes du Gard");
    EXPECT_TRUE(trace_a_ecrire(n));

    // An opened sheet keeps its sections ahead; the next one starts where the
    // vehicle stands, and with the vehicle far from the end no trace goes.
    etat_feuille = "Ouvrir";
    const Secours o = etat_secours(e_, EtapeSecours::Enregistrement);
    EXPECT_FALSE(o.nouvelle);
    ASSERT_EQ(o.sections.size(), static_cast<size_t>(nb_sections));
    EXPECT_FLOAT_EQ(o.sections[2].pk_fin, 1.0f);
    EXPECT_EQ(o.sections[3].x_debut, 600047);
    EXPECT_FALSE(trace_a_ecrire(o));

    // The save's steps take the buffer as it stands; the rewrite no track.
    EXPECT_EQ(etat_secours(e_, EtapeSecours::Sauvegarde).sections.size(), static_cast<size_t>(nb_sections));
    EXPECT_TRUE(etat_secours(e_, EtapeSecours::Reecriture).points.empty());
}

TEST_F(Recording, WrittenEveryFewSecondsAndAtEachStepRemovedOnceSaved) {
    std::vector<std::pair<EtapeSecours, std::uint32_t>> ecritures;
    SecoursSaisie w(e_);
    w.apres_ecriture = [&](const Secours& s, bool ok) {
        EXPECT_TRUE(ok);
        ecritures.push_back({s.etape, s.numero});
    };
    nouvelle_jusqu_a(5);
    w.debut();
    ASSERT_EQ(ecritures.size(), 1u);
    EXPECT_EQ(lu()->sections.size(), 1u);

    // Ticks: no write before the interval, none when nothing moved.
    nouvelle_jusqu_a(30);
    horloge_.advance(1.8);
    w.avance();
    EXPECT_EQ(ecritures.size(), 1u);
    horloge_.advance(0.4);
    w.avance();
    ASSERT_EQ(ecritures.size(), 2u);
    EXPECT_EQ(lu()->sections.size(), 2u);
    EXPECT_EQ(lu()->distance, 30);
    horloge_.advance(5);
    w.avance();
    EXPECT_EQ(ecritures.size(), 2u);

    // The end asked: written at once; then each step of the save.
    nouvelle_jusqu_a(33);
    w.arret();
    EXPECT_EQ(lu()->distance, 33);
    w.sauvegarde();
    EXPECT_EQ(lu()->etape, EtapeSecours::Sauvegarde);
    w.avance();
    w.avant_reecriture();
    EXPECT_EQ(lu()->etape, EtapeSecours::Reecriture);
    EXPECT_TRUE(lu()->points.empty());
    w.sauvegarde_terminee();
    w.fin(true);
    const std::vector<std::pair<EtapeSecours, std::uint32_t>> attendues = {
        {EtapeSecours::Enregistrement, 1}, {EtapeSecours::Enregistrement, 2}, {EtapeSecours::Enregistrement, 3},
        {EtapeSecours::Sauvegarde, 4}, {EtapeSecours::Reecriture, 5}};
    EXPECT_EQ(ecritures, attendues);
    EXPECT_FALSE(QFileInfo::exists(s_.file("2024/saisie_en_cours.sec")));
    EXPECT_EQ(de_cote(), QStringList());
    EXPECT_FALSE(w.actif());
    // Another sheet's save (a rename) afterwards touches nothing.
    w.avant_reecriture();
    EXPECT_EQ(ecritures.size(), 5u);
}

// What holds the file's name at the start is set aside and said: a file
// another recording left unsaved (never written over), a folder of that
// name; one whose sheet sections.dat holds already goes without a word.
TEST_F(Recording, WhatHoldsTheNameAtTheStartIsSetAsideAndSaid) {
    struct Cas {
        const char* nom;
        std::function<void()> prepare;
        const char* message; // a fragment of the one box shown; none when empty
        int de_cote;
    };
    const QByteArray ancien = encode_secours(secours_fixture());
    const Cas cas[] = {
        {"fichier non sauvegardé", [&] { s_.write("2024/saisie_en_cours.sec", ancien); },
         "Le fichier de secours d'un enregistrement qui n'a pas été sauvegardé (voie D979, feuille 02, état du 03/06/2024 à "
         "07:12:40) était encore là : il est gardé sous le nom saisie_interrompue_20240603_090000.sec.\r"
         "Pour le reprendre après cet enregistrement, le renommer saisie_en_cours.sec dans le dossier de l'année, puis "
         "rouvrir l'année.",
         1},
        {"dossier", [&] { s_.write("2024/saisie_en_cours.sec/photo.jpg", "jpeg"); },
         "portait le nom du fichier de secours : il a été renommé saisie_interrompue_20240603_090000.sec.", 1},
        {"fichier illisible", [&] { s_.write("2024/saisie_en_cours.sec", "abîmé"); },
         "Un fichier de secours illisible était encore là : il est gardé sous le nom saisie_interrompue_20240603_090000.sec.", 1},
        {"feuille déjà dans sections.dat", [&] {
             s_.write("2024/saisie_en_cours.sec", ancien);
             s_.write("2024/sections.dat", encode_sections(secours_fixture().sections));
         }, "", 0},
    };
    const FuseauHoraire utc("UTC0");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QDir(s_.file("2024")).removeRecursively();
        QDir().mkpath(s_.file("2024"));
        c.prepare();
        msg::Scripted m;
        SecoursSaisie w(e_);
        nouvelle_jusqu_a(25);
        w.debut();
        if (*c.message) {
            ASSERT_EQ(m.shown.size(), 1u);
            EXPECT_EQ(m.shown[0].icon, msg::Icon::Information);
            EXPECT_TRUE(m.saw(QString::fromUtf8(c.message))) << m.texts().join('\n').toStdString();
        } else {
            EXPECT_TRUE(m.shown.empty()) << m.texts().join('\n').toStdString();
        }
        ASSERT_EQ(de_cote().size() + QDir(s_.file("2024")).entryList({"saisie_interrompue_*"}, QDir::Dirs | QDir::NoDotAndDotDot).size(),
                  c.de_cote);
        if (std::string(c.nom) == "fichier non sauvegardé") {
            EXPECT_EQ(readAll(s_.file("2024/" + de_cote()[0])), ancien);
        }
        EXPECT_EQ(lu()->distance, 25);
        EXPECT_TRUE(w.avis().isEmpty());
        w.fin(true);
    }
}

// At the end: saved, the file goes; declined, it is kept aside and a box
// says that the sheet is not saved, which file in which folder keeps it and
// how to bring it back (or, truthfully, that it kept its name, or that
// nothing keeps it); a question gone unanswered with its window leaves it
// where the next opening of the year offers it, without a box.
TEST_F(Recording, TheEndKeepsTheFileAsTheAnswerWasAndADeclinedSaveSaysWhere) {
    const FuseauHoraire utc("UTC0");
    const QString dossier = QDir::toNativeSeparators(s_.file("2024"));
    const QString reprendre = QStringLiteral(
        "\r\rPour le reprendre : sans enregistrement en cours dans cette année, renommer ce fichier saisie_en_cours.sec "
        "(un seul à la fois), puis rouvrir l'année ; il sera proposé comme après un arrêt imprévu du programme.");
    const QByteArray ancien = encode_secours(secours_fixture());
    // Each case from 09:00:00, which the names of the files kept aside carry.
    clk::Fake* horloge = nullptr;
    auto echoue = [](SecoursSaisie& w) { w.ecrit_fichier = [](const QString&, const QByteArray&) { return false; }; };
    auto bloque = [](SecoursSaisie& w) { w.met_de_cote = [](const QString&) { return QString(); }; };
    struct Cas {
        const char* nom;
        bool sauvee, sans_reponse;
        std::function<void(SecoursSaisie&)> avant_debut, apres_debut;
        bool reste;  // the file stays under its name as it was after the start
        int de_cote; // files kept aside, as the file was after the start
        msg::Icon icone;
        QString message; // the box of the end, whole; none when empty
        const char* fragment; // or a part of it
    };
    const Cas cas[] = {
        {"sauvegardée", true, false, {}, {}, false, 0, msg::Icon::None, {}, ""},
        {"refusée", false, false, {}, {}, false, 1, msg::Icon::Information,
         QStringLiteral("La feuille n'a pas été sauvegardée (voie D979, feuille 02).\r\r"
                        "L'enregistrement est gardé dans le fichier saisie_interrompue_20240603_090001.sec, dans le dossier "
                        "de l'année 2024 :\r") + dossier + reprendre,
         ""},
        {"sans réponse", false, true, {}, {}, true, 0, msg::Icon::None, {}, ""},
        {"refusée, le fichier ne se renomme pas", false, false, {}, bloque, true, 0, msg::Icon::Warning,
         QStringLiteral("La feuille n'a pas été sauvegardée (voie D979, feuille 02).\r\r"
                        "Le fichier de secours n'a pas pu être renommé : l'enregistrement reste dans le fichier "
                        "saisie_en_cours.sec, dans le dossier de l'année 2024 :\r") + dossier +
             QStringLiteral("\r\rIl sera proposé de nouveau à la prochaine ouverture de l'année ; un enregistrement commencé "
                            "d'ici là le mettra d'abord de côté."),
         ""},
        {"refusée, les dernières écritures manquées", false, false, {},
         [&](SecoursSaisie& w) {
             echoue(w);
             nouvelle_jusqu_a(70);
             horloge->advance(kIntervalleSecours);
             w.avance();
         },
         false, 1, msg::Icon::Information, {},
         "saisie_interrompue_20240603_090003.sec, dans le dossier de l'année 2024 :\r"
         "%1\rIl contient l'enregistrement tel qu'il était à 09:00:00 : les écritures suivantes ont échoué.\r\rPour le reprendre"},
        {"refusée, jamais écrit", false, false, echoue, {}, false, 0, msg::Icon::Warning,
         QStringLiteral("La feuille n'a pas été sauvegardée (voie D979, feuille 02).\r\r"
                        "Son fichier de secours saisie_en_cours.sec n'a pas pu être écrit dans le dossier de l'année 2024 :\r") +
             dossier + QStringLiteral("\rL'enregistrement n'est gardé nulle part."),
         ""},
        {"refusée, le nom pris par un fichier plus ancien", false, false,
         [&](SecoursSaisie& w) {
             s_.write("2024/saisie_en_cours.sec", ancien);
             bloque(w);
         },
         {}, true, 0, msg::Icon::Warning, {},
         "Cet enregistrement n'avait pas de fichier de secours : le nom saisie_en_cours.sec était déjà pris dans le "
         "dossier de l'année 2024 :\r%1\rL'enregistrement n'est gardé nulle part."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QDir(s_.file("2024")).removeRecursively();
        QDir().mkpath(s_.file("2024"));
        clk::Fake h;
        h.setDate(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
        horloge = &h;
        msg::Scripted m;
        SecoursSaisie w(e_);
        if (c.avant_debut) c.avant_debut(w);
        nouvelle_jusqu_a(25);
        w.debut();
        const QByteArray ecrit = readAll(s_.file("2024/saisie_en_cours.sec"));
        if (c.apres_debut) c.apres_debut(w);
        h.advance(1);
        const size_t boites = m.shown.size();
        w.fin(c.sauvee, c.sans_reponse);
        EXPECT_EQ(QFileInfo::exists(s_.file("2024/saisie_en_cours.sec")), c.reste);
        EXPECT_EQ(de_cote().size(), c.de_cote);
        if (c.reste) {
            EXPECT_EQ(readAll(s_.file("2024/saisie_en_cours.sec")), ecrit);
        }
        if (c.de_cote) {
            EXPECT_EQ(readAll(s_.file("2024/" + de_cote()[0])), ecrit);
        }
        EXPECT_FALSE(w.actif());
        if (c.message.isEmpty() && !*c.fragment) {
            EXPECT_EQ(m.shown.size(), boites) << m.texts().join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(m.shown.size(), boites + 1);
        EXPECT_EQ(m.shown.back().icon, c.icone);
        const QString texte = m.shown.back().text;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(texte, c.message);
        } else {
            EXPECT_TRUE(texte.contains(QString::fromUtf8(c.fragment).arg(dossier))) << texte.toStdString();
        }
        // The file the box names is the one on disk.
        if (c.de_cote) {
            EXPECT_TRUE(texte.contains(de_cote()[0] + ", dans le dossier de l'année 2024 :\r" + dossier)) << texte.toStdString();
        }
    }
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(Recording, AFileThatCannotBeWrittenIsSaidAtTheStart) {
    // A year folder that is not there: the tests run as root, who may
    // write anywhere, so the write is made to fail this way.
    SecoursSaisie w(e_);
    w.dossier = [this] { return s_.file("2024/absent/"); };
    nouvelle_jusqu_a(25);
    w.debut();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_TRUE(messages_.saw("ne peut pas être écrit")) << messages_.texts().join('\n').toStdString();
    EXPECT_TRUE(w.actif());
    EXPECT_TRUE(w.avis().contains(QStringLiteral("ne peut pas être écrit"))) << w.avis().toStdString();
}

// A file that can no longer be written (a key pulled out, a full disk) is
// told on the recording's notices, never in a box (the writes run on its
// timer), once for the fault, until a write succeeds again.
TEST_F(Recording, AFileThatCanNoLongerBeWrittenIsToldUntilAWriteSucceeds) {
    const FuseauHoraire utc("UTC0");
    const QString cle = s_.file("2024/cle");
    QDir().mkpath(cle);
    SecoursSaisie w(e_);
    w.dossier = [&] { return cle; };
    std::vector<bool> ecritures;
    w.apres_ecriture = [&](const Secours&, bool ok) { ecritures.push_back(ok); };
    nouvelle_jusqu_a(25);
    w.debut();
    ASSERT_TRUE(w.avis().isEmpty());
    // The key goes at 09:00:03.
    horloge_.advance(3);
    ASSERT_TRUE(QDir(cle).removeRecursively());
    const QString attendu = QStringLiteral("FICHIER DE SECOURS : %1 ne peut plus être écrit (disque plein, retiré ou protégé ?). "
                                           "Si le programme s'arrête avant la sauvegarde, la saisie depuis 09:00:00 sera perdue.")
                                .arg(QDir::toNativeSeparators(cle + "/saisie_en_cours.sec"));
    for (int metres = 30; metres <= 60; metres += 10) {
        nouvelle_jusqu_a(metres);
        horloge_.advance(kIntervalleSecours);
        w.avance();
        EXPECT_EQ(w.avis(), attendu) << metres;
    }
    EXPECT_EQ(ecritures, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_TRUE(messages_.shown.empty()) << messages_.texts().join('\n').toStdString();
    // Back: the next write clears it.
    QDir().mkpath(cle);
    nouvelle_jusqu_a(70);
    horloge_.advance(kIntervalleSecours);
    w.avance();
    EXPECT_TRUE(w.avis().isEmpty()) << w.avis().toStdString();
    const LectureSecours l = lit_secours(cle + "/saisie_en_cours.sec");
    ASSERT_TRUE(l.secours) << l.defaut.toStdString();
    EXPECT_EQ(l.secours->distance, 70);
    w.fin(true);
}

// An older file that cannot be set aside at the start keeps its name and
// its bytes: this recording writes nothing over it, says so in the box of
// the start and on its notices, and takes the name once it is free.
TEST_F(Recording, AnOlderFileThatCannotBeSetAsideIsNeverWrittenOver) {
    const QByteArray ancien = encode_secours(secours_fixture());
    s_.write("2024/saisie_en_cours.sec", ancien);
    SecoursSaisie w(e_);
    bool bloque = true;
    w.met_de_cote = [&](const QString& chemin) { return bloque ? QString() : met_de_cote_secours(chemin); };
    int ecritures = 0;
    w.apres_ecriture = [&](const Secours&, bool) { ++ecritures; };
    nouvelle_jusqu_a(25);
    w.debut();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].icon, msg::Icon::Warning);
    EXPECT_TRUE(messages_.saw("n'a pas pu être mis de côté : il est laissé tel quel et cet enregistrement n'a pas de "
                              "fichier de secours"))
        << messages_.texts().join('\n').toStdString();
    EXPECT_TRUE(w.avis().contains("n'a pas pu être mis de côté, cet enregistrement n'a pas de fichier de secours"));
    for (int metres = 30; metres <= 60; metres += 10) {
        nouvelle_jusqu_a(metres);
        horloge_.advance(kIntervalleSecours);
        w.avance();
    }
    w.arret();
    EXPECT_EQ(readAll(s_.file("2024/saisie_en_cours.sec")), ancien);
    EXPECT_EQ(ecritures, 0);
    // Free again: set aside, then this recording's own file.
    bloque = false;
    nouvelle_jusqu_a(70);
    horloge_.advance(kIntervalleSecours);
    w.avance();
    EXPECT_TRUE(w.avis().isEmpty()) << w.avis().toStdString();
    ASSERT_EQ(de_cote().size(), 1);
    EXPECT_EQ(readAll(s_.file("2024/" + de_cote()[0])), ancien);
    EXPECT_EQ(lu()->distance, 70);
    w.fin(true);
    EXPECT_EQ(messages_.shown.size(), 1u);

    // Blocked to the end: neither the save's steps nor its end touch the
    // older file.
    s_.write("2024/saisie_en_cours.sec", ancien);
    SecoursSaisie x(e_);
    x.met_de_cote = [](const QString&) { return QString(); };
    x.debut();
    x.arret();
    x.sauvegarde();
    x.avant_reecriture();
    x.sauvegarde_terminee();
    x.fin(true);
    EXPECT_EQ(readAll(s_.file("2024/saisie_en_cours.sec")), ancien);
}

// What the opening of the year does with the file of its folder.
class OuvertureSecours : public Recording {
protected:
    void ecrit_sections(const std::vector<Tsection>& r) { s_.write("2024/sections.dat", encode_sections(r)); }
    bool propose(std::function<bool(const Secours&)> sauve) {
        return propose_secours(s_.file("2024"), "Routes du Gard", "2024", s_.file("2024/sections.dat"), std::move(sauve));
    }
    QString fichier() const { return s_.file("2024/saisie_en_cours.sec"); }
};

TEST_F(OuvertureSecours, EachCaseAsTheOperatorMeetsIt) {
    Tsection autre = section(0, 1, 1, 0, 0, 0, 0);
    autre.voie.assign("A7");
    struct Cas {
        const char* nom;
        std::function<void(QByteArray&)> fichier;        // the recovery file's bytes
        std::vector<Tsection> sections;                  // sections.dat
        msg::Answer reponse;
        bool sauvegarde_reussie;
        bool appel_attendu;                              // the save was asked for
        const char* message;                             // a fragment of the one message shown, none when empty
        bool reste;                                      // the file stays in its place
        int de_cote;                                     // files kept aside afterwards
        bool restes_trace;                               // what a killed trace write left stays
    };
    auto autre_annee = [](QByteArray& o) {
        o[48] = '3';
        recalcule(o);
    };
    auto autre_application = [](QByteArray& o) {
        o[50] = 'X';
        recalcule(o);
    };
    const Cas cas[] = {
        {"proposée, Oui", {}, {autre}, msg::Answer::Yes, true, true, "Sauvegarder cette feuille maintenant ?", false, 0, true},
        {"proposée, Non", {}, {autre}, msg::Answer::No, true, false, "gardé sous le nom saisie_interrompue_20240603_090000.sec", false, 1,
         false},
        {"sauvegarde refusée", {}, {autre}, msg::Answer::Yes, false, true, "proposée de nouveau", true, 0, true},
        {"abîmé", [](QByteArray& o) { o.chop(3); }, {autre}, msg::Answer::Yes, true, false, "n'est pas lisible (fichier tronqué)", false, 1,
         true},
        {"autre année", autre_annee, {autre}, msg::Answer::Yes, true, false, "année 2023", false, 1, true},
        {"autre application", autre_application, {autre}, msg::Answer::Yes, true, false, "« Xoutes du Gard »", false, 1, true},
        {"déjà enregistrée", {}, {autre, secours_fixture().sections[0], secours_fixture().sections[1]}, msg::Answer::Yes, true,
         false, "", false, 0, false},
    };
    // What a save killed while it wrote the sheet's trace leaves.
    const QString reste_trace = s_.file("2024/levesGPS/D979_02.gps.tmpAb12Cd");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const QString& f : QDir(s_.file("2024")).entryList(QDir::Files)) QFile::remove(s_.file("2024/" + f));
        QByteArray o = fixture();
        if (c.fichier) c.fichier(o);
        s_.write("2024/saisie_en_cours.sec", o);
        ecrit_sections(c.sections);
        s_.write("2024/levesGPS/D979_02.gps.tmpAb12Cd", "17 octets partiels");
        const QByteArray sections_avant = readAll(s_.file("2024/sections.dat"));
        msg::Scripted m;
        m.answer(c.reponse);
        int appels = 0;
        const bool r = propose([&](const Secours& s) {
            ++appels;
            EXPECT_EQ(s.sections.size(), 2u);
            EXPECT_EQ(s.etape, EtapeSecours::Sauvegarde);
            return c.sauvegarde_reussie;
        });
        EXPECT_EQ(appels, c.appel_attendu ? 1 : 0);
        EXPECT_EQ(r, c.appel_attendu && c.sauvegarde_reussie);
        if (*c.message) {
            const bool vu = m.saw(QString::fromUtf8(c.message));
            EXPECT_TRUE(vu) << m.texts().join("\n---\n").toStdString();
        } else {
            EXPECT_TRUE(m.shown.empty()) << m.texts().join("\n---\n").toStdString();
        }
        EXPECT_EQ(QFileInfo::exists(fichier()), c.reste);
        EXPECT_EQ(de_cote().size(), c.de_cote);
        if (c.de_cote == 1) {
            EXPECT_EQ(readAll(s_.file("2024/" + de_cote()[0])), o);
        }
        EXPECT_EQ(readAll(s_.file("2024/sections.dat")), sections_avant);
        EXPECT_EQ(QFileInfo::exists(reste_trace), c.restes_trace);
    }
}

// Each record's zone goes into sections.dat as it is outside the GPS modes
// (an opened sheet keeps its records' zones): a zone, or none (0, or the -1
// that a save of a sheet recorded without any fix once stamped), is offered
// in every mode; any other number refuses the file with its reason, and the
// file is kept as it was.
TEST_F(OuvertureSecours, ARecordZoneOutsideTheZonesRefusesTheFileAndKeepsIt) {
    Tsection autre = section(0, 1, 1, 0, 0, 0, 0);
    autre.voie.assign("A7");
    struct Cas {
        const char* nom;
        std::uint8_t mode;
        int section; // 1 or 2
        std::int32_t fuseau;
        const char* defaut; // empty: offered
    };
    const Cas cas[] = {
        {"Odomètre seul, fuseau 80", 3, 2, 80, "fuseau UTM 80 impossible dans la section 2"},
        {"Manuelle, fuseau 2147483647", 4, 1, 2147483647, "fuseau UTM 2147483647 impossible dans la section 1"},
        {"Manuelle, fuseau -5", 4, 2, -5, "fuseau UTM -5 impossible dans la section 2"},
        {"Odomètre seul, fuseau 61", 3, 1, 61, "fuseau UTM 61 impossible dans la section 1"},
        {"Manuelle, fuseau -2", 4, 1, -2, "fuseau UTM -2 impossible dans la section 1"},
        {"GPS+Odomètre, fuseau 80", 1, 2, 80, "fuseau UTM 80 impossible dans la section 2"},
        {"Odomètre seul, fuseau 0", 3, 2, 0, ""},
        {"Manuelle, fuseau 31", 4, 1, 31, ""},
        {"Manuelle, fuseau 60", 4, 2, 60, ""},
        {"Odomètre seul, fuseau 1", 3, 1, 1, ""},
        {"Manuelle, fuseau -1 d'une feuille sans fix", 4, 2, -1, ""},
        {"GPS+Odomètre, fuseau 0", 1, 1, 0, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const QString& f : QDir(s_.file("2024")).entryList(QDir::Files)) QFile::remove(s_.file("2024/" + f));
        QByteArray o = fixture();
        auto* b = reinterpret_cast<std::uint8_t*>(o.data());
        if (c.mode != 1) {
            // An opened sheet recorded without the GPS: no zone in the header, no track.
            b[11] = c.mode;
            b[12] = 0;
            binio::putI32(b + 14, 0);
            binio::putU32(b + 131, 0);
            o.chop(2 * 17);
            b = reinterpret_cast<std::uint8_t*>(o.data());
        }
        binio::putI32(b + 143 + (c.section - 1) * 131 + 69, c.fuseau);
        recalcule(o);
        s_.write("2024/saisie_en_cours.sec", o);
        ecrit_sections({autre});
        const QByteArray sections_avant = readAll(s_.file("2024/sections.dat"));
        msg::Scripted m;
        m.answer(msg::Answer::Yes);
        std::vector<std::int32_t> fuseaux;
        const bool r = propose([&](const Secours& s) {
            for (const Tsection& x : s.sections) fuseaux.push_back(x.fuseau_utm);
            return true;
        });
        if (*c.defaut) {
            EXPECT_FALSE(r);
            EXPECT_TRUE(fuseaux.empty());
            ASSERT_EQ(m.shown.size(), 1u);
            EXPECT_EQ(m.shown[0].icon, msg::Icon::Warning);
            EXPECT_TRUE(m.saw(QStringLiteral("n'est pas lisible (%1) : il n'est pas repris.").arg(QString::fromUtf8(c.defaut))))
                << m.texts().join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(fichier()));
            ASSERT_EQ(de_cote().size(), 1);
            EXPECT_EQ(readAll(s_.file("2024/" + de_cote()[0])), o);
            EXPECT_EQ(readAll(s_.file("2024/sections.dat")), sections_avant);
        } else {
            EXPECT_TRUE(r);
            EXPECT_TRUE(m.saw("Sauvegarder cette feuille maintenant ?")) << m.texts().join('\n').toStdString();
            ASSERT_EQ(fuseaux.size(), 2u);
            EXPECT_EQ(fuseaux[static_cast<size_t>(c.section - 1)], c.fuseau);
        }
    }
}

TEST_F(OuvertureSecours, TheQuestionSaysWhatIsOfferedInPlainFrench) {
    // The time of the state as the clock of Paris reads it.
    const FuseauHoraire paris(kParis);
    const QString q = question_secours(secours_fixture(), s_.file("2024/saisie_interrompue_20240603_090000.sec"));
    EXPECT_EQ(q, QStringLiteral("La sauvegarde d'une feuille a été interrompue.\r"
                                "\rVoie D979, feuille 02 (nouvelle feuille), saisie GPS+Odomètre\r"
                                "PK 0.000 à 0.045 km, 2 sections, trace GPS de 2 points\r"
                                "État du 03/06/2024 à 09:12:40\r"
                                "\rSauvegarder cette feuille maintenant ?\r"
                                "Non : elle n'est pas sauvegardée ; le fichier de secours est gardé sous le nom "
                                "saisie_interrompue_20240603_090000.sec."));
}

TEST_F(OuvertureSecours, TheRecoveredTrackIsWrittenAsTheSaveOfARecordingWritesIt) {
    const Secours s = secours_fixture();
    TracesSecours t(s);
    EXPECT_TRUE(t.capture_gps());
    EXPECT_EQ(t.nb_points(), 2);
    const QString chemin = s_.file("2024/levesGPS/D979_02.gps");
    QDir().mkpath(s_.file("2024/levesGPS"));
    ASSERT_TRUE(t.ecrit(s.sections.front(), s.sections.back(), chemin));
    std::vector<Tpoint_gps> points;
    ASSERT_EQ(lit_trace_gps(chemin, points), LectureTrace::Ok);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 600100);
    EXPECT_FLOAT_EQ(points[1].distance, 21.0f);
    EXPECT_EQ(points[2].x, 600145);
    EXPECT_FLOAT_EQ(points[2].distance, 45.0f);
    // After the rewrite began the trace is on disk already: none again.
    Secours r = s;
    r.etape = EtapeSecours::Reecriture;
    EXPECT_EQ(TracesSecours(r).nb_points(), 0);
    ASSERT_TRUE(charge_secours(s));
    EXPECT_EQ(nb_sections, 2);
    EXPECT_EQ(section_courante, 2);
    EXPECT_EQ(etat_feuille, "Nouvelle");
}

} // namespace
