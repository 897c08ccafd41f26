#include <gtest/gtest.h>

#include <QDir>

#include "core/u_nouvelle_application.h"
#include "platform/ini.h"
#include "support/test_support.h"

using testsupport::Scratch;

TEST(NouvelleApplication, FrameOfTheView) {
    // A view 512 x 174 pixels at zoom 2 of a map of 10 m per unit: 2560 x 870 m.
    VueZoomNouvelle v;
    v.zoom = 2;
    v.divide = 10;
    v.largeur = 512;
    v.hauteur = 174;
    v.centre_x = 1000;
    v.centre_y = 500;
    v.limite_x = 600000;
    v.limite_y = 4880000;
    const CadreNouveau c = cadre_nouvelle_application(v);
    EXPECT_EQ(c.gauche, 608720);
    EXPECT_EQ(c.droite, 611280);
    EXPECT_EQ(c.haut, 4875435);
    EXPECT_EQ(c.bas, 4874565);
    EXPECT_EQ(c.divide, 3);
    EXPECT_EQ(c.maxix, 426);
    EXPECT_EQ(c.maxiy, 145);

    // Halves go to the even neighbour.
    VueZoomNouvelle m;
    m.largeur = 5;
    m.hauteur = 5;
    m.centre_x = 5;
    m.centre_y = 5;
    const CadreNouveau p = cadre_nouvelle_application(m);
    EXPECT_EQ(p.gauche, 2);
    EXPECT_EQ(p.droite, 8);
    EXPECT_EQ(p.haut, -2);
    EXPECT_EQ(p.bas, -8);
    EXPECT_EQ(p.divide, 1);
}

TEST(NouvelleApplication, ClipAndPixels) {
    VueZoomNouvelle v;
    v.largeur = 400;
    v.hauteur = 300;
    const struct {
        int x, y;
        bool dedans;
    } cas[] = {{19, 100, false}, {20, 100, true},  {379, 100, true}, {380, 100, false},
               {100, 19, false}, {100, 279, true}, {100, 280, false}};
    for (const auto& c : cas) EXPECT_EQ(dans_decoupe(v, {c.x, c.y}), c.dedans) << c.x << "," << c.y;
    v.echelle = 0.5;
    v.decalage_x = -10;
    v.decalage_y = 5;
    EXPECT_EQ(pixel_zoom(v, 41, 20), QPoint(10, 15));   // 10.5 rounds to even
    EXPECT_EQ(pixel_zoom(v, 43, 21), QPoint(12, 16));   // 11.5 rounds to even, 15.5 too
    EXPECT_EQ(pixel_etiquette(v, 41.9, 21.7), QPoint(10, 15)); // labels truncate
}

TEST(NouvelleApplication, FolderPathHasOneSeparator) {
    EXPECT_EQ(dossier_nouvelle_application("/", "Nimes"), "/Nimes");
    EXPECT_EQ(dossier_nouvelle_application("/data/apps", "Nimes"), "/data/apps/Nimes");
    EXPECT_EQ(dossier_nouvelle_application("/data/apps/", "Nimes"), "/data/apps/Nimes");
}

TEST(NouvelleApplication, NamesRefusedBeforeAnythingIsCreated) {
    Scratch s;
    const QString ini = s.write("Orvel.ini", "[INITIALISATION]\r\n1=Gard,/x/\r\n");
    const QString configur = s.write("configur.ini", "[Gard]\r\ntitre=Gard\r\n[COULEURS_2009]\r\n0=1\r\n");
    QDir().mkpath(s.file("apps/existe"));
    const QString parent = s.file("apps");
    const struct {
        const char* application;
        const char* dossier;
        const char* message;
    } cas[] = {
        {"", "d", "Pas de nom pour l'application: Incorrect !!!"},
        {" Nimes", "d", "Le nom de l'application commence par un blanc:incorrect !!!"},
        {"Nimes,Sud", "d", "virgule"},
        {"Nimes [2]", "d", "virgule"},
        {"Nimes\tSud", "d", "virgule"},
        {"Gard", "d", "Pas d'application en double"},
        {"COULEURS_2009", "d", "section de configur.ini"},
        {"Nimes", "", "Pas de nom pour le repertoire: Incorrect !!!"},
        {"Nimes", " d", "Le nom de repertoire commence par un blanc:incorrect !!!"},
        {"Nimes", "a/b", "Nom de repertoire incorrect"},
        {"Nimes", "..", "Nom de repertoire incorrect"},
        {"Nimes", "a,b", "Nom de repertoire incorrect"},
        {"Nimes", "existe", "Impossible de créer le répertoire"},
    };
    for (const auto& c : cas) {
        const QString r = refus_nouvelle_application(QString::fromUtf8(c.application), QString::fromUtf8(c.dossier),
                                                     parent, ini, configur);
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.message))) << c.application << " / " << c.dossier << ": "
                                                              << r.toStdString();
    }
    EXPECT_TRUE(refus_nouvelle_application(QString(120, 'N'), "d", parent, ini, configur).contains("trop longs"));
    EXPECT_EQ(refus_nouvelle_application("Nimes", "nimes", parent, ini, configur), "");
    for (int k = 2; k <= 100; ++k) ini::writeString(ini, "INITIALISATION", QString::number(k), "A,/a/");
    EXPECT_TRUE(refus_nouvelle_application("Nimes", "nimes", parent, ini, configur).contains("Plus de place"));
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"existe"});
}

TEST(NouvelleApplication, LabelFonts) {
    EXPECT_EQ(fonte_habillage("", -3), "Arial,-3,1,0,0,0,16711680");
    EXPECT_EQ(fonte_habillage("", -16), "Arial,-16,1,0,0,0,16711680");
    EXPECT_EQ(fonte_habillage("Times New Roman,-12,0,1,0,0,255", -16), "Times New Roman,-16,0,1,0,0,255");
}
