// The whole-year exports: the section CSV from hand-made sections.dat
// bytes, its progress texts, and the per-class export through the query
// engine, read back with a strict TAB splitter, leaving the query on show
// as it was.
#include <gtest/gtest.h>

#include <QFile>

#include <QDir>
#include <QtEndian>
#include <cstring>
#include <unordered_set>

#include "core/u_libelles.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/u_requete.h"
#include "maps/variables.h"
#include "outputs/u_exports.h"
#include "outputs/u_listin.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// One 131-byte record laid out by hand.
struct Octets {
    // Zero-filled, so the gaps between the fields placed below, such as bytes 67 to 76, hold 0 and
    // the same record gives the same bytes on each run.
    std::array<char, 131> b{};
    // Fixes the byte order, then copies with memcpy, since offsets such as 38 for a float or 46
    // for a double are not aligned for a direct store. The offset is not checked: offset +
    // sizeof(T) must stay within 131.
    template <class T> void pose(int offset, T v) {
        T le = qToLittleEndian(v);
        std::memcpy(b.data() + offset, &le, sizeof(T));
    }
    // Writes a length byte and then the characters, without a terminator: "RD;7" at 24 puts 4 in
    // byte 24 and the text in bytes 25 to 28. Nothing checks the room, so a string too long for
    // its field runs into the next one.
    void chaine(int offset, const std::string& s) {
        b[offset] = static_cast<char>(s.size());
        std::memcpy(b.data() + offset + 1, s.data(), s.size());
    }
};

// The tests fill this by position inside braces, so the member order is part of their data:
// swapping two numeric members of one type would still compile and would change the records.
struct RecBrut {
    std::string voie;
    std::int32_t xyz[6];
    float pk_debut, pk_fin;
    double longueur, largeur;
    std::int16_t pr, abscisse;
    std::uint8_t sens;
    std::string codes; // characters 1..10
};

// voie may have 10 characters at most: its length byte is at 24 and the next string begins at 35,
// written afterwards over an eleventh character. The string of codes takes bytes 100 to 130 and so
// ends the record.
QByteArray enregistrement(const RecBrut& r) {
    Octets o;
    for (int i = 0; i < 6; ++i) o.pose<std::int32_t>(4 * i, r.xyz[i]);
    o.chaine(24, r.voie);
    o.chaine(35, "01");
    o.pose<float>(38, r.pk_debut);
    o.pose<float>(42, r.pk_fin);
    o.pose<double>(46, r.longueur);
    o.pose<double>(54, r.largeur);
    o.pose<std::int16_t>(62, r.pr);
    o.pose<std::int16_t>(64, r.abscisse);
    o.b[66] = static_cast<char>(r.sens);
    o.chaine(77, "170624");
    o.b[100] = 30;
    // Codes shorter than 30 characters are completed with '0': "12" gives '1' in byte 101, '2' in
    // byte 102 and '0' up to byte 130. The expectations below take character 1 as the situation
    // and character c + 1 as the class of characteristic c.
    for (int k = 1; k <= 30; ++k) o.b[100 + k] = k <= static_cast<int>(r.codes.size()) ? r.codes[k - 1] : '0';
    // The length is passed because the record contains zero bytes, at which a construction from a
    // plain C string would stop.
    return QByteArray(o.b.data(), 131);
}

// Titles of the last ten CSV columns, 16 to 25 counted from 0, in the order of the first ten
// characters of the codes.
const std::array<QString, 10> kNoms{QString::fromUtf8("Situation"), QString::fromUtf8("Dégradations"), "F2", "F3", "F4",
                                    "F5", "F6", "F7", "F8", "F9"};

// Splits a ";" line whose every field ends with ";", honouring quotes.
std::vector<std::string> decoupe_csv(const std::string& ligne) {
    std::vector<std::string> champs;
    std::string courant;
    bool guillemets = false;
    for (size_t i = 0; i < ligne.size(); ++i) {
        const char c = ligne[i];
        if (guillemets) {
            // The doubled quote has to be tested before the closing one, otherwise "a""b" would
            // end its quoted part after a. The extra ++i skips the second quote of the pair, so
            // the field becomes a"b.
            if (c == '"' && i + 1 < ligne.size() && ligne[i + 1] == '"') { courant += '"'; ++i; }
            else if (c == '"') guillemets = false;
            else courant += c;
        } else if (c == '"') {
            guillemets = true;
        } else if (c == ';') {
            // A field is stored when its ';' is met, not at the end of the line, so a last field
            // without one is missing from the result and is caught by the check after the loop.
            champs.push_back(courant);
            courant.clear();
        } else {
            courant += c;
        }
    }
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(courant.empty()) << "text after the last ';': " << courant;
    return champs;
}

