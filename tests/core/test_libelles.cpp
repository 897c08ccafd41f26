// Names and class labels of the characteristics, checked as the bytes they
// become in Windows-1252 (octal escapes: \351 e acute, \347 c cedilla,
// \340 a grave, \275 one half).
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

namespace {

// Comparing encoded bytes keeps the expected values independent of how this source file is read.
std::string octets(const QString& s) { return cp1252::encode(s); }

struct Ligne {
    int c;
    std::string nom; // before the blank padding; empty: left out
    // classes[0] is the label of class 1: the program's table counts classes from 1 and leaves
    // column 0 blank.
    std::vector<std::string> classes;
};

struct Jeu {
    const char* departement;
    const std::vector<Ligne>* lignes;
    int unitaire; // index of the one characteristic counted in units, -1: none
};

// Octal escapes stop after three digits, so the letter that follows \347 in "Gla\347age" stays a
// letter; a hexadecimal escape would swallow it. Row 10 has a name but no classes here, because
// libelles_largeurs fills them.
const std::vector<Ligne> kDefaut = {
    {0, "Situation des voies", {"Voie Lente", "Voie Rapide", "Bi-directionnelle"}},
    {1, "D\351formations", {"Significativ.", "Graves"}},
    {2, "Gla\347age Ressuage", {"Localis\351", "G\351n\351ralis\351"}},
    {3, "Arrachement", {"Plumage", "Pelade"}},
    {4, "Fissure Transversale", {"R\351par\351e", "Significative", "Grave"}},
    {5, "Autres Fissures", {"Significativ.", "Graves"}},
    {6, "Fissure en Dalles", {"Significativ.", "Graves"}},
    {7, "R\351paration en BB (d\351coupe)", {"< \275 voie", "> \275 voie"}},
    {8, "Autre r\351paration", {"< \275 voie", "> \275 voie"}},
    {9, "Rives d\351t\351rior\351es", {"Affaissement", "Dentelle", "Faien\347age"}},
    {10, "Largeur", {}},
};

// Rows 9 and 10 have an empty name: this set leaves them out, and their cells must be blank rather
// than padded.
const std::vector<Ligne> kQ7 = {
    {0, "Situation des voies", {"Voie Lente", "Voie Rapide", "Bi-directionnelle"}},
    {1, "D\351formations", {"Significativ.", "Graves"}},
    {2, "Gla\347a.-Ressua.", {"Localis\351", "G\351n\351ralis\351"}},
    {3, "Plumage", {"Plumage"}},
    {4, "Arrachement", {"Localis\351", "G\351n\351ralis\351"}},
    {5, "Autres Fissures", {"Localis\351", "G\351n\351ralis\351"}},
    {6, "Fissures BdR", {"Signif. FL", "Grave FAI"}},
    {7, "R\351parations", {"Superf.", "Profondes"}},
    {8, "Fiss. Transv.", {"Significativ.", "Graves"}},
    {9, "", {}},
    {10, "", {}},
};

const std::vector<Ligne> kQ7TP = {
    {0, "Situation des voies", {"Voie Lente", "Voie Rapide", "Bi-directionnelle"}},
    {1, "FISSURATION", {"Faible", "Grave"}},
    {2, "Ressuage", {"Localis\351", "G\351n\351ralis\351"}},
    {3, "Plumage", {"Surface", "Profond"}},
    {4, "D\351formations", {"Faibles", "Profondes"}},
    {5, "Confort (Usager)", {"Bon", "Moyen", "M\351diocre", "Mauvais"}},
    {6, "R\351parations", {"Localis\351es", "Pleine Largeur"}},
    {7, "", {}},
    {8, "", {}},
    {9, "", {}},
    {10, "", {}},
};

// Compares the global tables with one expected set. It returns void because ASSERT_EQ needs that,
// and a failed ASSERT leaves this function alone, not the calling test.
void verifie_jeu(const std::vector<Ligne>& lignes, int unitaire, const std::string& cas) {
    ASSERT_EQ(lignes.size(), 11u);
    for (const Ligne& l : lignes) {
        SCOPED_TRACE(cas + ", characteristic " + std::to_string(l.c));
        const std::string nom = octets(noms_caracteristiques[l.c]);
        if (l.nom.empty()) {
            EXPECT_EQ(nom, "");
        } else {
            // Names are padded with blanks to 26 characters: "Plumage" gets 19. The longest
            // expected name, row 7 of the default set, is exactly 26 and gets none; a longer one
            // would make the subtraction wrap around.
            EXPECT_EQ(nom, l.nom + std::string(26 - l.nom.size(), ' '));
        }
        // With unitaire at -1 no row matches, so all the flags must be 0.
        EXPECT_EQ(caracteristiques_unitaires[l.c], l.c == unitaire ? 1 : 0);
        if (l.c == kCaracteristiqueLargeur) continue; // row 10 belongs to libelles_largeurs
        EXPECT_EQ(octets(libelles_classes[l.c][0]), "");
        for (int k = 1; k <= 10; ++k) {
            // Classes past the end of the expected list must be blank, so a row with two labels
            // also checks that cells 3 to 10 were cleared.
            const std::string attendu = k <= static_cast<int>(l.classes.size()) ? l.classes[k - 1] : "";
            EXPECT_EQ(octets(libelles_classes[l.c][k]), attendu) << "class " << k;
        }
    }
    // Choosing a set must empty the width row, column 0 included, whatever it held before.
    for (int k = 0; k <= 10; ++k) EXPECT_TRUE(libelles_classes[kCaracteristiqueLargeur][k].isEmpty()) << cas;
}

// Leaves stale content in every table, so that a set which forgets to
// clear a cell is caught.
void salit_tables() {
    for (auto& n : noms_caracteristiques) n = QStringLiteral("reste");
    for (auto& ligne : libelles_classes)
        for (auto& l : ligne) l = QStringLiteral("reste");
    caracteristiques_unitaires.fill(1);
}

TEST(Libelles, JeuChoisiParDepartement) {
    // The match is exact and sensitive to case: "q7", "q7tp" and "Q7X" all fall back to the
    // default set, as does an empty name.
    const std::vector<Jeu> cas = {
        {"", &kDefaut, 4},   {"q7", &kDefaut, 4}, {"Q7X", &kDefaut, 4},
        {"q7tp", &kDefaut, 4}, {"Q7", &kQ7, -1},    {"Q7TP", &kQ7TP, -1},
    };
    for (const Jeu& j : cas) {
        // Done before each case; otherwise the default set left by the case before could make the
        // next one pass without any work.
        salit_tables();
        choisit_jeu_libelles(QString::fromLatin1(j.departement));
        verifie_jeu(*j.lignes, j.unitaire, std::string("\"") + j.departement + "\"");
    }
}

TEST(Libelles, LuDansConfigurIni) {
    struct Cas {
        QByteArray contenu; // configur.ini as bytes, Windows-1252
        const std::vector<Ligne>* attendu;
        int unitaire;
    };
    const std::vector<Cas> cas = {
        {"[Routes 12]\r\nD\351partement=Q7\r\n", &kQ7, -1},
        {"[Routes 12]\r\nD\351partement=Q7TP\r\n", &kQ7TP, -1},
        {"[Routes 12]\r\nD\351partement=q7\r\n", &kDefaut, 4},
        {"[Routes 12]\r\ntitre=x\r\n", &kDefaut, 4},
        // The key of another application's section does not count.
        {"[Autre]\r\nD\351partement=Q7\r\n[Routes 12]\r\ntitre=x\r\n", &kDefaut, 4},
        {"", &kDefaut, 4},
    };
    for (const Cas& c : cas) {
        testsupport::Scratch dossier;
        dossier.write("configur.ini", c.contenu);
        // The folder is a global that has to be set before initialise_libelles, which receives
        // just the section name. The test adds the final slash itself.
        repertoire_application = dossier.path() + "/";
        salit_tables();
        initialise_libelles(QStringLiteral("Routes 12"));
        verifie_jeu(*c.attendu, c.unitaire, c.contenu.toStdString());
    }
    // The scratch folders are gone by now, so the global must not go on pointing at the last one.
    repertoire_application.clear();
}

TEST(Libelles, LibellesDeLargeur) {
    struct Cas {
        float base;
        std::vector<std::string> libelles; // classes 1..6, bytes
    };
    // Classes go down from base + 2.00 in steps of 0.50, and an upper bound is 0.01 below the next
    // class. With base 3.0, class 2 runs from 4.50 to 4.99 and class 6 is everything under 3.00.
    // The negative base checks a range that ends just below zero, -0.50 to -0.01.
    const std::vector<Cas> cas = {
        {3.0f, {"  >= \340 5.00 m", "4.50 \340 4.99 m", "4.00 \340 4.49 m", "3.50 \340 3.99 m", "3.00 \340 3.49 m",
                "  <  \340 3.00 m"}},
        {3.5f, {"  >= \340 5.50 m", "5.00 \340 5.49 m", "4.50 \340 4.99 m", "4.00 \340 4.49 m", "3.50 \340 3.99 m",
                "  <  \340 3.50 m"}},
        // 17 characters: kept whole.
        {100.0f, {"  >= \340 102.00 m", "101.50 \340 101.99 m", "101.00 \340 101.49 m", "100.50 \340 100.99 m",
                  "100.00 \340 100.49 m", "  <  \340 100.00 m"}},
        // 19 characters: cut to 18.
        {1000.0f, {"  >= \340 1002.00 m", "1001.50 \340 1001.99 ", "1001.00 \340 1001.49 ", "1000.50 \340 1000.99 ",
                   "1000.00 \340 1000.49 ", "  <  \340 1000.00 m"}},
        {0.0f, {"  >= \340 2.00 m", "1.50 \340 1.99 m", "1.00 \340 1.49 m", "0.50 \340 0.99 m", "0.00 \340 0.49 m",
                "  <  \340 0.00 m"}},
        {-0.5f, {"  >= \340 1.50 m", "1.00 \340 1.49 m", "0.50 \340 0.99 m", "0.00 \340 0.49 m", "-0.50 \340 -0.01 m",
                 "  <  \340 -0.50 m"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.base);
        choisit_jeu_libelles(QString());
        // Choosing a set has just blanked this row, so it is dirtied again to show that
        // libelles_largeurs itself clears column 0 and classes 7 to 10.
        for (auto& l : libelles_classes[kCaracteristiqueLargeur]) l = QStringLiteral("reste");
        // libelles_largeurs takes no argument and reads this global, so the base must be set
        // first.
        largeur_base = c.base;
        libelles_largeurs();
        const auto& ligne = libelles_classes[kCaracteristiqueLargeur];
        EXPECT_EQ(octets(ligne[0]), "");
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(octets(ligne[k]), c.libelles[k - 1]) << "class " << k;
            // The limit counts characters of the QString. "1001.50 \340 1001.99 m" has 19, so the
            // cut drops the m and leaves a trailing blank.
            EXPECT_LE(ligne[k].size(), 18);
        }
        for (int k = 7; k <= 10; ++k) EXPECT_EQ(octets(ligne[k]), "") << "class " << k;
        // The other rows are not touched.
        EXPECT_EQ(octets(libelles_classes[0][1]), "Voie Lente");
    }
    // The base is shared with other tests, so the last case's -0.5 must not stay behind.
    largeur_base = 3.0f;
}

} // namespace
