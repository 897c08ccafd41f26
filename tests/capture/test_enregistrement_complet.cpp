// Whole sheets recorded through the recording window in each capture mode:
// the odometer and the GPS receiver played on pseudo-terminals by the
// simulators, the ticks called under a fake clock. Afterwards the sections
// file keeps its order, the recorded sheet is continuous and ends at the
// driven distance, the other sheets are untouched, and the trace holds the
// receiver's fixes between the sheet's two ends.
#include <gtest/gtest.h>

#include <GeographicLib/UTMUPS.hpp>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <set>

#include "aide_saisie.h"
#include "capture/d_coupe_section.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "capture/u_reprise.h"
#include "capture/u_secours.h"
#include "capture/u_simulateurs.h"
#include "core/f_feuill.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/u_ordre_sections.h"
#include "platform/messages.h"
#include "platform/son.h"
#include "support/pty.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace aide;

namespace {

// A road near the recorded boat (UTM zone 31 north), 1.2 km in three sections.
std::vector<Tsection> route_b() {
    std::vector<Tsection> f = {rec("B", "01", 0, 0.4), rec("B", "01", 0.4, 0.8), rec("B", "01", 0.8, 1.2)};
    for (size_t i = 0; i < f.size(); ++i) {
        f[i].x_debut = 688000 + static_cast<std::int32_t>(400 * i);
        f[i].x_fin = f[i].x_debut + 400;
        f[i].y_debut = f[i].y_fin = 5857000;
    }
    return f;
}

struct Annee {
    std::vector<Tsection> sections = concat({feuille("A", "01", 0, 2), route_b(), feuille("D", "01", 0, 3)});
};

// The sheet a "Nouvelle" starts from: 30 sections of 1 km from `debut`.
std::vector<Tsection> nouvelle(const char* voie, const char* num, double debut) { return feuille(voie, num, debut, 30); }

class EnregistrementComplet : public ::testing::Test {
protected:
    void SetUp() override {
        remet_saisie();
        horloge.setDate(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
        messages.setFallback(msg::Answer::Yes);
        repertoire_programme = scratch.path() + "/";
        scratch.write("Orvel.ini", QStringLiteral("[ODOMETRE]\r\nport=1\r\n[GPS]\r\nport=5\r\n[PORTS]\r\nCOM1=%1\r\nCOM5=%2\r\n")
                                       .arg(pty_odometre.name(), pty_gps.name())
                                       .toLatin1());
        chemin = annee(scratch, encode_sections(Annee{}.sections));
        scratch.write("2024/fichvoie.dat", "A\r\nB\r\nC\r\nD\r\n");
        ASSERT_TRUE(journal.charge(testsupport::fixture("nmea/bundg_zeus_9.log")));
        fenetre = new Tfenetre_saisie;
        fenetre->ouvre_pour_saisie();
    }
    void TearDown() override {
        fenetre->ferme_ports();
        delete fenetre;
        repertoire_programme.clear();
        remet_saisie();
    }

    // A new sheet B/02 from 1.2 km in the capture mode `tag` (the GPS and
    // odometer one unless told), a second of fixes given, ready for "Debut Enr.".
    void prepare_nouvelle(int tag = kTagGpsOdometre) {
        mode(tag);
        choisit(nouvelle("B", "02", 1.2), "Nouvelle");
        for (int i = 0; i < 5; ++i) tick();
    }
    void mode(int tag) {
        fenetre->type_saisie_Click(tag);
        fenetre->Timer_serie->stop(); // the test gives the ticks
    }
    // The sheet chosen in the sheets dialog: the buffer loaded and the odometer preset.
    void choisit(const std::vector<Tsection>& f, const char* etat) {
        charge_tampon(f);
        etat_feuille = etat;
        if (comm_dm5e) comm_dm5e->envoie_commande("0", 1);
        fenetre->bouton_debute_enregistrement->show();
    }
    // One tick of 200 ms: the devices answer and send, then the window polls.
    void tick() {
        t += 0.2;
        ++n;
        if (au_tick) au_tick();
        if (comm_dm5e) {
            odometre.vitesse = vitesse_profil(profil, t);
            // Unplugged, the odometer goes on counting the road (and its
            // frames wait when nobody reads them).
            if (pty_odometre.plugged() && pty_odometre.pty().pending() < 512) {
                odometre.recoit(pty_odometre.receive(0));
                pty_odometre.deliver(odometre.avance(0.2));
            } else {
                odometre.avance(0.2);
            }
        }
        // A receiver nobody reads any more would fill its line: it then waits.
        if (comm_gps && n % 5 == 0 && gps_actif && pty_gps.plugged() && pty_gps.pty().pending() == 0)
            pty_gps.deliver(phrase_gps ? phrase_gps() : journal.seconde_suivante());
        horloge.advance(0.2);
        fenetre->Timer_serieTimer();
        fenetre->Timer_serie->stop();
    }
    double duree_profil() const {
        double d = 0;
        for (const auto& s : profil) d += s.duree;
        return d;
    }
    // Drives the profile (or the whole log) and ends the recording.
    void roule(int ticks_maxi) {
        for (int i = 0; i < ticks_maxi && fenetre->enregistrement.en_cours(); ++i) tick();
        if (fenetre->enregistrement.en_cours()) fenetre->bouton_fin_enregistrementClick();
    }

    std::vector<Tsection> feuille_du_fichier(const char* voie, const char* num) {
        std::vector<Tsection> r;
        for (const Tsection& s : decode_sections(testsupport::readAll(chemin)))
            if (s.voie.view() == voie && s.numero_feuille.view() == num) r.push_back(s);
        return r;
    }
    // Every record of the file that is not of the sheets named is the same, byte for byte, as before.
    void autres_intactes(const QByteArray& avant, std::set<std::string> feuilles) {
        auto autres = [&](const QByteArray& c) {
            QByteArray r;
            for (const Tsection& s : decode_sections(c))
                if (!feuilles.count(std::string(s.voie.view()) + "/" + std::string(s.numero_feuille.view()))) {
                    const auto b = s.bytes();
                    r.append(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
                }
            return r;
        };
        EXPECT_EQ(autres(testsupport::readAll(chemin)), autres(avant));
    }
    void continue_et_finit(const std::vector<Tsection>& s, double fin_km) {
        ASSERT_FALSE(s.empty());
        for (size_t k = 0; k < s.size(); ++k) {
            EXPECT_GE(s[k].longueur, 0.0) << k;
            EXPECT_NEAR(s[k].longueur, double(s[k].pk_fin) - double(s[k].pk_debut), 1e-6) << k;
            if (k) {
                EXPECT_EQ(s[k].pk_debut, s[k - 1].pk_fin) << k;
                EXPECT_EQ(s[k].x_debut, s[k - 1].x_fin) << k;
                EXPECT_EQ(s[k].y_debut, s[k - 1].y_fin) << k;
            }
        }
        EXPECT_NEAR(s.back().pk_fin, fin_km, 1e-6);
        EXPECT_TRUE(verifie_ordre_sections(testsupport::readAll(chemin)).empty());
    }
    // The trace: whole points, distances not decreasing, ends at the sheet's ends, fixes of the log between.
    void trace_conforme(const QString& nom, const std::vector<Tsection>& s) {
        const QByteArray t = testsupport::readAll(scratch.file("2024/levesGPS/" + nom));
        ASSERT_GT(t.size(), 2 * Tpoint_gps::kSize);
        ASSERT_EQ(t.size() % Tpoint_gps::kSize, 0);
        std::vector<Tpoint_gps> p;
        for (int i = 0; i < t.size(); i += Tpoint_gps::kSize)
            p.push_back(Tpoint_gps::decode(reinterpret_cast<const std::uint8_t*>(t.constData()) + i));
        // About one point a second of driving.
        EXPECT_GT(p.size(), 30u);
        for (size_t i = 1; i < p.size(); ++i) EXPECT_GE(p[i].distance, p[i - 1].distance) << i;
        EXPECT_EQ(p.front().x, s.front().x_debut);
        EXPECT_EQ(p.front().y, s.front().y_debut);
        EXPECT_FLOAT_EQ(p.front().distance, s.front().pk_debut * 1000.0f);
        EXPECT_EQ(p.back().x, s.back().x_fin);
        EXPECT_EQ(p.back().y, s.back().y_fin);
        EXPECT_FLOAT_EQ(p.back().distance, s.back().pk_fin * 1000.0f);
        std::vector<std::pair<double, double>> fixes;
        for (const std::string& l : journal.gga()) {
            double lat = 0, lon = 0;
            char ns = 0, eo = 0;
            if (std::sscanf(l.c_str(), "$GPGGA,%*[^,],%lf,%c,%lf,%c", &lat, &ns, &lon, &eo) != 4) continue;
            lat = std::floor(lat / 100) + std::fmod(lat, 100) / 60;
            lon = std::floor(lon / 100) + std::fmod(lon, 100) / 60;
            int zone = 0;
            bool nord = true;
            double x = 0, y = 0;
            GeographicLib::UTMUPS::Forward(ns == 'S' ? -lat : lat, eo == 'W' ? -lon : lon, zone, nord, x, y);
            fixes.emplace_back(x, y);
        }
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            double meilleur = 1e18;
            for (const auto& f : fixes) meilleur = std::min(meilleur, std::hypot(f.first - p[i].x, f.second - p[i].y));
            EXPECT_LE(meilleur, 0.71) << "point " << i << " is no fix of the log";
        }
    }

    // The commands the program wrote reach the device's side of the line a
    // moment later: the device is given that moment.
    void entend() {
        if (!comm_dm5e || comm_dm5e->commandes_ecrites == commandes_vues) return;
        commandes_vues = comm_dm5e->commandes_ecrites;
        if (pty_odometre.plugged()) odometre.recoit(pty_odometre.receive(200));
    }
    // The strip as the operator sees it, tick after tick: the notices shown,
    // in order, and those whose "Reprendre ici" was pressed, each once, at
    // `e` seconds into the drive (`avant_reprise` runs before each press).
    struct Bande {
        QStringList vus, dits;
        double premiere_reprise = -1;
        QString tout() const { return vus.join(" | "); }
    };
    void regarde(Bande& b, double e, const std::function<void()>& avant_reprise = {}) {
        const QString n = fenetre->panel_avis->isVisibleTo(fenetre) ? fenetre->Label_avis->text() : QString();
        if (!n.isEmpty() && (b.vus.isEmpty() || b.vus.back() != n)) b.vus << n;
        if (fenetre->bouton_reprise->isVisibleTo(fenetre) && (b.dits.isEmpty() || b.dits.back() != n)) {
            if (b.premiere_reprise < 0) b.premiere_reprise = e;
            b.dits << n;
            if (avant_reprise) avant_reprise();
            fenetre->bouton_reprise->click();
            entend();
        }
    }
    // The sections recorded so far, the current one aside.
    static std::vector<Tsection> enregistrees() {
        std::vector<Tsection> r;
        for (int k = 1; k < section_courante; ++k) r.push_back(feuille_sections[static_cast<size_t>(k)]);
        return r;
    }
    // The saved sheet keeps, as they were, the sections recorded before.
    static void inchangees(const std::vector<Tsection>& s, const std::vector<Tsection>& avant) {
        ASSERT_GE(s.size(), avant.size());
        for (size_t k = 0; k < avant.size(); ++k) {
            EXPECT_EQ(s[k].pk_debut, avant[k].pk_debut) << k;
            EXPECT_EQ(s[k].pk_fin, avant[k].pk_fin) << k;
            EXPECT_EQ(s[k].x_fin, avant[k].x_fin) << k;
            EXPECT_EQ(s[k].y_fin, avant[k].y_fin) << k;
        }
    }
    // The trace of the sheet, point by point.
    std::vector<Tpoint_gps> trace(const QString& nom) {
        const QByteArray t = testsupport::readAll(scratch.file("2024/levesGPS/" + nom));
        std::vector<Tpoint_gps> p;
        for (int i = 0; i + Tpoint_gps::kSize <= t.size(); i += Tpoint_gps::kSize)
            p.push_back(Tpoint_gps::decode(reinterpret_cast<const std::uint8_t*>(t.constData()) + i));
        return p;
    }

    testsupport::Scratch scratch;
    testsupport::NamedPty pty_odometre{scratch.file("odometre")}, pty_gps{scratch.file("gps")};
    int commandes_vues = 0;
    clk::Fake horloge;
    msg::Scripted messages;
    SimulateurOdometre odometre;
    JournalNmea journal;
    std::vector<SegmentVitesse> profil;
    bool gps_actif = true;
    // Called at the start of each tick, before the devices send.
    std::function<void()> au_tick;
    // The receiver's second, in place of the log's.
    std::function<std::string()> phrase_gps;
    double t = 0;
    int n = 0;
    Tfenetre_saisie* fenetre = nullptr;
    QString chemin;
};

TEST_F(EnregistrementComplet, GpsAndOdometerOnANewSheet) {
    const QByteArray avant = testsupport::readAll(chemin);
    prepare_nouvelle(); // a fix before the start
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    odometre.recoit(pty_odometre.receive());
    EXPECT_EQ(odometre.commandes.substr(odometre.commandes.size() - 28), "VISUEA COMPTA AVANTA A00000 ");
    // Off at 14 m/s, a stop, 8 m of reverse, on again.
    profil = {{30, 14}, {4, 0}, {4, -2}, {2, 0}, {40, 11}};
    const double depart = t;
    roule(static_cast<int>((duree_profil() - depart) / 0.2) + 5);
    EXPECT_FALSE(fenetre->enregistrement.en_cours());
    EXPECT_GE(odometre.presets, 2);
    const auto s = feuille_du_fichier("B", "02");
    // The count was preset at the start; the recording ends at the last accepted reading.
    continue_et_finit(s, (1200.0 + std::lround(odometre.metres)) / 1000.0);
    EXPECT_GT(s.size(), 20u);
    autres_intactes(avant, {"B/02"});
    trace_conforme("B_02.gps", s);
}

TEST_F(EnregistrementComplet, GpsOnlyOnANewSheetAlongTheBoatsTrack) {
    const QByteArray avant = testsupport::readAll(chemin);
    mode(kTagGpsSeul);
    choisit(nouvelle("C", "01", 0), "Nouvelle");
    for (int i = 0; i < 5; ++i) tick();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    roule(5 * static_cast<int>(journal.gga().size() - 2));
    const auto s = feuille_du_fichier("C", "01");
    continue_et_finit(s, fenetre->enregistrement.distance_km);
    EXPECT_GT(s.back().pk_fin, 0.3f);
    autres_intactes(avant, {"C/01"});
    trace_conforme("C_01.gps", s);
}

TEST_F(EnregistrementComplet, OdometerOnlyOnAnOpenedSheetToItsEnd) {
    const QByteArray avant = testsupport::readAll(chemin);
    mode(kTagOdometreSeul);
    choisit(route_b(), "Ouvrir");
    tick();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours());
    profil = {{40, 15}, {3, 0}, {5, -3}, {60, 15}};
    roule(1000);
    // Past the end: ended by the rules, without the end question, and saved.
    EXPECT_FALSE(messages.saw("Fin enregistrement ?"));
    EXPECT_FALSE(messages.saw("Couper feuille en deux"));
    const auto s = feuille_du_fichier("B", "01");
    ASSERT_EQ(s.size(), 3u);
    continue_et_finit(s, 1.2);
    autres_intactes(avant, {"B/01"});
    EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/levesGPS/B_01.gps")));
}

TEST_F(EnregistrementComplet, ManualOnAnOpenedSheetWithATypedCut) {
    const QByteArray avant = testsupport::readAll(chemin);
    mode(kTagManuel);
    choisit(feuille("D", "01", 0, 3), "Ouvrir");
    fenetre->bouton_debute_enregistrementClick();
    fenetre->execute_dialogue = [](QDialog& d) {
        static_cast<Tdialogue_coupe_section&>(d).Edit_pk_coupure->setText("1500");
        return int(QDialog::Accepted);
    };
    fenetre->bouton_suivantClick();
    tick();
    fenetre->bouton_coupe_sectionclick();
    roule(3);
    const auto s = feuille_du_fichier("D", "01");
    ASSERT_EQ(s.size(), 4u);
    EXPECT_FLOAT_EQ(s[1].pk_fin, 1.5f);
    continue_et_finit(s, 3.0);
    autres_intactes(avant, {"D/01"});
}

TEST_F(EnregistrementComplet, AReceiverWithoutAFixRefusesTheStartOnAnOpenedSheet) {
    const QByteArray avant = testsupport::readAll(chemin);
    ASSERT_TRUE(journal.charge(testsupport::fixture("nmea/telit-he910.log")));
    mode(kTagGpsOdometre);
    choisit(route_b(), "Ouvrir");
    // The sheets dialog centred the map on the sheet start.
    x_gps = route_b()[0].x_debut;
    y_gps = route_b()[0].y_debut;
    for (int i = 0; i < 25; ++i) tick();
    fenetre->bouton_debute_enregistrementClick();
    EXPECT_TRUE(messages.saw("SAISIE GPS IMPOSSIBLE, pas de XY"));
    EXPECT_FALSE(fenetre->enregistrement.en_cours());
    EXPECT_FALSE(feuille_chargee);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

// The operator who leaves a box up: while it is open the timer goes on
// firing inside its event loop, and the vehicle goes on driving, until the
// link is back; then OK.
class BoiteLaissee : public msg::Scripted {
public:
    std::function<void()> pendant;
    msg::Answer show(const msg::Message& m) override {
        if (pendant && m.text.contains("liaison perdue")) pendant();
        return msg::Scripted::show(m);
    }
};

// A link cut during a "Nouvelle" recording at 90 km/h and back under the
// same name: the ticks go on through the outage, the classes pressed then
// are recorded, and the sheet reaches the driven distance.
class PanneLiaison : public EnregistrementComplet {
protected:
    struct Releve {
        double distance = 0; // km, accepted, at the press
        QString avis;        // the notice shown then
        bool boite_visible = false;
        // The read-outs then.
        QString x, y, note;
        QColor couleur_note;
        QString inter_pr_fin;
        // The notice of the refused distance, as the operator took it up.
        QString avis_reprise;
    };
    // Drives `duree` s after the start; the link of the GPS (or the
    // odometer) is away from `debut` for `panne` s; "l02c2" is pressed
    // `appui` s into the outage; "Reprendre ici" is pressed, when it shows,
    // `reprise` s after the link came back (never when negative).
    void roule_avec_panne(bool gps, double debut, double panne, double appui, double duree, double reprise = -1) {
        boite.setFallback(msg::Answer::Yes);
        testsupport::NamedPty& lien = gps ? pty_gps : pty_odometre;
        mode(kTagGpsOdometre);
        fenetre->montre_tablette();
        ASSERT_TRUE(dialogue_tablette);
        choisit(nouvelle("B", "02", 1.2), "Nouvelle");
        for (int i = 0; i < 5; ++i) tick();
        fenetre->bouton_debute_enregistrementClick();
        ASSERT_TRUE(fenetre->enregistrement.en_cours()) << boite.texts().join("|").toStdString();
        profil = {{1000, 25}};
        const double t0 = t;
        bool appuye = false;
        au_tick = [&, t0] {
            const double e = t - t0;
            if (lien.plugged() && e >= debut && e < debut + panne) lien.unplug();
            if (!lien.plugged() && e >= debut + panne) lien.plugBack();
            if (!appuye && e >= debut + appui) {
                appuye = true;
                dialogue_tablette->bouton("l02c2")->click();
                releve.distance = fenetre->enregistrement.distance_km;
                releve.avis = fenetre->Label_avis->text();
                releve.boite_visible = fenetre->panel_avis->isVisibleTo(fenetre);
                releve.x = fenetre->Edit_x->text();
                releve.y = fenetre->Edit_y->text();
                releve.note = fenetre->Edit_note->text();
                releve.couleur_note = fenetre->Edit_note->palette().color(QPalette::Base);
                releve.inter_pr_fin = fenetre->edit_inter_pr_fin->text();
            }
            if (reprise >= 0 && releve.avis_reprise.isEmpty() && e >= debut + panne + reprise &&
                fenetre->bouton_reprise->isVisibleTo(fenetre)) {
                releve.avis_reprise = fenetre->Label_avis->text();
                fenetre->bouton_reprise->click();
            }
        };
        boite.pendant = [&] {
            for (int i = 0; i < 5000 && !(pty_gps.plugged() && pty_odometre.plugged()); ++i) tick();
        };
        while (t - t0 < duree && fenetre->enregistrement.en_cours()) tick();
        avis_final = fenetre->panel_avis->isVisibleTo(fenetre) ? fenetre->Label_avis->text() : QString();
        fenetre->bouton_fin_enregistrementClick();
        au_tick = nullptr;
        boite.pendant = nullptr;
    }
    void TearDown() override {
        if (fenetre) fenetre->libere_tablette();
        EnregistrementComplet::TearDown();
    }

    BoiteLaissee boite;
    Releve releve;
    QString avis_final;
};

TEST_F(PanneLiaison, TheGpsLinkLostFortySecondsAtNinetyKmhNeitherStopsTheCutsNorTheClasses) {
    // The road runs east from (688000, 5857000) in UTM zone 31 north; the
    // receiver gives the vehicle's fix on it once a second.
    auto sur_route = [](double metres) { return 688000.0 + metres; };
    phrase_gps = [&] {
        double lat = 0, lon = 0;
        GeographicLib::UTMUPS::Reverse(31, true, sur_route(odometre.metres), 5857000, lat, lon);
        return phrase_gga(lat, lon);
    };
    roule_avec_panne(true, 10, 40, 15, 70);
    EXPECT_FALSE(boite.saw("liaison perdue")) << "no box stops the recording";
    EXPECT_TRUE(releve.avis.startsWith("GPS : liaison perdue")) << releve.avis.toStdString();
    EXPECT_TRUE(releve.boite_visible);
    // While the receiver is away its read-outs show nothing, in the no-fix colour.
    EXPECT_TRUE(releve.x.isEmpty()) << releve.x.toStdString();
    EXPECT_TRUE(releve.y.isEmpty());
    EXPECT_TRUE(releve.note.isEmpty());
    EXPECT_EQ(releve.couleur_note, QColor(Qt::red));
    EXPECT_FALSE(releve.inter_pr_fin.isEmpty()) << "the odometer still gives the distance";
    const auto s = feuille_du_fichier("B", "02");
    continue_et_finit(s, (1200.0 + std::lround(odometre.metres)) / 1000.0);
    EXPECT_GT(odometre.metres, 1700);
    // A cut every 20 m (at the first tick past them, 5 m a tick), or at the press.
    for (size_t k = 0; k + 1 < s.size(); ++k) {
        EXPECT_GT(s[k].longueur, 0.0) << k;
        EXPECT_LE(s[k].longueur, 0.0251) << k << " from " << s[k].pk_debut;
    }
    EXPECT_GT(s.size(), 60u);
    // The class pressed during the outage holds from the press on.
    ASSERT_GT(releve.distance, 1.4f);
    for (const Tsection& r : s) {
        if (r.pk_fin <= releve.distance - 1e-4f) {
            EXPECT_NE(r.code(3), '2') << r.pk_debut;
        } else if (r.pk_debut >= releve.distance - 1e-4f) {
            EXPECT_EQ(r.code(3), '2') << r.pk_debut;
        }
    }
    // The link came back under its name: the track goes on past the outage.
    const QByteArray trace = testsupport::readAll(scratch.file("2024/levesGPS/B_02.gps"));
    float plus_loin = 0;
    for (int i = 0; i + Tpoint_gps::kSize <= trace.size() - Tpoint_gps::kSize; i += Tpoint_gps::kSize)
        plus_loin = std::max(plus_loin, Tpoint_gps::decode(reinterpret_cast<const std::uint8_t*>(trace.constData()) + i).distance);
    EXPECT_GT(plus_loin, 1200.0f + 25 * 55) << "no fix of the receiver after its return";
    // The sections cut while no fix came end along the straight line from
    // the last position before the outage to the first after it, each at
    // its distance, instead of all at the stale fix. A fix is up to a
    // second (25 m) behind the distance it goes with.
    int sans_fix = 0;
    for (const Tsection& r : s) {
        const double d = double(r.pk_fin) * 1000.0 - 1200.0;
        if (d > 25 * 10 && d < 25 * 50) ++sans_fix;
        EXPECT_NEAR(r.x_fin, sur_route(d), 30.0) << r.pk_fin;
        EXPECT_NEAR(r.y_fin, 5857000, 2.0) << r.pk_fin;
    }
    EXPECT_GT(sans_fix, 35);
    EXPECT_TRUE(avis_final.isEmpty() || avis_final.startsWith("GPS : liaison rétablie")) << avis_final.toStdString();
}

TEST_F(PanneLiaison, AfterAMinuteWithoutTheOdometerTheOperatorTakesTheDistanceReadAndTheSheetCoversTheRoad) {
    // 60 s at 90 km/h: 1500 m ahead of the last accepted distance, which
    // the recording refuses. The operator takes it up 5 s after the return.
    roule_avec_panne(false, 10, 60, 10, 90, 5);
    EXPECT_FALSE(boite.saw("liaison perdue"));
    EXPECT_TRUE(releve.inter_pr_fin.isEmpty()) << "no distance comes: none is shown";
    EXPECT_TRUE(releve.avis_reprise.contains("DISTANCE REFUSÉE : l'enregistrement est resté à 1450 m"))
        << releve.avis_reprise.toStdString();
    const auto s = feuille_du_fichier("B", "02");
    continue_et_finit(s, (1200.0 + std::lround(odometre.metres)) / 1000.0);
    EXPECT_GT(odometre.metres, 2200);
    // The stretch not seen carries the class pressed during the outage.
    for (const Tsection& r : s) {
        if (r.pk_debut >= releve.distance - 1e-4f) {
            EXPECT_EQ(r.code(3), '2') << r.pk_debut;
        }
    }
    EXPECT_TRUE(avis_final.isEmpty() || avis_final.startsWith("ODOMETRE : liaison rétablie")) << avis_final.toStdString();
}

TEST_F(PanneLiaison, TheOdometerLinkLostTwentySecondsAtNinetyKmhComesBackToTheDrivenDistance) {
    roule_avec_panne(false, 10, 20, 10, 50);
    EXPECT_FALSE(boite.saw("liaison perdue"));
    EXPECT_TRUE(releve.avis.startsWith("ODOMETRE : liaison perdue")) << releve.avis.toStdString();
    const auto s = feuille_du_fichier("B", "02");
    // The odometer counted on while its cable was out: the stretch it did
    // not send is one section, and the sheet ends at the driven distance.
    continue_et_finit(s, (1200.0 + std::lround(odometre.metres)) / 1000.0);
    EXPECT_GT(odometre.metres, 1200);
    EXPECT_EQ(s.back().code(3), '2');
    for (const Tsection& r : s) {
        if (r.pk_fin <= releve.distance - 1e-4f) {
            EXPECT_NE(r.code(3), '2') << r.pk_debut;
        }
    }
}

// An odometer that loses its power during a "Nouvelle" recording at 90 km/h
// and comes back with its count lost: counting from 0, or not counting until
// told. It is set counting again from the last accepted distance plus the
// road the GPS saw driven meanwhile; one that does not obey is told at once
// and taken up with "Reprendre ici". The saved sheet covers the road driven,
// no PK goes back, and the sections recorded before the cut are kept as they were.
struct CasCoupure {
    const char* nom;
    int mode = kTagGpsOdometre;
    bool port = true;             // its port goes with the power (a cable that feeds it)
    bool compte_au_retour = true; // back counting from 0; otherwise not until told
    bool sourd = false;           // it obeys no command
    // What the strip says, in order, and "Reprendre ici" pressed on each
    // notice that offers it (the last one once the device obeys again).
    std::vector<const char*> avis = {};
    bool obeit_a_la_fin = false;  // the deaf device hears again before the last take-up
    double manque = 0;            // metres of road the sheet cannot know (no GPS)
    // Said on the strip once it is set counting again.
    const char* remis = "ODOMETRE : revenu sans son compte (coupure d'alimentation ?), remis à compter depuis";
    // Said while it is away.
    const char* pendant = "ODOMETRE : liaison perdue";
};

void PrintTo(const CasCoupure& c, std::ostream* os) { *os << c.nom; }

class CoupureOdometre : public EnregistrementComplet, public ::testing::WithParamInterface<CasCoupure> {};

TEST_P(CoupureOdometre, TheSheetCoversTheRoadDrivenAndNothingRecordedIsCutAgain) {
    const CasCoupure& c = GetParam();
    // The road runs east from (688000, 5857000) in UTM zone 31 north; the
    // receiver gives the vehicle's fix on it once a second, where the
    // vehicle is whatever the odometer counts.
    phrase_gps = [&] {
        double lat = 0, lon = 0;
        GeographicLib::UTMUPS::Reverse(31, true, 688000.0 + odometre.route, 5857000, lat, lon);
        return phrase_gga(lat, lon);
    };
    prepare_nouvelle(c.mode);
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    profil = {{1000, 25}};
    const double t0 = t;
    constexpr double kDebut = 10, kPanne = 20, kDuree = 50;
    std::vector<Tsection> avant_coupure;
    Bande bande;
    au_tick = [&] {
        const double e = t - t0;
        entend();
        if (e >= kDebut && odometre.alimente() && avant_coupure.empty()) {
            avant_coupure = enregistrees();
            odometre.coupe_alimentation();
            odometre.sourd = c.sourd;
            if (c.port) pty_odometre.unplug();
        }
        if (e >= kDebut + kPanne && !odometre.alimente()) {
            if (c.port) pty_odometre.plugBack();
            odometre.retablit_alimentation(c.compte_au_retour);
        }
        regarde(bande, e, [&] {
            if (c.obeit_a_la_fin && bande.dits.size() == static_cast<int>(c.avis.size())) odometre.sourd = false;
        });
    };
    while (t - t0 < kDuree && fenetre->enregistrement.en_cours()) tick();
    const double route = odometre.route;
    fenetre->bouton_fin_enregistrementClick();
    au_tick = nullptr;

    const QStringList& vus = bande.vus;
    const QStringList& dits = bande.dits;
    EXPECT_EQ(dits.size(), c.avis.size()) << bande.tout().toStdString();
    for (size_t i = 0; i < std::min<size_t>(c.avis.size(), dits.size()); ++i)
        EXPECT_TRUE(dits[static_cast<int>(i)].contains(QString::fromUtf8(c.avis[i]))) << i << ": " << dits[static_cast<int>(i)].toStdString();
    // Told at once: within the reopen's retry, the four commands of the
    // order to count (a tick apart) and a tick or two, not after the seconds
    // of refusals that a jump ahead waits for.
    if (!c.avis.empty()) {
        EXPECT_LT(bande.premiere_reprise, kDebut + kPanne + kDelaiEssai + 1.0 + 4 * 0.2);
    }
    EXPECT_TRUE(vus.join('\n').contains(QString::fromUtf8(c.remis))) << bande.tout().toStdString();
    EXPECT_TRUE(vus.join('\n').contains(QString::fromUtf8(c.pendant))) << bande.tout().toStdString();
    // Taken up while it reads behind, it is followed from its reading, and the strip says so.
    EXPECT_EQ(vus.join('\n').contains("ODOMETRE : suivi depuis sa lecture (il ne prend pas la remise), l'enregistrement reprend à"),
              !c.avis.empty())
        << bande.tout().toStdString();
    const auto s = feuille_du_fichier("B", "02");
    ASSERT_GT(s.size(), avant_coupure.size());
    continue_et_finit(s, s.back().pk_fin);
    // The road driven, short only of what nothing measured, within a few
    // metres: the order to count holds the road driven up to its preset,
    // the second since the last fix included.
    EXPECT_NEAR(s.back().pk_fin * 1000.0, 1200.0 + route - c.manque, 10.0) << bande.tout().toStdString();
    ASSERT_GE(avant_coupure.size(), 9u);
    inchangees(s, avant_coupure);
    EXPECT_FALSE(messages.saw("ODOMETRE")) << "no box stops the recording";
    if (c.mode != kTagGpsOdometre) return;
    // Each section ends where the vehicle was at its end PK, the one across
    // the cut included: within the second a fix lags behind the vehicle and
    // the metres the fixes may miss of the road driven during the cut.
    auto sur_route = [](double pk_metres) { return 688000.0 + pk_metres - 1200.0; };
    for (const Tsection& r : s) EXPECT_NEAR(r.x_fin, sur_route(r.pk_fin * 1000.0), 40.0) << r.pk_debut;
    // The track keeps its points of the road before the cut, and each point
    // lies where the vehicle was at its distance: none was dropped nor moved
    // by what the device read on its return.
    const QByteArray trace = testsupport::readAll(scratch.file("2024/levesGPS/B_02.gps"));
    int avant = 0;
    float precedente = 0;
    for (int i = 0; i + Tpoint_gps::kSize <= trace.size(); i += Tpoint_gps::kSize) {
        const Tpoint_gps p = Tpoint_gps::decode(reinterpret_cast<const std::uint8_t*>(trace.constData()) + i);
        EXPECT_GE(p.distance, precedente) << i / Tpoint_gps::kSize;
        precedente = p.distance;
        EXPECT_NEAR(p.x, sur_route(p.distance), 40.0) << p.distance;
        avant += p.distance > 1200 && p.distance <= avant_coupure.back().pk_fin * 1000.0f;
    }
    EXPECT_GE(avant, 8);
}

const char kRecul[] = "DISTANCE REFUSÉE : l'odomètre est revenu d'une coupure sans son compte. Sa distance est en arrière de "
                      "l'enregistrement, resté à 1450 m, et il ne prend pas la remise à";
const char kImmobile[] = "ODOMETRE : revenu après une coupure, l'odomètre ne compte pas alors que le GPS avance";

INSTANTIATE_TEST_SUITE_P(
    Retours, CoupureOdometre,
    ::testing::Values(CasCoupure{.nom = "BackCountingFromZero"},
                      CasCoupure{.nom = "BackNotCountingUntilTold", .compte_au_retour = false},
                      CasCoupure{.nom = "FlatBatteryWithThePortKept", .port = false,
                                 .pendant = "ODOMETRE : aucune distance reçue depuis plus de 2 s (odomètre éteint ?) alors que le GPS avance"},
                      CasCoupure{.nom = "DeafAndCountingFromZero", .sourd = true, .avis = {kRecul}},
                      CasCoupure{.nom = "DeafAndNotCounting", .compte_au_retour = false, .sourd = true,
                                 .avis = {kRecul, kImmobile}, .obeit_a_la_fin = true},
                      CasCoupure{.nom = "OdometerOnly", .mode = kTagOdometreSeul, .manque = 25 * 20,
                                 .remis = "la route parcourue pendant la coupure n'est pas comptée"}),
    [](const ::testing::TestParamInfo<CasCoupure>& i) { return std::string(i.param.nom); });

// What befalls the odometer during a "Nouvelle" recording.
enum class Evenement {
    Chute,     // its count falls back to 0, its frames flowing (a brown-out, a reset)
    Coupure,   // its power goes a while (its port with it, or not) and its count with it
    Debranche, // its cable is out a while, its count kept
};
// Where the receiver puts the vehicle, fix after fix, off the road.
enum class Errance {
    Aucune,
    Huit,  // ±8 m either way on each axis
    Sauts, // between the road and 16 m to one side of it
    // Only while the vehicle stands, on the road while it drives: within
    // 10 m of the stop, and jumps of 16 to 20 m to one side and back; their
    // mean a few metres ahead, as a short stop's often lies, so that the
    // road the receiver sees sets a return there a few metres on.
    Arret,
};

struct CasEvenement {
    const char* nom;
    Evenement evenement;
    int mode = kTagGpsOdometre;
    double instant = 20;          // s into the drive
    double arret = 0;             // s the vehicle stands from 20 s
    double duree = 0;             // s of the cut, or of the cable out
    bool compte_au_retour = true; // back counting from 0; otherwise not until told
    bool port = false;            // its port goes with the power
    double reveil = 0;            // s after its port is open again that it hears and speaks
    Errance errance = Errance::Aucune;
    const char* dit = "";         // said on the strip
    bool sourd = false;           // it obeys no command afterwards
    // The one notice "Reprendre ici" is pressed on (none: nothing to take up).
    const char* reprise = nullptr;
};

void PrintTo(const CasEvenement& c, std::ostream* os) { *os << c.nom; }

// The receiver's error at its `seconde`-th fix (its `arret`-th of a stop).
std::pair<double, double> decalage(Errance e, int seconde, int arret) {
    static const double huit[][2] = {{8, 8}, {-8, -8}, {8, -8}, {-8, 8}, {-8, 0}, {8, 0}};
    static const double sauts[][2] = {{0, 0}, {2, 16}, {0, 0}, {-2, 16}, {0, 16}, {1, 0}};
    static const double a_l_arret[][2] = {{6, -7}, {9, 4}, {2, 18}, {3, 19}, {8, -6},
                                          {-4, 7}, {9, 2}, {5, -18}, {2, 3}, {3, -4}};
    switch (e) {
    case Errance::Huit: return {huit[seconde % 6][0], huit[seconde % 6][1]};
    case Errance::Sauts: return {sauts[seconde % 6][0], sauts[seconde % 6][1]};
    case Errance::Arret:
        if (arret > 0) return {a_l_arret[(arret - 1) % 10][0], a_l_arret[(arret - 1) % 10][1]};
        break;
    case Errance::Aucune: break;
    }
    return {0, 0};
}

class EvenementOdometre : public EnregistrementComplet, public ::testing::WithParamInterface<CasEvenement> {};

// A new sheet from 1.2 km driven 60 s at 90 km/h (standing a while in some
// cases) while something befalls its odometer. Whatever falls behind faster
// than a reverse is no reverse: the odometer is set counting again from the
// distance held plus the road driven since, without holding the recording's
// timer, and without the operator; a standing receiver's wander drives no
// road. The sheet covers the road driven, the sections recorded before stay
// as they were, no PK goes back, and the trace has no hole.
TEST_P(EvenementOdometre, TheSheetCoversTheRoadDrivenAndNothingRecordedChanges) {
    const CasEvenement& c = GetParam();
    int seconde = 0, arret = 0;
    phrase_gps = [&] {
        arret = !profil.empty() && odometre.vitesse == 0 ? arret + 1 : 0;
        const auto [dx, dy] = decalage(c.errance, seconde++, arret);
        double lat = 0, lon = 0;
        GeographicLib::UTMUPS::Reverse(31, true, 688000.0 + odometre.route + dx, 5857000 + dy, lat, lon);
        return phrase_gga(lat, lon);
    };
    prepare_nouvelle(c.mode);
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    const double t0 = t;
    constexpr double kArret = 20; // s into the drive the vehicle stops, when it does
    if (c.arret > 0)
        profil = {{t0 + kArret, 25}, {c.arret, 0}, {1000, 25}};
    else
        profil = {{1000, 25}};
    std::vector<Tsection> avant;
    Bande bande;
    bool debut = false, fin = false;
    double rouvert = -1;
    const int reouvertures = comm_dm5e->reouvertures;
    au_tick = [&] {
        const double e = t - t0;
        entend();
        if (!debut && e >= c.instant) {
            debut = true;
            avant = enregistrees();
            switch (c.evenement) {
            case Evenement::Chute:
                odometre.coupe_alimentation();
                odometre.retablit_alimentation(c.compte_au_retour);
                odometre.sourd = c.sourd;
                fin = true;
                break;
            case Evenement::Coupure:
                odometre.coupe_alimentation();
                if (c.port) pty_odometre.unplug();
                break;
            case Evenement::Debranche: pty_odometre.unplug(); break;
            }
        }
        if (debut && !fin && e >= c.instant + c.duree) {
            if (!pty_odometre.plugged()) pty_odometre.plugBack();
            // Asleep a while after its port is open again.
            if (rouvert < 0 && (!c.port || comm_dm5e->reouvertures != reouvertures)) rouvert = e;
            if (c.evenement != Evenement::Coupure) {
                fin = true;
            } else if (rouvert >= 0 && e >= rouvert + c.reveil - 1e-9) {
                odometre.retablit_alimentation(c.compte_au_retour);
                fin = true;
            }
        }
        regarde(bande, e);
    };
    int tenus = 0;
    while (t - t0 < 60 && fenetre->enregistrement.en_cours()) {
        const size_t pauses = horloge.pauses.size();
        tick();
        tenus += horloge.pauses.size() != pauses;
    }
    const double route = odometre.route;
    fenetre->bouton_fin_enregistrementClick();
    au_tick = nullptr;

    const std::string dits = bande.tout().toStdString();
    EXPECT_TRUE(fin) << dits;
    EXPECT_EQ(tenus, 0) << "a tick waited for the odometer";
    EXPECT_TRUE(bande.tout().contains(QString::fromUtf8(c.dit))) << dits;
    // No road driven is told as none, not as a share of what it is set counting from.
    EXPECT_FALSE(bande.tout().contains("dont 0 m")) << dits;
    if (c.reprise) {
        ASSERT_EQ(bande.dits.size(), 1) << dits;
        EXPECT_TRUE(bande.dits.front().contains(QString::fromUtf8(c.reprise))) << dits;
    } else {
        EXPECT_TRUE(bande.dits.isEmpty()) << "nothing to take up: " << dits;
        EXPECT_FALSE(bande.tout().contains("DISTANCE REFUSÉE")) << dits;
    }
    // A receiver that wanders while the vehicle stands shows no vehicle driving on without its odometer.
    if (c.errance != Errance::Aucune && c.instant >= kArret && c.instant + c.duree < kArret + c.arret) {
        EXPECT_FALSE(bande.tout().contains("alors que le GPS avance")) << dits;
    }
    EXPECT_FALSE(messages.saw("ODOMETRE")) << "no box stops the recording";
    const auto s = feuille_du_fichier("B", "02");
    continue_et_finit(s, s.back().pk_fin);
    EXPECT_NEAR(s.back().pk_fin * 1000.0, 1200.0 + route, 40.0) << dits;
    ASSERT_GE(avant.size(), 10u);
    inchangees(s, avant);
    if (c.mode != kTagGpsOdometre) return;
    // Each section ends where the vehicle was at its end PK, within the
    // wander of the fixes and the second a fix lags behind the vehicle.
    auto sur_route = [](double pk_metres) { return 688000.0 + pk_metres - 1200.0; };
    for (const Tsection& r : s) {
        EXPECT_NEAR(r.x_fin, sur_route(r.pk_fin * 1000.0), 40.0) << r.pk_fin;
        EXPECT_NEAR(r.y_fin, 5857000, 40.0) << r.pk_fin;
    }
    // The trace keeps a fix a second of the road, where the vehicle was at
    // its distance, the stretch the odometer was not followed included.
    const std::vector<Tpoint_gps> p = trace("B_02.gps");
    ASSERT_GT(p.size(), 30u);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_GE(p[i].distance, p[i - 1].distance) << i;
        EXPECT_LE(p[i].distance - p[i - 1].distance, 60.0f) << "a hole in the trace after " << p[i - 1].distance;
        EXPECT_NEAR(p[i].x, sur_route(p[i].distance), 40.0) << p[i].distance;
    }
    if (c.errance == Errance::Huit || c.errance == Errance::Sauts) return;
    // Fixes on the road while it drives: the trace is as long as the road
    // the sheet measured, a stop adding nothing however its fixes wander.
    double longueur = 0;
    for (size_t i = 1; i < p.size(); ++i)
        longueur += std::hypot(static_cast<double>(p[i].x) - p[i - 1].x, static_cast<double>(p[i].y) - p[i - 1].y);
    EXPECT_NEAR(longueur, (s.back().pk_fin - s.front().pk_debut) * 1000.0, 8.0) << dits;
    // The rework that opens after the save lays the sections again along
    // the trace, scaled by its length over the sheet's: each then ends on
    // the road at its PK, those recorded before a stop included.
    EtatReprise r;
    ASSERT_TRUE(lit_trace_reprise(scratch.file("2024/levesGPS/B_02.gps"), r).ok);
    RAJOUTE_POINTS_GPS(r);
    mesure_odometre(r);
    std::vector<Tsection> relaye = concat({{Tsection{}}, s});
    std::int32_t nb = static_cast<std::int32_t>(s.size());
    ASSERT_FALSE(REPOSITIONNE(r, relaye, nb));
    for (int k = 1; k <= nb; ++k) {
        const Tsection& e = relaye[static_cast<size_t>(k)];
        EXPECT_NEAR(e.x_fin, sur_route(e.pk_fin * 1000.0), 10.0) << e.pk_fin << " re-laid";
        EXPECT_NEAR(e.y_fin, 5857000, 10.0) << e.pk_fin << " re-laid";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Evenements, EvenementOdometre,
    ::testing::Values(
        CasEvenement{.nom = "BrownOutWithFramesFlowing", .evenement = Evenement::Chute,
                     .dit = "ODOMETRE : compte retombé de"},
        CasEvenement{.nom = "OneSecondSilence", .evenement = Evenement::Coupure, .duree = 1,
                     .dit = "remis à compter depuis"},
        CasEvenement{.nom = "ResetWhileStanding", .evenement = Evenement::Chute, .instant = 25, .arret = 20,
                     .dit = "remis à compter depuis 1700 m, le véhicule n'ayant pas avancé selon le GPS"},
        CasEvenement{.nom = "NotCountingWithoutSilence", .evenement = Evenement::Chute, .compte_au_retour = false,
                     .dit = "ODOMETRE : compte retombé de"},
        CasEvenement{.nom = "BrownOutAndDeaf", .evenement = Evenement::Chute, .dit = "ODOMETRE : suivi depuis sa lecture",
                     .sourd = true,
                     .reprise = "DISTANCE REFUSÉE : l'odomètre a perdu son compte sans coupure de la liaison (baisse de "
                                "tension ?). Sa distance est en arrière de l'enregistrement, resté à"},
        CasEvenement{.nom = "OdometerOnly", .evenement = Evenement::Chute, .mode = kTagOdometreSeul,
                     .dit = "comptés par l'odomètre depuis son retour"},
        CasEvenement{.nom = "WanderWithoutACut", .evenement = Evenement::Debranche, .instant = 25, .arret = 20,
                     .duree = 3, .errance = Errance::Huit, .dit = "ODOMETRE : liaison rétablie"},
        CasEvenement{.nom = "JumpsWithoutACut", .evenement = Evenement::Debranche, .instant = 25, .arret = 20,
                     .duree = 3, .errance = Errance::Sauts, .dit = "ODOMETRE : liaison rétablie"},
        CasEvenement{.nom = "WanderWithACut", .evenement = Evenement::Coupure, .instant = 25, .arret = 20, .duree = 3,
                     .port = true, .errance = Errance::Huit, .dit = "remis à compter depuis"},
        CasEvenement{.nom = "JumpsWithACut", .evenement = Evenement::Coupure, .instant = 25, .arret = 20, .duree = 3,
                     .errance = Errance::Sauts, .dit = "remis à compter depuis"},
        CasEvenement{.nom = "WanderWhileStandingAndACut", .evenement = Evenement::Coupure, .instant = 25, .arret = 20,
                     .duree = 3, .errance = Errance::Arret, .dit = "remis à compter depuis"},
        CasEvenement{.nom = "WanderWhileStandingAndACutUntilItSetsOff", .evenement = Evenement::Coupure, .instant = 34,
                     .arret = 20, .duree = 10, .port = true, .errance = Errance::Arret, .dit = "remis à compter depuis"},
        CasEvenement{.nom = "WanderWhileStandingAndACutFromDrivingIntoTheStop", .evenement = Evenement::Coupure,
                     .instant = 15, .arret = 20, .duree = 12, .errance = Errance::Arret, .dit = "remis à compter depuis"},
        CasEvenement{.nom = "ADeviceThatNeedsTwoSecondsToWake", .evenement = Evenement::Coupure, .duree = 20,
                     .port = true, .reveil = 2, .dit = "remis à compter depuis"}),
    [](const ::testing::TestParamInfo<CasEvenement>& i) { return std::string(i.param.nom); });

// A road that runs 700 m east from (688000, 5857000), then turns north.
PositionVoie sur_le_coin(double metres) {
    if (metres <= 700) return {688000 + metres, 5857000};
    return {688700, 5857000 + metres - 700};
}

// The odometer's cable out 20 s at 90 km/h on an opened sheet whose road
// turns a corner meanwhile, its count kept: the fixes of the stretch are
// kept in the trace at the distances its return gives them, and the
// sections the stretch crosses end on the road along them, not on the
// straight line across the corner.
TEST_F(EnregistrementComplet, TheStretchTheOdometerMissedFollowsTheFixesRoundACorner) {
    std::vector<Tsection> coin;
    for (int i = 0; i < 12; ++i) {
        Tsection r = rec("E", "01", i * 0.1, (i + 1) * 0.1);
        const PositionVoie a = sur_le_coin(100.0 * i), b = sur_le_coin(100.0 * (i + 1));
        r.x_debut = static_cast<std::int32_t>(a.x);
        r.y_debut = static_cast<std::int32_t>(a.y);
        r.x_fin = static_cast<std::int32_t>(b.x);
        r.y_fin = static_cast<std::int32_t>(b.y);
        coin.push_back(r);
    }
    chemin = annee(scratch, encode_sections(concat({Annee{}.sections, coin})));
    phrase_gps = [&] {
        const PositionVoie p = sur_le_coin(odometre.route);
        double lat = 0, lon = 0;
        GeographicLib::UTMUPS::Reverse(31, true, p.x, p.y, lat, lon);
        return phrase_gga(lat, lon);
    };
    mode(kTagGpsOdometre);
    choisit(coin, "Ouvrir");
    for (int i = 0; i < 5; ++i) tick();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    profil = {{1000, 25}};
    const double t0 = t;
    au_tick = [&] {
        const double e = t - t0;
        entend();
        if (e >= 10 && e < 30 && pty_odometre.plugged()) pty_odometre.unplug();
        if (e >= 30 && !pty_odometre.plugged()) pty_odometre.plugBack();
    };
    // The rules end the recording at the end of the sheet.
    while (t - t0 < 60 && !fenetre->enregistrement.fin_attendue()) tick();
    fenetre->bouton_fin_enregistrementClick();
    au_tick = nullptr;
    EXPECT_FALSE(messages.saw("Fin enregistrement ?"));
    const auto s = feuille_du_fichier("E", "01");
    ASSERT_EQ(s.size(), 12u);
    continue_et_finit(s, 1.2);
    for (const Tsection& r : s) {
        const PositionVoie p = sur_le_coin(r.pk_fin * 1000.0);
        EXPECT_NEAR(r.x_fin, p.x, 20.0) << r.pk_fin;
        EXPECT_NEAR(r.y_fin, p.y, 20.0) << r.pk_fin;
    }
    const std::vector<Tpoint_gps> p = trace("E_01.gps");
    ASSERT_GT(p.size(), 30u);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_LE(p[i].distance - p[i - 1].distance, 60.0f) << "a hole in the trace after " << p[i - 1].distance;
        const PositionVoie v = sur_le_coin(p[i].distance);
        EXPECT_LE(std::hypot(p[i].x - v.x, p[i].y - v.y), 30.0) << p[i].distance;
    }
}

// The receiver's link gone a moment ago: its last fix is recent, but no
// recording starts on it, and its position is not shown as if live.
TEST_F(EnregistrementComplet, AStartJustAfterTheReceiverWentIsRefusedAndSaysWhy) {
    prepare_nouvelle();
    EXPECT_FALSE(fenetre->Edit_x->text().isEmpty());
    pty_gps.unplug();
    tick();
    fenetre->bouton_debute_enregistrementClick();
    EXPECT_FALSE(fenetre->enregistrement.en_cours());
    EXPECT_TRUE(messages.saw("SAISIE GPS IMPOSSIBLE, pas de XY\rPas de liaison avec le récepteur GPS"))
        << messages.texts().join("|").toStdString();
    tick();
    EXPECT_TRUE(fenetre->Edit_x->text().isEmpty()) << fenetre->Edit_x->text().toStdString();
    EXPECT_TRUE(fenetre->Edit_y->text().isEmpty());
}

// The recovery file beside the year's files: while the vehicle drives, no
// more than a few seconds behind it; while the save waits in the rework,
// the sheet as it is being saved; gone once sections.dat holds it. A save
// declined twice keeps it aside.
TEST_F(EnregistrementComplet, ARecoveryFileFollowsTheRecordingUntilTheSheetIsSaved) {
    const QString fichier = scratch.file("2024/saisie_en_cours.sec");
    auto lu = [&] {
        const LectureSecours l = lit_secours(fichier);
        EXPECT_TRUE(l.secours) << l.defaut.toStdString();
        return l.secours.value_or(Secours{});
    };
    prepare_nouvelle();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    profil = {{60, 14}};
    for (int i = 0; i < 100; ++i) {
        tick();
        const Secours s = lu();
        const double ici = fenetre->enregistrement.distance_km * 1000.0;
        EXPECT_LE(ici - s.distance, 14.0 * (kIntervalleSecours + 0.2) + 1) << i;
        EXPECT_EQ(s.etape, EtapeSecours::Enregistrement);
        EXPECT_LE(s.sections.size(), static_cast<size_t>(section_courante));
        EXPECT_GE(s.sections.size() + 2, static_cast<size_t>(section_courante));
        EXPECT_EQ(s.sections.front().voie.str(), "B");
    }
    EXPECT_GT(lu().points.size(), 15u);
    Secours pendant_la_reprise;
    QObject::connect(fenetre->fenetre_feuille(), &Tfenetre_Feuille::reprise_automatique_demandee,
                     [&](const QString&) { pendant_la_reprise = lu(); });
    fenetre->bouton_fin_enregistrementClick();
    const auto s = feuille_du_fichier("B", "02");
    ASSERT_GT(s.size(), 10u);
    EXPECT_EQ(pendant_la_reprise.etape, EtapeSecours::Sauvegarde);
    ASSERT_EQ(pendant_la_reprise.sections.size(), s.size());
    EXPECT_FLOAT_EQ(pendant_la_reprise.sections.back().pk_fin, s.back().pk_fin);
    EXPECT_FALSE(QFileInfo::exists(fichier));

    // Again, the save declined at both questions.
    choisit(nouvelle("B", "03", s.back().pk_fin), "Nouvelle");
    for (int i = 0; i < 5; ++i) tick();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours());
    for (int i = 0; i < 30; ++i) tick();
    messages.answer(msg::Answer::Yes).answer(msg::Answer::Abort).answer(msg::Answer::Abort);
    fenetre->bouton_fin_enregistrementClick();
    EXPECT_TRUE(feuille_du_fichier("B", "03").empty());
    EXPECT_FALSE(QFileInfo::exists(fichier));
    const QStringList gardes = QDir(scratch.file("2024")).entryList({"saisie_interrompue_*.sec"});
    ASSERT_EQ(gardes.size(), 1);
    const LectureSecours garde = lit_secours(scratch.file("2024/" + gardes.front()));
    ASSERT_TRUE(garde.secours);
    EXPECT_EQ(garde.secours->sections.front().numero_feuille.str(), "03");
}

