// The query listing: stretch merging, PR texts, re-basing in the minus
// direction, totals, the per-class lines and the CSV written from the grid.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "aide_libreoffice.h"
#include "outputs/u_listin.h"
#include "platform/numbers.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Shorthand for one section record: lengths in km, widths in m, abscissas in m. The defaults
// (direction 0, situation '1', 7 m wide) let a case spell out just the fields it is about.
struct Rec {
    const char* voie;
    float pk_debut, pk_fin;
    double longueur;
    std::int16_t pr, abscisse;
    std::uint8_t sens = 0;
    char situation = '1';
    double largeur = 7;
};

// Starts from Tsection::nouvelle() and overwrites what Rec names, so the other fields keep the
// values of a new record. The situation goes into code 1, which the listing turns into its first
// column.
Tsection section(const Rec& r) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign(r.voie);
    s.pk_debut = r.pk_debut;
    s.pk_fin = r.pk_fin;
    s.longueur = r.longueur;
    s.largeur = r.largeur;
    s.pr = r.pr;
    s.abscisse_pr = r.abscisse;
    s.sens = r.sens;
    s.set_code(1, r.situation);
    return s;
}

// A year of records, one node per record with its colour.
struct Annee {
    // A node refers to its record by position in recs, so records must not be reordered or removed
    // once nodes exist.
    std::vector<Tsection> recs;
    std::vector<NoeudListing> noeuds;
    // A road label comes with the number of a record of its road: {"Route B", 2} labels the road
    // that starts at the third record.
    std::vector<VoieListing> voies;
    // Posts that re-basing looks up: PR, direction, road, record number and the cumulated metres
    // added to a negative abscissa.
    std::vector<PosteListing> postes;
    bool option = false;
    std::optional<ClasseExport> classe;

    // The node goes in before the record, so that recs.size() is still the index the record is
    // about to get; swapping the two lines would make each node point one past its record. The
    // surface is kept as km times m: 0.5 km by 7 m gives 3.5, which the listing shows as 3 500 m².
    void ajoute(const Rec& r, std::uint8_t couleur = 4) {
        noeuds.push_back({static_cast<std::int32_t>(recs.size()), couleur, r.longueur * r.largeur});
        recs.push_back(section(r));
    }
    // Runs the listing over this year's data. The reading callback captures this, so the Annee has
    // to live until complete_tableau returns; a temporary, as in annee_csv().liste(), lasts long
    // enough.
    ResultatListing liste() const {
        EntreesListing e;
        e.noeuds = noeuds;
        e.voies = voies;
        e.postes = postes;
        // With no record this count is 0, the case in which the result comes back with
        // repertoire_vide set.
        e.nb_enregistrements = static_cast<std::int64_t>(recs.size());
        e.lit_enregistrement = [this](std::int32_t i, Tsection& s) {
            // An index out of range answers false and leaves s untouched instead of reading
            // outside the vector.
            if (i < 0 || i >= static_cast<std::int32_t>(recs.size())) return false;
            s = recs[i];
            return true;
        };
        e.pr_positifs_sens_moins = option;
        e.classe_export = classe;
        return complete_tableau(e);
    }
};

