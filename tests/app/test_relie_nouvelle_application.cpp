// "N" on the query window's zoom map, as the program wires it: the dialog
// creates an application cut from the view of the demo year, and the new
// application opens and draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include "app/demarrage.h"
#include "app/relie.h"
#include "app/relie_nouvelle_application.h"
#include "core/d_nouvea.h"
#include "core/f_princi.h"
#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "maps/f_requet.h"
#include "maps/f_super.h"
#include "maps/u_carte_generale.h"
#include "maps/u_demo.h"
#include "maps/u_dessin.h"
#include "maps/u_ouverture.h"
#include "maps/variables.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/volumes.h"
#include "support/test_support.h"

TEST(RelieNouvelleApplication, NOnTheQueryZoomCreatesAnApplicationThatOpensAndDraws) {
    testsupport::Scratch dossier;
    testsupport::CurrentFolder ici(dossier.path());
    clk::Fake horloge;
    horloge.setDate(QDateTime(QDate(2026, 5, 4), QTime(9, 0)));
    volumes::Fixe fixe({{dossier.path(), "DONNEES", "/dev/sda2", "ext4", false},
                        {dossier.file("cle"), "CLE", "/dev/sdb1", "vfat", true}});
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(dossier.file("demo"), p));
    dossier.write("Orvel.ini", "[INITIALISATION]\r\n1=" + kTitreDemo.toLatin1() + "," + dossier.file("demo/").toUtf8() + "\r\n");
    msg::Scripted m;
    demarre_orvel();
    msg::install(&m);
    ouvre_annee_choisie(*fenetre_principale, dossier.file("demo/"), kTitreDemo, "2024", 0);
    ASSERT_EQ(annee_ouverte, "2024");
    const std::size_t sections_demo = liste_noeuds_sections.size();

    fenetre_principale->bouton_requetes->click();
    ASSERT_TRUE(fenetre_requetes->isVisible());
    Tfenetre_super_zoom* z = fenetre_super_zoom;
    fenetre_requetes->bouton_zoom->click();
    ASSERT_TRUE(z->isVisible());
    ASSERT_FALSE(z->BitBtn_nouveau_application->isHidden());
    // Zoomed out so that the view holds part of the roads, not all of them.
    for (int i = 0; i < 3; ++i) z->Bouton_zoom_moins->click();
    const ContenuNouvelle vu = contenu_zoom(*z);
    EXPECT_EQ(vu.vue.largeur, z->vue().largeur_image);
    EXPECT_EQ(vu.sections.size(), sections_demo);

    QStringList lecteurs;
    testsupport::DialogAnswer r(testsupport::dialogOf<Tdialogue_nouveau>([&](Tdialogue_nouveau* d) {
        for (int i = 0; i < d->ComboBox_drive->count(); ++i) lecteurs << d->ComboBox_drive->itemText(i);
        d->Edit_nom_application->setText("Nimes");
        d->Edit_nom_repertoire->setText("nimes");
        d->bouton_ok->click();
    }));
    z->BitBtn_nouveau_application->click();
    EXPECT_TRUE(r.answered());
    // Only the fixed volume is offered.
    EXPECT_EQ(lecteurs, QStringList{dossier.path() + " DONNEES"});
    ASSERT_TRUE(m.saw(QString::fromUtf8("Nouvelle application écrite"))) << m.texts().join(" | ").toStdString();
    const QString nimes = dossier.file("nimes/");
    EXPECT_EQ(ini::readString("Orvel.ini", "INITIALISATION", "2", ""), "Nimes," + nimes);
    EXPECT_TRUE(verifie_ordre_sections(testsupport::readAll(nimes + "2026/sections.dat")).empty());
    // The opened application is as it was.
    EXPECT_EQ(annee_ouverte, "2024");
    EXPECT_EQ(liste_noeuds_sections.size(), sections_demo);

    // The new application opens on its own frame, and its map draws.
    m.shown.clear();
    ASSERT_EQ(ouvre_annee(nimes, "Nimes", "2026", 1), ResultatOuverture::Ouverte);
    EXPECT_TRUE(m.shown.empty()) << m.texts().join(" | ").toStdString();
    EXPECT_GT(liste_noeuds_sections.size(), 0u);
    EXPECT_LT(liste_noeuds_sections.size(), sections_demo);
    ASSERT_GE(liste_noeuds_segments[1].size(), 4u);
    for (const Tnoeud_segment& s : liste_noeuds_segments[1]) EXPECT_EQ(s.attribut, -1);
    QImage img(maxix + 1, maxiy + 1, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        Canevas c(img);
        DESSIN_TOTAL_CARTE(c);
    }
    // The frame's top edge, 100 m inside the map, and a section of the new
    // year are drawn where the new frame puts them.
    const int haut = 100 / divide;
    int cadre = 0;
    for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x) cadre += (img.pixel(x, haut) & 0xFFFFFF) == 0; // black: the border layer
    EXPECT_GT(cadre, img.width() / 3);
    const Tnoeud_section& n = liste_noeuds_sections[liste_noeuds_sections.size() / 2];
    const QPoint milieu((n.x1 + n.x2) / 2 / divide, (n.y1 + n.y2) / 2 / divide);
    int traces = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q = milieu + QPoint(dx, dy);
            if (img.rect().contains(q)) traces += (img.pixel(q) & 0xFFFFFF) != 0xFFFFFF;
        }
    EXPECT_GT(traces, 0);

    fenetre_principale->MenuItem_Quitter->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    arrete_orvel();
    msg::install(nullptr);
    indice_application_ouverte = -1;
    etat_sortie = 0;
}
