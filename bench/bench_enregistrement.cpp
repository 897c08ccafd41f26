// The recording's worst tick and the sheet diagram. A tick on a new sheet
// of 3486 records standing on its first section, whose distance jumps so
// that each of the four follow steps of the tick cuts a section (each cut
// shifts the whole buffer up by one record) and draws the live diagram;
// and the diagram of a whole sheet of 3500 records at zoom 1 and 16.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "capture/u_enregistrement.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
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
