// The chart window as the query window drives it in the running program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include "app/demarrage.h"
#include "core/f_princi.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/d_simple.h"
#include "maps/f_legend.h"
#include "maps/f_requet.h"
#include "maps/u_demo.h"
#include "maps/u_ouverture.h"
#include "maps/variables.h"
#include "outputs/d_graphi.h"
#include "outputs/u_graphi.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/w_graphique.h"
#include "support/test_support.h"

// A query counted in units hides "Graph."; a query in km shows it, and
// "Graph." opens "Statistiques" with that query's totals.
TEST(RelieGraphique, GraphOuvreLesStatistiquesDeLaRequete) {
    testsupport::Scratch dossier;
    const QString ancien = QDir::currentPath();
    QDir::setCurrent(dossier.path());
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        ASSERT_EQ(ouvre_annee(dossier.file("demo"), kTitreDemo, "2024", 0), ResultatOuverture::Ouverte);
        // The chart window does not exist until the query window is opened, which creates it as
        // its child; closing that window must bring the pointer back to null.
        EXPECT_EQ(dialogue_graphique, nullptr);
        fenetre_principale->bouton_requetes->click();
        ASSERT_NE(dialogue_graphique, nullptr);
        EXPECT_TRUE(fenetre_requetes->bouton_graphique->isEnabled());
        EXPECT_EQ(dialogue_graphique->parent(), fenetre_requetes);
        auto* d = fenetre_requetes->dialogue_simple();
        ASSERT_NE(d, nullptr);

        // Characteristic 1 counted in units.
        const auto unitaires = caracteristiques_unitaires;
        // The global table is changed before the row is chosen, because the choice is expected to
        // tick RadioButton_unite from it. The copy in unitaires is put back before the km query,
        // which must run on the demo's own table.
        caracteristiques_unitaires[1] = 1;
        d->Liste_caracteristiques->setCurrentRow(1);
        ASSERT_TRUE(d->RadioButton_unite->isChecked());
        fenetre_requetes->execute_requete_simple();
        // isHidden() tells whether the button itself was hidden, whatever the state of the windows
        // around it; isVisible() would also depend on its parents.
        EXPECT_TRUE(fenetre_requetes->bouton_graphique->isHidden());
        EXPECT_EQ(dialogue_graphique->mode_precedent, -1); // not filled
        caracteristiques_unitaires = unitaires;

        d->Liste_caracteristiques->setCurrentRow(2);
        d->RadioButton_km->setChecked(true);
        fenetre_requetes->execute_requete_simple();
        EXPECT_FALSE(fenetre_requetes->bouton_graphique->isHidden());
        // With a total of zero, the comparison of totals further down would prove little.
        ASSERT_GT(total_general, 0);

        QString titre, total;
        std::vector<double> valeurs;
        bool modale = false;
        // The click on "Graph." returns only when the modal chart is closed. The zero timer
        // therefore fires inside the chart's own event loop, copies what is shown into the locals
        // and closes it. If another window or none is modal, modale stays false and the test fails
        // on it.
        QTimer::singleShot(0, [&] {
            auto* g = qobject_cast<Tdialogue_graphique*>(QApplication::activeModalWidget());
            if (!g) return;
            modale = true;
            titre = g->windowTitle();
            total = g->Label_total->text();
            for (int i = 0; i < g->mon_Chart->graphique().nbPoints(); ++i) valeurs.push_back(g->mon_Chart->graphique().valeur(i));
            // Without this click the modal loop would go on and the test would hang.
            g->bouton_quitter->click();
        });
        fenetre_requetes->bouton_graphique->click();
        EXPECT_TRUE(modale);
        EXPECT_EQ(titre, "Statistiques");
        EXPECT_EQ(total, texte_total(total_general, 0, 1));
        // One chart point for each legend line. It is an ASSERT because the loop below uses the
        // same index in valeurs and totaux_classes.
        ASSERT_EQ(valeurs.size(), static_cast<size_t>(fenetre_legende->ListBox_legende->count()));
        double somme = 0;
        for (size_t i = 0; i < valeurs.size(); ++i) {
            // Exact equality of doubles is meant: the chart must show the query's class totals
            // unchanged, not rounded or worked out again.
            EXPECT_EQ(valeurs[i], totaux_classes[i]) << i;
            somme += valeurs[i];
        }
        EXPECT_GT(somme, 0);

        // Closing the query window releases the chart window.
        fenetre_requetes->bouton_quitterClick();
        // Delivers the pending deletions, since no event loop runs here; the null check that
        // follows depends on it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialogue_graphique, nullptr);
        // No message box may have appeared in the whole run; the texts are printed on failure to
        // show which one did.
        EXPECT_TRUE(m.shown.empty()) << m.texts().join("|").toStdString();
        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
    QDir::setCurrent(ancien);
}
