// The recording's worst tick and the sheet diagram. A tick on a new sheet
// of 3486 records standing on its first section, whose distance jumps so
// that each of the four follow steps of the tick cuts a section (each cut
// shifts the whole buffer up by one record) and draws the live diagram;
// and the diagram of a whole sheet of 3500 records at zoom 1 and 16. The
// worst tick of a recording in the GPS and odometer mode with its recovery
// file: four cuts on an opened sheet of 3486 records standing on its first
// one, then the file rewritten at its largest (3490 records and a track of
// 7940 points, 592 KB) into a folder on the disk: /0 written and flushed,
// /1 its bytes made but not written, /2 the same tick without the file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "capture/u_enregistrement.h"
#include "capture/u_gps.h"
#include "capture/u_mode_saisie.h"
#include "capture/u_secours.h"
#include "capture/u_simulateurs.h"
#include "capture/variables.h"
#include "core/u_coord.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/u_dessin.h"
#include "maps/u_obj_dessin.h"
#include "platform/clock.h"

namespace {

void charge_feuille(int n, double pas_km) {
    alloue_feuille_sections(n);
    for (int i = 1; i <= n; ++i) {
        Tsection s = Tsection::nouvelle();
        s.voie.assign("RD12");
        s.numero_feuille.assign("01");
        s.pk_debut = static_cast<float>((i - 1) * pas_km);
        s.pk_fin = static_cast<float>(i * pas_km);
        s.longueur = pas_km;
        s.point_pr = i % 40 == 1;
        s.pr = static_cast<std::int16_t>(i / 40);
        for (int k = 2; k <= 10; ++k) s.set_code(k, static_cast<char>('0' + (i + k) % 5));
        feuille_sections[static_cast<size_t>(i)] = s;
    }
}

// The live diagram drawn at every section loaded, as the window does.
class VueSchema : public VueSaisie {
public:
    explicit VueSchema(Tenregistrement& e) : e_(e), image_(953, 236, QImage::Format_RGB32) {}
    void dessine_schema_courant() override {
        Canevas c(image_);
        dessin_.dessine_schema_courant(c, image_.width(), e_.section_affichee.pk_debut, image_.height(), &e_.section_affichee,
                                       false);
    }
    // The save stands in for the sheet store: nothing to write.
    bool sauvegarde(const QString&) override { return true; }

private:
    Tenregistrement& e_;
    QImage image_;
    Tobj_dessin dessin_;
};

void BM_PireTick(benchmark::State& state) {
    clk::Fake horloge;
    choisit_mode_saisie(kTagOdometreSeul);
    Tenregistrement e;
    VueSchema vue(e);
    e.vue(&vue);
    for (auto _ : state) {
        state.PauseTiming();
        charge_feuille(kMaxSectionsSaisie - 4, 1.0);
        etat_feuille = QStringLiteral("Nouvelle");
        distance_courante = QStringLiteral("0");
        e.debute();
        state.ResumeTiming();
        // Four cuts: the tick's four follow steps, each 25 m further.
        for (int i = 1; i <= 4; ++i) {
            distance_courante = QString::number(25 * i);
            e.adapte_position();
        }
        benchmark::DoNotOptimize(nb_sections);
    }
    purge_tampon();
}
BENCHMARK(BM_PireTick)->Unit(benchmark::kMillisecond);

void BM_PireTickAvecSecours(benchmark::State& state) {
    clk::Fake horloge;
    // The year folder on the disk the program writes to, not in memory.
    QTemporaryDir dossier(QDir::currentPath() + QStringLiteral("/bench_secours_XXXXXX"));
    annee_ouverte = QStringLiteral("2024");
    titre_application = QStringLiteral("Banc");
    choisit_mode_saisie(kTagGpsOdometre);
    tcomm_gps gps;
    comm_gps = &gps;
    Tenregistrement e;
    VueSchema vue(e);
    e.vue(&vue);
    SecoursSaisie secours(e);
    secours.dossier = [&dossier] { return dossier.path(); };
    e.suivi = [&secours](EtapeEnregistrement x) { secours.suit(x); };
    const std::int64_t variante = state.range(0);
    if (variante == 1) secours.ecrit_fichier = [](const QString&, const QByteArray&) { return true; };
    int seconde = 0;
    auto fixe = [&] {
        const TCoord_geo g = position_stockee_vers_latlon(600000, 4800000, 31, false);
        const std::string phrase = phrase_gga(g.latitude, g.longitude, 1, 0.9, 12.0, ++seconde);
        gps.traite_octets(reinterpret_cast<const std::uint8_t*>(phrase.data()), static_cast<int>(phrase.size()));
    };
    for (auto _ : state) {
        state.PauseTiming();
        // An opened sheet, written whole into the file, standing on its
        // first record: each cut shifts every record after it.
        charge_feuille(kMaxSectionsSaisie - 4, 1.0);
        etat_feuille = QStringLiteral("Ouvrir");
        distance_courante = QStringLiteral("1");
        fixe();
        feuille_sections[1].x_debut = gps.x_fix;
        feuille_sections[1].y_debut = gps.y_fix;
        e.debute();
        // A track nearly full, as after a long drive.
        gps.nb_points = kMaxPointsGps - 60;
        for (int i = 1; i <= gps.nb_points; ++i) gps.point(i) = Tpoint_gps{600000 + i, 4800000, 0.9f, '1', static_cast<float>(i)};
        // The write of the file falls in this tick.
        horloge.advance(kIntervalleSecours);
        fixe();
        state.ResumeTiming();
        // Four cuts (class buttons pressed past the section start), then
        // the file rewritten at its largest: 3490 records and the track.
        for (int i = 1; i <= 4; ++i) {
            distance_courante = QString::number(25 * i + 1);
            e.adapte_position();
            e.enregistre_table(2);
        }
        if (variante != 2) secours.avance();
        state.PauseTiming();
        if (nb_sections != kMaxSectionsSaisie) state.SkipWithError("the cuts did not fill the sheet");
        secours.fin(true);
        state.ResumeTiming();
    }
    comm_gps = nullptr;
    if (feuille_chargee) purge_tampon();
}
BENCHMARK(BM_PireTickAvecSecours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_SchemaFeuille(benchmark::State& state) {
    charge_feuille(kCapaciteFeuille, 0.02);
    QImage image(1600, 600, QImage::Format_RGB32);
    Tobj_dessin dessin;
    for (auto _ : state) {
        Canevas c(image);
        dessin.dessine_schema(c, image.width(), static_cast<int>(state.range(0)), 10, image.height());
    }
    purge_tampon();
}
BENCHMARK(BM_SchemaFeuille)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