// A recovery file that can no longer be written (a key pulled out, a full
// disk) is said on the recording's strip, with one beep for the fault and
// never a box (the writes run on the timer); the line goes at the first
// write that succeeds again, and comes back with the next fault.
TEST_F(EnregistrementComplet, ARecoveryFileThatCanNoLongerBeWrittenIsOnTheStripUntilAWriteSucceeds) {
    son::Compteur bips;
    prepare_nouvelle();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    profil = {{200, 14}};
    auto ligne = [&] {
        return fenetre->panel_avis->isVisibleTo(fenetre) && fenetre->Label_avis->text().contains("FICHIER DE SECOURS");
    };
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_FALSE(ligne());
    int manquees = 0;
    for (int panne = 1; panne <= 2; ++panne) {
        SCOPED_TRACE(panne);
        const int bips_avant = bips.simples;
        const size_t boites = messages.shown.size();
        fenetre->secours.ecrit_fichier = [&](const QString&, const QByteArray&) {
            ++manquees;
            return false;
        };
        for (int i = 0; i < 45; ++i) {
            tick();
            if (manquees) {
                EXPECT_TRUE(ligne()) << i;
            }
        }
        EXPECT_GE(manquees, 4);
        EXPECT_TRUE(fenetre->Label_avis->text().contains("ne peut plus être écrit")) << fenetre->Label_avis->text().toStdString();
        EXPECT_EQ(bips.simples - bips_avant, 1);
        EXPECT_EQ(messages.shown.size(), boites);
        EXPECT_TRUE(fenetre->enregistrement.en_cours());
        fenetre->secours.ecrit_fichier = nullptr;
        manquees = 0;
        for (int i = 0; i < 15; ++i) tick();
        EXPECT_FALSE(ligne()) << fenetre->Label_avis->text().toStdString();
    }
    roule(10);
    EXPECT_FALSE(feuille_du_fichier("B", "02").empty());
    EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/saisie_en_cours.sec")));
}