// Takes off the blanks that pad a cell to its column width. Inner blanks stay, so "      7 525"
// becomes "7 525" with its thousands separator.
std::string trim(std::string t) {
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

// Rows of stretches (a road in column 1).
std::vector<LigneListing> troncons(const ResultatListing& r) {
    std::vector<LigneListing> t;
    // Row 0 holds the column titles, whose "VOIE" would otherwise pass for a road.
    for (size_t i = 1; i < r.lignes.size(); ++i) {
        const std::string voie = trim(r.lignes[i][1]);
        // Separator rows can hold a run of underscores in the road column, hence the test on the
        // first character; rows with a blank road, such as the totals, go out too.
        if (!voie.empty() && voie[0] != '_' && voie != "-1") t.push_back(r.lignes[i]);
    }
    return t;
}

// Texts of columns 4 and 5 of the rows whose column 4 ends a total.
std::vector<std::pair<std::string, std::string>> totaux(const ResultatListing& r) {
    // Keeps the order of the grid: one "Total" per road as the roads come, then "Totaux" for the
    // whole query, so back() is the grand total.
    std::vector<std::pair<std::string, std::string>> t;
    for (size_t i = 1; i < r.lignes.size(); ++i) {
        const std::string c4 = trim(r.lignes[i][4]);
        if (c4 == "Total" || c4 == "Totaux") t.push_back({c4, trim(r.lignes[i][5])});
    }
    return t;
}

// Cuts one export line into its fields. An empty field still counts, as the cut is made at each
// TAB: "a", TAB, TAB, "b", TAB gives "a", "" and "b". A last field without its TAB fails the test
// and is not returned.
std::vector<std::string> decoupe_tab(const std::string& ligne) {
    // Strict: every field ends with a TAB, the line with CR LF.
    std::vector<std::string> champs;
    EXPECT_GE(ligne.size(), 2u);
    EXPECT_EQ(ligne.substr(ligne.size() - 2), "\r\n");
    const std::string corps = ligne.substr(0, ligne.size() - 2);
    size_t debut = 0;
    while (debut < corps.size()) {
        const size_t tab = corps.find('\t', debut);
        EXPECT_NE(tab, std::string::npos) << "field without its TAB: " << corps.substr(debut);
        if (tab == std::string::npos) break;
        champs.push_back(corps.substr(debut, tab - debut));
        debut = tab + 1;
    }
    return champs;
}

// ---- merging -----------------------------------------------------------

TEST(CompleteTableau, StretchesMergeOnlyWhenRoadPkColourAndSituationFollow) {
    struct Cas {
        const char* nom;
        Rec second;
        std::uint8_t couleur_second;
        bool noeud_saute_entre;  // a colour-14 node between the two
        size_t lignes;
        const char* total;
    };
    // Covers 10.0 to 10.5 from PR 12+045; 500 m further is 12+545, which is why the touching
    // records below start at abscissa 545.
    const Rec premier{"RD12", 10.0f, 10.5f, 0.5, 12, 45};
    // The first case merges; the others each break the continuity in one way and must give two
    // rows. In the gap case 10.501 lies 0.001 km past 10.5, and the total falls to 0.5 + 0.499 =
    // 0.999.
    const std::vector<Cas> cas = {
        {"touching PKs merge", {"RD12", 10.5f, 11.0f, 0.5, 12, 545}, 4, false, 1, "1.000"},
        {"a 1 m gap", {"RD12", 10.501f, 11.0f, 0.499, 12, 546}, 4, false, 2, "0.999"},
        {"a colour change", {"RD12", 10.5f, 11.0f, 0.5, 12, 545}, 5, false, 2, "1.000"},
        {"a situation change", {"RD12", 10.5f, 11.0f, 0.5, 12, 545, 0, '2'}, 4, false, 2, "1.000"},
        {"a skipped colour between", {"RD12", 10.7f, 11.2f, 0.5, 12, 745}, 4, true, 2, "1.000"},
        {"another road", {"RD13", 10.5f, 11.0f, 0.5, 12, 545}, 4, false, 2, "1.000"},
        {"palette index 20 is a class like any other", {"RD12", 10.5f, 11.0f, 0.5, 12, 545}, 20, false, 2, "1.000"},
    };
    for (const auto& c : cas) {
        Annee a;
        a.ajoute(premier);
        // Colour 14 is left out of the listing, so its 0.2 km must appear neither as a row nor in
        // the total, which stays at 1.000. The records around it meet its two ends, but not each
        // other.
        if (c.noeud_saute_entre) a.ajoute({"RD12", 10.5f, 10.7f, 0.2, 12, 545}, 14);
        a.ajoute(c.second, c.couleur_second);
        const auto r = a.liste();
        const auto t = troncons(r);
        EXPECT_EQ(t.size(), c.lignes) << c.nom;
        // Whatever the merging, the grand total is the sum of the kept lengths.
        ASSERT_FALSE(totaux(r).empty()) << c.nom;
        // back() is the grand total; the road totals before it vary in number with the case.
        EXPECT_EQ(totaux(r).back(), std::make_pair(std::string("Totaux"), std::string(c.total))) << c.nom;
    }
}

// The two records touch at PK 10.5 although the second counts from another PR: the change from PR
// 12 to PR 13 must not prevent the merge.
TEST(CompleteTableau, AMergedRowShowsItsStartItsLastEndAndItsSums) {
    Annee a;
    a.voies = {{"C\xF4te RD12", 0}};
    a.ajoute({"RD12", 10.0f, 10.5f, 0.5, 12, 45});
    // The end is worked out from the last record merged: -695 + 575 m = -120, hence 13-120. The
    // sums run over both records: 0.5 + 0.575 = 1.075 km, and 1.075 km by 7 m is 7 525 m².
    a.ajoute({"RD12", 10.5f, 11.075f, 0.575, 13, -695});
    const auto r = a.liste();
    const auto t = troncons(r);
    ASSERT_EQ(t.size(), 1u);
    // The cells are compared with their padding, which belongs to the grid; the accents are single
    // Latin-1 bytes.
    const LigneListing attendu{"Lente Droite", "RD12", "C\xF4te RD12", "  12+045", " 13-120", "      1.075", "      7 525"};
    EXPECT_EQ(t[0], attendu);
    // Header, the row, a rule, the road total, an underscore rule, the grand total, the empty last row.
    ASSERT_EQ(r.lignes.size(), 7u);
    EXPECT_EQ(r.lignes[0][2], "Libell\xE9");
    EXPECT_EQ(r.lignes[0][6], "Surface(m\xB2)");
    EXPECT_EQ(r.lignes[2][4], std::string(27, '-'));
    EXPECT_EQ(r.lignes[2][0], std::string(11, ' '));
    EXPECT_EQ(r.lignes[3][4], "  Total");
    EXPECT_EQ(r.lignes[3][5], "      1.075");
    EXPECT_EQ(r.lignes[4][0], std::string(31, '_'));
    EXPECT_EQ(r.lignes[5][4], " Totaux");
    EXPECT_EQ(r.lignes[5][5], "      1.075");
    EXPECT_EQ(r.lignes[6], LigneListing{});
}

TEST(CompleteTableau, SituationWordsAndSides) {
    struct Cas { char situation; std::uint8_t sens; const char* texte; };
    // Codes '0' and '3' share the word "Bidi"; direction 0 reads "Droite" and direction 1
    // "Gauche", whatever the situation.
    const Cas cas[] = {{'1', 0, "Lente Droite"}, {'2', 1, "Rapide Gauche"}, {'0', 0, "Bidi Droite"}, {'3', 1, "Bidi Gauche"}};
    for (const auto& c : cas) {
        Annee a;
        a.ajoute({"RD1", 0.0f, 1.0f, 1.0, 0, 0, c.sens, c.situation});
        const auto t = troncons(a.liste());
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0][0], c.texte);
    }
}

