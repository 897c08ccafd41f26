// The save of the sheet buffer into sections.dat on disk: the stamps, the
// backup copy, the replacement of the file, the stop on a disk fault at each
// step with sections.dat left byte for byte as it was, and the GPS trace.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>
#include <csignal>
#include <sys/resource.h>

#include "aide_feuilles.h"
#include "core/u_coord.h"
#include "core/u_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "platform/binio.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/messages.h"

using namespace aide;
using testsupport::Scratch;

namespace {

class Sauvegarde : public ::testing::Test {
protected:
    void SetUp() override {
        horloge.setDate(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        source = concat({feuille("A", "01", 0, 3), feuille("B", "01", 0, 2), feuille("B", "02", 2, 3), feuille("D", "01", 0, 2)});
        chemin = annee(scratch, encode_sections(source));
        ouvre_fichier_sections(fichier_sections);
    }
    void TearDown() override {
        fichier_sections.close();
        purge_tampon();
    }
    // The file the sheet window keeps open: the save closes it and opens
    // it again on the new file.
    OptionsSauvegarde ouvert() {
        OptionsSauvegarde o;
        o.fichier_ouvert = &fichier_sections;
        return o;
    }
    Scratch scratch;
    RecordFile fichier_sections{Tsection::kSize};
    clk::Fake horloge;
    msg::Scripted messages;
    std::vector<Tsection> source;
    QString chemin;
};

TEST_F(Sauvegarde, StampsMergesKeepsTheBackupAndReopensTheFile) {
    charge_tampon(feuille("B", "02", 2, 5, 0.5));
    OptionsSauvegarde o = ouvert();
    o.capture_gps = true;
    o.fuseau = 31;
    struct Suivi : SuiviSauvegarde {
        int recharges = 0;
        void sauvegarde_terminee() override { ++recharges; }
    } suivi;
    o.suivi = &suivi;
    ASSERT_TRUE(SAUVEGARDE("Ouvrir", o));
    const int recharges = suivi.recharges;

    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:3", "B/01:2", "B/02:5", "D/01:2"}));
    EXPECT_EQ(defauts(apres), "");
    for (const Tsection& s : decode_sections(apres)) {
        const bool sienne = s.numero_feuille == std::string_view("02");
        EXPECT_EQ(s.date_releve.str(), sienne ? "150324" : "");
        EXPECT_EQ(s.fuseau_utm, sienne ? 31 : 0);
    }
    EXPECT_EQ(format_date_courte, "ddmmyy");
    EXPECT_EQ(recharges, 1);
    EXPECT_TRUE(fichier_sections.isOpen());
    EXPECT_EQ(fichier_sections.size(), 12);
    // The backup holds the file from before the save.
    int copies = 0;
    for (char c = '1'; c <= '5'; ++c) {
        const QString b = scratch.file(QString("2024/temposec.ba") + c);
        if (QFileInfo::exists(b)) {
            ++copies;
            EXPECT_EQ(testsupport::readAll(b), encode_sections(source));
        }
    }
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(horloge.pauses.size(), 5u);
}

TEST_F(Sauvegarde, WithoutGpsCaptureTheZoneIsLeftAlone) {
    auto f = feuille("Z", "01", 0, 1);
    f[0].fuseau_utm = 7;
    charge_tampon(f);
    ASSERT_TRUE(SAUVEGARDE("Nouvelle", ouvert()));
    EXPECT_EQ(decode_sections(testsupport::readAll(chemin)).back().fuseau_utm, 7);
}

TEST_F(Sauvegarde, AGpsCaptureStampsAZoneOrNone) {
    // The capture's zone as the caller gives it (a capture with no fix holds
    // -1; a damaged value anything), the application's, and what the saved
    // records hold; they held 7 before.
    struct Cas {
        std::int32_t capture, application, attendu;
    };
    const Cas cas[] = {{31, 30, 31}, {60, 30, 60}, {-1, 30, 30}, {0, 30, 30}, {61, 30, 30},
                       {80, 1, 1}, {2147483647, 30, 30}, {-1, 0, 7}, {-2147483647 - 1, 99, 7}};
    const std::int32_t application = fuseau_application;
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << c.capture << " / " << c.application);
        auto f = feuille("Z", "01", 0, 2);
        for (Tsection& r : f) r.fuseau_utm = 7;
        charge_tampon(f);
        fuseau_application = c.application;
        OptionsSauvegarde o = ouvert();
        o.capture_gps = true;
        o.fuseau = c.capture;
        ASSERT_TRUE(SAUVEGARDE("Nouvelle", o));
        const std::vector<Tsection> apres = decode_sections(testsupport::readAll(chemin));
        for (size_t i = apres.size() - 2; i < apres.size(); ++i) EXPECT_EQ(apres[i].fuseau_utm, c.attendu);
    }
    fuseau_application = application;
}