// A save declined ("Abandonner", or Escape, at each question asked) is said
// in a box that names the file keeping the recording, as it is on disk,
// after the questions and while the window still shows the recording; a
// save answered Yes says nothing of the kind.
TEST_F(EnregistrementComplet, ADeclinedSaveSaysWhereTheRecordingIsKeptBeforeTheWindowRests) {
    // Answers as scripted, and notes what each box saw of the window and the disk.
    struct Vu {
        QString texte;
        bool en_cours;         // the sheet still loaded, "F&in Enreg." still shown
        bool fichier_present;  // the kept-aside file the box names is on disk
    };
    class Temoin : public msg::Scripted {
    public:
        std::function<Vu(const msg::Message&)> regarde;
        std::vector<Vu> vus;
        msg::Answer show(const msg::Message& m) override {
            vus.push_back(regarde(m));
            return Scripted::show(m);
        }
    };
    const QRegularExpression nom_garde(QStringLiteral("saisie_interrompue_\\d{8}_\\d{6}(_\\d+)?\\.sec"));
    const QString non_sauvee = QStringLiteral("La feuille n'a pas été sauvegardée");
    struct Cas {
        const char* nom;
        int tag;
        std::vector<msg::Answer> reponses;
        QStringList questions; // the boxes before the one that says where the recording is
        bool dit;              // that box follows
    };
    const QString fin = QStringLiteral("Fin enregistrement ?");
    const QString q1 = QStringLiteral("Sauvegarder feuille en cours ?");
    const QString q2 = QStringLiteral("RAPPEL !!! Sauvegarder feuille en cours ?");
    using A = msg::Answer;
    const Cas cas[] = {
        {"GPS+Odomètre, Abandonner deux fois", kTagGpsOdometre, {A::Yes, A::Abort, A::Abort}, {fin, q1, q2}, true},
        {"GPS+Odomètre, Oui", kTagGpsOdometre, {A::Yes, A::Yes}, {fin, q1}, false},
        {"GPS+Odomètre, Oui au rappel", kTagGpsOdometre, {A::Yes, A::Abort, A::Yes}, {fin, q1, q2}, false},
        {"Manuelle, Abandonner", kTagManuel, {A::Abort}, {q1}, true},
        {"Manuelle, Oui", kTagManuel, {A::Yes}, {q1}, false},
    };
    int feuille = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        for (const QString& f : QDir(scratch.file("2024")).entryList({"saisie_interrompue_*"}, QDir::Files))
            QFile::remove(scratch.file("2024/" + f));
        const QString numero = QStringLiteral("0%1").arg(++feuille);
        if (c.tag == kTagManuel) {
            mode(kTagManuel);
            choisit(feuille_du_fichier("D", "01"), "Ouvrir");
        } else {
            mode(c.tag);
            choisit(nouvelle("C", numero.toLatin1().constData(), 10.0 * feuille), "Nouvelle");
            for (int i = 0; i < 5; ++i) tick();
        }
        fenetre->bouton_debute_enregistrementClick();
        ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
        if (c.tag != kTagManuel) {
            profil = {{60, 14}};
            for (int i = 0; i < 30; ++i) tick();
        }
        Temoin m;
        m.setFallback(msg::Answer::Yes);
        for (const msg::Answer r : c.reponses) m.answer(r);
        m.regarde = [&](const msg::Message& b) {
            const QRegularExpressionMatch nom = nom_garde.match(b.text);
            return Vu{b.text, feuille_chargee && !fenetre->bouton_fin_enregistrement->isHidden(),
                      nom.hasMatch() && QFileInfo::exists(scratch.file("2024/" + nom.captured()))};
        };
        fenetre->bouton_fin_enregistrementClick();
        EXPECT_FALSE(fenetre->enregistrement.en_cours());
        EXPECT_FALSE(feuille_chargee);
        EXPECT_TRUE(fenetre->bouton_fin_enregistrement->isHidden());
        const QStringList gardes = QDir(scratch.file("2024")).entryList({"saisie_interrompue_*.sec"}, QDir::Files);
        ASSERT_GE(m.vus.size(), static_cast<size_t>(c.questions.size()));
        for (qsizetype i = 0; i < c.questions.size(); ++i) {
            EXPECT_EQ(m.vus[static_cast<size_t>(i)].texte, c.questions[i]);
            EXPECT_TRUE(m.vus[static_cast<size_t>(i)].en_cours);
        }
        int dites = 0;
        for (const Vu& v : m.vus) dites += v.texte.startsWith(non_sauvee);
        const bool nouvelle_enregistree = !feuille_du_fichier("C", numero.toLatin1().constData()).empty();
        EXPECT_EQ(nouvelle_enregistree, c.tag != kTagManuel && !c.dit);
        if (!c.dit) {
            EXPECT_EQ(dites, 0) << m.texts().join("|").toStdString();
            EXPECT_TRUE(gardes.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/saisie_en_cours.sec")));
            continue;
        }
        ASSERT_EQ(m.vus.size(), static_cast<size_t>(c.questions.size()) + 1) << m.texts().join("|").toStdString();
        const Vu& v = m.vus.back();
        EXPECT_TRUE(v.texte.startsWith(non_sauvee)) << v.texte.toStdString();
        EXPECT_TRUE(v.en_cours);
        EXPECT_TRUE(v.fichier_present) << v.texte.toStdString();
        ASSERT_EQ(gardes.size(), 1);
        EXPECT_TRUE(v.texte.contains(QStringLiteral("gardé dans le fichier %1, dans le dossier de l'année 2024 :\r%2\r")
                                         .arg(gardes[0], QDir::toNativeSeparators(scratch.file("2024")))))
            << v.texte.toStdString();
        const LectureSecours garde = lit_secours(scratch.file("2024/" + gardes[0]));
        ASSERT_TRUE(garde.secours) << garde.defaut.toStdString();
        EXPECT_EQ(garde.secours->sections.front().voie.str(), c.tag == kTagManuel ? "D" : "C");
        EXPECT_FALSE(QFileInfo::exists(scratch.file("2024/saisie_en_cours.sec")));
    }
}

