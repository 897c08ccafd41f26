// Merging a sheet into the sorted sections file: where the sheet lands, what
// is dropped, that every other record is copied byte for byte, and that the
// result keeps the order of the file.
#include <gtest/gtest.h>

#include "aide_feuilles.h"
#include "core/u_sauvegarde.h"

using namespace aide;

namespace {

struct CasFusion {
    const char* nom;
    std::vector<Tsection> source;
    std::vector<Tsection> feuille;
    bool effacer;
    std::vector<std::string> attendu;
};

// The sheet with record i ending at `fin` km (past the sheet's own end).
std::vector<Tsection> avec_fin(std::vector<Tsection> f, size_t i, double fin) {
    f[i].pk_fin = static_cast<float>(fin);
    return f;
}

std::vector<CasFusion> cas_fusion() {
    const auto a1 = feuille("A", "01", 0, 3);
    const auto b1 = feuille("B", "01", 0, 2);
    const auto b2 = feuille("B", "02", 2, 3);
    const auto b3 = feuille("B", "03", 5, 2);
    const auto d1 = feuille("D", "01", 0, 2);
    return {
        {"FichierVide", {}, feuille("B", "01", 0, 4), false, {"B/01:4"}},
        {"VoieApresToutes", concat({a1, b1}), feuille("Z", "01", 0, 2), false, {"A/01:3", "B/01:2", "Z/01:2"}},
        {"VoieEntreDeux", concat({a1, d1}), feuille("C", "01", 0, 2), false, {"A/01:3", "C/01:2", "D/01:2"}},
        {"VoiePrefixeAvantLaLongue", concat({a1, feuille("AB", "01", 0, 1)}), feuille("A", "02", 3, 1), false,
         {"A/01:3", "A/02:1", "AB/01:1"}},
        {"ResauvegardePlusLongue", concat({a1, b1, b2, b3, d1}), feuille("B", "02", 2, 3, 0.5), false,
         {"A/01:3", "B/01:2", "B/02:3", "B/03:2", "D/01:2"}},
        {"ResauvegardeAvecPlus", concat({a1, b1, b2, b3, d1}), feuille("B", "02", 2, 6, 0.5), false,
         {"A/01:3", "B/01:2", "B/02:6", "B/03:2", "D/01:2"}},
        {"ResauvegardeAvecMoins", concat({a1, b1, b2, b3, d1}), feuille("B", "02", 2, 1, 2), false,
         {"A/01:3", "B/01:2", "B/02:1", "B/03:2", "D/01:2"}},
        {"DebutEgalFinPrecedente", concat({b1, b3}), feuille("B", "04", 2, 3), false, {"B/01:2", "B/04:3", "B/03:2"}},
        {"NouvelleFeuilleEnFinDeVoie", concat({b1, b2, d1}), feuille("B", "03", 5, 2), false,
         {"B/01:2", "B/02:3", "B/03:2", "D/01:2"}},
        {"NouvelleFeuilleEnTeteDeVoie", concat({a1, b2, b3}), feuille("B", "01", 0, 2), false,
         {"A/01:3", "B/01:2", "B/02:3", "B/03:2"}},
        // The sheet re-saved with an earlier start goes in front of the sheet
        // it used to follow, and its old records further on are dropped.
        {"DebutAvance", concat({feuille("B", "01", 3, 2), feuille("B", "02", 5, 3), feuille("B", "03", 10, 2), d1}),
         feuille("B", "03", 0, 3), false, {"B/03:3", "B/01:2", "B/02:3", "D/01:2"}},
        {"Effacer", concat({a1, b1, b2, b3, d1}), feuille("B", "02", 2, 3), true, {"A/01:3", "B/01:2", "B/03:2", "D/01:2"}},
        {"EffacerSeuleFeuille", concat({a1, b1, d1}), feuille("B", "01", 0, 2), true, {"A/01:3", "D/01:2"}},
        {"EffacerFeuilleAbsente", concat({a1, d1}), feuille("B", "01", 0, 2), true, {"A/01:3", "D/01:2"}},
        // Found by fuzz_sections: a sheet is placed by where the sheets of
        // its road end, their last record's end as the order check reads it,
        // not by each record's end; a record of a sheet that ends further
        // than the sheet split that sheet around the new one.
        {"FinDeRecordApresLaFinDeSaFeuille", concat({avec_fin(feuille("B", "01", 0, 3), 1, 5.0), b3}),
         feuille("B", "02", 3, 2), false, {"B/01:3", "B/02:2", "B/03:2"}},
        // (fuzz_sections, libFuzzer) A sheet of no length at PK 0 goes in
        // front of the sheet that starts there with a PR point of no length,
        // not between that point and the rest of its sheet.
        {"FeuilleNulleDevantUnPointPR", concat({{rec("B", "01", 0, 0)}, feuille("B", "01", 0, 2)}),
         {rec("B", "02", 0, 0)}, false, {"B/02:1", "B/01:3"}},
        {"PremierRecordFinissantLoin", concat({avec_fin(feuille("B", "01", 0, 3), 0, 9.0), b3}),
         feuille("B", "02", 3, 2), false, {"B/01:3", "B/02:2", "B/03:2"}},
    };
}

class Fusion : public ::testing::TestWithParam<CasFusion> {};

TEST_P(Fusion, PlacesTheSheetAndKeepsEverythingElseByteForByte) {
    const CasFusion& c = GetParam();
    const QByteArray source = encode_sections(c.source);
    ASSERT_EQ(defauts(source), "");
    ResultatFusion r;
    const QByteArray sortie = fusionne_feuille(source, c.feuille, c.effacer, &r);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(feuilles_de(sortie), c.attendu);
    EXPECT_EQ(defauts(sortie), "");
    // Every record of another sheet is in the output unchanged, and the
    // sheet's records are those given (none for a deletion).
    const std::string v(c.feuille[0].voie.view()), n(c.feuille[0].numero_feuille.view());
    QByteArray autres_source, autres_sortie, de_la_feuille;
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray& o = pass == 0 ? source : sortie;
        for (qsizetype i = 0; i + Tsection::kSize <= o.size(); i += Tsection::kSize) {
            const Tsection s = Tsection::decode(reinterpret_cast<const std::uint8_t*>(o.constData()) + i);
            const bool sienne = s.voie.view() == v && s.numero_feuille.view() == n;
            if (!sienne) (pass == 0 ? autres_source : autres_sortie).append(o.mid(i, Tsection::kSize));
            else if (pass == 1) de_la_feuille.append(o.mid(i, Tsection::kSize));
        }
    }
    EXPECT_EQ(autres_sortie, autres_source);
    EXPECT_EQ(de_la_feuille, c.effacer ? QByteArray() : encode_sections(c.feuille));
}

