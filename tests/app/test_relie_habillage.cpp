// The label editor, the itinerary diagram and the altitude profile reached
// through the program's own menus on the demo application.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolButton>

#include "app/demarrage.h"
#include "app/relie.h"
#include "capture/f_saisie.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "maps/d_habill.h"
#include "maps/d_profil.h"
#include <QPushButton>
#include "maps/f_super.h"
#include "maps/u_demo.h"
#include "platform/messages.h"
#include "support/test_support.h"

// Opens the road label editor from the main menu over the zoom map, checks that its labels follow
// the map's view, then closes it and refuses to save. While the editor is open the main window is
// hidden and the zoom map is in another state; closing must undo both. The label file is read
// before the program starts and again at the end, and the two must match byte for byte. The
// altitude profile is opened on the way, through the recording window's signal.
TEST(RelieHabillage, VoiesOuvreLEditeurSurLeZoomEnModeTexteEtLeRefermeSansRienChanger) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    const QByteArray avant = testsupport::readAll(dossier.file("demo/2024/h_voie.dat"));
    ASSERT_GT(avant.size(), 0);
    {
        msg::Scripted m;
        demarre_orvel();
        msg::install(&m);
        ouvre_annee_choisie(*fenetre_principale, dossier.file("demo"), kTitreDemo, "2024", 0);
        TFenetre_Principale& f = *fenetre_principale;
        f.actualise_entrees();
        EXPECT_TRUE(f.MenuItem_Voies->isEnabled());
        EXPECT_TRUE(f.MenuItem_Communes->isEnabled());
        EXPECT_TRUE(f.bouton_si->isEnabled());
        // "Profil en long ..." shows the profile modally.
        {
            // The answer is set up before the signal is emitted, because the profile is modal and
            // the emit returns only once it has been closed.
            testsupport::DialogAnswer reponse(testsupport::dialogOf<Tdialogue_profil_en_long>(
                [](Tdialogue_profil_en_long* d) { d->BitBtn_fermer->click(); }));
            emit fenetre_saisie->profil_en_long_demande();
            EXPECT_TRUE(reponse.answered());
        }

        f.MenuItem_Voies->trigger();
        ASSERT_TRUE(dialogue_habille_texte);
        Tdialogue_habille_texte* d = dialogue_habille_texte;
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(fenetre_super_zoom->mode_zoom, 3);
        // 0 while the editor is open and 1 again after it closes, as checked below.
        EXPECT_EQ(fenetre_super_zoom->couche_texte_voie, 0);
        EXPECT_TRUE(fenetre_super_zoom->bouton_quitter->isHidden());
        // A label takes 266 bytes in h_voie.dat, so a file of 2660 bytes gives 10 labels.
        EXPECT_EQ(d->nombre_labels(), avant.size() / 266);
        // The editor follows the zoom map's redraws: the labels shown are
        // those whose point lies in the view.
        auto compte = [&] {
            // The view is read on each call because zooming changes it. Labels are numbered from 1
            // and etiquettes() from 0, so label(1) goes with etiquettes()[0]; each true result
            // adds 1 to its count.
            const VueZoom v = fenetre_super_zoom->vue();
            int montres = 0, attendus = 0;
            for (int i = 1; i <= d->nombre_labels(); ++i) {
                montres += d->label(i)->isVisible();
                const auto& e = d->etiquettes()[static_cast<std::size_t>(i - 1)];
                attendus += etiquette_dans_vue(pixel_etiquette(e.x, e.y, v), v);
            }
            EXPECT_EQ(montres, attendus);
            return montres;
        };
        compte();
        while (fenetre_super_zoom->Bouton_zoom_moins->isEnabled()) fenetre_super_zoom->ZoomClick(2);
        // Once zoomed out as far as the button allows, at least one label must show; otherwise the
        // equality in compte could hold as 0 = 0.
        EXPECT_GT(compte(), 0);

        // Queued before the click, since closing asks "Sauvegarder modifications?" before the
        // click returns.
        m.answer(msg::Answer::No);
        d->bouton_quitter->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialogue_habille_texte);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(fenetre_super_zoom->couche_texte_voie, 1);
        EXPECT_FALSE(fenetre_super_zoom->bouton_quitter->isHidden());
        EXPECT_TRUE(m.saw("Sauvegarder modifications?"));
        EXPECT_EQ(testsupport::readAll(dossier.file("demo/2024/h_voie.dat")), avant);

        fenetre_principale->MenuItem_Quitter->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        arrete_orvel();
        msg::install(nullptr);
    }
    etat_sortie = 0;
}