TEST(CompleteTableau, EachRoadGetsItsOwnTotalBlock) {
    Annee a;
    a.ajoute({"A1", 0.0f, 1.0f, 1.0, 0, 0});
    // Starts 1 km after the previous record ends, so road A1 has two rows but a single total of
    // 1.250.
    a.ajoute({"A1", 2.0f, 2.25f, 0.25, 2, 0});
    a.ajoute({"B2", 0.0f, 0.5f, 0.5, 0, 0});
    // Colour 13 is not part of the query: C3 gets no row and no total of its own, and its 0.1 km
    // stays out of the 1.750.
    a.ajoute({"C3", 0.0f, 0.1f, 0.1, 0, 0}, 13);
    const auto r = a.liste();
    const std::vector<std::pair<std::string, std::string>> attendu = {
        {"Total", "1.250"}, {"Total", "0.500"}, {"Totaux", "1.750"}};
    EXPECT_EQ(totaux(r), attendu);
    const auto t = troncons(r);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0][1], "A1");
    EXPECT_EQ(t[1][1], "A1");
    EXPECT_EQ(t[2][1], "B2");
}

// The summed length of A1 is 0 when B2 begins, so a sum of zero cannot be used as the sign that no
// row is waiting to be written. The second record has another colour to keep the two from merging.
TEST(CompleteTableau, ARoadOfZeroLengthKeepsItsLastRow) {
    Annee a;
    a.ajoute({"A1", 3.0f, 3.0f, 0.0, 3, 0});
    a.ajoute({"A1", 3.0f, 3.0f, 0.0, 3, 0}, 5);
    a.ajoute({"B2", 0.0f, 0.5f, 0.5, 0, 0});
    const auto t = troncons(a.liste());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0][1], "A1");
    EXPECT_EQ(t[1][1], "A1");
    EXPECT_EQ(t[2][1], "B2");
}

// Both records have colours that are left out, so nothing is listed although the file is not
// empty: repertoire_vide stays false and the rules and totals are still laid out. Choosing a class
// for the export must not produce a line either.
TEST(CompleteTableau, AnEmptyQueryGivesRulesAndZeroTotals) {
    Annee a;
    a.ajoute({"A1", 0.0f, 1.0f, 1.0, 0, 0}, 13);
    a.ajoute({"A1", 1.0f, 2.0f, 1.0, 1, 0}, 14);
    a.classe = ClasseExport{"Fissures", 2, "Fines", 1};
    const auto r = a.liste();
    EXPECT_TRUE(troncons(r).empty());
    ASSERT_EQ(r.lignes.size(), 6u);
    EXPECT_EQ(r.lignes[1][4], std::string(27, '-'));
    EXPECT_EQ(r.lignes[2][4], "  Total");
    EXPECT_EQ(r.lignes[2][5], "      0.000");
    // This run of underscores stands in the road column, so a reader of the grid must not take it
    // for a road name.
    EXPECT_EQ(r.lignes[3][1], std::string(28, '_'));
    EXPECT_EQ(r.lignes[4][4], " Totaux");
    EXPECT_EQ(r.lignes[4][5], "      0.000");
    EXPECT_TRUE(r.lignes_export.empty());
    EXPECT_FALSE(r.repertoire_vide);
}

// Unlike a query that finds nothing, a year without records gets no rules and no totals, just the
// titles and the closing empty row.
TEST(CompleteTableau, AnEmptySectionsFileKeepsTheHeaderAndOneEmptyRow) {
    Annee a;
    const auto r = a.liste();
    EXPECT_TRUE(r.repertoire_vide);
    ASSERT_EQ(r.lignes.size(), 2u);
    EXPECT_EQ(r.lignes[0][0], "Situation");
    EXPECT_EQ(r.lignes[1], LigneListing{});
}

// ---- PR texts ------------------------------------------------------------

TEST(TexteAbscisse, AtLeastThreeDigitsAndTheSign) {
    // The sign does not count among the three digits, so -5 gives "-005"; a longer value such as
    // 1234 is not cut.
    const std::pair<int, const char*> cas[] = {{5, "005"}, {-5, "-005"}, {1234, "1234"}, {0, "000"}, {-120, "-120"}, {45, "045"}};
    for (const auto& [v, t] : cas) EXPECT_EQ(texte_abscisse(v), t) << v;
}

