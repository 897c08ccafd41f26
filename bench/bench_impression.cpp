// The map on paper on a generated year of 250k sections and a million
// background segments: the page's map (the preview's default place and
// divisor) on A4 and A3 at 300 dpi, into a picture and into a PDF, and the
// preview's "Redessine", beside the screen's full redraw at 1280 x 870.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "annee_bench.h"
#include "core/u_libelles.h"
#include "maps/u_carte.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "maps/u_requete.h"
#include "maps/variables.h"
#include "outputs/u_apercu.h"
#include "outputs/u_imprim_carte.h"
#include "platform/paths.h"

namespace {

// Times the same map drawn by the screen's redraw and by print_carte, the latter into a page-sized
// picture, a PDF and a reduced preview picture. ouvre fills the shared lists, colours and query
// settings once, and every benchmark calls it before its loop so that loading is never timed. The
// print benchmarks then take their geometry from format, page_virtuelle and element.
constexpr std::int64_t kSections = 250000;

void ouvre() {
    static bool fait = false;
    if (fait) return;
    choisit_annee_bench(kSections);
    maxix = 1280;
    maxiy = 870;
    choisit_jeu_libelles(QString());
    libelles_largeurs();
    lit_couleurs_classes(paths::join(repertoire_application, "configur.ini"));
    MEMORISE_DESSIN_GPS();
    MEMORISE_DESSIN_IGN();
    MEMORISE_DESSIN_TEXTE(2, 3);
    // Selects every road the list returns, so no road is left out by the selection; lit_fichier is
    // called only once this and the three query settings are in place.
    voies_selectionnees.clear();
    for (const QString& v : remplit_listbox_voies()) voies_selectionnees.insert(v.toStdString());
    mode_requete = 0;
    caracteristique_requete = 2;
    unite_requete = 1;
    lit_fichier();
    fait = true;
}

// 3 gives A3, any other value A4. With 10 mm margins an A4 page leaves 190 x 277 mm, about 2244 x
// 3272 pixels at 300 dpi.
QPageLayout format(int a) {
    return QPageLayout(QPageSize(a == 3 ? QPageSize::A3 : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

// The map element as the preview places it by default on this page.
ElementCarteImprime element(const PageApercu& P) {
    ElementsApercu el;
    presentation_par_defaut(el);
    // Taking off the page's corner turns the preview's position into an offset inside the page;
    // the divisor passes unchanged.
    return ElementCarteImprime{kTagCarte, el[kTagCarte].left - P.left, el[kTagCarte].top - P.top,
                               el[kTagCarte].diviseur};
}

void BM_EcranDessinTotalCarte(benchmark::State& st) {
    ouvre();
    QImage img(1280, 870, QImage::Format_RGB32);
    // Nothing is cleared in this loop, unlike the picture benchmarks below, whose white fill
    // counts in their time.
    for (auto _ : st) {
        Canevas c(img);
        DESSIN_TOTAL_CARTE(c);
    }
}

void BM_PrintCarteImage(benchmark::State& st) {
    ouvre();
    const QRect zone = format(static_cast<int>(st.range(0))).paintRectPixels(300);
    const PageApercu P = *page_virtuelle(zone.width(), zone.height());
    QImage img(zone.size(), QImage::Format_RGB32);
    for (auto _ : st) {
        img.fill(Qt::white);
        Canevas c(img);
        // The first width is in the picture's pixels, the second in the units the element is
        // placed in.
        print_carte(c, zone.width(), P.largeur, element(P), couches_carte_generale, nullptr);
    }
}

void BM_PrintCartePdf(benchmark::State& st) {
    ouvre();
    QTemporaryDir dir;
    const QString fichier = dir.filePath("page.pdf");
    for (auto _ : st) {
        QPdfWriter w(fichier);
        w.setResolution(300);
        w.setPageLayout(format(static_cast<int>(st.range(0))));
        // Must be the resolution given to the writer above, or the zone would not be in the
        // writer's own pixels.
        const QRect zone = w.pageLayout().paintRectPixels(300);
        const PageApercu P = *page_virtuelle(zone.width(), zone.height());
        Canevas c(w);
        print_carte(c, zone.width(), P.largeur, element(P), couches_carte_generale, nullptr);
        c.termine();
    }
    // Read after the loop, when the last writer has been destroyed and its file is complete.
    st.counters["pdf_octets"] = static_cast<double>(QFileInfo(fichier).size());
}

void BM_Redessine(benchmark::State& st) {
    ouvre();
    const QRect zone = format(4).paintRectPixels(300);
    const PageApercu P = *page_virtuelle(zone.width(), zone.height());
    const ElementCarteImprime el = element(P);
    QImage img(taille_reduite(maxix, el.diviseur), taille_reduite(maxiy, el.diviseur), QImage::Format_RGB32);
    for (auto _ : st) {
        img.fill(Qt::white);
        Canevas c(img);
        // Equal widths and a zero offset: here the picture is the map alone, not a page around it.
        print_carte(c, img.width(), img.width(), ElementCarteImprime{kTagCarte, 0, 0, el.diviseur},
                    couches_carte_generale, nullptr);
    }
}

} // namespace

BENCHMARK(BM_EcranDessinTotalCarte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintCarteImage)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);
// Fixed at one pass, so the library does not repeat the PDF to fill its minimum time.
BENCHMARK(BM_PrintCartePdf)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Redessine)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Has to precede the application object, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
