/*
 * Keeps one printer for the whole program. The dialogs, the orientation setter and the job's
 * naming all change that same object, so a choice made in one holds for the next. Measures are a
 * snapshot: take them again after any such change.
 */
#include "platform/w_imprimante.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <memory>

namespace imprimante {

QPrinter& qprinter() {
    static std::unique_ptr<QPrinter> p = [] {
        auto q = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The painter's origin is then the corner of the printable area, the same area that
        // mesures reports.
        q->setFullPage(false);
        return q;
    }();
    return *p;
}

Mesures mesures(const QPrinter& p) {
    Mesures m;
    const QPageLayout l = p.pageLayout();
    const int res = p.resolution();
    // Without a positive resolution the empty rectangle gives zero sizes, and utilisable() answers
    // false.
    const QRect px = res > 0 ? l.paintRectPixels(res) : QRect();
    m.horzres = std::max(0, px.width());
    m.vertres = std::max(0, px.height());
    const double mm = l.paintRect(QPageLayout::Millimeter).width();
    // Bounded before rounding so that the result fits an int: 190.4 mm gives 190, a negative or
    // non-finite width 0.
    m.horzsize = std::isfinite(mm) && mm > 0 ? static_cast<int>(std::lround(std::min(mm, 1e6))) : 0;
    // A PDF or a colour printer counts more colours than any palette.
    m.nb_couleurs = p.colorMode() == QPrinter::GrayScale ? 2 : (1 << 24);
    m.portrait = l.orientation() == QPageLayout::Portrait;
    return m;
}

Mesures mesures() { return mesures(qprinter()); }

void regle_portrait(bool portrait) {
    qprinter().setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

QPaintDevice& prepare_travail(const QString& titre) {
    QPrinter& p = qprinter();
    p.setDocName(titre);
    p.setCreator(QStringLiteral("Orvel"));
    return p;
}

bool dialogue_impression(QWidget* parent) {
    QPrintDialog d(&qprinter(), parent);
    d.setOption(QAbstractPrintDialog::PrintToFile, true);
    return d.exec() == QDialog::Accepted;
}

bool dialogue_configuration(QWidget* parent) {
    QPageSetupDialog d(&qprinter(), parent);
    return d.exec() == QDialog::Accepted;
}

} // namespace imprimante
