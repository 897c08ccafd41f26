// The query window after a query: where the legend goes and what its
// headings say.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QToolButton>
#include <map>

#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/d_multip.h"
#include "maps/d_simple.h"
#include "maps/f_legend.h"
#include "maps/f_requet.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// A year of two roads, one section each, with class 1 of characteristic 3
// on the first; one node per record as the loader leaves them.
struct AnneeDeuxVoies {
    // The constructor writes the application's global state and two data files in this directory,
    // so the tests declare the fixture before they create a window.
    Scratch dir;
    AnneeDeuxVoies() {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        divide = 10;
        limite_x = 500000;
        limite_y = 4800000;
        maxix = 400;
        maxiy = 300;
        choisit_jeu_libelles(QString());
        libelles_largeurs();
        QByteArray out;
        liste_noeuds_sections.clear();
        // Ten codes per road, read by position: "2001000000" has '1' in position 4. Counting
        // characteristics from 0, that is characteristic 3, the one both tests query. D2 has '0'
        // there.
        const char* codes[] = {"2001000000", "1000000000"};
        const char* voies[] = {"D1", "D2"};
        for (int i = 0; i < 2; ++i) {
            Tsection s = Tsection::nouvelle();
            s.voie.assign(voies[i]);
            s.longueur = 0.5;
            s.largeur = 6;
            // Positions passed to set_code start at 1 while the string index starts at 0. The loop
            // ends at the string's terminating null.
            for (int k = 0; codes[i][k]; ++k) s.set_code(k + 1, codes[i][k]);
            const auto b = s.bytes();
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
            Tnoeud_section n;
            n.x1 = 100; n.x2 = 3000;
            // Both roads are horizontal: D1 at map y 500, D2 at 1500. With divide at 10 they fall
            // on general rows 50 and 150, inside the 400 x 300 map.
            n.y1 = n.y2 = 500 + 1000 * i;
            // This must equal the record's rank in sections.dat, counted from 0, which holds
            // because record and node are added in the same pass.
            n.numero_enregistrement = i;
            liste_noeuds_sections.push_back(n);
        }
        dir.write("2024/sections.dat", out);
        dir.write("2024/fichvoie.dat", "D1\r\nD2\r\n");
        for (int c = 0; c < kLignesTableCouleurs; ++c)
            for (int k = 0; k < kColonnesTableCouleurs; ++k) {
                // Each column gets its own colour number, from 1 upwards, the same on every row.
                table_couleurs_classes.couleur[c][k] = static_cast<std::uint8_t>(k + 1);
                table_couleurs_classes.epaisseur[c][k] = 3;
            }
        palette = kPaletteInitiale;
        palette_sauvee = kPaletteInitiale;
        // Every slot holds the end marker, so no selection left by an earlier test carries over.
        selection_multiple.fill(kFinSelection);
    }
};

} // namespace

