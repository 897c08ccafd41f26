// The listing dialog's grid and its spreadsheet export, and the main
// window's export entries, driven through their handlers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

#include "aide_libreoffice.h"
#include "core/f_princi.h"
#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/d_multip.h"
#include "maps/u_couleurs.h"
#include "maps/u_requete.h"
#include "maps/variables.h"
#include "outputs/d_listin.h"
#include "outputs/w_exports.h"
#include "platform/ini.h"
#include "platform/lanceur.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// A year of two roads queried by a multiple query of class 2 of
// characteristic 1, with a spreadsheet located in Orvel.ini.
class Listing : public ::testing::Test {
protected:
    // Builds the year on disk and the same year in memory. The two must agree, since the nodes
    // refer to the records of sections.dat by number.
    void SetUp() override {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        repertoire_programme = dir.path() + "/";
        annee_ouverte = "2024";
        struct R { const char* voie; float d, f; std::int16_t pr, abs; const char* codes; };
        // D1 has two stretches that meet at 0.5 with the same codes, which the grid must join; D2
        // starts 50 before its reference point. All the lengths are exact in binary, so the totals
        // carry no rounding.
        const R recs[] = {{"D1", 0.0f, 0.5f, 0, 0, "12"}, {"D1", 0.5f, 1.25f, 0, 500, "12"}, {"D2", 0.0f, 2.0f, 4, -50, "22"}};
        QByteArray out;
        liste_noeuds_sections.clear();
        for (int i = 0; i < 3; ++i) {
            Tsection s = Tsection::nouvelle();
            s.voie.assign(recs[i].voie);
            s.pk_debut = recs[i].d;
            s.pk_fin = recs[i].f;
            s.longueur = recs[i].f - recs[i].d;
            s.largeur = 6;
            s.pr = recs[i].pr;
            s.abscisse_pr = recs[i].abs;
            // Character k of the string, counted from 0, becomes code k + 1.
            for (int k = 0; recs[i].codes[k]; ++k) s.set_code(k + 1, recs[i].codes[k]);
            const auto b = s.bytes();
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
            Tnoeud_section n;
            // Records are numbered from 0 in the order in which they are appended to out.
            n.numero_enregistrement = i;
            // Kilometres times metres gives thousands of square metres: 1 by 6 is stored as 6 and
            // exported as 6000.
            n.surface = s.longueur * s.largeur;
            liste_noeuds_sections.push_back(n);
        }
        dir.write("2024/sections.dat", out);
        dir.write("2024/fichvoie.dat", "D1\r\nD2\r\n");
        // The number beside each road is the index of its first section: D1 owns records 0 and 1,
        // so D2 starts at 2.
        liste_noeuds_voies = {{"D1", 0}, {"D2", 2}};
        liste_noeuds_pr.clear();
        for (auto& n : noms_caracteristiques) n.clear();
        noms_caracteristiques[1] = "Fissures";
        libelles_classes[1][2] = "Ouvertes";
        table_couleurs_classes.couleur[8][0] = 4;
        // kFinSelection ends the list, so filling the array with it first leaves a selection of a
        // single entry.
        selection_multiple.fill(kFinSelection);
        selection_multiple[0] = 1;
        mode_requete = 2;
        filtre_situation = 0;
        filtre_sens = 0;
        voies_selectionnees = {"D1", "D2"};
        pr_positifs_sens_moins = false;
        // Needs the files and directories set above. A failed ASSERT here makes googletest skip
        // the test body.
        ASSERT_TRUE(lit_fichier());

        // An executable file is enough, because the starter installed below records the command
        // instead of running it. Both ini entries name the same file, so either choice must start
        // the same path.
        tableur = dir.write("bin/soffice", "#!/bin/sh\n");
        QFile(tableur).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ini::writeString(dir.file("Orvel.ini"), "embedding", "scalc", tableur);
        ini::writeString(dir.file("Orvel.ini"), "embedding", "excel", tableur);
        fonctions_procedures = std::make_shared<t_fonctions_procedures>();
        // Returning true reports a successful start. The former starter is kept for TearDown.
        precedent = lanceur::install([this](const QString& p, const QStringList& a) {
            demarres.push_back({p, a});
            return true;
        });
    }
    void TearDown() override {
        // The installed lambda captures this fixture, so it has to go before the fixture is
        // destroyed.
        lanceur::install(precedent);
        fonctions_procedures.reset();
    }
    Scratch dir;
    QString tableur;
    lanceur::Starter precedent;
    std::vector<std::pair<QString, QStringList>> demarres;
};