// Returns the lines without their CR LF. Empty content gives no line, and bytes after the last CR
// LF fail the test instead of passing as a short line.
std::vector<std::string> lignes_crlf(const QByteArray& contenu) {
    std::vector<std::string> lignes;
    std::string s = contenu.toStdString();
    size_t debut = 0;
    while (debut < s.size()) {
        const size_t fin = s.find("\r\n", debut);
        EXPECT_NE(fin, std::string::npos) << "line without CR LF";
        // Leaving the loop is needed after the failure: npos + 2 wraps round to 1, so the search
        // would start again near the beginning and might not end.
        if (fin == std::string::npos) break;
        lignes.push_back(s.substr(debut, fin - debut));
        debut = fin + 2;
    }
    return lignes;
}

TEST(ExportSections, EveryLineHoldsTwentySixFieldsAndTheEndAbscissaFollowsTheDirection) {
    struct Cas { std::int16_t abscisse; double longueur; std::uint8_t sens; const char* fin; };
    // The end abscissa is the start plus the length in metres for direction 0, minus it for
    // direction 1: 200 + 350 = 550 and 200 - 350 = -150. The third case fixes the rounding: -5 +
    // 2.5 = -2.5 is expected as -3, not as -2.
    const Cas cas[] = {{200, 0.35, 1, "-150"}, {200, 0.35, 0, "550"}, {-5, 0.0025, 0, "-3"}, {0, 1.0, 1, "-1000"},
                       {-300, 0.2, 1, "-500"}};
    Scratch s;
    QByteArray fichier;
    for (const auto& c : cas)
        fichier += enregistrement({"RD;7", {100, 200, 30, 400, 500, 60}, 1.0f, 1.35f, c.longueur, 6.5, 3, c.abscisse,
                                   c.sens, "1203000000"});
    s.write("sections.dat", fichier);
    ASSERT_TRUE(exporte_sections(s.file("sections.dat"), s.file("export.csv"), kNoms));
    const auto lignes = lignes_crlf(testsupport::readAll(s.file("export.csv")));
    ASSERT_EQ(lignes.size(), 1 + std::size(cas));
    const auto entete = decoupe_csv(lignes[0]);
    // Fatal, because the checks that follow index the fields up to 17.
    ASSERT_EQ(entete.size(), 26u);
    EXPECT_EQ(entete[0], "VOIE");
    EXPECT_EQ(entete[14], "PR_Abscisse_Fin");
    // The é is the single byte E9, not the two bytes of UTF-8: the file is written in a one-byte
    // encoding.
    EXPECT_EQ(entete[17], "D\xE9gradations");
    for (size_t i = 0; i < std::size(cas); ++i) {
        const auto champs = decoupe_csv(lignes[i + 1]);
        ASSERT_EQ(champs.size(), 26u) << i;
        EXPECT_EQ(champs[0], "RD;7");
        EXPECT_EQ(champs[12], std::to_string(cas[i].abscisse)) << i;
        EXPECT_EQ(champs[14], cas[i].fin) << i;
        EXPECT_EQ(champs[15], std::to_string(cas[i].sens)) << i;
    }
    // One line byte for byte.
    EXPECT_EQ(lignes[1], "\"RD;7\";100;200;30;400;500;60;1.000;1.350;0.350;6.5;3;200;3;-150;1;1;2;0;3;0;0;0;0;0;0;");
}

