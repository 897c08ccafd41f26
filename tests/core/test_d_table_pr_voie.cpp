// The PR table dialog driven as a user: a sheet opened through the sheets
// dialog shows its PR points, an added row saved after "Sauvegarder ?"
// rebuilds the sheet in sections.dat, and a changed length writes nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "aide_feuilles.h"
#include "core/d_feuill.h"
#include "core/d_table_pr_voie.h"
#include "core/f_feuill.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace aide;

namespace {

// Each test calls ouvre first: until then d is null and chemin is empty.
class DialogueTablePr : public ::testing::Test {
protected:
    // Puts the sheet between one of route A and one of route E, then opens the middle one. The
    // neighbours let a test see whether a save touches bytes outside the sheet.
    void ouvre(const std::vector<Tsection>& sheet) {
        contenu = concat({feuille("A", "01", 0, 2), sheet, feuille("E", "01", 0, 1)});
        chemin = annee(scratch, encode_sections(contenu));
        d = std::make_unique<Tdialogue_table_pr_voie>(QStringList{"A", "D979", "E"});
        // Stands in for the modal run of the sheets dialog, which would wait for a user: picks the
        // second route, D979, and accepts only if OK is enabled. It also serves later openings.
        d->execute_dialogues_par([](QDialog& q) {
            auto* df = qobject_cast<Tdialogue_feuilles*>(&q);
            df->list_voies->setCurrentIndex(1);
            df->list_voiesChange(false);
            df->Liste_feuillesChange(false);
            return df->bouton_ok->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        d->bouton_ouvrirClick();
    }
    void TearDown() override {
        if (d) {
            // The sheet window is reached through d, so it is ended before d is destroyed; d is
            // still null if a test stops before ouvre.
            d->fenetre_Feuille->termine();
            d.reset();
        }
        etat_feuille.clear();
    }
    testsupport::Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    std::vector<Tsection> contenu;
    QString chemin;
    std::unique_ptr<Tdialogue_table_pr_voie> d;
};

// Builds n sections of 1 km behind a PR point of no length at 0, so d979(4) gives 5 records. A
// fin_derniere above 0 adds a section from n to there: d979(4, 4.0009) ends with one of 0.0009 km.
std::vector<Tsection> d979(int n, double fin_derniere = 0) {
    auto f = concat({{rec("D979", "01", 0, 0)}, feuille("D979", "01", 0, n)});
    f[0].point_pr = 1;
    f[0].x_fin = f[0].x_debut;
    for (auto& s : f) s.pr = 1;
    if (fin_derniere > 0) f.push_back(rec("D979", "01", n, fin_derniere));
    return f;
}

TEST_F(DialogueTablePr, AnAddedRowIsSavedAndShownWhenTheSheetIsOpenedAgain) {
    ouvre(d979(4)); // PR point at 0, sections 0-1, 1-2, 2-3, 3-4
    ASSERT_TRUE(d->StringGrid_pr->isEnabled());
    EXPECT_EQ(d->lignes(), (std::vector<LignePr>{{"1", "0"}}));
    EXPECT_FALSE(d->Bouton_enregistre->isEnabled());
    d->StringGrid_pr->setRowCount(2);
    d->StringGrid_pr->setItem(1, 0, new QTableWidgetItem("2"));
    d->StringGrid_pr->setItem(1, 1, new QTableWidgetItem("2500"));
    EXPECT_TRUE(d->Bouton_enregistre->isEnabled());
    messages.answer(msg::Answer::Yes);
    d->Bouton_enregistreClick();
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].text.endsWith("Sauvegarder ?")) << messages.texts().join("|").toStdString();
    EXPECT_EQ(messages.shown.back().text, "La table des PR doit être la même en Voie Lente et en Voie Rapide");
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(defauts(apres), "");
    // D979 goes from 5 records to 7: a point at 2.5 km is added and section 2-3 is split there,
    // which makes 2 points and 5 sections.
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/01:2", "D979/01:7", "E/01:1"}));
    EXPECT_EQ(apres.left(2 * Tsection::kSize), encode_sections(feuille("A", "01", 0, 2)));
    EXPECT_EQ(apres.right(Tsection::kSize), encode_sections(feuille("E", "01", 0, 1)));

