// The sheet order dialog driven as a user: a chosen row loads its own sheet,
// the arrows and the N/O keys change the list, the save rewrites the file
// and reopens it; a year of more sheets than the list holds is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QPushButton>
#include <QLabel>
#include <QFile>

#include "aide_feuilles.h"
#include "core/d_tri_liste_feuilles.h"
#include "core/u_fichier_sections.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace aide;

namespace {

class DialogueTri : public ::testing::Test {
protected:
    void ecrit(const std::vector<Tsection>& c) {
        chemin = annee(scratch, encode_sections(c));
        ouvre_fichier_sections(fichier_sections);
    }
    void TearDown() override {
        fichier_sections.close();
        purge_tampon();
        etat_feuille.clear();
    }
    testsupport::Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    QString chemin;
};

TEST_F(DialogueTri, MoreSheetsThanTheListHoldsAreRefusedWhenItOpens) {
    std::vector<Tsection> c;
    for (int v = 0; v < 9; ++v)
        for (int n = 1; n <= 89; ++n) {
            char num[3] = {char('0' + n / 10), char('0' + n % 10), 0};
            c.push_back(rec(std::string("V") + char('A' + v), num, n, n + 1));
        }
    ecrit(c); // 801 sheets
    {
        Tdialogue_tri_liste_feuilles d(chemin, &fichier_sections);
        EXPECT_FALSE(d.remplie());
        EXPECT_TRUE(messages.saw("801 feuilles"));
        EXPECT_EQ(d.StringGrid1->rowCount(), 0);
    }
    c.pop_back();
    fichier_sections.close();
    ecrit(c);
    Tdialogue_tri_liste_feuilles d(chemin, &fichier_sections);
    EXPECT_TRUE(d.remplie());
    EXPECT_EQ(d.StringGrid1->rowCount(), 800);
}

TEST_F(DialogueTri, ChooseMoveUnlinkAndSave) {
    ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1), feuille("A", "03", 3, 2), feuille("B", "01", 0, 1)}));
    Tdialogue_tri_liste_feuilles d(chemin, &fichier_sections);
    ASSERT_TRUE(d.remplie());
    d.show();
    QSignalSpy colorees(&d, &Tdialogue_tri_liste_feuilles::feuille_a_colorer);
    QSignalSpy enregistre(&d, &Tdialogue_tri_liste_feuilles::tri_enregistre);
    EXPECT_TRUE(d.BitBtn_sauve_tri->isEnabled());

    // The third row: its own sheet in the buffer, coloured.
    d.choisit_ligne(3);
    ASSERT_EQ(nb_sections, 2);
    EXPECT_EQ(feuille_sections[1].numero_feuille.str(), "03");
    ASSERT_EQ(colorees.size(), 1);
    EXPECT_EQ(colorees[0][2].value<std::string>(), "03");
    EXPECT_TRUE(d.ToolButton_vers_haut->isEnabled());
    EXPECT_FALSE(d.ToolButton_vers_bas->isEnabled());

    // Up twice: 03 at the top of road A, the name with it.
    QTest::mouseClick(d.ToolButton_vers_haut, Qt::LeftButton);
    QTest::mouseClick(d.ToolButton_vers_haut, Qt::LeftButton);
    EXPECT_EQ(d.ligne_choisie(), 1);
    EXPECT_FALSE(d.ToolButton_vers_haut->isEnabled());
    EXPECT_EQ(d.grille().texte(1, 0), "A");
    EXPECT_EQ(d.grille().texte(1, 1), "03");
    EXPECT_EQ(d.grille().texte(1, 7), "");
    // 02 follows 01 again: its flag, cleared while 03 stood above it,
    // comes back as "N"; the key O links it.
    d.choisit_ligne(3);
    ASSERT_EQ(d.grille().texte(3, 7), "N");
    QTest::keyClick(d.StringGrid1, Qt::Key_O);
    EXPECT_EQ(d.grille().texte(3, 7), "O");

    QTest::mouseClick(d.BitBtn_sauve_tri, Qt::LeftButton);
    EXPECT_EQ(enregistre.size(), 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QByteArray apres = testsupport::readAll(chemin);
    EXPECT_EQ(feuilles_de(apres), (std::vector<std::string>{"A/03:2", "A/01:2", "A/02:1", "B/01:1"}));
    EXPECT_EQ(defauts(apres), "");
    EXPECT_TRUE(fichier_sections.isOpen());
    EXPECT_EQ(d.Label1->text(), "4/4");
}

