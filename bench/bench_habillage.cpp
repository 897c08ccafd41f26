// The label editor with 1400 generated road labels on the demo year: the
// open (labels read and put on the map), a zoom step (the map redrawn, every
// label placed and sized again, the picture painted with its labels) and
// the save. To weigh against bench_zoom's redraw.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "core/variables.h"
#include "maps/d_habill.h"
#include "maps/u_carte.h"
#include "maps/u_demo.h"
#include "maps/u_dessin_zoom.h"
#include "maps/u_habille_texte.h"
#include "maps/variables.h"
#include "platform/cp1252.h"
#include "platform/messages.h"

namespace {

constexpr int kLargeur = 1600;
constexpr int kHauteur = 900;

// The small demo application with 1400 road labels spread over its frame
// (written once, the labels rewritten before each measure that saves).
void ouvre_demo() {
    static bool fait = false;
    if (fait) return;
    const QString dossier = QDir::tempPath() + "/orvel_bench_habillage";
    if (!QFileInfo::exists(dossier + "/2030/sections.dat")) {
        ParametresDemo p;
        p.annee = 2030;
        ecrit_application_demo(dossier, p);
    }
    repertoire_application = dossier + "/";
    annee_ouverte = "2030";
    limite_x = 595000;
    limite_y = 4885000;
    divide = 46;
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_TEXTE(2, 3);
    fait = true;
}

void ecrit_etiquettes() {
    std::vector<Thabillage> v;
    for (int i = 0; i < kMaxEtiquettes; ++i) {
        Thabillage h;
        h.x = limite_x + 200 + (i * 7919) % 30000;
        h.y = limite_y - 200 - (i * 104729) % 25000;
        h.angle = static_cast<std::int16_t>((i % 73) * 50);
        h.texte.assign(cp1252::encode(QStringLiteral("Route %1").arg(i)));
        v.push_back(h);
    }
    ecrit_fichier_habillage(dossier_annee() + "h_voie.dat", v);
}

VueZoom vue(double zoom) {
    VueZoom v;
    v.prend_cadre();
    v.zoom = zoom;
    v.largeur_image = kLargeur;
    v.hauteur_image = kHauteur;
    v.centre_sur(30000 / 2 / divide, 25000 / 2 / divide);
    return v;
}

struct Banc {
    QWidget surface;
    VueZoom v = vue(46.0 / 3);
    Banc() {
        surface.resize(kLargeur, kHauteur);
        surface.show();
    }
    SupportCarteEtiquettes support() {
        SupportCarteEtiquettes s;
        s.surface = &surface;
        s.vue = [this] { return v; };
        return s;
    }
};

void BM_OuvertureEditeur(benchmark::State& st) {
    ouvre_demo();
    ecrit_etiquettes();
    Banc b;
    for (auto _ : st) {
        Tdialogue_habille_texte d(kHabillageVoie, b.support());
        d.lit_etiquettes();
        d.FormShow();
        benchmark::DoNotOptimize(d.nombre_labels());
        st.PauseTiming();
        d.hide();
        st.ResumeTiming();
    }
}

// One zoom step with or without the editor (first argument): the difference
// is the labels' share. Second argument: 0 between the views after an open
// and twice closer (a few labels shown), 1 between the whole network and
// twice closer (every label shown).
void BM_PasDeZoom(benchmark::State& st) {
    ouvre_demo();
    ecrit_etiquettes();
    Banc b;
    Tdialogue_habille_texte d(kHabillageVoie, b.support());
    d.lit_etiquettes();
    d.FormShow();
    const bool avec_etiquettes = st.range(0) != 0;
    if (!avec_etiquettes) d.hide();
    QImage img(kLargeur, kHauteur, QImage::Format_RGB32);
    InterrupteursCouches couches;
    couches.couche_texte_voie = 0;
    int n = 0;
    for (auto _ : st) {
        const double base = st.range(1) ? 1.0 : 46.0 / 3;
        b.v = vue(++n % 2 ? base * 2 : base);
        const ListeVisible l = selectionne_sections_visibles(b.v);
        {
            Canevas c(img);
            dessine_zoom(c, b.v, l, couches);
        }
        d.Repositionne(true);
        b.surface.repaint();
    }
    int montres = 0;
    for (int i = 1; i <= d.nombre_labels(); ++i) montres += d.label(i)->isVisible();
    st.counters["montrees"] = montres;
}

void BM_Enregistre(benchmark::State& st) {
    ouvre_demo();
    ecrit_etiquettes();
    Banc b;
    Tdialogue_habille_texte d(kHabillageVoie, b.support());
    d.lit_etiquettes();
    d.FormShow();
    for (auto _ : st) benchmark::DoNotOptimize(d.enregistre());
}

BENCHMARK(BM_OuvertureEditeur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PasDeZoom)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Enregistre)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
