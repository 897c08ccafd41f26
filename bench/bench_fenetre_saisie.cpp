// The recording window itself on a generated year of 250k sections, with
// the docked zoom map and the class-button panel: its DESSINE_SECTION when
// the vehicle has left the inner rectangle (the view rebuilt around it, the
// map redrawn, the opened sheet's lines and the record read last drawn),
// and a whole 200 ms tick in which the vehicle jumps out of the view each
// time (the map follows it, the panel's buttons are read and written into
// the section, a section is passed and stored, the live diagram drawn).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include "annee_bench.h"
#include "capture/d_tablette.h"
#include "capture/f_saisie.h"
#include "capture/u_mode_saisie.h"
#include "capture/variables.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "maps/f_super.h"
#include "maps/u_carte.h"
#include "maps/variables.h"
#include "platform/clock.h"

namespace {

constexpr int kLargeur = 990; // the docked map on a 1280 x 800 screen
constexpr int kHauteur = 481;
constexpr int kSectionsFeuille = 300;

struct Banc {
    Tfenetre_super_zoom zoom;
    Tfenetre_saisie fenetre;
    Banc() {
        fenetre.suit_zoom(&zoom);
        zoom.regle_taille_image(kLargeur, kHauteur);
        zoom.Image_zoom->picture = QImage(kLargeur, kHauteur, QImage::Format_RGB32);
        zoom.regle_zoom(divide / 7.0);
        fenetre.montre_tablette();
    }
};

// The year loaded once; an opened sheet of 300 records of 1 km laid on the
// first sections of the map list.
Banc& prepare() {
    static Banc* banc = nullptr;
    if (banc) return *banc;
    choisit_annee_bench(250000);
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_TEXTE(2, 3);
    banc = new Banc;
    return *banc;
}

void charge_feuille() {
    alloue_feuille_sections(kSectionsFeuille);
    for (int i = 1; i <= kSectionsFeuille; ++i) {
        const Tnoeud_section& n = liste_noeuds_sections[static_cast<size_t>(i)];
        Tsection& s = feuille_sections[static_cast<size_t>(i)];
        s.voie.assign("RD12");
        s.numero_feuille.assign("01");
        s.pk_debut = static_cast<float>(i - 1);
        s.pk_fin = static_cast<float>(i);
        s.longueur = 1;
        s.x_debut = n.x1;
        s.y_debut = n.y1;
        s.x_fin = n.x2;
        s.y_fin = n.y2;
    }
    etat_feuille = QStringLiteral("Ouvrir");
}

// Far from the view: the vehicle at the end of a record at the other end of the sheet.
void ailleurs(int i) {
    const Tsection& s = feuille_sections[static_cast<size_t>(i % 2 ? 10 : kSectionsFeuille - 10)];
    x_gps = s.x_fin;
    y_gps = s.y_fin;
}

void BM_FenetreDessineSectionAvecRecentrage(benchmark::State& st) {
    Banc& b = prepare();
    choisit_mode_saisie(kTagGpsOdometre);
    charge_feuille();
    section_courante = kSectionsFeuille / 2;
    b.fenetre.section_affichee = feuille_sections[static_cast<size_t>(section_courante)];
    int i = 0;
    for (auto _ : st) {
        ailleurs(++i);
        benchmark::DoNotOptimize(b.fenetre.DESSINE_SECTION());
    }
    purge_tampon();
}

void BM_TickAvecCarteEtPanneau(benchmark::State& st) {
    Banc& b = prepare();
    clk::Fake horloge;
    choisit_mode_saisie(kTagOdometreSeul);
    charge_feuille();
    distance_courante = QStringLiteral("1");
    if (!b.fenetre.enregistrement.debute()) {
        st.SkipWithError("the recording did not start");
        return;
    }
    b.fenetre.Timer_serie->stop();
    int i = 0;
    std::int64_t metres = 1;
    for (auto _ : st) {
        // 25 m a tick: every 40th passes into the next record, which is stored.
        metres += 25;
        distance_courante = QString::number(metres);
        ailleurs(++i);
        // A class pressed and released on alternate ticks: the buttons change.
        dialogue_tablette->bouton(QStringLiteral("l02c1"))->setChecked(i % 2 == 0);
        horloge.advance(0.2);
        b.fenetre.Timer_serieTimer();
        b.fenetre.Timer_serie->stop();
        if (section_courante >= kSectionsFeuille - 2) st.SkipWithError("the sheet ran out");
    }
    purge_tampon();
}

} // namespace

BENCHMARK(BM_FenetreDessineSectionAvecRecentrage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickAvecCarteEtPanneau)->Unit(benchmark::kMillisecond)->Iterations(400);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
