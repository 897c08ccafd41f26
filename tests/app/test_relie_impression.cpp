// The print preview as the running program opens it: from the query
// window's "Aperçu" and from the chart's "Aperçu impression", with the
// zoom map, the chart and the demo's pictures, and a page printed to PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "app/demarrage.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/d_simple.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_demo.h"
#include "maps/u_ouverture.h"
#include "outputs/d_apercu.h"
#include "outputs/d_graphi.h"
#include "platform/messages.h"
#include "platform/printing.h"
#include "platform/w_imprimante.h"
#include "support/test_support.h"

// Opens the print preview twice in the running program, first from the query window and then from
// the chart, and prints one page to a PDF in the scratch folder. A km query and an open zoom map
// come first, because the preview is expected to offer both the statistics and the zoom picture.
// Each preview is modal, so a timer set before the click inspects and closes it from inside its
// event loop. Results are carried out in local variables and checked once the click has returned.
TEST(RelieImpression, ApercuOpensThePreviewOverTheQueryWindowAndPrints) {
    testsupport::Scratch dossier;
    const QString ancien = QDir::currentPath();
    QDir::setCurrent(dossier.path());
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    // The program's shared printer, set before start-up. PDF output needs no real printer, and the
    // fixed 300 dpi and A4 page keep the result independent of the machine's settings.
    QPrinter& imp = imprimante::qprinter();
    imp.setOutputFormat(QPrinter::PdfFormat);
    imp.setResolution(300);
    imp.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        ASSERT_EQ(ouvre_annee(dossier.file("demo"), kTitreDemo, "2024", 0), ResultatOuverture::Ouverte);
        fenetre_principale->bouton_requetes->click();
        auto* d = fenetre_requetes->dialogue_simple();
        ASSERT_NE(d, nullptr);
        d->Liste_caracteristiques->setCurrentRow(2);
        d->RadioButton_km->setChecked(true);
        fenetre_requetes->execute_requete_simple();
        ASSERT_FALSE(fenetre_requetes->bouton_apercu->isHidden());
        EXPECT_TRUE(fenetre_requetes->bouton_apercu->isEnabled());
        // The zoom map must be open before the preview: the check on kTagZoom expects its picture
        // to be there.
        fenetre_super_zoom->ouvre_depuis_requetes();
        ASSERT_TRUE(fenetre_super_zoom->isVisible());

        const QString pdf = dossier.file("page.pdf");
        bool vu = false, imprime = false;
        QWidget* parent = nullptr;
        bool zoom = false, departement = false, logo = false, statistiques = false;
        // Runs once the preview's event loop has started. If the modal window is not the preview,
        // it returns early and vu stays false, which fails the test.
        QTimer::singleShot(0, [&] {
            auto* a = qobject_cast<Tdialogue_apercu*>(QApplication::activeModalWidget());
            if (!a) return;
            vu = true;
            parent = a->parentWidget();
            // Both are needed: the zoom picture is on the page and its check box is offered to the
            // user.
            zoom = a->elements[kTagZoom].visible && !a->CheckBox_carte_zoom->isHidden();
            departement = a->elements[kTagDepartement].visible;
            logo = a->elements[kTagLogo].visible;
            statistiques = a->elements[kTagStatistiques].visible;
            // Takes the place of the print dialog, which would wait for a user. Returning true
            // stands for acceptance, and the file name is set at that moment, just before the page
            // is printed.
            a->dialogue_impression = [&] {
                imprimante::qprinter().setOutputFileName(pdf);
                return true;
            };
            imprime = a->Bouton_imprimeClick();
            a->bouton_quitter->click();
        });
        fenetre_requetes->bouton_apercu->click();
        EXPECT_TRUE(vu);
        EXPECT_EQ(parent, fenetre_requetes.data());
        EXPECT_TRUE(zoom);
        EXPECT_TRUE(departement);
        EXPECT_TRUE(logo);
        EXPECT_TRUE(statistiques);
        EXPECT_TRUE(imprime);
        // QFile::size() gives 0 for a missing file, so this fails both when no PDF was written and
        // when it is almost empty.
        EXPECT_GT(QFile(pdf).size(), 1000);
        EXPECT_FALSE(printing::busy());
        EXPECT_EQ(dialogue_apercu, nullptr); // released when it closed

        // The chart's own button opens the same preview.
        ASSERT_NE(dialogue_graphique, nullptr);
        // Still true from the first preview; without this reset the second check would pass even
        // if the chart's button opened nothing.
        vu = false;
        QTimer::singleShot(0, [&] {
            auto* a = qobject_cast<Tdialogue_apercu*>(QApplication::activeModalWidget());
            if (!a) return;
            vu = true;
            a->bouton_quitter->click();
        });
        dialogue_graphique->Bouton_apercu->click();
        EXPECT_TRUE(vu);
        EXPECT_TRUE(m.shown.empty()) << m.texts().join("|").toStdString();

        fenetre_requetes->bouton_quitterClick();
        fenetre_principale->MenuItem_Quitter->trigger();
        // Delivers the deletions left by both closings, before the program is stopped.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
    QDir::setCurrent(ancien);
}