// The 0.2 km add 200 m to the abscissa in direction 0 and take 200 m off in direction 1. Re-basing
// replaces a negative abscissa by its place after the previous post: -300 with 1000 cumulated
// metres becomes 4+700. Start and end are treated separately: 100 stays 5+100, while its end, 100
// - 200 = -100, becomes 4+900.
TEST(CompleteTableau, PrColumnsBothDirectionsAndRebasingOnTheCumulatedMetres) {
    struct Cas {
        const char* nom;
        Rec rec;
        bool option;
        std::int32_t numero_poste; // record number of the post of PR - 1
        const char* debut;
        const char* fin;
    };
    const std::vector<Cas> cas = {
        {"direction 0", {"V", 1.0f, 1.2f, 0.2, 5, 5}, false, 9, "5+005", "5+205"},
        {"direction 1 without the option", {"V", 1.0f, 1.2f, 0.2, 5, -300, 1}, false, 9, "5-300", "5-500"},
        {"direction 1 re-based", {"V", 1.0f, 1.2f, 0.2, 5, -300, 1}, true, 9, "4+700", "4+500"},
        {"post below the count is not taken", {"V", 1.0f, 1.2f, 0.2, 5, -300, 1}, true, 0, "5-300", "5-500"},
        {"positive start stays, end re-based", {"V", 1.0f, 1.2f, 0.2, 5, 100, 1}, true, 9, "5+100", "4+900"},
        {"nothing negative, nothing moved", {"V", 1.0f, 1.2f, 0.2, 5, 1234, 1}, true, 9, "5+1234", "5+1034"},
        {"direction 0 never re-based", {"V", 1.0f, 1.2f, 0.2, 5, -300, 0}, true, 9, "5-300", "5-100"},
    };
    for (const auto& c : cas) {
        Annee a;
        a.option = c.option;
        // The second post is a decoy for the other direction: if the direction were ignored, its
        // 50 m would turn -300 into 4-250. In the case where the first post has record number 0,
        // the decoy is the one left to be picked by mistake.
        a.postes = {{4, 1, "V", c.numero_poste, 1000}, {4, 0, "V", 9, 50}};
        a.classe = ClasseExport{"Fissures", 2, "Fines", 1};
        a.ajoute(c.rec);
        const auto r = a.liste();
        const auto t = troncons(r);
        ASSERT_EQ(t.size(), 1u) << c.nom;
        EXPECT_EQ(trim(t[0][3]), c.debut) << c.nom;
        EXPECT_EQ(trim(t[0][4]), c.fin) << c.nom;
        ASSERT_EQ(r.lignes_export.size(), 1u) << c.nom;
        const auto champs = decoupe_tab(r.lignes_export[0]);
        ASSERT_EQ(champs.size(), 12u) << c.nom;
        // The export splits PR and abscissa.
        const std::string debut = c.debut, fin = c.fin;
        // The search starts at position 1, so the first character of the PR is never taken for the
        // sign that separates it from the abscissa.
        const size_t sd = debut.find_first_of("+-", 1), sf = fin.find_first_of("+-", 1);
        EXPECT_EQ(champs[6], debut.substr(0, sd)) << c.nom;
        // A minus belongs to the abscissa and is kept, a plus is a mere separator and is dropped:
        // "5-300" gives "5" and "-300", "4+700" gives "4" and "700".
        EXPECT_EQ(champs[7], debut[sd] == '-' ? debut.substr(sd) : debut.substr(sd + 1)) << c.nom;
        EXPECT_EQ(champs[8], fin.substr(0, sf)) << c.nom;
        EXPECT_EQ(champs[9], fin[sf] == '-' ? fin.substr(sf) : fin.substr(sf + 1)) << c.nom;
    }
}

// ---- the per-class lines ----------------------------------------------------

TEST(CompleteTableau, PerClassLinesHoldTwelveTabEndedFields) {
    Annee a;
    a.voies = {{"Route A", 0}, {"Route B", 2}};
    // The literal is split after \xE7 because a hexadecimal escape takes in every hex digit that
    // follows, and the next letter is an "e".
    a.classe = ClasseExport{"Fa\xE7" "enage", 3, "Tr\xE8s", 2};
    a.ajoute({"A;1", 0.0f, 0.5f, 0.5, 0, 0});
    // Touches the first record and merges with it, so three records give two lines; the end
    // abscissa, 500 + 500, is written 1000 under the same PR.
    a.ajoute({"A;1", 0.5f, 1.0f, 0.5, 0, 500});
    // The width of 1000 m is there to reach the millions: 1.5 km by 1000 m is 1 500 000 m², with a
    // blank between each group of three digits.
    a.ajoute({"B2", 0.0f, 1.5f, 1.5, 0, 0, 0, '1', 1000});
    const auto r = a.liste();
    ASSERT_EQ(r.lignes_export.size(), 2u);
    // Unlike the grid, the export carries no padding, and "A;1" needs no quotes since the
    // separator is a TAB.
    const std::vector<std::string> premiere{"Fa\xE7" "enage", "3", "Tr\xE8s", "2", "A;1", "Route A", "0", "000", "0", "1000", "1.000", "7 000"};
    const std::vector<std::string> seconde{"Fa\xE7" "enage", "3", "Tr\xE8s", "2", "B2", "Route B", "0", "000", "0", "1500", "1.500", "1 500 000"};
    EXPECT_EQ(decoupe_tab(r.lignes_export[0]), premiere);
    EXPECT_EQ(decoupe_tab(r.lignes_export[1]), seconde);
    // The header has no TAB after its last field.
    const std::string entete = entete_export_classes();
    EXPECT_EQ(entete.substr(entete.size() - 2), "\r\n");
    EXPECT_NE(entete[entete.size() - 3], '\t');
    // Twelve titles with a TAB between them make eleven, whereas a data line has twelve because
    // its last field ends with one too.
    EXPECT_EQ(std::count(entete.begin(), entete.end(), '\t'), 11);
}