INSTANTIATE_TEST_SUITE_P(Cas, Fusion, ::testing::ValuesIn(cas_fusion()),
                         [](const auto& i) { return std::string(i.param.nom); });

// A file of more than two blocks, with the sheet re-saved across a block
// boundary and a new sheet placed in the third block.
TEST(FusionGrosFichier, CrossesBlocksWithoutLosingOrDoublingRecords) {
    std::vector<Tsection> source;
    source = concat({feuille("A", "01", 0, 3400, 0.01), feuille("M", "01", 0, 200, 0.01), feuille("M", "02", 2, 300, 0.01),
                     feuille("P", "01", 0, 3000, 0.01), feuille("T", "01", 0, 1500, 0.01), feuille("T", "02", 15, 10, 0.1)});
    ASSERT_GT(source.size(), 8000u);
    const QByteArray octets = encode_sections(source);
    ASSERT_EQ(defauts(octets), "");

    ResultatFusion r;
    QByteArray sortie = fusionne_feuille(octets, feuille("M", "02", 2, 450, 0.01), false, &r);
    EXPECT_TRUE(r.ok());
    EXPECT_GE(r.blocs_lus, 3);
    EXPECT_EQ(feuilles_de(sortie), (std::vector<std::string>{"A/01:3400", "M/01:200", "M/02:450", "P/01:3000", "T/01:1500", "T/02:10"}));
    EXPECT_EQ(defauts(sortie), "");

    sortie = fusionne_feuille(sortie, feuille("T", "03", 16, 5, 0.2), false, &r);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(feuilles_de(sortie).back(), "T/03:5");
    EXPECT_EQ(decode_sections(sortie).size(), source.size() + 150 + 5);
    EXPECT_EQ(defauts(sortie), "");
}