// A save question that goes away with its window (the program closing
// under it) is no refusal: the recording stays in the recovery file, where
// the next opening of the year offers it.
TEST_F(EnregistrementComplet, AnUnansweredSaveQuestionLeavesTheRecordingToTheNextOpening) {
    prepare_nouvelle();
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours());
    profil = {{60, 14}};
    for (int i = 0; i < 30; ++i) tick();
    const float fin = fenetre->enregistrement.distance_km;
    messages.answer(msg::Answer::Yes).answer(msg::Answer::Unanswered).answer(msg::Answer::Unanswered);
    const size_t boites = messages.shown.size();
    fenetre->bouton_fin_enregistrementClick();
    EXPECT_FALSE(fenetre->enregistrement.en_cours());
    // Nobody is there to read a box: none goes up after the questions.
    EXPECT_EQ(messages.shown.size(), boites + 3) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(feuille_du_fichier("B", "02").empty());
    EXPECT_TRUE(QDir(scratch.file("2024")).entryList({"saisie_interrompue_*"}).empty());
    const ExamenSecours x = examine_secours(scratch.file("2024"), titre_application, annee_ouverte, chemin);
    ASSERT_EQ(x.decision, DecisionSecours::Propose) << x.defaut.toStdString();
    EXPECT_EQ(x.secours.sections.front().numero_feuille.str(), "02");
    // The sheet as its end was asked, to the vehicle.
    EXPECT_GE(x.secours.sections.size(), 3u);
    EXPECT_FLOAT_EQ(x.secours.sections.back().pk_fin, fin);
}

