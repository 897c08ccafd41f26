// The save of a recovered recording against the end of the same recording
// had it not been interrupted: driven with the GPS and the odometer, its
// recovery file taken as a kill would have left it, then both saved with
// the same answers into the same sections file. Each answer of the cut in
// two of an opened sheet left early, and a new sheet stopped just as a
// section opened, give the same file and the same trace.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "aide_saisie.h"
#include "capture/u_secours.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "platform/messages.h"
#include "platform/son.h"

using namespace aide;

namespace {

// Road B: sheet 01 of five records, each with its own geometry, and sheet 02
// after it; roads A and C around.
std::vector<Tsection> sections_annee() {
    std::vector<Tsection> b = {rec("B", "01", 0, 0.3), rec("B", "01", 0.3, 0.655), rec("B", "01", 0.655, 1.0),
                               rec("B", "01", 1.0, 2.0), rec("B", "01", 2.0, 3.0)};
    for (size_t i = 0; i < b.size(); ++i) {
        Tsection& s = b[i];
        s.x_debut = 611000 + static_cast<std::int32_t>(i) * 400;
        s.x_fin = s.x_debut + 390; // the records lie joined on the map
        s.y_debut = 5330000 + static_cast<std::int32_t>(i) * 50;
        s.y_fin = s.y_debut + 45;
        s.z_debut = 100 + static_cast<std::int32_t>(i);
        s.z_fin = s.z_debut + 1;
        s.pr = 3;
        s.abscisse_pr = static_cast<std::int16_t>(std::lround(s.pk_debut * 1000));
        s.set_code(3, static_cast<char>('1' + i % 2));
        s.date_releve.assign("010123");
    }
    for (size_t i = 1; i < b.size(); ++i) {
        b[i].x_debut = b[i - 1].x_fin;
        b[i].y_debut = b[i - 1].y_fin;
        b[i].z_debut = b[i - 1].z_fin;
    }
    return concat({feuille("A", "01", 0, 2), b, feuille("B", "02", 3, 1), feuille("C", "01", 0, 2)});
}

std::vector<Tsection> ouverte() {
    std::vector<Tsection> r;
    for (const Tsection& s : sections_annee())
        if (s.voie.view() == "B" && s.numero_feuille.view() == "01") r.push_back(s);
    return r;
}

class SecoursContreFin : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        horloge.setDate(QDateTime(QDate(2024, 6, 3), QTime(10, 0)));
        messages.setFallback(msg::Answer::Yes);
        avant = encode_sections(sections_annee());
        chemin = annee(scratch, avant);
        vue.chemin_sections = chemin;
        // The sheets dialog gives the road's next free number.
        vue.numero = QStringLiteral("03");
    }
    void TearDown() override { remet_saisie(); }

    struct Resultat {
        QByteArray sections, trace;
        int questions_coupe = 0;
    };
    QByteArray trace() const {
        const QStringList t = QDir(scratch.file("2024/levesGPS")).entryList({"*.gps"}, QDir::Files);
        return t.isEmpty() ? QByteArray() : testsupport::readAll(scratch.file("2024/levesGPS/" + t.front())) + t.front().toLatin1();
    }
    void efface_traces() {
        for (const QString& f : QDir(scratch.file("2024/levesGPS")).entryList(QDir::Files)) QFile::remove(scratch.file("2024/levesGPS/" + f));
    }
    static int coupes(const msg::Scripted& m) {
        int n = 0;
        for (const QString& t : m.texts()) n += t.contains(QStringLiteral("Couper feuille en deux à ce point précis ?"));
        return n;
    }

    // Drives the sheet (opened B/01, or a new B/03 from 4 km) through
    // `lectures` (metres; a negative one cuts at the last distance), then
    // gives the recovery file a kill at that moment would leave, and the end
    // of the recording with "Fin enregistrement ?", the save and `reponse`
    // to the cut.
    Resultat fin_normale(bool nouvelle, const std::vector<int>& lectures, msg::Answer reponse, Secours& secours) {
        const std::vector<Tsection> tampon = nouvelle ? feuille("B", "03", 4, 30) : ouverte();
        charge_tampon(tampon);
        etat_feuille = nouvelle ? "Nouvelle" : "Ouvrir";
        choisit_mode_saisie(kTagGpsOdometre);
        comm_gps = new tcomm_gps;
        envoie(*comm_gps, gga(48.1, 1.5));
        distance_courante = QString::number(std::lround(tampon.front().pk_debut * 1000));
        EXPECT_TRUE(e.debute());
        for (int m : lectures) {
            if (m < 0) {
                e.coupe();
                continue;
            }
            distance_courante = QString::number(m);
            horloge.advance(0.2);
            envoie(*comm_gps, gga(48.1 + m * 1e-5, 1.5 + m * 2e-6));
            e.tick();
        }
        EXPECT_TRUE(e.en_cours());
        const LectureSecours lu = decode_secours(encode_secours(etat_secours(e, EtapeSecours::Enregistrement)));
        EXPECT_TRUE(lu.secours) << lu.defaut.toStdString();
        if (lu.secours) secours = *lu.secours;
        msg::Scripted m;
        m.answer(msg::Answer::Yes).answer(msg::Answer::Yes).answer(reponse);
        e.termine(true);
        EXPECT_TRUE(m.saw("Fin enregistrement ?"));
        EXPECT_TRUE(m.saw("Sauvegarder feuille en cours ?"));
        return {testsupport::readAll(chemin), trace(), coupes(m)};
    }

    // The same recording saved from its recovery file, as the opening of the
    // year does once the operator said Yes, with `reponse` to the cut.
    Resultat depuis_secours(const Secours& s, msg::Answer reponse) {
        remet_saisie();
        msg::Scripted m;
        m.answer(reponse);
        EXPECT_TRUE(prepare_feuille_secours(s, chemin));
        TracesSecours traces(s);
        OptionsSauvegarde o;
        o.capture_gps = traces.capture_gps();
        o.nb_points_gps = traces.nb_points();
        o.fuseau = s.fuseau;
        o.chemin_sections = chemin;
        o.traces = &traces;
        EXPECT_TRUE(::SAUVEGARDE(etat_feuille, o));
        purge_tampon();
        return {testsupport::readAll(chemin), trace(), coupes(m)};
    }

    testsupport::Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    son::Compteur sons;
    VueEssai vue;
    Tenregistrement e{&vue};
    QString chemin;
    QByteArray avant;
};