// ---- the CSV ------------------------------------------------------------

EntetesCsv entetes() {
    return {"Date du jour : 17/12/2026", QString::fromUtf8("Année : 2024"), QString::fromUtf8("Requête multiple"),
            "Toutes situations", {QString::fromUtf8("Fissures : 1.075 km")}};
}

// Gives three records but two rows: the first two merge, and the third, of another colour and zero
// length, stays apart in the grid to check that the CSV leaves it out.
Annee annee_csv() {
    Annee a;
    a.voies = {{"C\xF4te", 0}};
    a.ajoute({"RD;7", 10.0f, 10.5f, 0.5, 12, 45});
    a.ajoute({"RD;7", 10.5f, 11.075f, 0.575, 13, -695});
    a.ajoute({"RD;7", 11.075f, 11.075f, 0.0, 13, -120}, 5);
    return a;
}

// What precedes the stretches in the file: the captions, converted from Unicode to Latin-1 bytes,
// then the legend and the titles. The literal is split after \xE9 so that the "e" behind it is not
// read as part of the escape.
const char kCsvEntete[] =
    "Date du jour : 17/12/2026\r\nAnn\xE9" "e : 2024\r\nRequ\xEAte multiple\r\nToutes situations\r\n\r\n"
    "Fissures : 1.075 km\r\n\r\n\r\n"
    "Situation;VOIE;Libell\xE9;PR DEBUT;PR FIN;Longueur(km);Surface(m\xB2)\r\n";

TEST(CsvListing, BytesOfBothFormsAndTheSeparatorsAfterwards) {
    struct Cas { bool openoffice; const char* ligne; };
    const Cas cas[] = {
        {false, "Lente Droite;\"RD;7\";C\xF4te;  12+045; 13-120;1.075;7 525;\r\n"},
        {true, "Lente Droite;\"RD;7\";C\xF4te;  12+045; 13-120;1,075;7 525;\r\n"},
    };
    const auto r = annee_csv().liste();
    for (const auto& c : cas) {
        Scratch s;
        ASSERT_TRUE(ecrit_csv_listing(s.file("Orvel.csv"), entetes(), r.lignes, c.openoffice));
        EXPECT_EQ(testsupport::readAll(s.file("Orvel.csv")), QByteArray(kCsvEntete) + c.ligne) << c.openoffice;
        // The separators are shared by the whole program, so the comma used for one form must not
        // outlive the call.
        EXPECT_EQ(num::separators().decimal, QChar('.'));
        EXPECT_EQ(num::separators().thousands, QChar(' '));
    }
}

// Whatever the process locale says of numbers (a French one reads "0.250"
// as 0), the stretches shorter than a kilometre stay in the CSV.
TEST(CsvListing, TheProcessLocaleDropsNoStretch) {
    // The first row is left blank on purpose: the titles still appear in the file, so the writer
    // does not take them from the grid.
    LigneListing entete{}, courte{}, longue{};
    courte = {"Lente Droite", "RD7", "RD7", "   0+000", "   0+250", "    0.250", "    1 500"};
    longue = {"Lente Droite", "RD8", "RD8", "   0+000", "   1+075", "    1.075", "    6 450"};
    const std::vector<LigneListing> lignes{entete, courte, longue};
    Scratch s;
    {
        // The guard is confined to this block, around the write alone.
        const testsupport::LocaleNumerique fr({"fr_FR.UTF-8"});
        if (!fr.active()) GTEST_SKIP() << "the French locale is not installed";
        ASSERT_TRUE(ecrit_csv_listing(s.file("Orvel.csv"), entetes(), lignes, false));
    }
    EXPECT_EQ(testsupport::readAll(s.file("Orvel.csv")),
              QByteArray(kCsvEntete) + "Lente Droite;RD7;RD7;   0+000;   0+250;0.250;1 500;\r\n"
                                       "Lente Droite;RD8;RD8;   0+000;   1+075;1.075;6 450;\r\n");
}