// A recording started on the receiver's fix with no fix after it: every
// record of the saved sheet carries that fix's zone, never the -1 of "no
// fix yet", and so does the recovery file meanwhile.
TEST_F(EnregistrementComplet, ASheetWithoutAFixAfterItsStartIsSavedWithTheZoneOfTheStart) {
    prepare_nouvelle();
    gps_actif = false;
    fenetre->bouton_debute_enregistrementClick();
    ASSERT_TRUE(fenetre->enregistrement.en_cours()) << messages.texts().join("|").toStdString();
    profil = {{30, 14}};
    for (int i = 0; i < 100; ++i) tick();
    const LectureSecours l = lit_secours(scratch.file("2024/saisie_en_cours.sec"));
    ASSERT_TRUE(l.secours) << l.defaut.toStdString();
    EXPECT_EQ(l.secours->fuseau, 31);
    roule(10);
    const auto s = feuille_du_fichier("B", "02");
    ASSERT_GT(s.size(), 10u);
    for (const Tsection& r : s) EXPECT_EQ(r.fuseau_utm, 31);
}

TEST(SimulateurOdometre, ObeysItsCommandsAndSendsAFrameEvery100Ms) {
    SimulateurOdometre o;
    o.vitesse = 10;
    EXPECT_EQ(o.avance(0.2), "A00000A00000"); // not counting yet
    o.recoit("VISUEACOMPTAAVA");
    o.recoit("NTAA00500xx");
    EXPECT_TRUE(o.compte);
    EXPECT_EQ(o.presets, 1);
    EXPECT_EQ(o.avance(0.3), "A00501A00502A00503");
    o.vitesse = -20;
    EXPECT_EQ(o.avance(0.1), "A00501");
    o.recoit("STOPEA");
    EXPECT_EQ(o.avance(0.1), "A00501");
    EXPECT_EQ(o.commandes, "VISUEA COMPTA AVANTA A00500 STOPEA ");
    EXPECT_DOUBLE_EQ(vitesse_profil({{2, 5}, {1, -1}}, 2.5), -1);
    EXPECT_DOUBLE_EQ(vitesse_profil({{2, 5}, {1, -1}}, 3.5), 0);
}

