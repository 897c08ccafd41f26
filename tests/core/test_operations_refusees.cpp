// Sheet operations refused without a disk fault (no backup copy can be
// made, or the file is out of order) leave sections.dat, the GPS traces and
// the loaded sheet exactly as they were; a rename rewrites the file once.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <functional>
#include <map>
#include <ostream>

#include "aide_feuilles.h"
#include "core/u_feuilles.h"
#include "core/u_operations_feuille.h"
#include "core/u_sauvegarde.h"
#include "core/u_traces_feuille.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace aide;
using testsupport::Scratch;

namespace {

// Every file under a folder, by relative name, with its bytes.
std::map<QString, QByteArray> contenu_dossier(const QString& dossier) {
    // Keyed by relative name in a sorted map, so one == between two calls catches a file added,
    // removed, renamed or changed. Subfolders are walked too, but an empty folder leaves no entry.
    std::map<QString, QByteArray> r;
    QDirIterator it(dossier, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        r[QDir(dossier).relativeFilePath(f)] = testsupport::readAll(f);
    }
    return r;
}

// The two states the test builds before it runs the operation: backup slots that no copy can
// replace, or a sections file whose roads are not in sorted order.
enum class Refus { CopieImpossible, FichierDesordonne };

struct CasRefus {
    const char* nom;
    // Selects which obstacle the test sets up. The operation itself does not know it and has to
    // find the obstacle on its own.
    Refus refus;
    // Acts on the sheet already loaded in the buffer and must return false for the refusal to
    // count.
    std::function<bool(const QString& chemin)> operation;
    const char* message; // part of the message the refusal shows
};
// gtest finds this by argument type. Without it a failing case would be printed as the raw bytes
// of the struct.
void PrintTo(const CasRefus& c, std::ostream* o) { *o << c.nom; }

// Each case runs one operation against one obstacle. The sections file and the sheet buffer are
// shared globals, while the scratch folder, the clock and the message recorder are new for each
// case.
class OperationRefusee : public ::testing::TestWithParam<CasRefus> {
protected:
    void SetUp() override {
        horloge.setDate(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    }
    void TearDown() override {
        // Runs before the scratch member is destroyed, so the file is closed while its folder
        // still exists, and no loaded sheet leaks into the next case.
        fichier_sections.close();
        purge_tampon();
    }
    Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
};

TEST_P(OperationRefusee, LeavesFileTracesAndBufferAsTheyWere) {
    const CasRefus& c = GetParam();
    // R/01 covers km 0 to 3 and R/02 takes over at km 3, so the two sheets are neighbours both in
    // the file and on the road.
    auto r01 = feuille("R", "01", 0, 3);
    auto r02 = feuille("R", "02", 3, 2);
    // Abscissas that run on from sheet to sheet, so that the join's checks pass.
    for (auto* f : {&r01, &r02})
        for (auto& s : *f) s.abscisse_pr = static_cast<std::int16_t>(s.pk_debut * 1000);
    std::vector<Tsection> contenu = concat({feuille("A", "01", 0, 1), r01, r02, feuille("S", "01", 0, 1)});
    // A road that sorts before R met after it: the merge must refuse the file.
    if (c.refus == Refus::FichierDesordonne) contenu.push_back(rec("B", "01", 0, 1));
    const QString chemin = annee(scratch, encode_sections(contenu));
    // Trace distances are in metres and lie within each sheet: 100 to 2900 for R/01, 3000 to 4900
    // for R/02. Both traces exist so that an operation touching either one shows in the folder
    // comparison.
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 1, 1, '1', 100) + octets_point(2, 2, 1, '1', 1500) +
                                              octets_point(3, 3, 1, '1', 2900));
    scratch.write("2024/levesGPS/R_02.gps", octets_point(4, 4, 1, '1', 3000) + octets_point(5, 5, 1, '1', 4900));
    // Backup slots that cannot be replaced: folders holding a file.
    if (c.refus == Refus::CopieImpossible)
        for (char slot = '1'; slot <= '5'; ++slot) scratch.write(QStringLiteral("2024/temposec.ba%1/garde").arg(slot), "x");
    // The file has to be complete on disk before it is opened. R/01 then becomes the loaded sheet
    // that the rename, cut and delete cases work on.
    ouvre_fichier_sections(fichier_sections);
    charge_tampon(r01);
    const QByteArray avant = testsupport::readAll(chemin);
    const auto traces_avant = contenu_dossier(scratch.file("2024/levesGPS"));
    // Records sit at 1 to nb_sections. Copying slot 0 as well keeps the indices of the copy equal
    // to those of the buffer, which the loop below relies on.
    const std::vector<Tsection> tampon(feuille_sections.begin(), feuille_sections.begin() + nb_sections + 1);