// A source in which a road comes back to an earlier name after the sheet was
// written would stop the merge at the same record forever; it ends and says so.
// The same across a block boundary: the sheet that straddles it is read
// whole before it is placed.
TEST(FusionGrosFichier, ASheetAcrossABlockBoundaryIsPlacedByItsEnd) {
    auto m1 = feuille("M", "01", 0, 300, 0.01);
    m1[50].pk_fin = 9.0f; // before the boundary, ends past the sheet's end (3 km)
    const std::vector<Tsection> source = concat({feuille("A", "01", 0, 3400, 0.01), m1, feuille("M", "03", 8, 10, 0.1)});
    const QByteArray octets = encode_sections(source);
    ASSERT_EQ(defauts(octets), "");
    ResultatFusion r;
    const QByteArray sortie = fusionne_feuille(octets, feuille("M", "02", 3, 20, 0.1), false, &r);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(feuilles_de(sortie), (std::vector<std::string>{"A/01:3400", "M/01:300", "M/02:20", "M/03:10"}));
    EXPECT_EQ(defauts(sortie), "");
}

TEST(FusionSourceDesordonnee, EndsAndNamesTheRecord) {
    const auto source = concat({feuille("B", "01", 0, 2), feuille("C", "01", 0, 2), feuille("A", "01", 0, 1)});
    ResultatFusion r;
    fusionne_feuille(encode_sections(source), feuille("B", "02", 2, 1), false, &r);
    EXPECT_TRUE(r.ordre_rompu);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position_rupture, 4);
    EXPECT_NE(defauts(encode_sections(source)), "");
}

// Bytes short of a whole record at the end of the source end the merge.
TEST(FusionQueueIncomplete, EndsOnTrailingBytes) {
    QByteArray source = encode_sections(feuille("A", "01", 0, 2));
    source.append("xyz");
    ResultatFusion r;
    const QByteArray sortie = fusionne_feuille(source, feuille("B", "01", 0, 1), false, &r);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(feuilles_de(sortie), (std::vector<std::string>{"A/01:2", "B/01:1"}));
}

// The shared order check itself finds each kind of defect.
TEST(VerifieOrdre, FindsEachDefect) {
    struct Cas { const char* nom; std::vector<Tsection> s; const char* fragment; };
    auto mauvais_numero = feuille("A", "1", 0, 1);
    auto sens_mixte = feuille("A", "01", 0, 2);
    sens_mixte[1].sens = 1;
    const std::vector<Cas> cas = {
        {"ordre des voies", concat({feuille("B", "01", 0, 1), feuille("A", "01", 0, 1)}), "ordre des octets"},
        {"minuscule apres majuscule", concat({feuille("a", "01", 0, 1), feuille("B", "01", 0, 1)}), "ordre des octets"},
        {"feuille coupee", concat({feuille("A", "01", 0, 1), feuille("A", "02", 1, 1), feuille("A", "01", 2, 1)}), "deux morceaux"},
        {"chevauchement", concat({feuille("A", "01", 0, 3), feuille("A", "02", 2, 1)}), "avant la fin"},
        {"numero", mauvais_numero, "numéro"},
        {"sens", sens_mixte, "sens"},
        {"pk", concat({feuille("A", "01", 5, 1), {rec("A", "01", 1, 2)}}), "PK décroissant"},
    };
    for (const auto& c : cas) EXPECT_NE(defauts(encode_sections(c.s)).find(c.fragment), std::string::npos) << c.nom;
    EXPECT_EQ(defauts(encode_sections(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1), feuille("a", "01", 0, 1)}))), "");
}

} // namespace