TEST_F(Sauvegarde, EffacerRemovesTheSheet) {
    charge_tampon(feuille("B", "01", 0, 2));
    ASSERT_TRUE(SAUVEGARDE("Effacer", ouvert()));
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"A/01:3", "B/02:3", "D/01:2"}));
}

TEST_F(Sauvegarde, SourceOutOfOrderLeavesTheFileAndSaysSo) {
    const QByteArray desordre = encode_sections(concat({feuille("B", "01", 0, 2), feuille("C", "01", 0, 1), feuille("A", "01", 0, 1)}));
    testsupport::writeAll(chemin, desordre);
    charge_tampon(feuille("B", "02", 2, 1));
    EXPECT_FALSE(SAUVEGARDE("Ouvrir", ouvert()));
    EXPECT_EQ(testsupport::readAll(chemin), desordre);
    EXPECT_TRUE(messages.saw("mal ordonné"));
    EXPECT_TRUE(fichier_sections.isOpen());
}

// Each rewrite takes the backup slot that is missing or written longest
// ago, so the five slots always hold the five latest files before a rewrite.
TEST_F(Sauvegarde, SixRewritesLeaveTheFiveLatestBackups) {
    std::vector<QByteArray> avant;
    for (int i = 0; i < 6; ++i) {
        avant.push_back(testsupport::readAll(chemin));
        charge_tampon(feuille("C", "01", 0, i + 1)); // a different sheet length each time
        ASSERT_TRUE(SAUVEGARDE("Nouvelle", ouvert())) << i;
    }
    std::vector<QByteArray> copies;
    for (char c = '1'; c <= '5'; ++c) copies.push_back(testsupport::readAll(scratch.file(QString("2024/temposec.ba") + c)));
    // The first file is gone; the other five are kept, the sixth rewrite in the slot of the first.
    EXPECT_EQ(copies[0], avant[5]);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(copies[static_cast<size_t>(i)], avant[static_cast<size_t>(i)]) << i;
    for (const QByteArray& c : copies) EXPECT_NE(c, avant[0]);
}

TEST_F(Sauvegarde, TheOldestSlotIsTakenWhenAllFiveExist) {
    const QString dossier = scratch.file("2024");
    const QDateTime t0 = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    const int ages[5] = {40, 10, 50, 20, 30}; // minutes after t0: ba2 is the oldest
    for (int i = 0; i < 5; ++i) {
        const QString b = scratch.write(QString("2024/temposec.ba%1").arg(i + 1), "ancienne");
        QFile f(b);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t0.addSecs(60 * ages[i]), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(QFileInfo(emplacement_sauvegarde(dossier)).fileName(), "temposec.ba2");
    QFile::remove(scratch.file("2024/temposec.ba4"));
    EXPECT_EQ(QFileInfo(emplacement_sauvegarde(dossier)).fileName(), "temposec.ba4");
}

// A file that ends with part of a record: the rewrite would drop those
// bytes, so it says so first and the user may refuse; the backup keeps them.
TEST_F(Sauvegarde, TrailingBytesAreToldBeforeARewriteDropsThem) {
    const QByteArray partiel = testsupport::readAll(chemin) + QByteArray(50, 'x');
    struct Cas {
        msg::Answer reponse;
        bool ecrit;
    } cas[] = {{msg::Answer::No, false}, {msg::Answer::Yes, true}};
    for (const Cas& c : cas) {
        fichier_sections.close();
        testsupport::writeAll(chemin, partiel);
        for (char k = '1'; k <= '5'; ++k) QFile::remove(scratch.file(QString("2024/temposec.ba") + k));
        ouvre_fichier_sections(fichier_sections);
        msg::Scripted m;
        m.answer(c.reponse);
        charge_tampon(feuille("C", "01", 0, 2));
        EXPECT_EQ(SAUVEGARDE("Nouvelle", ouvert()), c.ecrit);
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].buttons, msg::Buttons::YesNo);
        EXPECT_TRUE(m.shown[0].text.contains("50 octets")) << m.shown[0].text.toStdString();
        EXPECT_TRUE(m.shown[0].text.contains("temposec.ba1")) << m.shown[0].text.toStdString();
        const QByteArray apres = testsupport::readAll(chemin);
        if (c.ecrit) {
            EXPECT_EQ(apres.size() % Tsection::kSize, 0);
            EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:3", "B/01:2", "B/02:3", "C/01:2", "D/01:2"}));
        } else {
            EXPECT_EQ(apres, partiel);
        }
        // A refusal leaves everything as it was, backups included.
        if (c.ecrit) {
            EXPECT_EQ(testsupport::readAll(scratch.file("2024/temposec.ba1")), partiel);
        } else {
            EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/temposec.ba1")));
        }
        EXPECT_TRUE(fichier_sections.isOpen());
    }
}