TEST(FenetreRequetes, LegendBesideTheToolbarWithItsDirection) {
    AnneeDeuxVoies annee;
    struct Cas { int sens; bool multiple; const char* attendu; };
    // The direction index picks the last part of the heading: 0 gives both directions, 1 plus, 2
    // minus. Simple and multiple queries share the same wording.
    for (const Cas& c : {Cas{0, false, "Tout (Vl Vr Bidi) (Deux sens)"}, Cas{2, false, "Tout (Vl Vr Bidi) (Sens Moins)"},
                         Cas{1, true, "Tout (Vl Vr Bidi) (Sens Plus)"}}) {
        Tfenetre_requetes f;
        f.ouvre_depuis_principale();
        f.DESSIN_TOTAL_CARTE();
        // The legend already exists once the map is drawn, before any query. The assertion stops
        // the test here, since the checks below dereference the pointer.
        ASSERT_NE(fenetre_legende, nullptr);
        if (c.multiple) {
            auto* d = f.dialogue_multiple();
            d->liste_sens->setCurrentIndex(c.sens);
            d->Liste_caracteristiques_classes->item(8)->setSelected(true); // class 1 of characteristic 3
            f.execute_requete_multiple();
        } else {
            auto* d = f.dialogue_simple();
            d->Liste_caracteristiques->setCurrentRow(3);
            d->liste_sens->setCurrentIndex(c.sens);
            f.execute_requete_simple();
        }
        EXPECT_EQ(fenetre_legende->label_situation->text().toStdString(), c.attendu);
        EXPECT_TRUE(fenetre_legende->isVisible());

        // Clear of the title strip and toolbar, in the map area's top-right corner.
        QWidget* vue = f.ScrollBox_image->viewport();
        // The viewport, toolbar and legend have different parents, so their rectangles are
        // compared in screen coordinates.
        const QRect zone(vue->mapToGlobal(QPoint(0, 0)), vue->size());
        const QRect legende = fenetre_legende->frameGeometry();
        const QRect barre(f.barre_outils->mapToGlobal(QPoint(0, 0)), f.barre_outils->size());
        EXPECT_FALSE(legende.intersects(barre)) << c.attendu;
        EXPECT_TRUE(zone.contains(legende)) << c.attendu;
        // Containment, checked just above, keeps this difference from being negative, so the gap
        // on the right is 0 to 10 pixels.
        EXPECT_LE(zone.right() - legende.right(), 10) << c.attendu;
        f.bouton_quitterClick();
        EXPECT_EQ(fenetre_legende, nullptr);
    }
}

TEST(FenetreRequetes, ToolButtonsStayWhereTheyAreWhateverAQueryShows) {
    AnneeDeuxVoies annee;
    Tfenetre_requetes f;
    f.ouvre_depuis_principale();
    f.DESSIN_TOTAL_CARTE();
    // Maps each visible button's tooltip to its rectangle. Pending events run first so that layout
    // changes have taken effect. Tooltips must be unique, or one button would overwrite another.
    auto positions = [&] {
        QCoreApplication::processEvents();
        std::map<QString, QRect> p;
        for (QToolButton* b : f.barre_outils->findChildren<QToolButton*>())
            if (b->isVisible()) p[b->toolTip()] = b->geometry();
        return p;
    };
    const auto au_depart = positions();
    // Without these known buttons the starting map could be empty and the later comparisons would
    // pass without checking anything.
    ASSERT_TRUE(au_depart.count(QString::fromUtf8("Ferme fenêtre")));
    ASSERT_TRUE(au_depart.count("Zoom carte"));
    // A simple query shows the legend, chart and preview buttons, a multiple
    // one the listing button; closing hides them again.
    f.dialogue_simple()->Liste_caracteristiques->setCurrentRow(3);
    f.execute_requete_simple();
    const auto apres_simple = positions();
    f.dialogue_multiple()->Liste_caracteristiques_classes->item(8)->setSelected(true);
    f.execute_requete_multiple();
    const auto apres_multiple = positions();
    EXPECT_GT(apres_multiple.size(), au_depart.size());
    for (const auto* etat : {&apres_simple, &apres_multiple})
        for (const auto& [bulle, place] : *etat) {
            // Buttons revealed by a query have no starting place to compare with, so they only
            // undergo the overlap check.
            const auto avant = au_depart.find(bulle);
            if (avant != au_depart.end()) {
                EXPECT_EQ(place, avant->second) << bulle.toStdString();
            }
            // Every button has a place of its own.
            for (const auto& [autre, sa_place] : *etat)
                if (autre != bulle) {
                    EXPECT_FALSE(place.intersects(sa_place)) << bulle.toStdString();
                }
        }
    f.bouton_quitterClick();
    f.ouvre_depuis_principale();
    // The reference is the fullest state, after both queries. A button missing from it makes at()
    // throw, which also fails the test.
    for (const auto& [bulle, place] : positions()) EXPECT_EQ(place, apres_multiple.at(bulle)) << bulle.toStdString();
}