// The power goes: no frame, no command taken, the count lost, and the
// vehicle (which a GPS along a road follows) drives on. It comes back from
// 0, counting or not until told; a preset then sets the count, not the
// vehicle. A deaf device takes no command at all.
TEST(SimulateurOdometre, APowerCutSilencesItAndLosesItsCountWhileTheVehicleDrivesOn) {
    for (const bool compte_au_retour : {true, false}) {
        SCOPED_TRACE(compte_au_retour);
        SimulateurOdometre o;
        o.recoit("VISUEASTOPEAAVANTAA00300"); // the sheet chosen places the vehicle
        EXPECT_DOUBLE_EQ(o.route, 300);
        o.recoit("VISUEACOMPTAAVANTAA00000");
        o.vitesse = 10;
        EXPECT_EQ(o.avance(0.2), "A00001A00002");
        EXPECT_DOUBLE_EQ(o.route, 2);
        o.coupe_alimentation();
        EXPECT_EQ(o.avance(1.0), "");
        o.recoit("VISUEACOMPTAAVANTAA00500");
        EXPECT_EQ(o.presets, 2);
        EXPECT_DOUBLE_EQ(o.route, 12);
        o.retablit_alimentation(compte_au_retour);
        EXPECT_EQ(o.avance(0.2), compte_au_retour ? "A00001A00002" : "A00000A00000");
        EXPECT_DOUBLE_EQ(o.route, 14);
        o.recoit("VISUEACOMPTAAVANTAA00014");
        EXPECT_EQ(o.avance(0.1), "A00015");
        EXPECT_DOUBLE_EQ(o.route, 15);
        o.sourd = true;
        o.recoit("VISUEASTOPEAAVANTAA00000");
        EXPECT_TRUE(o.compte);
        EXPECT_EQ(o.avance(0.1), "A00016");
    }
}