TEST_F(Sauvegarde, TrailingBytesAreToldBeforeAJoinToo) {
    const QByteArray partiel = testsupport::readAll(chemin) + QByteArray(7, 'x');
    testsupport::writeAll(chemin, partiel);
    msg::Scripted m;
    m.answer(msg::Answer::No);
    EXPECT_FALSE(reecrit_sections(chemin, [](Tsection&) { return false; }));
    EXPECT_TRUE(m.saw("7 octets"));
    EXPECT_EQ(testsupport::readAll(chemin), partiel);
    EXPECT_TRUE(QDir(scratch.file("2024")).entryList({"temposec.ba*"}, QDir::Files).isEmpty());
}

// File steps that fail at one chosen step.
class FichiersEnPanne : public FichiersSauvegarde {
public:
    std::string etape;
    int ecriture_en_panne = 0; // 1-based write that fails
    bool ferme_sections() override { return etape != "21" && FichiersSauvegarde::ferme_sections(); }
    QString copie_sauvegarde(const QString& c) override { return etape == "copie" ? QString() : FichiersSauvegarde::copie_sauvegarde(c); }
    bool cree_destination(const QString& c) override { return etape != "1" && FichiersSauvegarde::cree_destination(c); }
    bool ouvre_source(const QString& c) override { return etape != "2" && FichiersSauvegarde::ouvre_source(c); }
    std::int64_t lit(std::uint8_t* t, std::int64_t n) override { return etape == "20" ? -1 : FichiersSauvegarde::lit(t, n); }
    bool ecrit(const std::uint8_t* o, std::int64_t n) override {
        return ++ecritures != ecriture_en_panne && FichiersSauvegarde::ecrit(o, n);
    }
    bool ferme_source() override { return etape != "12" && FichiersSauvegarde::ferme_source(); }
    bool remplace_sections() override { return etape != "11" && FichiersSauvegarde::remplace_sections(); }
    int ecritures = 0;
};

struct CasPanne {
    const char* code;
    const char* etape;
    int ecriture;
    const char* voie; // sheet saved: "B" lands inside the file, "Z" at its end
};

class PanneDisque : public Sauvegarde, public ::testing::WithParamInterface<CasPanne> {};