TEST_F(Listing, TheGridShowsTheStretchesAndTotals) {
    msg::Scripted m;
    Tdialogue_listing d;
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Listing requête "));
    EXPECT_EQ(d.Label_annee->text(), QString::fromUtf8("Année : 2024"));
    auto* g = d.tableau_listing;
    ASSERT_EQ(g->columnCount(), 7);
    // The column titles are cells of row 0, not a Qt header, so they count among the rows and the
    // loop below starts at 1.
    ASSERT_EQ(g->rowCount(), static_cast<int>(d.resultat().lignes.size()));
    EXPECT_EQ(g->item(0, 6)->text(), QString::fromUtf8("Surface(m²)"));
    EXPECT_EQ(g->item(0, 0)->background().color(), QColor(Qt::yellow));
    QStringList voies, totaux;
    for (int r = 1; r < g->rowCount(); ++r) {
        const QString v = g->item(r, 1)->text().trimmed();
        if (v == "D1" || v == "D2") voies << v + " " + g->item(r, 3)->text().trimmed() + " " + g->item(r, 4)->text().trimmed();
        const QString c4 = g->item(r, 4)->text().trimmed();
        // Total rows carry their word in the column that holds the end point on road rows, with
        // the length in the next one.
        if (c4 == "Total" || c4 == "Totaux") {
            totaux << g->item(r, 5)->text().trimmed();
            EXPECT_EQ(g->item(r, 5)->background().color(), QColor(192, 192, 192));
        }
    }
    // D1 comes out as one row, from 0 to 1250. For D2, -50 plus 2000 metres gives 4+1950.
    EXPECT_EQ(voies, (QStringList{"D1 0+000 0+1250", "D2 4-050 4+1950"}));
    // One total for each road, then the sum 1.250 + 2.000 = 3.250.
    EXPECT_EQ(totaux, (QStringList{"1.250", "2.000", "3.250"}));
    EXPECT_TRUE(m.shown.empty());
}

TEST_F(Listing, SpreadsheetChoiceWritesOrvelCsvAndStartsTheSpreadsheet) {
    // No value means the question was cancelled, false asks for the Excel form and true for the
    // OpenOffice one. They differ in the decimal mark: 1.250 against 1,250.
    struct Cas { std::optional<bool> choix; bool fichier; const char* longueur; };
    const Cas cas[] = {{std::nullopt, false, ""}, {false, true, ";1.250;"}, {true, true, ";1,250;"}};
    for (const auto& c : cas) {
        // A file left by the previous case would make the existence check pass for nothing.
        QFile::remove(Tdialogue_listing::chemin_csv());
        demarres.clear();
        msg::Scripted m;
        Tdialogue_listing d;
        QString titre;
        // Stands in for the question dialog, and keeps the path it is given so that it can be
        // checked.
        d.choix_tableur = [&](const QString& chemin) { titre = chemin; return c.choix; };
        d.bouton_excelClick();
        EXPECT_EQ(titre, dir.file("2024/Orvel.csv"));
        EXPECT_EQ(QFileInfo::exists(dir.file("2024/Orvel.csv")), c.fichier);
        // The separators are shared by the whole program, so the comma used for the OpenOffice
        // form must not outlast the export.
        EXPECT_EQ(num::separators().decimal, QChar('.'));
        if (!c.fichier) {
            EXPECT_TRUE(demarres.empty());
            continue;
        }
        EXPECT_TRUE(testsupport::readAll(dir.file("2024/Orvel.csv")).contains(c.longueur)) << c.longueur;
        ASSERT_EQ(demarres.size(), 1u);
        EXPECT_EQ(demarres[0].first, tableur);
        // LibreOffice opens the file with its import options, the file last.
        ASSERT_EQ(demarres[0].second.size(), 2);
        // In LibreOffice's CSV options, 59 and 34 are the codes of the semicolon and the double
        // quote, and 2/2/3/2 declares columns 2 and 3 to be text.
        EXPECT_TRUE(demarres[0].second[0].startsWith(*c.choix ? "--infilter=CSV:59,34,1,1,2/2/3/2,1036,"
                                                              : "--infilter=CSV:59,34,1,1,2/2/3/2/6/10,1079,"));
        EXPECT_EQ(demarres[0].second[1], dir.file("2024/Orvel.csv"));
    }
}

