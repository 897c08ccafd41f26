/*
 * Drives the dialog that lists the registered applications and their years, against a scratch
 * program folder, a fixed clock and a message service that records what would be shown. The dialog
 * reads real ini files, so these and the globals must be in place before it is built. Selecting an
 * application fills the year list, and OK passes the choice on by signal. The current folder and
 * the open application's index belong to the whole process, so the fixture resets them after each
 * test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <sys/stat.h>

#include "core/d_fichie.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// An empty element becomes a blank line, and Latin-1 makes each accented letter of a title a
// single byte.
QByteArray crlf(const QStringList& lignes) { return (lignes.join("\r\n") + "\r\n").toLatin1(); }

QStringList elements(const QListWidget* l) {
    QStringList t;
    for (int i = 0; i < l->count(); ++i) t << l->item(i)->text();
    return t;
}

// A program folder (the current folder, as at start) holding Orvel.ini and
// two applications: "Causse" with years 2023, 2024 (capture) and the
// clock's 2026, and "Vide" with no year.
class DialogueFichiers : public ::testing::Test {
protected:
    void SetUp() override {
        horloge_.setDate(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        ancien_ = QDir::currentPath();
        QDir::setCurrent(s_.path());
        repertoire_depart = s_.path();
        repertoire_programme = s_.path();
        indice_application_ouverte = -1;
        causse_ = s_.path() + "/causse/";
        // 2026 is the clock's year, so choosing "Causse" raises no question about a missing
        // current year.
        for (const char* a : {"2023", "2024", "2026"}) QDir().mkpath(causse_ + a);
        QDir().mkpath(s_.path() + "/vide");
        configur("divide=60");
        // Key 2 is written before key 1, so "Causse" on row 0 shows that rows follow the keys and
        // not the lines of the file.
        s_.write("Orvel.ini", crlf({"[INITIALISATION]", "2=Vide," + s_.path() + "/vide/", "1=Causse," + causse_}));
        annee_ouverte.clear();
    }
    void TearDown() override {
        QDir::setCurrent(ancien_);
        indice_application_ouverte = -1;
    }
    // The settings of "Causse"; a "divide" line replaces "divide=60", any other line is added.
    void configur(const QString& ligne) {
        // "divide=0" takes the place of divide=60 and leaves autre empty, which writes a blank
        // last line; a line such as "x=1" keeps divide=60 and comes last.
        const QString divide = ligne.startsWith("divide") ? ligne : QStringLiteral("divide=60");
        const QString autre = ligne.startsWith("divide") ? QString() : ligne;
        s_.write("causse/configur.ini",
                 crlf({"[Causse]", QStringLiteral("titre=Causse Méjean,Lozère"), "annee_saisie=2024",
                       "limite_x=600000", "limite_y=4880000", divide, "maxix=320", "maxiy=240", autre}));
    }
    // Selects an application and a year as the user would, then presses OK.
    void ouvre(Tdialogue_fichiers& d, int application, const QString& annee) {
        // This must come first, as choosing the application is what fills the year list searched
        // next.
        d.Liste_applications->setCurrentRow(application);
        const auto t = d.Liste_annees->findItems(annee, Qt::MatchExactly);
        ASSERT_EQ(t.size(), 1) << annee.toStdString();
        d.Liste_annees->setCurrentItem(t.first());
        ASSERT_TRUE(d.Bouton_ok->isEnabled());
        d.Bouton_ok->click();
    }

    clk::Fake horloge_;
    Scratch s_;
    QString ancien_;
    QString causse_;
};

} // namespace

TEST_F(DialogueFichiers, ListeDansLOrdreDesClesEtEcarteLesEntreesIllisibles) {
    // Key 4 has no comma and so no folder, key 3 has a bracket in its title; both are left out of
    // the list and named in one message, in key order although 4 comes first in the file.
    s_.write("Orvel.ini", crlf({"[INITIALISATION]", "4=SansDossier", "2=Vide," + s_.path() + "/vide/",
                                "3=Mal]titre," + causse_, "1=Causse," + causse_}));
    // Declared before the dialog because the message comes while the dialog is being built.
    msg::Scripted m;
    Tdialogue_fichiers d;
    EXPECT_EQ(d.windowTitle(), "Ouvrir application");
    EXPECT_EQ(elements(d.Liste_applications), QStringList({"Causse", "Vide"}));
    EXPECT_EQ(d.Label_annees->text(), "ANNEES");
    EXPECT_EQ(d.Button_completer_la_lste->text(), QStringLiteral("Compléter la liste ..."));
    EXPECT_FALSE(d.Bouton_ok->isEnabled());
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.endsWith("3, 4")) << m.shown[0].text.toStdString();
}

// Started by a user who may not read Orvel.ini, "Ouvrir" says so once,
// naming the file and the reason, instead of showing an empty list without
// a word; the file stays as it was.
TEST_F(DialogueFichiers, UnRegistreIllisibleEstDitSansToucherAuFichier) {
    const QString ini = s_.file("Orvel.ini");
    const QByteArray avant = testsupport::readAll(ini);
    // Lets another user enter the scratch folder, so that what fails is the reading of Orvel.ini
    // itself.
    ASSERT_EQ(::chmod(QFile::encodeName(s_.path()).constData(), 0755), 0);
    msg::Scripted m;
    int applications = -1;
    testsupport::commeAutreUtilisateur(ini, [&] {
        Tdialogue_fichiers d;
        applications = d.Liste_applications->count();
    });
    EXPECT_EQ(applications, 0);
    ASSERT_EQ(m.shown.size(), 1u) << m.texts().join(" | ").toStdString();
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    const QString t = m.shown[0].text;
    EXPECT_TRUE(t.startsWith("Le fichier " + ini + ", qui tient la liste des applications, ne peut pas être lu : "
                             "accès refusé")) << t.toStdString();
    EXPECT_TRUE(t.contains("La liste des applications reste vide, et le fichier n'est pas modifié.")) << t.toStdString();
    EXPECT_EQ(testsupport::readAll(ini), avant);
}

TEST_F(DialogueFichiers, ActivationReprendLApplicationOuverte) {
    struct Cas { int indice; int selection; QStringList annees; bool ok; };
    // Index 7 lies past the two rows listed (0 and 1) and selects nothing, just like -1.
    const Cas cas[] = {
        {-1, -1, {}, false},
        {0, 0, {"2023", "2024", "2026"}, true},
        {7, -1, {}, false},
    };
    for (const Cas& k : cas) {
        msg::Scripted m;
        indice_application_ouverte = k.indice;
        Tdialogue_fichiers d;
        d.FormActivate();
        EXPECT_EQ(d.Liste_applications->currentRow(), k.selection) << k.indice;
        EXPECT_EQ(elements(d.Liste_annees), k.annees) << k.indice;
        EXPECT_EQ(d.Bouton_ok->isEnabled(), k.ok) << k.indice;
        if (k.ok) {
            EXPECT_EQ(d.Liste_annees->currentItem()->text(), "2026") << "the newest year is selected";
        }
        EXPECT_TRUE(m.shown.empty());
    }
}

TEST_F(DialogueFichiers, ApplicationSansAnneeNeSOuvrePas) {
    msg::Scripted m;
    Tdialogue_fichiers d;
    d.Liste_applications->setCurrentRow(0);
    ASSERT_TRUE(d.Bouton_ok->isEnabled());
    d.Liste_applications->setCurrentRow(1);
    EXPECT_FALSE(d.Bouton_ok->isEnabled());
    EXPECT_TRUE(d.Liste_annees->count() == 0);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.startsWith("Ouverture impossible\n")) << m.shown[0].text.toStdString();
}

// OK hands the choice to the program and closes the dialog; the dialog
// opens nothing itself.
TEST_F(DialogueFichiers, OkDonneLeChoixAuProgramme) {
    msg::Scripted m;
    QStringList choix;
    Tdialogue_fichiers d;
    QObject::connect(&d, &Tdialogue_fichiers::annee_choisie,
                     [&](const QString& rep, const QString& titre, const QString& annee, int indice) {
                         // The four arguments go into one list, so the comparison below also fails
                         // if the signal comes twice or not at all.
                         choix << rep << titre << annee << QString::number(indice);
                         EXPECT_FALSE(d.isVisible()) << "hidden before the open runs";
                     });
    ouvre(d, 0, "2023");
    EXPECT_EQ(choix, QStringList({causse_, "Causse", "2023", "0"}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.windowTitle(), "Causse");
    EXPECT_TRUE(annee_ouverte.isEmpty() || annee_ouverte != "2023") << "nothing opened by the dialog";
    EXPECT_TRUE(m.shown.empty());
}

// While the current year's question is asked for a newly chosen application,
// the years of the one chosen before are neither shown nor openable.
TEST_F(DialogueFichiers, PendantLaQuestionLesAnneesPrecedentesSontRetirees) {
    // With 2026 gone from "Causse" and absent from "Vide", each of the two selections asks its
    // question.
    QDir(causse_ + "2026").removeRecursively();
    QDir().mkpath(s_.path() + "/vide/2019");
    // Looks at the dialog at the very moment a message is shown, a state that is over once the
    // selection returns.
    struct Temoin : msg::Service {
        Tdialogue_fichiers* d = nullptr;
        std::vector<std::pair<int, bool>> vus; // years shown, OK enabled
        msg::Answer show(const msg::Message&) override {
            vus.emplace_back(d->Liste_annees->count(), d->Bouton_ok->isEnabled());
            return msg::Answer::No;
        }
        std::optional<QString> askText(const msg::TextRequest&) override { return std::nullopt; }
    } temoin;
    msg::Service* avant = msg::install(&temoin);
    {
        Tdialogue_fichiers d;
        // Must be set before the first selection, as show() reads the dialog through this pointer.
        temoin.d = &d;
        d.Liste_applications->setCurrentRow(0);
        d.Liste_applications->setCurrentRow(1);
        EXPECT_EQ(elements(d.Liste_annees), QStringList({"2019"}));
        EXPECT_TRUE(d.Bouton_ok->isEnabled()) << "No keeps the listed years openable";
    }
    // Put back only after the inner block has destroyed the dialog, and before temoin goes out of
    // scope.
    msg::install(avant);
    ASSERT_EQ(temoin.vus.size(), 2u);
    // The second question belongs to "Vide": 2023 and 2024 of "Causse" are already gone from the
    // list and OK is off.
    EXPECT_EQ(temoin.vus[1], std::make_pair(0, false));
}