TEST_P(PanneDisque, StopsWithTheStepCodeAndLeavesSectionsDatWhole) {
    const CasPanne& c = GetParam();
    const QByteArray avant = testsupport::readAll(chemin);
    charge_tampon(feuille(c.voie, "03", 5, 2));
    FichiersEnPanne f;
    f.etape = c.etape;
    f.ecriture_en_panne = c.ecriture;
    OptionsSauvegarde o = ouvert();
    o.fichiers = &f;
    fatal::Catch arret;
    try {
        SAUVEGARDE("Nouvelle", o);
        FAIL() << "no stop";
    } catch (const fatal::Stopped& s) {
        EXPECT_EQ(s.message, QStringLiteral("Erreur physique sur disque:") + c.code +
                                 "\rPar sécurité programme arrêté\rDernière modification non enregistrée");
    }
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

INSTANTIATE_TEST_SUITE_P(Etapes, PanneDisque,
                         ::testing::Values(CasPanne{"21", "21", 0, "B"}, CasPanne{"1", "1", 0, "B"}, CasPanne{"2", "2", 0, "B"},
                                           CasPanne{"20", "20", 0, "B"}, CasPanne{"5", "", 1, "B"}, CasPanne{"7", "", 2, "B"},
                                           CasPanne{"9", "", 2, "Z"}, CasPanne{"11", "11", 0, "B"}, CasPanne{"12", "12", 0, "B"}),
                         [](const auto& i) { return std::string("code_") + i.param.code; });

// A real disk that fills up in the middle of the new file: the write
// comes back short, then fails. The stop must come, and sections.dat must
// still be the old file (a buffered writer would have committed the
// truncated file as if it were whole).
TEST_F(Sauvegarde, DiskFullingUpMidFileStopsAndKeepsTheOldFile) {
    const QByteArray avant = testsupport::readAll(chemin);
    charge_tampon(feuille("B", "03", 5, 40));
    rlimit ancienne{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    const auto ancien_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = ancienne;
    limite.rlim_cur = static_cast<rlim_t>(avant.size() + 10 * Tsection::kSize + 7); // room for the backup copy only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    fatal::Catch arret;
    bool arrete = false;
    try {
        SAUVEGARDE("Nouvelle", ouvert());
    } catch (const fatal::Stopped& s) {
        arrete = s.message.startsWith(QStringLiteral("Erreur physique sur disque:"));
    }
    setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, ancien_signal);
    EXPECT_TRUE(arrete);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

TEST_F(Sauvegarde, ImpossibleBackupStopsBeforeAnythingIsWritten) {
    const QByteArray avant = testsupport::readAll(chemin);
    charge_tampon(feuille("B", "03", 5, 2));
    FichiersEnPanne f;
    f.etape = "copie";
    OptionsSauvegarde o = ouvert();
    o.fichiers = &f;
    EXPECT_FALSE(SAUVEGARDE("Nouvelle", o));
    EXPECT_EQ(f.ecritures, 0);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_TRUE(messages.saw("Copie de sauvegarde"));
}

// The trace of a GPS capture: point 1 moved to the sheet start, a closing
// point at the sheet end, and the short end reported.
TEST_F(Sauvegarde, GpsTraceIsCompletedToTheSheetEnds) {
    auto f = feuille("B", "03", 5, 2);
    f[0].x_debut = 100; f[0].y_debut = 200;
    f[1].x_fin = 900; f[1].y_fin = 950; // ends at 7.000 km
    charge_tampon(f);
    std::vector<PointEssai> piste(5);
    piste[1] = {1, 2, 1.5f, '1', 4990};
    piste[2] = {3, 4, 0.9f, '2', 5100};
    piste[3] = {5, 6, 1.1f, '1', 6000};
    piste[4] = {7, 8, 1.2f, '1', 7012.5f};
    std::int32_t nb = 4;
    struct Piste : TracesDePoints<PointEssai>, SuiviSauvegarde {
        std::vector<PointEssai>& piste;
        std::int32_t& nb;
        QString reprise;
        Piste(std::vector<PointEssai>& p, std::int32_t& n) : piste(p), nb(n) {}
        bool ecrit(const Tsection& a, const Tsection& b, const QString& t) override {
            return complete_et_ecrit_trace(piste, nb, a, b, t);
        }
        void reprise_automatique(const QString& nom) override { reprise = nom; }
    } traces(piste, nb);
    const QString& reprise = traces.reprise;
    OptionsSauvegarde o = ouvert();
    o.traces = &traces;
    o.suivi = &traces;
    o.capture_gps = true;
    o.nb_points_gps = nb;
    ASSERT_TRUE(SAUVEGARDE("Nouvelle", o));

    const QByteArray attendu = octets_point(100, 200, 0.9f, '2', 5000) + octets_point(3, 4, 0.9f, '2', 5100) +
                               octets_point(5, 6, 1.1f, '1', 6000) + octets_point(7, 8, 1.2f, '1', 7012.5f) +
                               octets_point(900, 950, 1.2f, '1', 7000);
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/levesGPS/B_03.gps")), attendu);
    EXPECT_EQ(nb, 5);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "ERREUR différence entre fin feuille et fin enregistrement GPS-12.5 m");
    EXPECT_EQ(reprise, "B_03.gps");
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)).back(), "D/01:2");
}

