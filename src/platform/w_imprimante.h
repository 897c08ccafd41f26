#pragma once
// The program's one printer, in the manner of the desktop's global printer:
// the measures of its printable area that page layouts are computed from,
// its orientation, and the start of a job under a title. Behind it lies a
// QPrinter, which prints to a real printer or to a PDF file; the print and
// set-up dialogs are Qt's.
#include <QPageLayout>
#include <QString>

class QPaintDevice;
class QPrinter;
class QWidget;

namespace imprimante {

// What a page layout reads of a printer.
struct Mesures {
    int horzres = 0;      // printable width, device pixels
    int vertres = 0;      // printable height, device pixels
    int horzsize = 0;     // printable width, millimetres
    int nb_couleurs = 0;  // 2 for a grayscale printer
    bool portrait = true;

    // A printer with no printable area cannot carry a page.
    bool utilisable() const { return horzres > 0 && vertres > 0 && horzsize > 0; }
};

// The program-wide printer (made on first use; it lives until the end).
QPrinter& qprinter();

Mesures mesures();
Mesures mesures(const QPrinter& p);

void regle_portrait(bool portrait);

// Names the next job (the PDF's title) and hands the device a painter
// begins the job on.
QPaintDevice& prepare_travail(const QString& titre);

// Qt's print dialog on the printer (printing to a PDF file offered); true on OK.
bool dialogue_impression(QWidget* parent);
// Qt's page set-up dialog; true on OK.
bool dialogue_configuration(QWidget* parent);

} // namespace imprimante