TEST(ExportSections, AnEmptyFileGivesTheHeaderAloneAndAMissingOneFails) {
    Scratch s;
    s.write("sections.dat", {});
    ASSERT_TRUE(exporte_sections(s.file("sections.dat"), s.file("vide.csv"), kNoms));
    const QByteArray attendu =
        "VOIE;X_Debut;Y_Debut;Z_Debut;X_Fin;Y_Fin;Z_Fin;PK_Deb;PK_Fin;Longueur;Largeur;PR_Deb;PR_Abscisse_Deb;PR_Fin;"
        "PR_Abscisse_Fin;Sens;Situation;D\xE9gradations;F2;F3;F4;F5;F6;F7;F8;F9;\r\n";
    EXPECT_EQ(testsupport::readAll(s.file("vide.csv")), attendu);

    // The target exists beforehand, so this shows that a source that cannot be read leaves the
    // earlier export untouched rather than emptied.
    s.write("ancien.csv", "ancien");
    EXPECT_FALSE(exporte_sections(s.file("absent.dat"), s.file("ancien.csv"), kNoms));
    EXPECT_EQ(testsupport::readAll(s.file("ancien.csv")), "ancien");
    // Here the source is readable and the target folder does not exist: a failure on the writing
    // side must come back as false too.
    EXPECT_FALSE(exporte_sections(s.file("sections.dat"), s.file("pas/de/dossier.csv"), kNoms));
}

TEST(ExportSections, ProgressChangesOnlyWhenTheWholePercentageGrows) {
    // premiers holds the first texts with the record number at which each appears; nombre is how
    // many texts the whole run gives.
    struct Cas { std::int64_t n; std::vector<std::pair<std::int64_t, QString>> premiers; size_t nombre; };
    const Cas cas[] = {
        {3, {{1, QString::fromUtf8("Enregistrement N°: 1 sur 3 (33 %)")}, {2, QString::fromUtf8("Enregistrement N°: 2 sur 3 (67 %)")}}, 3},
        {1000, {{5, QString::fromUtf8("Enregistrement N°: 5 sur 1 000 (1 %)")}, {15, QString::fromUtf8("Enregistrement N°: 15 sur 1 000 (2 %)")}}, 100},
    };
    for (const auto& c : cas) {
        // Passed to each call and updated there, so it carries the last percentage shown from one
        // record to the next. Starting at 0 means that 0 % gives no text: of 1000 records, the
        // first four are silent and the fifth, at 0.5 %, rounds up to 1. That leaves 100 texts,
        // one for each of 1 to 100.
        std::int64_t dernier = 0;
        std::vector<std::pair<std::int64_t, QString>> vus;
        for (std::int64_t i = 1; i <= c.n; ++i)
            if (auto t = texte_progression_sections(i, c.n, dernier)) vus.push_back({i, *t});
        ASSERT_EQ(vus.size(), c.nombre) << c.n;
        for (size_t k = 0; k < c.premiers.size(); ++k) EXPECT_EQ(vus[k], c.premiers[k]) << c.n;
    }
}

// ---- per class -------------------------------------------------------------