TEST(CsvListing, AFailedWriteIsReportedAndLeavesTheSeparators) {
    Scratch s;
    // A directory bearing the file's name cannot be opened for writing. The second attempt below
    // fails for another reason, a parent directory that does not exist.
    QDir().mkpath(s.file("dossier.csv"));
    const auto r = annee_csv().liste();
    // The comma form is used for both failures because it is the one that needs another decimal
    // separator, to be put back on the error path as well.
    EXPECT_FALSE(ecrit_csv_listing(s.file("dossier.csv"), entetes(), r.lignes, true));
    EXPECT_FALSE(ecrit_csv_listing(s.file("absent/Orvel.csv"), entetes(), r.lignes, true));
    EXPECT_EQ(num::separators().decimal, QChar('.'));
    EXPECT_EQ(num::separators().thousands, QChar(' '));
}

TEST(CsvListing, QuotingKeepsFieldsWhole) {
    // Quotes are added just when the text holds a semicolon or a quote, and inner quotes are
    // doubled; an empty field stays empty instead of becoming a pair of quotes.
    const std::pair<std::string, std::string> cas[] = {
        {"RD7", "RD7"}, {"RD;7", "\"RD;7\""}, {"dit \"X\"", "\"dit \"\"X\"\"\""}, {"", ""}};
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(champ_csv(texte), attendu) << texte;
}

// A text cell as LibreOffice gives it back with its text cells quoted.
QString cellule_texte(const QString& t) { return '"' + QString(t).replace("\"", "\"\"") + '"'; }

// The listing's CSV opened as Orvel opens it, with the import options it
// gives LibreOffice: in both forms every length and surface is a number,
// those with a blank between the thousands ("7 525", "1 234.567") and the
// negative ones included, so that a sum over a column adds them all; the
// captions, roads and PRs stay their texts.
TEST(CsvListing, LibreOfficeReadsEveryLengthAndSurfaceOfBothFormsAsANumber) {
    Annee a = annee_csv();
    // Each apart from the one before by a gap of PK, so each is a row of its own.
    a.ajoute({"RD;7", 20.0f, 20.075f, 0.075, 20, 0});
    a.ajoute({"RD;7", 30.0f, 31.5f, 1.5, 30, 0, 0, '1', 8});
    // 150.5 km by 8.2 m gives 1 234 100 m²: a surface with two blanks beside a length with none.
    // The next record puts a blank and a decimal separator in the same length, 1 234.567.
    a.ajoute({"RD;7", 40.0f, 190.5f, 150.5, 40, 0, 0, '1', 8.2});
    a.ajoute({"RD;7", 200.0f, 1434.567f, 1234.567, 200, 0, 0, '1', 6});
    // PKs that run backwards give a negative length and surface.
    a.ajoute({"RD;7", 2000.0f, 1999.0f, -1.0, 2000, 0, 0, '1', 7.5});
    struct Troncon { double longueur, surface; };
    // Six stretches from eight records: the first two merge and the zero-length one is dropped. A
    // negative length is not zero, so the last stretch must stay.
    const Troncon attendus[] = {{1.075, 7525}, {0.075, 525}, {1.5, 12000},
                                {150.5, 1234100}, {1234.567, 7407402}, {-1, -7500}};
    struct Forme { bool openoffice; std::vector<const char*> nombres; };
    // The file keeps its bytes: a blank between the thousands, the form's decimal separator.
    const Forme formes[] = {
        {false, {";1.075;7 525;", ";0.075;525;", ";1.500;12 000;", ";150.500;1 234 100;", ";1 234.567;7 407 402;", ";-1.000;-7 500;"}},
        {true, {";1,075;7 525;", ";0,075;525;", ";1,500;12 000;", ";150,500;1 234 100;", ";1 234,567;7 407 402;", ";-1,000;-7 500;"}},
    };
    const auto r = a.liste();
    for (const Forme& f : formes) {
        Scratch s;
        const QString csv = s.file("Orvel.csv");
        ASSERT_TRUE(ecrit_csv_listing(csv, entetes(), r.lignes, f.openoffice));
        const QByteArray octets = testsupport::readAll(csv);
        for (const char* n : f.nombres) EXPECT_TRUE(octets.contains(n)) << f.openoffice << " " << n;

        // The options come from ligne_tableur, so the test reads the file with what the program
        // would really pass for this form, not with a copy of it.
        const auto lignes = aide_libreoffice::lit(s, csv, ligne_tableur("soffice", csv, f.openoffice).options, true);
        // Four captions, an empty line, the legend, two empty lines, the header, the stretches.
        ASSERT_EQ(lignes.size(), 9 + std::size(attendus)) << f.openoffice;
        EXPECT_EQ(lignes[1][0], cellule_texte(QString::fromUtf8("Année : 2024")));
        EXPECT_EQ(lignes[2][0], cellule_texte(QString::fromUtf8("Requête multiple")));
        EXPECT_EQ(lignes[5][0], cellule_texte("Fissures : 1.075 km"));
        QStringList entete;
        for (const char* t : {"Situation", "VOIE", "Libellé", "PR DEBUT", "PR FIN", "Longueur(km)", "Surface(m²)"})
            entete << cellule_texte(QString::fromUtf8(t));
        EXPECT_EQ(lignes[8].mid(0, 7), entete);
        // The blanks before the PRs must survive the import, and "  12+045" must not be computed
        // into a number.
        const QStringList textes{"Lente Droite", "RD;7", QString::fromUtf8("Côte"), "  12+045", " 13-120"};
        QStringList textes_lus;
        for (const QString& t : textes) textes_lus << cellule_texte(t);
        EXPECT_EQ(lignes[9].mid(0, 5), textes_lus) << f.openoffice;

        // As a spreadsheet's sum does: numbers are added, texts left out.
        double somme_longueurs = 0, somme_surfaces = 0;
        for (size_t i = 0; i < std::size(attendus); ++i) {
            const QStringList& l = lignes[9 + i];
            ASSERT_GE(l.size(), 7) << f.openoffice << " " << i;
            bool longueur_nombre = false, surface_nombre = false;
            const double longueur = l[5].toDouble(&longueur_nombre);
            const double surface = l[6].toDouble(&surface_nombre);
            EXPECT_TRUE(longueur_nombre) << f.openoffice << " length read as " << l[5].toStdString();
            EXPECT_TRUE(surface_nombre) << f.openoffice << " surface read as " << l[6].toStdString();
            if (longueur_nombre) {
                // Lengths have decimals that binary cannot hold exactly, hence the tolerance;
                // surfaces are whole numbers and are compared exactly.
                EXPECT_NEAR(longueur, attendus[i].longueur, 1e-9) << f.openoffice << " " << i;
                somme_longueurs += longueur;
            }
            if (surface_nombre) {
                EXPECT_EQ(surface, attendus[i].surface) << f.openoffice << " " << i;
                somme_surfaces += surface;
            }
        }
        // 1.075 + 0.075 + 1.5 + 150.5 + 1234.567 - 1 = 1386.717. A cell read as text would be
        // missing from the sum, as it would be in a spreadsheet.
        EXPECT_NEAR(somme_longueurs, 1386.717, 1e-9) << f.openoffice;
        EXPECT_EQ(somme_surfaces, 8654052.0) << f.openoffice;
    }
}

} // namespace

