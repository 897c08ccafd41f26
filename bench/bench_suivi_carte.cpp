// The moving map while recording, on a generated year of 250k sections: the
// drawing of the loaded sheet when the vehicle has left the inner rectangle
// (the view rebuilt around it, the map redrawn, the sheet's lines and the
// section read last found in the map list), and the plan alone when the
// vehicle stays inside.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "annee_bench.h"
#include "capture/u_dessine_section.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_dessin.h"
#include "maps/u_dessin_zoom.h"
#include "maps/variables.h"

namespace {

constexpr int kLargeur = 990;  // a 1280 x 800 screen less the panel column
constexpr int kHauteur = 481;
constexpr int kSectionsFeuille = 300;

// The year loaded once, an opened sheet of 300 records laid on the first
// sections of the map list, the vehicle on its 150th record.
void prepare() {
    static bool fait = false;
    if (fait) return;
    choisit_annee_bench(250000);
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_TEXTE(2, 3);
    alloue_feuille_sections(kSectionsFeuille);
    for (int i = 1; i <= kSectionsFeuille; ++i) {
        const Tnoeud_section& n = liste_noeuds_sections[static_cast<size_t>(i)];
        Tsection& s = feuille_sections[static_cast<size_t>(i)];
        s.x_debut = n.x1;
        s.y_debut = n.y1;
        s.x_fin = n.x2;
        s.y_fin = n.y2;
    }
    choisit_mode_saisie(kTagGpsOdometre);
    etat_feuille = QStringLiteral("Ouvrir");
    section_courante = kSectionsFeuille / 2;
    x_gps = feuille_sections[static_cast<size_t>(section_courante)].x_fin;
    y_gps = feuille_sections[static_cast<size_t>(section_courante)].y_fin;
    fait = true;
}

void BM_DessineSectionAvecRecentrage(benchmark::State& st) {
    prepare();
    QImage img(kLargeur, kHauteur, QImage::Format_RGB32);
    InterrupteursCouches couches;
    const Tsection s = feuille_sections[static_cast<size_t>(section_courante)];
    for (auto _ : st) {
        // The record read last sits in the middle of the list: half of it is searched.
        const PlanSection plan = plan_dessine_section(s, static_cast<std::int64_t>(liste_noeuds_sections.size() / 2), liste_noeuds_sections);
        VueZoom v;
        v.prend_cadre();
        v.zoom = divide / 7.0;
        v.largeur_image = kLargeur;
        v.hauteur_image = kHauteur;
        v.centre_sur((plan.x - limite_x) / divide, (limite_y - plan.y) / divide);
        const ListeVisible l = selectionne_sections_visibles(v);
        Canevas c(img);
        dessine_zoom(c, v, l, couches);
        const RepereZoom r = RepereZoom::de(v, limite_x, limite_y);
        for (const TraitCarte& t : plan.traits) {
            c.pen_couleur = t.couleur;
            c.pen_epaisseur = t.epaisseur;
            const QPoint a = r.pixel(t.x1, t.y1), b = r.pixel(t.x2, t.y2);
            c.move_to(a.x(), a.y());
            c.line_to(b.x(), b.y());
        }
        benchmark::DoNotOptimize(img.bits());
    }
}

void BM_PlanSansRecentrage(benchmark::State& st) {
    prepare();
    const Tsection s = feuille_sections[static_cast<size_t>(section_courante)];
    for (auto _ : st)
        benchmark::DoNotOptimize(
            plan_dessine_section(s, static_cast<std::int64_t>(liste_noeuds_sections.size() / 2), liste_noeuds_sections));
}

} // namespace

BENCHMARK(BM_DessineSectionAvecRecentrage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanSansRecentrage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