struct AnneeClasses {
    Scratch dir;
    // Sets up a year on disk and the matching global state together. The globals outlive the
    // object, so a test builds this first and then changes what its own case needs.
    AnneeClasses() {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        annee_ouverte = "2024";
        // The first two records follow each other on D1 with the same class 2, so they must merge
        // into one stretch. The third changes to class 1 and to PR 1. D2 runs in direction 1,
        // which makes its end abscissa negative.
        const std::vector<RecBrut> recs = {
            {"D1", {0, 0, 0, 0, 0, 0}, 0.0f, 0.5f, 0.5, 6, 0, 0, 0, "12"},
            {"D1", {0, 0, 0, 0, 0, 0}, 0.5f, 1.0f, 0.5, 6, 0, 500, 0, "12"},
            {"D1", {0, 0, 0, 0, 0, 0}, 1.0f, 1.25f, 0.25, 6, 1, 0, 0, "11"},
            {"D2", {0, 0, 0, 0, 0, 0}, 0.0f, 2.0f, 2.0, 5, 0, 0, 1, "22"},
            {"D3", {0, 0, 0, 0, 0, 0}, 0.0f, 2.0f, 2.0, 5, 0, 0, 0, "12"},
        };
        QByteArray out;
        liste_noeuds_sections.clear();
        for (size_t i = 0; i < recs.size(); ++i) {
            out += enregistrement(recs[i]);
            Tnoeud_section n;
            // The node keeps the zero-based position of its record in sections.dat, so the list
            // and the file have to be built in the same order.
            n.numero_enregistrement = static_cast<std::int32_t>(i);
            n.couleur = 13;
            // Kilometres times metres: 0.25 x 6 = 1.5 for the third record, which is 1 500 square
            // metres.
            n.surface = recs[i].longueur * recs[i].largeur;
            liste_noeuds_sections.push_back(n);
        }
        dir.write("2024/sections.dat", out);
        // D3 is not in the road index, so no query keeps it.
        dir.write("2024/fichvoie.dat", "D1\r\nD2\r\n");
        // The number beside a road is the index of its first record: D1 has records 0 to 2, D2 has
        // 3 and D3 has 4. Adding or moving a record above means changing these.
        liste_noeuds_voies = {{"D1", 0}, {"D2", 3}, {"D3", 4}};
        liste_noeuds_pr.clear();
        // Names and labels left by an earlier test are cleared first, so that the characteristics
        // and classes named below are the ones the export finds.
        for (auto& n : noms_caracteristiques) n.clear();
        for (auto& l : libelles_classes) l.fill(QString());
        caracteristiques_unitaires.fill(0);
        noms_caracteristiques[1] = QString::fromUtf8("Fissures");
        libelles_classes[1][1] = "Fines";
        libelles_classes[1][2] = QString::fromUtf8("Ouvertes é");
        noms_caracteristiques[2] = "Nids";
        libelles_classes[2][1] = "Un";
        caracteristiques_unitaires[2] = 1;
        table_couleurs_classes.couleur[8][0] = 4;
        palette = kPaletteInitiale;
        palette_sauvee = kPaletteInitiale;
        selection_multiple.fill(kFinSelection);
        requete_et = true;
        mode_requete = -1;
        // The filters are left on values other than 0 on purpose for the export: its expected
        // lines still mix situation 1 in direction 0 on D1 with situation 2 in direction 1 on D2.
        filtre_situation = 2;
        filtre_sens = 1;
    }
};