// ---- texts a spreadsheet would take for formulas ---------------------------

namespace {

// Road names that a spreadsheet runs as formulas when it evaluates them.
const char* const kFormules[] = {"=1+1", "+1+1", "-A", "@SUM(1)", "=\"x\"&1"};

} // namespace

// The section export, opened by a spreadsheet that evaluates formulas (as a
// headless LibreOffice does, or Excel): every road name shows as its text,
// and the numbers, negative ones included, stay numbers.
TEST(ExportsTableur, TheSectionExportShowsFormulaLikeRoadNamesAsTheirText) {
    Scratch s;
    QByteArray octets;
    std::vector<QString> voies;
    for (const char* v : kFormules) voies.push_back(v);
    voies.push_back("RD7");
    // Builds the binary sections file one record after the other, each Tsection::kSize bytes long,
    // with nothing in between. The last road, RD7, is the ordinary one that has to come out
    // unchanged.
    for (const QString& v : voies) {
        Tsection r = section({"", 1.0f, 1.2f, 0.2, 4, -300, 1});
        r.voie.assign(v.toLatin1().toStdString());
        r.x_debut = 1, r.y_debut = 2, r.z_debut = 3, r.x_fin = 4, r.y_fin = 5, r.z_fin = 6;
        const auto b = r.bytes();
        octets.append(reinterpret_cast<const char*>(b.data()), Tsection::kSize);
    }
    const QString dat = s.write("sections.dat", octets);
    std::array<QString, 10> noms;
    for (int i = 0; i < 10; ++i) noms[i] = QString("C%1").arg(i);
    // One characteristic name starts with a minus too, since the names become column titles and
    // are exposed to the same evaluation.
    noms[3] = "-Usure";
    ASSERT_TRUE(exporte_sections(dat, s.file("export.csv"), noms));

    const QByteArray brut = testsupport::readAll(s.file("export.csv"));
    // Only the texts that would run change; every other byte is as before.
    EXPECT_TRUE(brut.contains("\r\n\"=\"\"=1+1\"\"\";1;2;3;4;5;6;1.000;1.200;0.200;7.0;4;-300;4;-500;1;1;"));
    // The end abscissa is -300 - 200 = -500. Both stay bare although they start with a minus: the
    // protection goes by column, and numbers must remain numbers.
    EXPECT_TRUE(brut.contains("\r\nRD7;1;2;3;4;5;6;1.000;1.200;0.200;7.0;4;-300;4;-500;1;1;"));
    EXPECT_TRUE(brut.contains(";C2;\"=\"\"-Usure\"\"\";C4;"));

    const auto lignes = aide_libreoffice::lit(s, s.file("export.csv"), {"--infilter=CSV:59,34,1,1,,1033"}, true);
    ASSERT_EQ(lignes.size(), 1 + voies.size());
    // Sixteen columns, from the road to the direction, come before the ten characteristics, so the
    // name of index 3 is in column 19 and a full row has 26.
    EXPECT_EQ(lignes[0][19], cellule_texte("-Usure"));
    for (size_t i = 0; i < voies.size(); ++i) {
        const QStringList& l = lignes[i + 1];
        ASSERT_GE(l.size(), 26) << i;
        EXPECT_EQ(l[0], cellule_texte(voies[i]));
        // Numbers come back unquoted.
        EXPECT_EQ(l.mid(7, 9), (QStringList{"1", "1.2", "0.2", "7", "4", "-300", "4", "-500", "1"})) << i;
    }
}

