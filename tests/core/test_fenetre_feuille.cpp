// The sheet strip with its dialogs answered by the test: a cancelled rename
// leaves the buffer and the file byte for byte as they were, a delete asks
// first, the PR grid keeps its dialog open on a cell it cannot read, and the
// strip's end rebuilds the road list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <QToolButton>
#include <QListWidget>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "aide_feuilles.h"
#include "core/variables.h"
#include "core/d_feuill.h"
#include "core/d_modifier_section_pr.h"
#include "core/f_feuill.h"
#include "core/u_feuilles.h"
#include "platform/clock.h"
#include "platform/messages.h"

using namespace aide;

namespace {

class FenetreFeuille : public ::testing::Test {
protected:
    void SetUp() override {
        horloge.setDate(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
        contenu = concat({feuille("R", "01", 0, 2), feuille("R", "02", 2, 3), feuille("S", "01", 0, 1)});
        chemin = annee(scratch, encode_sections(contenu));
        fenetre = new Tfenetre_Feuille;
        fenetre->remplit_voies({"R", "S"});
    }
    // The year as it was at the start, and a new strip on it.
    void recommence() {
        QDir(scratch.file("2024")).removeRecursively();
        chemin = annee(scratch, encode_sections(contenu));
        fenetre->termine();
        delete fenetre;
        fenetre = new Tfenetre_Feuille;
        fenetre->remplit_voies({"R", "S"});
    }
    void TearDown() override {
        if (fenetre) fenetre->termine();
        delete fenetre;
        etat_feuille.clear();
    }
    testsupport::Scratch scratch;
    clk::Fake horloge;
    msg::Scripted messages;
    std::vector<Tsection> contenu;
    QString chemin;
    Tfenetre_Feuille* fenetre = nullptr;
};

TEST_F(FenetreFeuille, OpenThenCancelledRenameLeavesEverythingAsItWas) {
    fenetre->execute_dialogues_par([this](QDialog& d) {
        auto* df = qobject_cast<Tdialogue_feuilles*>(&d);
        if (etat_feuille == "Ouvrir") {
            df->list_voies->setCurrentIndex(0);
            df->list_voiesChange(false);
            df->Liste_feuillesChange(false);
            return df->bouton_ok->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        df->list_voies->setEditText("X");
        df->Edit_pk_debut->setText("9000");
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(fenetre->OUVRIR());
    ASSERT_EQ(nb_sections, 2);
    const auto tampon = feuille_sections;
    EXPECT_FALSE(fenetre->RENOMMER());
    EXPECT_EQ(nb_sections, 2);
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(feuille_sections[i].bytes(), tampon[i].bytes());
    EXPECT_EQ(etat_feuille, "");
    EXPECT_EQ(testsupport::readAll(chemin), encode_sections(contenu));
}

// The dialog opens on a road of one sheet: its line is highlighted, and a
// click on it loads the sheet, fills the fields and enables OK.
TEST_F(FenetreFeuille, AClickOnTheHighlightedLineOfARoadOfOneSheetOpensIt) {
    fenetre->termine();
    delete fenetre;
    fenetre = new Tfenetre_Feuille;
    fenetre->remplit_voies({"S", "R"});
    bool surlignee_vide = false;
    fenetre->execute_dialogues_par([&](QDialog& d) {
        auto* df = qobject_cast<Tdialogue_feuilles*>(&d);
        df->show();
        QListWidget* l = df->Liste_feuilles;
        if (l->count() != 1 || l->currentRow() != 0) return int(QDialog::Rejected);
        surlignee_vide = !df->bouton_ok->isEnabled() && df->Edit_pk_debut->text().isEmpty();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
        df->hide();
        return df->bouton_ok->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(fenetre->OUVRIR());
    EXPECT_TRUE(surlignee_vide);
    ASSERT_EQ(nb_sections, 1);
    EXPECT_EQ(feuille_sections[1].voie.str(), "S");
    EXPECT_EQ(fenetre->dialogue_feuilles->Edit_pk_debut->text(), "     0");
    EXPECT_EQ(fenetre->dialogue_feuilles->Edit_pk_fin->text(), "  1000");
}

// The road box holds 10 characters whatever the operations did to it
// before (it is made pick-only for "Ouvrir" and typable again after).
TEST_F(FenetreFeuille, ALongerRoadNameCannotBeTyped) {
    std::vector<QString> tapes;
    fenetre->execute_dialogues_par([&](QDialog& d) {
        auto* df = qobject_cast<Tdialogue_feuilles*>(&d);
        if (etat_feuille == "Ouvrir") {
            df->list_voies->setCurrentIndex(0);
            df->list_voiesChange(false);
            df->Liste_feuillesChange(false);
            return df->bouton_ok->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        QLineEdit* e = df->list_voies->lineEdit();
        if (!e) return int(QDialog::Rejected);
        e->clear();
        QTest::keyClicks(e, "ROUTE-DU-PONT-DU-GARD");
        tapes.push_back(df->list_voies->currentText());
        df->list_voies->setEditText("ROUTE-DU-PONT-DU-GARD");
        tapes.push_back(df->voie());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(fenetre->OUVRIR());
    EXPECT_FALSE(fenetre->RENOMMER());
    fenetre->purge_tampon();
    EXPECT_FALSE(fenetre->NOUVELLE());
    ASSERT_EQ(tapes.size(), 4u);
    for (const QString& t : tapes) EXPECT_EQ(t, "ROUTE-DU-P");
    EXPECT_EQ(testsupport::readAll(chemin), encode_sections(contenu));
}

TEST_F(FenetreFeuille, DeleteAsksAndRemovesOnlyOnYes) {
    charge_tampon(feuille("R", "02", 2, 3));
    messages.answer(msg::Answer::No);
    EXPECT_FALSE(fenetre->EFFACER());
    EXPECT_EQ(testsupport::readAll(chemin), encode_sections(contenu));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("Supprimer feuille Voie : R "));
    EXPECT_TRUE(messages.shown[0].text.endsWith("\r\rVoulez vous continuer?"));
    messages.answer(msg::Answer::Yes);
    EXPECT_TRUE(fenetre->EFFACER());
    EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), (std::vector<std::string>{"R/01:2", "S/01:1"}));
    EXPECT_FALSE(feuille_chargee);
    // The save closed the strip's file and opened it again on the new content.
    EXPECT_TRUE(fenetre->fichier_sections().isOpen());
    EXPECT_EQ(fenetre->fichier_sections().size(), 3);
    EXPECT_TRUE(messages.texts().filter("erreur").isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_F(FenetreFeuille, PrGridWithAnUnreadableCellSavesNothing) {
    charge_tampon(feuille("R", "02", 2, 3));
    int essais = 0;
    fenetre->execute_dialogues_par([&](QDialog& d) {
        auto* g = qobject_cast<Tdialogue_modifier_section_PR*>(&d);
        g->StringGrid_PR_plus_abs->item(1, 0)->setText("douze");
        g->BitBtn2Click();
        ++essais;
        return g->result();
    });
    EXPECT_FALSE(fenetre->modifier_sectionnement_PR());
    EXPECT_EQ(essais, 1);
    EXPECT_TRUE(messages.saw("douze"));
    EXPECT_EQ(testsupport::readAll(chemin), encode_sections(contenu));
}

// A road recorded sheet after sheet: the next sheet starts where the last
// one ends (2.3 km, held as 2.29999995), by "Automatique" or typed, and is
// accepted; a start one metre before that end crosses the last sheet.
TEST_F(FenetreFeuille, ANewSheetMayStartWhereTheRoadsLastSheetEnds) {
    fenetre->termine();
    delete fenetre;
    const auto t = concat({{rec("T", "01", 0, 1.3)}, {rec("T", "02", 1.3, 2.3)}});
    annee(scratch, encode_sections(concat({contenu, t})));
    fenetre = new Tfenetre_Feuille;
    fenetre->remplit_voies({"R", "S", "T"});
    struct Cas {
        const char* nom;
        const char* pk; // typed, or nullptr for "Automatique"
        bool accepte;
    };
    for (const Cas& c : {Cas{"automatique", nullptr, true}, Cas{"tape_a_la_fin", "2300", true},
                         Cas{"un_metre_avant", "2299", false}}) {
        SCOPED_TRACE(c.nom);
        messages.shown.clear();
        fenetre->execute_dialogues_par([&](QDialog& d) {
            auto* df = qobject_cast<Tdialogue_feuilles*>(&d);
            df->list_voies->setEditText("T");
            if (c.pk) {
                df->Edit_pk_debut->setText(c.pk);
                df->Bouton_simulation_creationClick();
            } else {
                df->Bouton_conseilClick();
            }
            return df->bouton_ok->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        EXPECT_EQ(fenetre->NOUVELLE(), c.accepte);
        if (c.accepte) {
            EXPECT_TRUE(messages.shown.empty()) << messages.texts().join("|").toStdString();
            ASSERT_EQ(nb_sections, 30);
            EXPECT_EQ(feuille_sections[1].numero_feuille.str(), "03");
            EXPECT_FLOAT_EQ(feuille_sections[1].pk_debut, 2.3f);
            fenetre->purge_tampon();
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_TRUE(messages.shown[0].text.startsWith("IMPOSSIBLE - Croisement PROJET avec l'EXISTANT"));
            EXPECT_TRUE(messages.shown[0].text.endsWith("Feuille N°: 02 - Km:   1.300 à   2.300 ( PR 0+0 à PR 0+1000 )"))
                << messages.shown[0].text.toStdString();
        }
    }
}

// Return in a cell of the PR grid confirms that cell and nothing more: the
// grid stays open and the file untouched until its own "Sauvegarder"; its
// "Annuler" leaves without writing. The window leaves room for a title bar.
TEST_F(FenetreFeuille, ReturnInThePrGridConfirmsTheCellOnly) {
    for (const bool sauve : {true, false}) {
        SCOPED_TRACE(sauve ? "saved" : "cancelled");
        recommence();
        charge_tampon(feuille("R", "02", 2, 3));
        fenetre->execute_dialogues_par([&](QDialog& d) {
            auto* g = qobject_cast<Tdialogue_modifier_section_PR*>(&d);
            const QRect ecran = QApplication::primaryScreen()->availableGeometry();
            EXPECT_LE(g->height() + 24, ecran.height());
            g->show();
            QTableWidget* t = g->StringGrid_PR_plus_abs;
            t->setFocus();
            t->setCurrentCell(0, 0);
            t->editItem(t->item(0, 0));
            auto* editeur = t->viewport()->findChild<QLineEdit*>();
            EXPECT_TRUE(editeur);
            if (!editeur) return int(QDialog::Rejected);
            editeur->selectAll();
            QTest::keyClicks(editeur, "13");
            QTest::keyClick(editeur, Qt::Key_Return);
            QCoreApplication::processEvents();
            QTest::keyClick(t, Qt::Key_Return);
            EXPECT_TRUE(g->isVisible());
            EXPECT_EQ(g->result(), int(QDialog::Rejected));
            EXPECT_EQ(t->item(0, 0)->text(), "13");
            EXPECT_EQ(testsupport::readAll(chemin), encode_sections(contenu));
            EXPECT_TRUE(QDir(scratch.file("2024")).entryList({"temposec.ba*"}, QDir::Files).isEmpty());
            (sauve ? g->BitBtn2 : g->bouton_annuler)->click();
            EXPECT_FALSE(g->isVisible());
            return g->result();
        });
        EXPECT_EQ(fenetre->modifier_sectionnement_PR(), sauve);
        const std::vector<Tsection> lu = decode_sections(testsupport::readAll(chemin));
        ASSERT_EQ(lu.size(), contenu.size());
        int vus = 0;
        for (const Tsection& x : lu)
            if (x.voie.view() == "R" && x.numero_feuille.view() == "02" && x.pk_debut == 2.0f) {
                ++vus;
                EXPECT_EQ(x.pr, sauve ? 13 : contenu[2].pr);
            }
        EXPECT_EQ(vus, 1);
        if (!sauve) {
            EXPECT_EQ(testsupport::readAll(chemin), encode_sections(contenu));
        }
    }
}

// The sheet dialog's typed numbers go through the one reader: a text that is
// not a whole number is refused with a message, never read as 0.
TEST_F(FenetreFeuille, TypedNumbersThatAreNotWholeAreRefused) {
    charge_tampon(feuille("R", "02", 2, 3));
    using Champ = QLineEdit* Tdialogue_feuilles::*;
    struct Cas { const char* nom; Champ champ; const char* texte; bool coupure; bool refuse; };
    const Cas cas[] = {
        {"pk_ok", &Tdialogue_feuilles::Edit_pk_debut, "40000", false, false},
        {"pk_letters", &Tdialogue_feuilles::Edit_pk_debut, "12a", false, true},
        {"pk_empty", &Tdialogue_feuilles::Edit_pk_debut, "", false, true},
        {"pr_letters", &Tdialogue_feuilles::Edit_pr_debut, "3b", false, true},
        {"inter_pr_decimal", &Tdialogue_feuilles::Edit_inter_pr_debut, "1.5", false, true},
        {"cut_ok", &Tdialogue_feuilles::Edit_pk_coupure, "3500", true, false},
        {"cut_letters", &Tdialogue_feuilles::Edit_pk_coupure, "3x", true, true},
    };
    for (const Cas& c : cas) {
        msg::Scripted m;
        Tdialogue_feuilles d;
        etat_feuille = c.coupure ? "Couper en deux" : "Nouvelle";
        d.list_voies->setEditText("Z");
        d.Edit_pk_debut->setText("40000");
        (d.*c.champ)->setText(c.texte);
        if (c.coupure) d.Bouton_simulation_coupureClick();
        else d.Bouton_simulation_creationClick();
        EXPECT_EQ(d.bouton_ok->isEnabled(), !c.refuse) << c.nom << " " << m.texts().join("|").toStdString();
        if (c.refuse) {
            ASSERT_EQ(m.shown.size(), 1u) << c.nom;
            EXPECT_EQ(m.shown[0].text, QString("'") + c.texte + "' n'est pas un nombre entier") << c.nom;
        } else {
            EXPECT_TRUE(m.shown.empty()) << c.nom << " " << m.texts().join("|").toStdString();
        }
    }
    etat_feuille.clear();
}

// A sheet loaded by another window (the sheet order reads it itself): the
// cut dialog shows that sheet's road and line, and the second part takes
// the next free number of that road.
TEST_F(FenetreFeuille, TheCutShowsAndNumbersTheLoadedSheet) {
    struct Cas {
        const char* voie;
        const char* numero;
        std::int64_t premier; // its first record in the file
        const char* coupure;  // metres
        std::vector<std::string> apres;
    };
    const Cas cas[] = {
        {"R", "02", 2, "3500", {"R/01:2", "R/02:2", "R/03:2", "S/01:1"}},
        {"S", "01", 5, "500", {"R/01:2", "R/02:3", "S/01:1", "S/02:1"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.voie) + "/" + c.numero);
        recommence();
        ASSERT_TRUE(charge_feuille(fenetre->fichier_sections(), c.voie, c.numero, c.premier));
        QString voie_montree, ligne_montree, debut_montre;
        fenetre->execute_dialogues_par([&](QDialog& d) {
            auto* df = qobject_cast<Tdialogue_feuilles*>(&d);
            df->show();
            voie_montree = df->list_voies->currentText();
            ligne_montree = df->Liste_feuilles->currentItem() ? df->Liste_feuilles->currentItem()->text() : QString();
            debut_montre = df->Edit_pk_debut->text().trimmed();
            df->Edit_pk_coupure->setText(c.coupure);
            df->Bouton_simulation_coupureClick();
            df->hide();
            return df->bouton_ok->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        EXPECT_TRUE(fenetre->COUPER_EN_DEUX()) << messages.texts().join("|").toStdString();
        EXPECT_EQ(voie_montree, c.voie);
        EXPECT_EQ(ligne_montree.mid(12, 2), c.numero) << ligne_montree.toStdString();
        EXPECT_EQ(debut_montre, QString::number(static_cast<int>(contenu[static_cast<size_t>(c.premier)].pk_debut * 1000)));
        EXPECT_EQ(feuilles_de(testsupport::readAll(chemin)), c.apres);
    }
}

TEST_F(FenetreFeuille, EndOfTheStripRebuildsTheRoadList) {
    int fins = 0;
    QObject::connect(fenetre, &Tfenetre_Feuille::terminee, [&] { ++fins; });
    EXPECT_TRUE(fenetre->fichier_sections().isOpen()) << "the strip keeps sections.dat open while it runs";
    fenetre->termine();
    fenetre->termine(); // once only
    EXPECT_EQ(testsupport::readAll(scratch.file("2024/fichvoie.dat")), QByteArray("R\r\nS\r\n"));
    EXPECT_EQ(fins, 1);
    EXPECT_FALSE(fenetre->fichier_sections().isOpen());
}

// The destructor only releases: a strip that goes without its end step
// writes no file, shows nothing and tells nobody.
TEST_F(FenetreFeuille, DestructorOnlyReleases) {
    QFile::remove(scratch.file("2024/fichvoie.dat"));
    int fins = 0;
    QObject::connect(fenetre, &Tfenetre_Feuille::terminee, [&] { ++fins; });
    delete fenetre;
    fenetre = nullptr;
    EXPECT_FALSE(QFile::exists(scratch.file("2024/fichvoie.dat")));
    EXPECT_EQ(fins, 0);
    EXPECT_TRUE(messages.shown.empty());
}

// Buttons whose action is not wired are off: the panel zoom and the panel
// settings come with the recording's class panel.
TEST_F(FenetreFeuille, UnwiredButtonsAreDisabled) {
    fenetre->show();
    EXPECT_FALSE(fenetre->bouton_zoom_plus->isEnabled());
    EXPECT_FALSE(fenetre->Bouton_zoom_moins->isEnabled());
    EXPECT_FALSE(fenetre->bouton_config_saisie->isEnabled());
    std::vector<double> facteurs;
    QObject::connect(fenetre, &Tfenetre_Feuille::zoom_tablette_demande, [&](double f) { facteurs.push_back(f); });
    fenetre->hide();
    fenetre->show();
    EXPECT_TRUE(fenetre->bouton_zoom_plus->isEnabled());
    fenetre->bouton_zoom_plus->click();
    EXPECT_EQ(facteurs, std::vector<double>({10.0 / 9.0}));
    EXPECT_TRUE(fenetre->Bouton_zoom_moins->isEnabled());
}

} // namespace