    // Reads the sheet again from the file, so the rows compared are those saved and not those
    // typed.
    d->bouton_ouvrirClick();
    EXPECT_EQ(d->lignes(), (std::vector<LignePr>{{"1", "0"}, {"2", "2500"}}));
}

TEST_F(DialogueTablePr, TypingMarksTheTableModifiedMovingAboutDoesNot) {
    ouvre(d979(4));
    struct {
        Qt::Key touche;
        bool modifie;
    } cas[] = {{Qt::Key_Down, false}, {Qt::Key_Escape, false}, {Qt::Key_5, true}, {Qt::Key_Delete, true}};
    for (const auto& c : cas) {
        // Without this reset the 5 would leave the button enabled and the check for Delete would
        // prove nothing.
        d->Bouton_enregistre->setEnabled(false);
        QTest::keyClick(d->StringGrid_pr, c.touche);
        EXPECT_EQ(d->Bouton_enregistre->isEnabled(), c.modifie) << c.touche;
    }
}

TEST_F(DialogueTablePr, AChangedLengthWritesNothing) {
    ouvre(d979(4, 4.0009)); // a last section of 0.9 m, dropped by the rebuild
    const QByteArray avant = testsupport::readAll(chemin);
    // The same text as before: the table is unchanged, so the difference in length comes from the
    // rebuild alone.
    d->StringGrid_pr->item(0, 0)->setText("1");
    d->Bouton_enregistreClick();
    ASSERT_GE(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("DIFFERENCE !!!"));
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

TEST_F(DialogueTablePr, ARowPastTheSheetEndIsRefused) {
    ouvre(d979(4));
    d->StringGrid_pr->setRowCount(2);
    d->StringGrid_pr->setItem(1, 0, new QTableWidgetItem("2"));
    // The sheet ends at 4 km, that is 4000 m, so this row lies one metre past it.
    d->StringGrid_pr->setItem(1, 1, new QTableWidgetItem("4001"));
    const QByteArray avant = testsupport::readAll(chemin);
    d->Bouton_enregistreClick();
    EXPECT_TRUE(messages.saw("Vous sortez des limites abscisses de la feuille"));
    EXPECT_EQ(d->StringGrid_pr->currentRow(), 1);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
}

// D979/01 with PRs 1, 2 and 3 at 0, 1000 and 2000 m: row 2 moved to 2500 m
// would put PR 2 after PR 3. The save is refused, naming the row, and
// nothing is written.
TEST_F(DialogueTablePr, RowsWhosePositionsGoBackAreRefused) {
    std::vector<Tsection> f;
    for (int k = 0; k < 3; ++k) {
        // Each turn adds a point and the section after it: k = 1 gives PR 2 at 1 km and the
        // section from 1 to 2 km.
        Tsection p = rec("D979", "01", k, k);
        p.point_pr = 1;
        p.x_fin = p.x_debut;
        Tsection s = rec("D979", "01", k, k + 1);
        p.pr = s.pr = static_cast<std::int16_t>(k + 1);
        f.push_back(p);
        f.push_back(s);
    }
    ouvre(f);
    ASSERT_EQ(d->lignes(), (std::vector<LignePr>{{"1", "0"}, {"2", "1000"}, {"3", "2000"}}));
    const QByteArray avant = testsupport::readAll(chemin);
    d->StringGrid_pr->item(1, 1)->setText("2500");
    ASSERT_TRUE(d->Bouton_enregistre->isEnabled());
    // A save that got as far as asking would be told Yes, so the single message shows that the
    // refusal comes before the question.
    messages.setFallback(msg::Answer::Yes);
    d->Bouton_enregistre->click(); // "S"
    ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join("|").toStdString();
    EXPECT_TRUE(messages.shown[0].text.startsWith("Ligne 3 : l'abscisse cumulée 2000 ne dépasse pas celle de la ligne 2 (2500)"));
    EXPECT_EQ(d->StringGrid_pr->currentRow(), 2);
    EXPECT_EQ(d->StringGrid_pr->currentColumn(), 1);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    // The sheet in memory still has its 3 points and 3 sections.
    EXPECT_EQ(nb_sections, 6);
}

} // namespace