// The per-class export (TAB-separated text) read the same way: road,
// label, characteristic and class texts as they are; abscissas, lengths and
// surfaces numbers.
TEST(ExportsTableur, TheClassExportShowsFormulaLikeTextsAsTheirText) {
    Annee a;
    a.classe = ClasseExport{"=Usure", 3, "-Moyen", 2};
    float pk = 0;
    for (const char* v : kFormules) {
        // The label is added before its record, when recs.size() is the number the record is about
        // to take.
        a.voies.push_back({v, static_cast<std::int32_t>(a.recs.size())});
        a.ajoute({v, pk, pk + 0.5f, 0.5, 7, -5, 1, '1', 1.5});
        // A step of 1 km for stretches of 0.5 km leaves a gap after each, besides the change of
        // road, so every record gives its own line.
        pk += 1;
    }
    const auto r = a.liste();
    ASSERT_EQ(r.lignes_export.size(), std::size(kFormules));
    std::string texte = entete_export_classes();
    for (const std::string& l : r.lignes_export) texte += l;
    Scratch s;
    const QString fichier = s.write("classes.txt", QByteArray::fromStdString(texte));
    // With TAB as separator the ="..." form is written as it is, without the second layer of
    // quotes that the semicolon export needs.
    EXPECT_TRUE(QByteArray::fromStdString(r.lignes_export[0]).startsWith("=\"=Usure\"\t3\t=\"-Moyen\"\t2\t=\"=1+1\"\t=\"=1+1\"\t7\t-005\t"));

    const auto lignes = aide_libreoffice::lit(s, fichier, {"--infilter=Text - txt - csv (StarCalc):9,34,1,1,,1033"}, true);
    ASSERT_EQ(lignes.size(), 1 + std::size(kFormules));
    for (size_t i = 0; i < std::size(kFormules); ++i) {
        const QStringList& l = lignes[i + 1];
        ASSERT_GE(l.size(), 12) << i;
        EXPECT_EQ(l.mid(0, 6), (QStringList{cellule_texte("=Usure"), "3", cellule_texte("-Moyen"), "2",
                                            cellule_texte(kFormules[i]), cellule_texte(kFormules[i])}));
        // The option is off, so the negative start is not re-based; the end is -5 - 500 = -505 and
        // the surface 0.5 km by 1.5 m, 750 m². The padded "-005" is read back as the number -5.
        EXPECT_EQ(l.mid(6, 6), (QStringList{"7", "-5", "7", "-505", "0.5", "750"})) << i;
    }
}

// Just the first character decides, among =, +, - and @: "A=1" and " =1" pass unchanged. Otherwise
// the text becomes a formula whose result is that text, with its inner quotes doubled.
TEST(ExportsTableur, OnlyTextsThatWouldRunAreWrittenAsTheirOwnFormula) {
    const std::pair<std::string, std::string> cas[] = {
        {"RD7", "RD7"}, {"", ""}, {"A=1", "A=1"}, {" =1", " =1"}, {"=1+1", "=\"=1+1\""}, {"+33", "=\"+33\""},
        {"-", "=\"-\""}, {"@A1", "=\"@A1\""}, {"=\"x\"", "=\"=\"\"x\"\"\""}};
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(texte_tableur(texte), attendu) << texte;
}

// The listing's CSV is opened by LibreOffice with the file's own import
// options, the road columns as text; any other program gets the file alone.
TEST(CsvListing, LibreOfficeIsStartedWithTheImportOptionsOfTheForm) {
    struct Cas { QString programme; bool openoffice; QStringList options; };
    const QString csv = "/data/2024/Orvel.csv";
    // The program is recognised by its file name, whatever its directory, "soffice.bin" included.
    // The options vary with the form because the two forms do not write decimals alike. A program
    // that is not recognised gets an empty list, as the option would mean nothing to it.
    const Cas cas[] = {
        {"/usr/bin/soffice", true, {"--infilter=CSV:59,34,1,1,2/2/3/2,1036,false,false,false,false,false,,false"}},
        {"/usr/bin/localc", false, {"--infilter=CSV:59,34,1,1,2/2/3/2/6/10,1079,false,false,false,false,false,,false"}},
        {"/opt/libreoffice7.6/program/soffice.bin", true, {"--infilter=" + options_import_csv(true)}},
        {"/usr/bin/gnumeric", true, {}},
    };
    for (const Cas& c : cas) {
        const Tligne_commande l = ligne_tableur(c.programme, csv, c.openoffice);
        EXPECT_EQ(l.options, c.options) << c.programme.toStdString();
        EXPECT_EQ(l.fichiers, QStringList{csv}) << c.programme.toStdString();
    }
}