    EXPECT_FALSE(c.operation(chemin));

    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_EQ(contenu_dossier(scratch.file("2024/levesGPS")), traces_avant);
    // Fatal on purpose: with another count the loop would compare records that are no longer part
    // of the sheet.
    ASSERT_EQ(nb_sections, 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(feuille_sections[i].voie.view(), tampon[i].voie.view()) << i;
        EXPECT_EQ(feuille_sections[i].numero_feuille.view(), tampon[i].numero_feuille.view()) << i;
        EXPECT_EQ(feuille_sections[i].pk_debut, tampon[i].pk_debut) << i;
        EXPECT_EQ(feuille_sections[i].pk_fin, tampon[i].pk_fin) << i;
        EXPECT_EQ(feuille_sections[i].x_fin, tampon[i].x_fin) << i;
    }
    EXPECT_TRUE(messages.saw(c.message));
    // A refused operation must still hand back the sections file open, even if it closed it on the
    // way.
    EXPECT_TRUE(fichier_sections.isOpen());
}

// B sorts before R, so this rename would have to move the records to another place in the file,
// unlike the next one, which keeps the key R/01 and changes only the start to 0.5 km.
bool renomme_ailleurs(const QString& chemin) { return renomme_feuille("B", "04", 1, 5.0, chemin, false, avec_traces()); }
bool renomme_sur_place(const QString& chemin) { return renomme_feuille("R", "01", 0, 0.5, chemin, false, avec_traces()); }
// Km 1.3 falls inside the second section of R/01, so the cut has to split a record and not just
// divide the list between two.
bool coupe(const QString& chemin) { return coupe_feuille_en_deux(1.3, "03", chemin, avec_traces()); }
bool efface(const QString& chemin) { return efface_feuille(chemin, avec_traces()); }
// Names R/02 while the buffer holds R/01, its neighbour, and is the one operation here that is
// handed the open file directly.
bool colle(const QString& chemin) { return colle_feuille_precedente(chemin, "R", "02", &fichier_sections); }

// The join runs only against the blocked backup; the other four operations meet both obstacles.
// Each case name becomes a gtest suffix, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, OperationRefusee,
    ::testing::Values(CasRefus{"RenameToAnotherRoadNoBackup", Refus::CopieImpossible, renomme_ailleurs, "Copie de sauvegarde"},
                      CasRefus{"RenameInPlaceNoBackup", Refus::CopieImpossible, renomme_sur_place, "Copie de sauvegarde"},
                      CasRefus{"CutNoBackup", Refus::CopieImpossible, coupe, "Copie de sauvegarde"},
                      CasRefus{"DeleteNoBackup", Refus::CopieImpossible, efface, "Copie de sauvegarde"},
                      CasRefus{"JoinNoBackup", Refus::CopieImpossible, colle, "Copie de sauvegarde"},
                      CasRefus{"RenameToAnotherRoadOutOfOrder", Refus::FichierDesordonne, renomme_ailleurs, "mal ordonné"},
                      CasRefus{"RenameInPlaceOutOfOrder", Refus::FichierDesordonne, renomme_sur_place, "mal ordonné"},
                      CasRefus{"CutOutOfOrder", Refus::FichierDesordonne, coupe, "mal ordonné"},
                      CasRefus{"DeleteOutOfOrder", Refus::FichierDesordonne, efface, "mal ordonné"}),
    [](const auto& i) { return std::string(i.param.nom); });