// The question names the whole path of the file inside the dialog, not only in
// its title, which a window manager cuts in the middle on a long path.
TEST_F(Listing, TheSpreadsheetQuestionShowsTheWholePath) {
    // The path is long and contains spaces; the dialog only displays it, so the file need not
    // exist.
    const QString chemin = "/home/releveur/Donnees/Routes du Gard/2024/Orvel.csv";
    Tdialogue_choix_tableur d(chemin);
    d.show();
    const QString question = QDir::toNativeSeparators(chemin) + " . Ouvrir avec ?";
    EXPECT_EQ(d.windowTitle(), question);
    bool vue = false;
    // isVisible() is true only for a child of a shown window, hence the show() above.
    for (const QLabel* l : d.findChildren<QLabel*>())
        if (l->isVisible() && l->text() == question) vue = true;
    EXPECT_TRUE(vue);
    EXPECT_TRUE(d.RadioButton_excel->isChecked());
}

// Roads whose names a spreadsheet would take for formulas, numbers or dates:
// the spreadsheet the listing starts shows them as their text in the VOIE
// and Libellé columns, and the lengths and surfaces stay numbers, in both forms.
TEST_F(Listing, TheSpreadsheetShowsEveryRoadNameAsItsText) {
    // Each name has a form that a spreadsheet converts: a formula, a sign, leading zeros, an
    // exponent, a leading space, a date or a decimal comma.
    const char* const noms[] = {"=1+1", "-A", "+33", "-2", "-02", "-1e3", "0012", "1E3", " A1", "12/05", "1,5"};
    QByteArray octets;
    // The fixture's roads are replaced in memory and on disk, which is why lit_fichier() has to
    // run again below.
    liste_noeuds_sections.clear();
    liste_noeuds_voies.clear();
    voies_selectionnees.clear();
    for (int i = 0; i < static_cast<int>(std::size(noms)); ++i) {
        Tsection s = Tsection::nouvelle();
        s.voie.assign(noms[i]);
        s.pk_debut = 0.0f;
        s.pk_fin = 1.0f;
        s.longueur = 1.0;
        s.largeur = 6;
        s.set_code(1, '1');
        s.set_code(2, '2');
        const auto b = s.bytes();
        octets.append(reinterpret_cast<const char*>(b.data()), b.size());
        Tnoeud_section n;
        n.numero_enregistrement = i;
        n.surface = s.longueur * s.largeur;
        liste_noeuds_sections.push_back(n);
        // Each road has a single section, so the index of its first section is also i.
        liste_noeuds_voies.push_back({noms[i], i});
        voies_selectionnees.insert(noms[i]);
    }
    dir.write("2024/sections.dat", octets);
    ASSERT_TRUE(lit_fichier());
    for (const bool openoffice : {false, true}) {
        demarres.clear();
        msg::Scripted m;
        Tdialogue_listing d;
        d.choix_tableur = [&](const QString&) { return std::optional<bool>(openoffice); };
        d.bouton_excelClick();
        ASSERT_EQ(demarres.size(), 1u);
        QStringList options = demarres[0].second;
        ASSERT_FALSE(options.isEmpty());
        // Removes the file name, which leaves just the import options to hand to the reader below.
        EXPECT_EQ(options.takeLast(), dir.file("2024/Orvel.csv"));
        // The file keeps its form: the names are written as they are.
        const QByteArray brut = testsupport::readAll(dir.file("2024/Orvel.csv"));
        // The name must appear without quotes or prefix in both columns. Keeping it as text is
        // left to the import options, not to the file.
        EXPECT_TRUE(brut.contains("\r\nLente Droite;-02;-02;")) << openoffice;
        EXPECT_TRUE(brut.contains("\r\nLente Droite; A1; A1;")) << openoffice;
        // Read as the started spreadsheet reads it, its text cells quoted.
        Scratch lecture;
        // Reads the file with the very options the program passed. Quoting the text cells makes
        // the text "-2" distinct from the number -2.
        const auto lignes = aide_libreoffice::lit(lecture, dir.file("2024/Orvel.csv"), options, true);
        // Skips the lines above the column titles. If the titles are missing, entete reaches the
        // end and the size check stops the test before any row is indexed.
        size_t entete = 0;
        while (entete < lignes.size() && lignes[entete][0] != "\"Situation\"") ++entete;
        // The equality also requires that nothing follows the rows of the roads.
        ASSERT_EQ(lignes.size(), entete + 1 + std::size(noms)) << openoffice;
        for (size_t r = 0; r < std::size(noms); ++r) {
            const QStringList& l = lignes[entete + 1 + r];
            ASSERT_GE(l.size(), 7);
            const QString texte = '"' + QString::fromLatin1(noms[r]) + '"';
            // The surface, written "6 000", is the number 6000.
            EXPECT_EQ((QStringList{l[1], l[2], l[5], l[6]}), (QStringList{texte, texte, "1", "6000"}))
                << openoffice << " " << noms[r];
        }
    }
}