// Frames of the odometer as counts, in order.
std::vector<int> comptes(const std::string& trames) {
    std::vector<int> r;
    for (size_t i = 0; i + 6 <= trames.size(); i += 6) {
        EXPECT_EQ(trames[i], 'A') << trames;
        r.push_back(std::stoi(trames.substr(i + 1, 5)));
    }
    return r;
}

// A brown-out: the frames never stop, but the count falls back to 0 and
// goes on from there (or stays until told, for a device left not counting),
// while the vehicle drives on; the device still obeys. Without power there
// is nothing to brown out.
TEST(SimulateurOdometre, ABrownOutSetsTheCountBackToZeroWithoutAPauseInItsFrames) {
    for (const bool cesse : {false, true}) {
        SCOPED_TRACE(cesse);
        SimulateurOdometre o;
        o.recoit("VISUEACOMPTAAVANTAA00000");
        o.vitesse = 10;
        std::string trames = o.avance(5.05);
        o.baisse_tension(cesse);
        trames += o.avance(0.95);
        // One frame every 100 ms across the brown-out.
        const std::vector<int> c = comptes(trames);
        ASSERT_EQ(c.size(), 60u);
        EXPECT_EQ(c[49], 50);
        for (size_t i = 50; i < c.size(); ++i) EXPECT_EQ(c[i], cesse ? 0 : static_cast<int>(i) - 50) << i;
        EXPECT_DOUBLE_EQ(o.route, 60);
        EXPECT_EQ(o.compte, !cesse);
        // Told again, it counts from what it is told.
        o.recoit("VISUEACOMPTAAVANTAA00060");
        EXPECT_EQ(o.presets, 2);
        EXPECT_EQ(comptes(o.avance(0.2)), (std::vector<int>{61, 62}));
        o.coupe_alimentation();
        o.baisse_tension(cesse);
        EXPECT_FALSE(o.alimente());
        EXPECT_EQ(o.avance(0.5), "");
    }
}