// A rename is one rewrite: one backup copy, holding the file from before.
struct CasRenomme {
    const char* nom;
    const char* voie;
    const char* numero;
    double debut;
    // Expected sheets in file order, as road/number:sections. "B/01:2" is sheet 01 of road B with
    // two sections.
    std::vector<std::string> attendu;
};
void PrintTo(const CasRenomme& c, std::ostream* o) { *o << c.nom; }

class RenommeEnUneFois : public ::testing::TestWithParam<CasRenomme> {
protected:
    void TearDown() override {
        fichier_sections.close();
        purge_tampon();
    }
    Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
};

TEST_P(RenommeEnUneFois, OneBackupOfTheOldFileAndTheSheetInItsNewPlace) {
    const CasRenomme& c = GetParam();
    // R/01 covers km 1 to 3, just before R/02, which starts at km 3.
    const auto r01 = feuille("R", "01", 1, 2);
    const QString chemin = annee(scratch, encode_sections(concat({feuille("A", "01", 0, 1), r01, feuille("R", "02", 3, 1),
                                                                  feuille("S", "01", 0, 1)})));
    const QByteArray avant = testsupport::readAll(chemin);
    scratch.write("2024/levesGPS/R_01.gps", octets_point(1, 2, 1, '1', 0) + octets_point(3, 4, 1, '1', 1500));
    ouvre_fichier_sections(fichier_sections);
    charge_tampon(r01);

    ASSERT_TRUE(renomme_feuille(c.voie, c.numero, 0, c.debut, chemin, false, avec_traces()));

    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(feuilles_de(apres), c.attendu);
    EXPECT_EQ(defauts(apres), "");
    // Matches whichever slot was used, so the checks do not depend on its number. A rename done as
    // a delete followed by an insert would rewrite twice and leave two copies.
    const QStringList copies = QDir(scratch.file("2024")).entryList({"temposec.ba*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(",").toStdString();
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/" + copies[0])), avant);
    // The shifted trace under the new name and nothing else.
    const float d = static_cast<float>(c.debut * 1000);
    // The first point lands on the new start: with 4.0 km, 0 and 1500 become 4000 and 5500,
    // although the sheet itself moves only 3 km, from 1 to 4. Coordinates stay as they were.
    // Comparing the whole folder also proves that the old R_01.gps is gone when the key changes.
    const std::map<QString, QByteArray> traces{
        {QStringLiteral("%1_%2.gps").arg(c.voie, c.numero), octets_point(1, 2, 1, '1', d) + octets_point(3, 4, 1, '1', d + 1500)}};
    EXPECT_EQ(contenu_dossier(scratch.file("2024/levesGPS")), traces);
}

// The four cases cover each direction of travel: back before R, on past S to the end of the file,
// past R/02 within the same road, and no move at all when the key is kept.
INSTANTIATE_TEST_SUITE_P(
    Cas, RenommeEnUneFois,
    ::testing::Values(CasRenomme{"ToAnEarlierRoad", "B", "01", 0.0, {"A/01:1", "B/01:2", "R/02:1", "S/01:1"}},
                      CasRenomme{"ToALaterRoad", "T", "01", 0.0, {"A/01:1", "R/02:1", "S/01:1", "T/01:2"}},
                      CasRenomme{"NewNumberAfterTheOtherSheet", "R", "03", 4.0, {"A/01:1", "R/02:1", "R/03:2", "S/01:1"}},
                      CasRenomme{"SameKeyNewStart", "R", "01", 0.5, {"A/01:1", "R/01:2", "R/02:1", "S/01:1"}}),
    [](const auto& i) { return std::string(i.param.nom); });

} // namespace