TEST_F(Listing, AnUnwritableCsvIsReportedAndNothingStarts) {
    // A directory bearing the file's name makes opening it for writing fail, whatever the user's
    // rights.
    QDir().mkpath(dir.file("2024/Orvel.csv"));
    msg::Scripted m;
    Tdialogue_listing d;
    d.choix_tableur = [](const QString&) { return std::optional<bool>(true); };
    d.bouton_excelClick();
    EXPECT_TRUE(m.saw("Ecriture impossible"));
    EXPECT_TRUE(demarres.empty());
    // The OpenOffice form was asked for, so the point must come back on the failure path too.
    EXPECT_EQ(num::separators().decimal, QChar('.'));
}

TEST_F(Listing, MainWindowExportEntries) {
    // An empty choisi stands for a cancelled file question; lignes is the number of line ends
    // expected in the file.
    struct Cas { bool classe; QString choisi; QString nom_propose; int lignes; };
    const Cas cas[] = {
        {false, "", "export_sections_Orvel_csv", 0},
        {false, "sections.csv", "export_sections_Orvel_csv", 4},
        {true, "", "export_classes_Orvel_txt", 0},
        {true, "classes.txt", "export_classes_Orvel_txt", 3},
    };
    for (const auto& c : cas) {
        msg::Scripted m;
        TFenetre_Principale f;
        QString propose;
        const QString chemin = c.choisi.isEmpty() ? QString() : dir.file(c.choisi);
        // Replaces the file question, notes the proposed name and returns the path of the case,
        // empty when cancelled.
        auto avant = installe_choix_fichier_export([&](QWidget*, const QString& nom, const QString&) {
            propose = nom;
            return chemin;
        });
        if (c.classe) menu_Fichier_export_par_classeClick(f);
        else menuitem_export_par_sectionClick(f);
        // The lambda refers to propose and chemin, locals of this pass of the loop, so the former
        // chooser is put back before they vanish.
        installe_choix_fichier_export(avant);
        EXPECT_EQ(propose, c.nom_propose);
        // The main window is not shown, so isVisible() would prove nothing; isHidden() reads the
        // label's own flag. It must be set after a cancelled export as well.
        EXPECT_TRUE(f.Label_etat_export->isHidden());
        if (chemin.isEmpty()) continue;
        const QByteArray contenu = testsupport::readAll(chemin);
        EXPECT_EQ(contenu.count("\r\n"), c.lignes) << c.choisi.toStdString();
        EXPECT_TRUE(m.shown.empty());
    }
    // The export's own choice stays with the export: the query on show keeps its own.
    EXPECT_FALSE(pr_positifs_sens_moins);
}

} // namespace