TEST_F(SecoursContreFin, TheRecoveredSaveIsTheSaveTheEndOfTheRecordingMakes) {
    struct Cas {
        const char* nom;
        bool nouvelle;
        std::vector<int> lectures;
        msg::Answer reponse;
        int coupes;                            // the cut question asked
        std::vector<std::string> feuilles_b;   // the runs of road B afterwards
    };
    const Cas cas[] = {
        {"ouverte, dans une section coupée, Oui", false, {100, 200, 300, 400, -1, 478}, msg::Answer::Yes, 1,
         {"B/01:3", "B/03:4", "B/02:1"}},
        {"ouverte, dans une section coupée, Non", false, {100, 200, 300, 400, -1, 478}, msg::Answer::No, 1,
         {"B/01:6", "B/02:1"}},
        {"ouverte, dans une section entière, Oui", false, {100, 300, 500, 700}, msg::Answer::Yes, 1,
         {"B/01:3", "B/03:3", "B/02:1"}},
        {"ouverte, dans une section entière, Non", false, {100, 300, 500, 700}, msg::Answer::No, 1, {"B/01:5", "B/02:1"}},
        {"ouverte, au début d'une section, Oui", false, {300, 600, 800, 1000}, msg::Answer::Yes, 1,
         {"B/01:3", "B/03:2", "B/02:1"}},
        {"nouvelle, arrêtée sur la coupe des 20 m", true, {4010, 4021, 4042}, msg::Answer::Yes, 0,
         {"B/01:5", "B/02:1", "B/03:2"}},
        {"nouvelle, arrêtée dans la section", true, {4010, 4021, 4030}, msg::Answer::Yes, 0,
         {"B/01:5", "B/02:1", "B/03:2"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        testsupport::writeAll(chemin, avant);
        efface_traces();
        Secours s;
        const Resultat normale = fin_normale(c.nouvelle, c.lectures, c.reponse, s);
        ASSERT_FALSE(s.sections.empty());
        testsupport::writeAll(chemin, avant);
        efface_traces();
        const Resultat reprise = depuis_secours(s, c.reponse);

        EXPECT_EQ(normale.questions_coupe, c.coupes);
        EXPECT_EQ(reprise.questions_coupe, c.coupes);
        std::vector<std::string> b;
        for (const std::string& f : feuilles_de(normale.sections))
            if (f.rfind("B/", 0) == 0) b.push_back(f);
        EXPECT_EQ(b, c.feuilles_b);
        EXPECT_EQ(defauts(reprise.sections), "");
        const std::vector<Tsection> n = decode_sections(normale.sections), r = decode_sections(reprise.sections);
        EXPECT_EQ(r.size(), n.size());
        for (size_t i = 0; i < std::min(n.size(), r.size()); ++i) {
            EXPECT_EQ(r[i].bytes(), n[i].bytes())
                << i << " " << r[i].voie.str() << "/" << r[i].numero_feuille.str() << " " << r[i].pk_debut << "-" << r[i].pk_fin;
        }
        EXPECT_EQ(reprise.trace, normale.trace);
        EXPECT_EQ(!normale.trace.isEmpty(), c.nouvelle);
        // Never a record of no length where none was pressed.
        for (const Tsection& x : r)
            if (x.voie.view() == "B") {
                EXPECT_GT(metres_pk(x.pk_fin), metres_pk(x.pk_debut)) << x.numero_feuille.str() << " " << x.pk_debut;
            }
        remet_saisie();
    }
}

// The recovered sheet cut where the vehicle stopped: the records it never
// reached keep their PKs and their geometry under the new number, the part
// of the record after the cut ends where that record ended, and the whole
// sheet is dated of the save, as every save dates it.
TEST_F(SecoursContreFin, PastTheCutTheRecoveredRecordsKeepTheirPlace) {
    Secours s;
    fin_normale(false, {100, 300, 500, 700}, msg::Answer::Yes, s);
    testsupport::writeAll(chemin, avant);
    depuis_secours(s, msg::Answer::Yes);
    const std::vector<Tsection> b01 = ouverte();
    std::vector<Tsection> b03;
    for (const Tsection& x : decode_sections(testsupport::readAll(chemin))) {
        if (x.voie.view() != "B" || x.numero_feuille.view() == "02") continue;
        EXPECT_EQ(x.date_releve.str(), "030624");
        if (x.numero_feuille.view() == "03") b03.push_back(x);
    }
    ASSERT_EQ(b03.size(), 3u);
    EXPECT_EQ(metres_pk(b03[0].pk_debut), 700);
    EXPECT_EQ(metres_pk(b03[0].pk_fin), 1000);
    EXPECT_EQ(b03[0].x_fin, b01[2].x_fin);
    EXPECT_EQ(b03[0].y_fin, b01[2].y_fin);
    for (size_t i = 1; i < b03.size(); ++i) {
        const Tsection& o = b01[i + 2];
        EXPECT_EQ(b03[i].pk_debut, o.pk_debut) << i;
        EXPECT_EQ(b03[i].pk_fin, o.pk_fin) << i;
        EXPECT_EQ(b03[i].x_debut, o.x_debut) << i;
        EXPECT_EQ(b03[i].y_debut, o.y_debut) << i;
        EXPECT_EQ(b03[i].z_debut, o.z_debut) << i;
        EXPECT_EQ(b03[i].x_fin, o.x_fin) << i;
        EXPECT_EQ(b03[i].y_fin, o.y_fin) << i;
        EXPECT_EQ(b03[i].codes, o.codes) << i;
    }
}

} // namespace
