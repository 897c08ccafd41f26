// The open of a year chosen in the open dialog, as the program wires it:
// the main window and the program are told, the maps of the year built.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/application.h"
#include "app/relie.h"
#include "core/d_fichie.h"
#include "core/f_princi.h"
#include "core/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

QByteArray crlf(const QStringList& lignes) { return (lignes.join("\r\n") + "\r\n").toLatin1(); }

// A program folder (the current folder, as at start) holding Orvel.ini and
// two applications: "Causse" with years 2023, 2024 (capture) and the
// clock's 2026, and "Vide" with no year.
class OuvertureAnnee : public ::testing::Test {
protected:
    void SetUp() override {
        horloge_.setDate(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
        ancien_ = QDir::currentPath();
        QDir::setCurrent(s_.path());
        repertoire_depart = s_.path();
        repertoire_programme = s_.path();
        indice_application_ouverte = -1;
        causse_ = s_.path() + "/causse/";
        for (const char* a : {"2023", "2024", "2026"}) QDir().mkpath(causse_ + a);
        QDir().mkpath(s_.path() + "/vide");
        configur("divide=60");
        s_.write("Orvel.ini", crlf({"[INITIALISATION]", "2=Vide," + s_.path() + "/vide/", "1=Causse," + causse_}));
        installe_application_orvel(&app_);
        QObject::connect(&app_, &ApplicationOrvel::annee_ouverte, [this] { annonces_.push_back(true); });
        QObject::connect(&app_, &ApplicationOrvel::annee_fermee, [this] { annonces_.push_back(false); });
    }
    void TearDown() override {
        installe_application_orvel(nullptr);
        QDir::setCurrent(ancien_);
        indice_application_ouverte = -1;
    }
    // The settings of "Causse"; a "divide" line replaces "divide=60", any other line is added.
    void configur(const QString& ligne) {
        const QString divide = ligne.startsWith("divide") ? ligne : QStringLiteral("divide=60");
        const QString autre = ligne.startsWith("divide") ? QString() : ligne;
        s_.write("causse/configur.ini",
                 crlf({"[Causse]", QStringLiteral("titre=Causse Méjean,Lozère"), "annee_saisie=2024",
                       "limite_x=600000", "limite_y=4880000", divide, "maxix=320", "maxiy=240", autre}));
    }
    // The dialog's choice opens the year, as "&Ouvrir ..." wires it.
    void branche(Tdialogue_fichiers& d, TFenetre_Principale& f) {
        QObject::connect(&d, &Tdialogue_fichiers::annee_choisie, &f,
                         [&f](const QString& r, const QString& t, const QString& a, int i) {
                             ouvre_annee_choisie(f, r, t, a, i);
                         });
    }
    // Selects an application and a year as the user would, then presses OK.
    void ouvre(Tdialogue_fichiers& d, int application, const QString& annee) {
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
    ApplicationOrvel app_;
    std::vector<bool> annonces_; // true: a year opened, false: none usable
};

} // namespace

// The capture year shows "Saisies"; any other year is read-only.
TEST_F(OuvertureAnnee, FenetrePrincipaleApresLOuverture) {
    struct Cas { const char* annee; bool saisies; };
    const Cas cas[] = {{"2024", true}, {"2023", false}, {"2026", false}};
    for (const Cas& k : cas) {
        msg::Scripted m;
        annonces_.clear();
        TFenetre_Principale f;
        relie_ouverture(f);
        Tdialogue_fichiers d(&f);
        branche(d, f);
        ouvre(d, 0, k.annee);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(f.Label_titre->text(), QStringLiteral("Divirer Oreded: Causse Méjean  - Année : ") + k.annee);
        EXPECT_EQ(!f.bouton_saisies->isHidden(), k.saisies) << k.annee;
        EXPECT_FALSE(f.bouton_requetes->isHidden());
        EXPECT_FALSE(f.bouton_si->isHidden());
        EXPECT_TRUE(f.menuitem_Export->isEnabled());
        // The backup to a removable disk is not built: its entry stays off.
        EXPECT_FALSE(f.menuitem_Sauvegarde_donnees->isEnabled());
        EXPECT_EQ(annonces_, std::vector<bool>({true}));
        EXPECT_EQ(annee_ouverte, k.annee);
        EXPECT_EQ(titre_application, "Causse");
        EXPECT_EQ(indice_application_ouverte, 0);
        EXPECT_TRUE(m.shown.empty());
    }
}

// A map frame without a divisor, or a zone that is not a number: the main
// window goes back to its state without an application.
TEST_F(OuvertureAnnee, OuvertureRateeRameneLaFenetreSansApplication) {
    struct Cas { const char* ligne; const char* message; };
    const Cas cas[] = {{"divide=0", "Ouverture impossible"},
                       {"fuseau_utm=3l", "'3l' n'est pas une valeur enti\u00e8re valide"}};
    for (const Cas& k : cas) {
        configur("divide=60");
        msg::Scripted m;
        TFenetre_Principale f;
        relie_ouverture(f);
        {
            Tdialogue_fichiers d(&f);
            branche(d, f);
            ouvre(d, 0, "2024");
            ASSERT_FALSE(f.bouton_saisies->isHidden());
        }
        configur(k.ligne);
        annonces_.clear();
        Tdialogue_fichiers d(&f);
        branche(d, f);
        ouvre(d, 0, "2024");
        EXPECT_TRUE(m.saw(QString::fromUtf8(k.message))) << k.ligne;
        EXPECT_EQ(f.Label_titre->text(), "Divirer Oreded: ");
        EXPECT_TRUE(f.bouton_requetes->isHidden());
        EXPECT_TRUE(f.bouton_saisies->isHidden());
        EXPECT_TRUE(f.bouton_si->isHidden());
        EXPECT_FALSE(f.menuitem_Export->isEnabled());
        EXPECT_FALSE(f.menuitem_Sauvegarde_donnees->isEnabled());
        EXPECT_EQ(annonces_, std::vector<bool>({false}));
    }
}

// While the year loads, the main window's gauge moves but nothing else
// runs: a timer or a posted call would meet the shared lists and settings
// half changed. They run once the load is over.
TEST_F(OuvertureAnnee, NiMinuterieNiEvenementPendantLeChargement) {
    msg::Scripted m;
    TFenetre_Principale f;
    relie_ouverture(f);
    f.show();
    int minuterie = 0, appel = 0;
    QTimer t;
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] { ++minuterie; });
    t.start();
    QMetaObject::invokeMethod(&f, [&] { ++appel; }, Qt::QueuedConnection);
    ouvre_annee_choisie(f, causse_, "Causse", "2024", 0);
    EXPECT_EQ(annonces_, std::vector<bool>({true}));
    EXPECT_EQ(minuterie, 0);
    EXPECT_EQ(appel, 0);
    QCoreApplication::processEvents();
    EXPECT_GT(minuterie, 0);
    EXPECT_EQ(appel, 1);
}