// The arrows stand beside the chosen row, also after a move and a scroll.
TEST_F(DialogueTri, TheArrowsFollowTheChosenRow) {
    std::vector<Tsection> c;
    for (int n = 1; n <= 40; ++n) {
        char num[3] = {char('0' + n / 10), char('0' + n % 10), 0};
        c = concat({c, feuille("A", num, n, 1)});
    }
    ecrit(c);
    Tdialogue_tri_liste_feuilles d(chemin, &fichier_sections);
    d.show();
    // Short enough for the list to scroll (it takes the screen's height when shown).
    d.resize(640, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto haut_ligne = [&](int ligne) {
        return d.StringGrid1->viewport()->mapTo(&d, QPoint(0, d.StringGrid1->rowViewportPosition(ligne - 1))).y();
    };
    auto haut_fleches = [&] { return d.ToolBar_ordre_tri->mapTo(&d, QPoint(0, 0)).y(); };
    for (int ligne : {1, 6, 3}) {
        d.choisit_ligne(ligne);
        EXPECT_EQ(haut_fleches(), haut_ligne(ligne)) << ligne;
    }
    QTest::mouseClick(d.ToolButton_vers_bas, Qt::LeftButton);
    ASSERT_EQ(d.ligne_choisie(), 4);
    EXPECT_EQ(haut_fleches(), haut_ligne(4));
    // A row further down the list: the grid scrolls to it, the arrows with it.
    d.choisit_ligne(30);
    QApplication::processEvents();
    ASSERT_GT(d.StringGrid1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(haut_fleches(), haut_ligne(30));
    d.StringGrid1->verticalScrollBar()->setValue(d.StringGrid1->verticalScrollBar()->value() + 3);
    EXPECT_EQ(haut_fleches(), haut_ligne(30));
}

// The list stands whole in the screen's usable area, its frame from the
// area's top, and "Fermer" leaves it with the mouse: nothing saved, the
// last chosen sheet left in the buffer.
TEST_F(DialogueTri, StandsOnTheScreenAndClosesWithItsButton) {
    ecrit(concat({feuille("A", "01", 0, 2), feuille("A", "02", 2, 1), feuille("B", "01", 0, 1)}));
    const QByteArray avant = testsupport::readAll(chemin);
    Tdialogue_tri_liste_feuilles d(chemin, &fichier_sections);
    QSignalSpy enregistre(&d, &Tdialogue_tri_liste_feuilles::tri_enregistre);
    d.show();
    const QRect zone = d.screen()->availableGeometry();
    EXPECT_EQ(d.frameGeometry().top(), zone.top());
    EXPECT_TRUE(zone.contains(d.frameGeometry())) << d.frameGeometry().height() << " " << zone.height();
    EXPECT_GE(d.height(), zone.height() - 40);

    d.choisit_ligne(2);
    QPushButton* fermer = nullptr;
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == "Fermer" && b->isVisible() && b->isEnabled()) fermer = b;
    ASSERT_NE(fermer, nullptr);
    QTest::mouseClick(fermer, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(enregistre.size(), 0);
    EXPECT_EQ(testsupport::readAll(chemin), avant);
    EXPECT_TRUE(QDir(scratch.file("2024")).entryList({"temposec.ba*"}, QDir::Files).isEmpty());
    ASSERT_TRUE(feuille_chargee);
    ASSERT_EQ(nb_sections, 1);
    EXPECT_EQ(feuille_sections[1].numero_feuille.str(), "02");
}

TEST_F(DialogueTri, AnEmptyYearShowsTheHeaderAlone) {
    ecrit({});
    Tdialogue_tri_liste_feuilles d(chemin, &fichier_sections);
    EXPECT_TRUE(d.remplie());
    EXPECT_EQ(d.StringGrid1->rowCount(), 0);
    EXPECT_FALSE(d.ToolButton_vers_haut->isEnabled());
    EXPECT_FALSE(d.bouton_zoom_plus->isEnabled());
    d.BitBtn_sauve_triClick();
    EXPECT_FALSE(QFile::exists(scratch.file("2024/temposec.ba1")));
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