// Lines are ordered by characteristic, then class, then road, not by place in the file: the third
// record, of class 1, comes before the first two, of class 2. "Nids" has a label but no record
// with its class, and gives no line.
TEST(ExportParClasse, OneTabLinePerStretchOfEachClassInListOrder) {
    AnneeClasses a;
    msg::Scripted m;
    std::vector<QString> progression;
    ASSERT_TRUE(exporte_fichier_par_classe(a.dir.file("classes.txt"), [&](const QString& t) { progression.push_back(t); }));
    const auto lignes = lignes_crlf(testsupport::readAll(a.dir.file("classes.txt")));
    ASSERT_EQ(lignes.size(), 4u);
    EXPECT_EQ(lignes[0], "Caract\xE9ristique\tCODE\tClasse\tCODE\tVoie\tLibell\xE9\tPR_Deb\tPR_Abscisse_Deb\tPR_Fin\t"
                         "PR_Abscisse_Fin\tLongueur(km)\tSurface(m\xB2)");
    // Each data line must end with a TAB, which is why debut has to reach the end of the line. The
    // header has no TAB after its last title, so it is compared whole and not split here.
    auto champs = [](const std::string& l) {
        std::vector<std::string> c;
        size_t debut = 0;
        for (size_t tab; (tab = l.find('\t', debut)) != std::string::npos; debut = tab + 1) c.push_back(l.substr(debut, tab - debut));
        EXPECT_EQ(debut, l.size()) << "last field without its TAB";
        return c;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(champs(lignes[1]), (V{"Fissures", "1", "Fines", "1", "D1", "D1", "1", "000", "1", "250", "0.250", "1 500"}));
    // Two records in one line: lengths 0.5 + 0.5 = 1.000, end abscissa 500 + 500 = 1000, surface 3
    // 000 + 3 000 = 6 000.
    EXPECT_EQ(champs(lignes[2]), (V{"Fissures", "1", "Ouvertes \xE9", "2", "D1", "D1", "0", "000", "0", "1000", "1.000", "6 000"}));
    // Direction 1 counts down: 0 - 2000 = -2000, with 2000 x 5 = 10 000 square metres. D3 has the
    // same class 2 as D1 and is absent.
    EXPECT_EQ(champs(lignes[3]), (V{"Fissures", "1", "Ouvertes \xE9", "2", "D2", "D2", "0", "000", "0", "-2000", "2.000", "10 000"}));
    ASSERT_FALSE(progression.empty());
    EXPECT_EQ(progression.front(), "0 %");
    EXPECT_EQ(progression.back(), "100 %");
    EXPECT_TRUE(m.shown.empty()) << m.texts().join("|").toStdString();
}

// What the map, the legend, the chart, the listing and the query window's
// next query read of the query on show.
struct RequeteAffichee {
    std::vector<std::array<int, 3>> noeuds; // colour, pen width, class
    std::array<double, kNbTotaux> totaux{};
    double total = 0;
    std::int32_t mode = 0, caracteristique = 0, unite = 0;
    std::array<std::int32_t, kTailleSelection> selection{};
    int situation = 0, sens = 0;
    std::unordered_set<std::string> voies;
    bool et = false, pr_positifs = false;
    std::array<TColor, kTaillePalette> couleurs{};
    std::vector<LigneListing> listing;

    // Copies the globals by value, so a snapshot taken before the export does not move with it.
    static RequeteAffichee lue() {
        RequeteAffichee r;
        for (const auto& n : liste_noeuds_sections) r.noeuds.push_back({n.couleur, n.epaisseur, n.classe});
        r.totaux = totaux_classes;
        r.total = total_general;
        r.mode = mode_requete;
        r.caracteristique = caracteristique_requete;
        r.unite = unite_requete;
        r.selection = selection_multiple;
        r.situation = filtre_situation;
        r.sens = filtre_sens;
        r.voies = voies_selectionnees;
        r.et = requete_et;
        r.pr_positifs = pr_positifs_sens_moins;
        r.couleurs = palette;
        // Built after the copies above, so they hold the state as it was before the listing ran.
        // It also depends on that state, which makes it a second check on what was restored.
        r.listing = complete_tableau_annee(pr_positifs_sens_moins).lignes;
        return r;
    }
};

TEST(ExportParClasse, TheQueryOnShowIsTheSameAfterTheExport) {
    struct Cas {
        const char* nom;
        std::int32_t mode, caracteristique, entree;
        std::uint8_t situation, sens;
        std::unordered_set<std::string> voies;
        bool et, pr_positifs;
    };
    const Cas cas[] = {
        {"simple, one road", 0, 1, kFinSelection, 0, 0, {"D1"}, true, true},
        {"multiple, class 1 on one road", 2, 0, 0, 0, 0, {"D1"}, false, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        AnneeClasses a;
        msg::Scripted m;
        // Classes 1 and 2 of characteristic 1 get different colours, so a node left with the
        // colour of the wrong class shows up in the comparison.
        table_couleurs_classes.couleur[1][0] = 5;
        table_couleurs_classes.couleur[1][1] = 6;
        mode_requete = c.mode;
        caracteristique_requete = c.caracteristique;
        unite_requete = 1;
        selection_multiple[0] = c.entree;
        filtre_situation = c.situation;
        filtre_sens = c.sens;
        voies_selectionnees = c.voies;
        requete_et = c.et;
        pr_positifs_sens_moins = c.pr_positifs;
        // Runs the query from the globals set above, so it has to come after all of them and
        // before the snapshot.
        ASSERT_TRUE(lit_fichier());
        // A colour changed in the colour editor since the query ran.
        palette[3] = 0x123456;
        const RequeteAffichee avant = RequeteAffichee::lue();
        // Guards against comparing two listings that are equal because both are nearly empty.
        ASSERT_GT(avant.listing.size(), 2u);

        ASSERT_TRUE(exporte_fichier_par_classe(a.dir.file("classes.txt")));
        // The header and three stretches, D2 included, although the query on show keeps D1 alone:
        // the export does not inherit its road filter.
        ASSERT_EQ(lignes_crlf(testsupport::readAll(a.dir.file("classes.txt"))).size(), 4u);

        const RequeteAffichee apres = RequeteAffichee::lue();
        EXPECT_EQ(apres.noeuds, avant.noeuds);
        EXPECT_EQ(apres.totaux, avant.totaux);
        EXPECT_EQ(apres.total, avant.total);
        EXPECT_EQ(apres.mode, avant.mode);
        EXPECT_EQ(apres.caracteristique, avant.caracteristique);
        EXPECT_EQ(apres.unite, avant.unite);
        EXPECT_EQ(apres.selection, avant.selection);
        EXPECT_EQ(apres.situation, avant.situation);
        EXPECT_EQ(apres.sens, avant.sens);
        EXPECT_EQ(apres.voies, avant.voies);
        EXPECT_EQ(apres.et, avant.et);
        EXPECT_EQ(apres.pr_positifs, avant.pr_positifs);
        EXPECT_EQ(apres.couleurs, avant.couleurs);
        EXPECT_EQ(apres.listing, avant.listing);
        EXPECT_TRUE(m.shown.empty()) << m.texts().join("|").toStdString();
    }
}

// The query under every class reads sections.dat; when it cannot, the export
// has failed: nothing is committed and an older export stays whole.
TEST(ExportParClasse, AFailedQueryCommitsNothing) {
    AnneeClasses a;
    msg::Scripted m;
    const QString cible = a.dir.write("classes.txt", "ancien\r\n");
    // Fatal, since with the file still there the export could succeed and the test would prove
    // nothing.
    ASSERT_TRUE(QFile::remove(a.dir.file("2024/sections.dat")));
    EXPECT_FALSE(exporte_fichier_par_classe(cible));
    EXPECT_EQ(testsupport::readAll(cible), QByteArray("ancien\r\n"));
    // The pattern with its final * and the hidden files also catch a temporary file left beside
    // the target under a longer name.
    EXPECT_EQ(QDir(a.dir.path()).entryList({"classes.txt*"}, QDir::Files | QDir::Hidden), QStringList{"classes.txt"});
}

TEST(ExportParClasse, AnUnwritableFileIsReported) {
    AnneeClasses a;
    // A folder bearing the target's name cannot be opened as a file, even by a user whom file
    // permissions do not stop.
    QDir().mkpath(a.dir.file("dossier.txt"));
    EXPECT_FALSE(exporte_fichier_par_classe(a.dir.file("dossier.txt")));
}

TEST(ListingAnnee, ReadsTheYearAndWarnsOfAnEmptyFile) {
    AnneeClasses a;
    msg::Scripted m;
    selection_multiple.fill(kFinSelection);
    // Set after the fill, so entry 1 is followed by end markers.
    selection_multiple[0] = 1;
    mode_requete = 2;
    filtre_situation = 0;
    filtre_sens = 0;
    voies_selectionnees = {"D1", "D2", "D3"};
    ASSERT_TRUE(lit_fichier());
    const auto r = complete_tableau_annee(false);
    int troncons = 0;
    // Column 1 holds the road on a stretch line; comparing it with the three names leaves headings
    // and other lines out of the count.
    for (const auto& l : r.lignes) troncons += l[1] == "D1" || l[1] == "D2" || l[1] == "D3";
    EXPECT_EQ(troncons, 3);
    EXPECT_TRUE(m.shown.empty());

    // The sheet window's file open on the same sections.dat meanwhile: the
    // listing reads through its own file, lists the same and leaves the
    // other one open where it stood.
    RecordFile bande(Tsection::kSize);
    bande.assign(chemin_sections());
    ASSERT_TRUE(bande.resetReadOnly(Tsection::kSize));
    // Moved off record 0, so that a listing which rewound or reused this file would be seen in the
    // position checked below.
    ASSERT_TRUE(bande.seek(2));
    EXPECT_EQ(troncons, [&] {
        const auto encore = complete_tableau_annee(false);
        int n = 0;
        for (const auto& l : encore.lignes) n += l[1] == "D1" || l[1] == "D2" || l[1] == "D3";
        return n;
    }());
    EXPECT_TRUE(m.shown.empty()) << m.texts().join("|").toStdString();
    EXPECT_TRUE(bande.isOpen());
    EXPECT_EQ(bande.position(), 2);
    bande.close();

    // The file alone is emptied; the test leaves the five nodes in memory, so the warning has to
    // come from reading sections.dat.
    a.dir.write("2024/sections.dat", {});
    const auto vide = complete_tableau_annee(false);
    EXPECT_TRUE(vide.repertoire_vide);
    EXPECT_TRUE(m.saw("Repertoire vide"));
}

} // namespace