// A sheet ending on the metre of the track's last point ends where the
// track does, although its end in km, held in single precision, comes back
// a hair short of that metre (1.009 km gives 1008.99994 m): no box, and the
// closing point does not step back. Half a metre short or more is told.
TEST_F(Sauvegarde, TheTraceEndsOnTheSheetsMetreWithoutAFalseShortEnd) {
    struct Cas {
        float fin_km, dernier_m;
        float cloture_m; // distance of the closing point
        bool dit; // the difference is told
    };
    const Cas cas[] = {
        {1.009f, 1009.0f, 1009.0f, false},
        {28.023f, 28023.0f, 28023.0f, false},
        {0.251f, 251.0f, 251.0f, false},
        {1.009f, 1009.5f, 1.009f * 1000.0f, true},
        {1.008f, 1009.0f, 1.008f * 1000.0f, true},
        {1.010f, 1009.0f, 1.010f * 1000.0f, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.dernier_m);
        messages.shown.clear();
        Tsection premier{}, dernier{};
        premier.pk_debut = 0.5f;
        dernier.pk_fin = c.fin_km;
        dernier.x_fin = 70;
        dernier.y_fin = 80;
        std::vector<PointEssai> piste(4);
        piste[1] = {1, 2, 1.0f, '1', 500.0f};
        piste[2] = {3, 4, 1.0f, '1', 600.0f};
        piste[3] = {5, 6, 1.0f, '1', c.dernier_m};
        std::int32_t nb = 3;
        const QString t = scratch.file("2024/levesGPS/T_01.gps");
        ASSERT_TRUE(complete_et_ecrit_trace(piste, nb, premier, dernier, t));
        const QByteArray octets = testsupport::readAll(t);
        ASSERT_EQ(octets.size(), 4 * 17);
        EXPECT_EQ(octets.mid(3 * 17), octets_point(70, 80, 1.0f, '1', c.cloture_m));
        if (c.dit) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, message_fin_trace(c.cloture_m - c.dernier_m));
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

// A GPS save whose trace is written as is and whose rework runs `reprise`.
struct ReprisePendantSauvegarde : TracesDePoints<PointEssai>, SuiviSauvegarde {
    std::function<void()> reprise;
    explicit ReprisePendantSauvegarde(std::function<void()> r) : reprise(std::move(r)) {}
    bool capture_gps() const override { return true; }
    void reprise_automatique(const QString&) override { reprise(); }
};

// The rework of the trace runs modally between the stamps and the merge;
// whatever it does to the sheet buffer, the save works from its own copy of
// the sheet's ends and never from references into the old buffer.
TEST_F(Sauvegarde, TheReworkMayReplaceTheBufferUnderTheSave) {
    charge_tampon(feuille("B", "03", 5, 2));
    std::vector<Tsection> ancien; // kept alive so that a stale reference reads it, not freed memory
    ReprisePendantSauvegarde traces([&] {
        // The buffer moves to new storage; the old one is scribbled over.
        ancien.swap(feuille_sections);
        feuille_sections = ancien;
        for (Tsection& t : ancien) t.numero_feuille.assign("99");
    });
    OptionsSauvegarde o = ouvert();
    o.traces = &traces;
    o.suivi = &traces;
    o.capture_gps = true;
    o.nb_points_gps = 2;
    ASSERT_TRUE(SAUVEGARDE("Nouvelle", o));
    EXPECT_EQ(donnees_feuilles.numero_feuille.str(), "03");
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)),
              (std::vector<std::string>{"A/01:3", "B/01:2", "B/02:3", "B/03:2", "D/01:2"}));
}

TEST_F(Sauvegarde, ASheetUnloadedDuringTheReworkIsNotSaved) {
    charge_tampon(feuille("B", "03", 5, 2));
    const QByteArray avant = testsupport::readAll(chemin);
    ReprisePendantSauvegarde traces([] { purge_tampon(); });
    OptionsSauvegarde o = ouvert();
    o.traces = &traces;
    o.suivi = &traces;
    o.capture_gps = true;
    o.nb_points_gps = 2;
    EXPECT_FALSE(SAUVEGARDE("Nouvelle", o));
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_TRUE(messages.saw("Feuille non enregistrée"));
}

} // namespace