// Written in place on a terminal; in a log, a line when the state changes
// or every 30 s, not one a second.
TEST(SimulateurOdometre, TheStatusLineFloodsNoLog) {
    LigneEtat terminal(true);
    EXPECT_EQ(terminal.texte("avant 90 km/h", "compteur 12 m", 0), "\ravant 90 km/h  compteur 12 m   ");
    EXPECT_EQ(terminal.texte("avant 90 km/h", "compteur 37 m", 1), "\ravant 90 km/h  compteur 37 m   ");
    LigneEtat journal(false);
    std::string ecrit;
    for (int s = 0; s <= 60; ++s) ecrit += journal.texte(s < 40 ? "avant 90 km/h" : "arrêt", "compteur " + std::to_string(25 * s) + " m", s);
    EXPECT_EQ(ecrit, "avant 90 km/h  compteur 0 m\navant 90 km/h  compteur 750 m\narrêt  compteur 1000 m\n");
}

// A line rewritten in place over a longer one (the power back, a key that
// turns a mode off) blanks what the longer one left on the terminal, so that
// no stale figure stands after the count; accents take one column each.
TEST(SimulateurOdometre, TheStatusLineLeavesNothingOfALongerOne) {
    LigneEtat terminal(true);
    const std::string longue = terminal.texte("avant 0 km/h  hors tension, GPS errant", "route 503 m", 0);
    EXPECT_EQ(longue, "\ravant 0 km/h  hors tension, GPS errant  route 503 m   ");
    EXPECT_EQ(terminal.texte("avant 0 km/h  compte", "route 503 m", 1),
              "\ravant 0 km/h  compte  route 503 m" + std::string(18 + 3, ' '));
    // Shorter by the accents' bytes only, the same width: nothing more to blank.
    LigneEtat accents(true);
    accents.texte("arrière 0 km/h  arrêté", "route 5 m", 0);
    EXPECT_EQ(accents.texte("arriere 0 km/h  arrete", "route 5 m", 1), "\rarriere 0 km/h  arrete  route 5 m   ");
}

TEST(SimulateurGps, ReplaysALogASecondAtATimeAndFollowsARoad) {
    JournalNmea j;
    ASSERT_TRUE(j.charge(testsupport::fixture("nmea/bundg_zeus_9.log")));
    const std::string s1 = j.seconde_suivante();
    EXPECT_NE(s1.find("$GPGGA,094736"), std::string::npos);
    EXPECT_EQ(s1.find("GGA"), s1.rfind("GGA"));
    EXPECT_NE(j.seconde_suivante().find("$GPGGA,094737"), std::string::npos);
    tcomm_gps g;
    envoie(g, phrase_gga(-33.5, -70.25, 1, 1.2, 540));
    EXPECT_NEAR(g.latitude, -33.5, 1e-7);
    EXPECT_NEAR(g.longitude, -70.25, 1e-7);
    EXPECT_EQ(g.qualite, "1");
    // Under a French locale, as the simulator runs on a French desk, the
    // sentence still writes its numbers with a point.
    std::string fr;
    {
        const testsupport::LocaleNumerique francaise({"fr_FR.UTF-8"});
        if (francaise.active()) fr = phrase_gga(43.8512345, 4.3612345, 1, 1.2, 54.5);
    }
    if (!fr.empty()) {
        EXPECT_NE(fr.find(",4351.074070,N,00421.674070,E,1,08,1.2,54.5,M,"), std::string::npos) << fr;
        tcomm_gps h;
        envoie(h, fr);
        EXPECT_NEAR(h.latitude, 43.8512345, 1e-7);
    }
    const auto p = position_sur_voie(route_b(), 600);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 688600, 0.01); // PKs are single floats
    EXPECT_FALSE(position_sur_voie(route_b(), 1300));
    // A road whose last PK reads a hair below its metre in single precision
    // still gives its end point there.
    auto d = feuille("D979", "04", 8.306, 1);
    ASSERT_LT(static_cast<double>(d.back().pk_fin), 9.306);
    const auto fin = position_sur_voie(d, 9306);
    ASSERT_TRUE(fin);
    EXPECT_NEAR(fin->x, d.back().x_fin, 0.01);
}

// Standing still with the wander on, the receiver's fixes lie within 10 m of
// the stop, but for jumps of 16 to 20 m to one side that last a few seconds
// and come back; summed, they are hundreds of metres of "road" a minute.
// Moving, or with the wander off, every fix is the true place. The
// sentences carry their checksums and give the fixes back.
TEST(SimulateurGps, StandingStillTheFixesWanderAroundTheStopAndJumpToOneSideAndBack) {
    const PositionVoie arret{688400.0, 5857000.0};
    ErranceGps errance(7);
    errance.active = true;
    for (int s = 0; s < 60; ++s) {
        const PositionVoie vraie{arret.x + 12.5 * s, arret.y};
        const PositionVoie f = errance.fix(vraie, 12.5);
        EXPECT_EQ(f.x, vraie.x);
        EXPECT_EQ(f.y, vraie.y);
    }
    std::vector<PositionVoie> fixes;
    for (int s = 0; s < 600; ++s) fixes.push_back(errance.fix(arret, 0));
    int sauts = 0, duree_saut = 0;
    double somme = 0, somme_minute = 0;
    for (size_t i = 0; i < fixes.size(); ++i) {
        const double d = std::hypot(fixes[i].x - arret.x, fixes[i].y - arret.y);
        const bool saut = d > kErranceMaxi;
        if (saut) {
            EXPECT_GE(d, kSautErrantMini) << i;
            EXPECT_LE(d, kSautErrantMaxi) << i;
            if (duree_saut++ == 0) ++sauts;
            EXPECT_LE(duree_saut, kDureeSautMaxi) << i;
        } else {
            duree_saut = 0;
        }
        if (i > 0) {
            somme += std::hypot(fixes[i].x - fixes[i - 1].x, fixes[i].y - fixes[i - 1].y);
            if (i == 60) somme_minute = somme;
        }
    }
    // A jump at least every 18 fixes, each back within the disc after at most 3 of them.
    EXPECT_GE(sauts, 600 / (kEntreSautsMaxi + kDureeSautMaxi));
    EXPECT_GT(somme_minute, 300.0);
    EXPECT_GT(somme, 3000.0);
    // The wander off: the stop itself.
    errance.active = false;
    for (int s = 0; s < 30; ++s) {
        const PositionVoie f = errance.fix(arret, 0);
        EXPECT_EQ(f.x, arret.x);
        EXPECT_EQ(f.y, arret.y);
    }
    // The same seed, the same wander; the sentences are whole GGA sentences.
    ErranceGps autre(7);
    autre.active = true;
    for (int s = 0; s < 60; ++s) autre.fix(PositionVoie{arret.x + 12.5 * s, arret.y}, 12.5);
    for (int s = 0; s < 40; ++s) {
        const PositionVoie f = autre.fix(arret, 0);
        EXPECT_EQ(f.x, fixes[static_cast<size_t>(s)].x) << s;
        const std::string p = phrase_gga_utm(f, 31, false, s);
        const size_t etoile = p.find('*');
        ASSERT_NE(etoile, std::string::npos) << p;
        unsigned somme_controle = 0;
        for (size_t k = 1; k < etoile; ++k) somme_controle ^= static_cast<unsigned char>(p[k]);
        EXPECT_EQ(std::stoul(p.substr(etoile + 1, 2), nullptr, 16), somme_controle) << p;
        tcomm_gps g;
        envoie(g, p);
        EXPECT_EQ(g.debut_sommes_fausses, -1) << p;
        EXPECT_NEAR(g.x_fix, f.x, 1.0) << p;
        EXPECT_NEAR(g.y_fix, f.y, 1.0) << p;
    }
}

} // namespace
