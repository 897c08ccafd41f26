/*
 * Exercises the path from a registered application to an opened year: finding its folder in
 * Orvel.ini, listing, choosing or creating its year folders, reading configur.ini, then loading
 * one year into the map lists. The fixture builds a small program folder on disk, and the tests
 * write record files into it through the same encoders the records themselves provide. Results are
 * read back from three places: the return value, the files left on disk, and the shared variables
 * that opening fills. Because those variables outlive a test, several tests set them to a telling
 * value first, so that a reset or an untouched value can be seen. Messages are collected by a
 * scripted receiver created before the call under test, which also supplies the answers to
 * questions.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cstring>
#include <limits>

#include "core/u_coord.h"
#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/u_carte_generale.h"
#include "maps/u_couleurs.h"
#include "maps/u_habillage.h"
#include "maps/u_ouverture.h"
#include "maps/variables.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Given both to the fake clock in SetUp and to choisit_application as an argument, so the year
// tests give the same result whatever the real date is.
constexpr int kAnneeCourante = 2026;
const QString kTitre = QStringLiteral("Routes du Causse");

// Ends the last line with CRLF too, and writes one byte per character. Text passed here must
// therefore fit in Latin-1, as the accented letters of these tests do.
QByteArray crlf(const QStringList& lignes) { return (lignes.join("\r\n") + "\r\n").toLatin1(); }

// A road of sections eastwards, built as the capture writes them.
QByteArray sections_voie(const char* voie, int n, double largeur_fautive_en = -1, int indice_fautif = -1) {
    // With the default index of -1 no section matches, so each width is 6.5. Otherwise only the
    // section at indice_fautif gets the bad width and its neighbours stay good, which lets a test
    // see that a repair touched nothing else.
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        Tsection s = Tsection::nouvelle();
        s.voie.assign(voie);
        s.numero_feuille.assign("01");
        // Each section starts where the one before ends: for n = 3 the x ranges are 600000 to
        // 601000, 601000 to 602000 and 602000 to 603000. The pk values follow in the same way, 0
        // to 1, 1 to 2, 2 to 3.
        s.x_debut = 600000 + 1000 * i; s.x_fin = s.x_debut + 1000;
        s.y_debut = s.y_fin = 4870000;
        s.pk_debut = static_cast<float>(i); s.pk_fin = static_cast<float>(i + 1);
        s.longueur = 1; s.largeur = i == indice_fautif ? largeur_fautive_en : 6.5;
        s.pr = static_cast<std::int16_t>(i); s.fuseau_utm = 31;
        s.set_code(1, '2');
        const auto b = s.bytes();
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return out;
}

// Reads the width straight from the file bytes, so the check does not depend on the section
// decoder. Record 2, for instance, is read at 2 * kSize + 54. The copy goes through memcpy because
// that offset need not be aligned for a double. The file must hold at least indice + 1 records, as
// nothing here checks its length.
double largeur_lue(const QByteArray& fichier, int indice) {
    double v = 0;
    std::memcpy(&v, fichier.constData() + indice * Tsection::kSize + 54, sizeof v);
    return v;
}

// A program folder with its Orvel.ini and one registered application folder.
class Ouverture : public ::testing::Test {
protected:
    // Also called by hand inside a test loop, so it must bring the folder back to its starting
    // state: app/ is emptied before it is created again, and both ini files are rewritten. It
    // leaves no year folder and no frame keys; tests add what they need.
    void SetUp() override {
        horloge_.setDate(QDateTime(QDate(kAnneeCourante, 5, 4), QTime(9, 0)));
        repertoire_programme = s_.path() + "/";
        app_ = s_.path() + "/app/";
        QDir(app_).removeRecursively();
        QDir().mkpath(app_);
        s_.write("Orvel.ini", crlf({"[INITIALISATION]", "1=" + kTitre + "," + app_}));
        configur({});
    }

    QString ini_produit() const { return s_.file("Orvel.ini"); }
    QString configur_ini() const { return app_ + "configur.ini"; }
    // The application's section with the given extra lines, and a usable map frame.
    void configur(const QStringList& lignes, const QStringList& autres = {}) {
        // The order matters: lignes must come straight after these keys to fall in the
        // application's section, while autres brings its own section headers and so must come
        // last.
        QStringList l = {"[" + kTitre + "]", "titre=" + kTitre + ",Causse Méjean", "annee_saisie=2024"};
        l << lignes << autres;
        s_.write("app/configur.ini", crlf(l));
    }
    // mkpath creates missing parents and accepts a folder that is already there, so a nested name
    // such as 2024/LEVESGPS works and loops may ask for the same year again.
    void annee(const QString& a) const { QDir().mkpath(app_ + a); }

    clk::Fake horloge_;
    Scratch s_;
    QString app_;
};

} // namespace

// ---------------------------------------------------------------- years

TEST_F(Ouverture, SeulsLesDossiersDeQuatreChiffresApres1990SontDesAnnees) {
    // The names sit around the rule's edges: 1990 is the last year refused and 1991 the first
    // accepted, 0999 has four digits but is too early, and 201 and 20100 have the wrong length.
    for (const char* d : {"1990", "1991", "2008", "2010", "abcd", "20100", "201", "2010.bak", "0999"}) annee(d);
    s_.write("app/2012", "a plain file named like a year");
    // The order is checked as well as the content: other tests take the last entry as the most
    // recent year.
    EXPECT_EQ(liste_annees(app_), QStringList({"1991", "2008", "2010"}));
    EXPECT_TRUE(liste_annees(QString()).isEmpty()) << "an empty folder must not list the current folder";
}

TEST_F(Ouverture, LaPremiereEntreeDuFichierFournitLeDossier) {
    // Key "5" comes before key "2" in the file: file order decides.
    s_.write("Orvel.ini", crlf({"[INITIALISATION]", "5=Double,/premier/", "2=Double,/second/", "3=Autre,/autre/"}));
    EXPECT_EQ(repertoire_enregistre(ini_produit(), "Double"), "/premier/");
    EXPECT_EQ(repertoire_enregistre(ini_produit(), "Autre"), "/autre/");
    EXPECT_EQ(repertoire_enregistre(ini_produit(), "Absente"), QString());
}

TEST(EntreeRegistre, TitresEtDossiersInutilisablesRefuses) {
    struct Cas { const char* titre; const char* dossier; bool attendu; };
    // The title also serves as a section name in configur.ini, written between square brackets on
    // one line. A bracket or a line break inside it would spoil that header, hence the refusals.
    const Cas cas[] = {
        {"Routes", "/data/routes/", true},
        {"", "/data/routes/", false},
        {"   ", "/data/routes/", false},
        {"Routes", "", false},
        {"Rou]tes", "/data/", false},
        {"[Routes", "/data/", false},
        {"Rou\ntes", "/data/", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(entree_utilisable(QString::fromUtf8(c.titre), QString::fromUtf8(c.dossier)), c.attendu) << c.titre;
}

TEST_F(Ouverture, AucuneAnneeDonneOuvertureImpossible) {
    msg::Scripted m;
    const ChoixApplication c = choisit_application(ini_produit(), kTitre, kAnneeCourante);
    EXPECT_FALSE(c.ouvrable);
    EXPECT_TRUE(c.annees.isEmpty());
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "Ouverture impossible\nLe dossier " + QDir::toNativeSeparators(app_) +
                                   " ne contient aucun dossier d'année (nommé par l'année, après 1990).");
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    // Same call with the folder gone altogether: the reason changes from "no year folder" to "not
    // found". The receiver keeps the earlier message, so the new one is at index 1.
    QDir(app_).removeRecursively();
    choisit_application(ini_produit(), kTitre, kAnneeCourante);
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[1].text, "Ouverture impossible\nLe dossier " + QDir::toNativeSeparators(app_) + " est introuvable.");
}

TEST_F(Ouverture, EntreeSansDossierNeListePasLeDossierCourant) {
    // The program's own folder holds year-like folders; an entry with no
    // folder must not pick them up.
    annee("2020");
    // The current folder belongs to the whole process, so it is put back right after the call,
    // before any check, and later tests do not inherit it.
    const QString ancien = QDir::currentPath();
    QDir::setCurrent(app_);
    s_.write("Orvel.ini", crlf({"[INITIALISATION]", "1=Vide,"}));
    msg::Scripted m;
    const ChoixApplication c = choisit_application(ini_produit(), "Vide", kAnneeCourante);
    QDir::setCurrent(ancien);
    EXPECT_FALSE(c.ouvrable);
    EXPECT_TRUE(c.annees.isEmpty());
    EXPECT_TRUE(m.saw("Ouverture impossible\nL'inscription de l'application dans Orvel.ini ne donne pas de dossier"));
}

TEST_F(Ouverture, AnneeCouranteListeeSansQuestion) {
    annee("2024");
    annee(QString::number(kAnneeCourante));
    msg::Scripted m;
    const ChoixApplication c = choisit_application(ini_produit(), kTitre, kAnneeCourante);
    // With the current year's folder present there is nothing to offer, so the application can be
    // opened and no message appears.
    EXPECT_TRUE(c.ouvrable);
    EXPECT_EQ(c.repertoire, app_);
    EXPECT_EQ(c.annees.last(), QString::number(kAnneeCourante));
    EXPECT_TRUE(m.shown.empty());
}

// 2008 and 2010 but not the current year: Yes creates it from 2010's
// ordinary files and moves the capture year; No leaves everything.
TEST_F(Ouverture, OffreDeCreerLAnneeCourante) {
    struct Cas { msg::Answer reponse; bool creee; const char* annee_saisie; const char* plus_recente; };
    const Cas cas[] = {
        {msg::Answer::Yes, true, "2026", "2026"},
        {msg::Answer::No, false, "2024", "2010"},
    };
    for (const Cas& k : cas) {
        // The Yes case leaves a 2026 folder and a changed annee_saisie behind. Without this fresh
        // start the No case would find the current year already there and no question would be
        // asked.
        SetUp();
        annee("2008");
        annee("2010");
        // Differs from the 2010 file on purpose, so a copy taken from the wrong year would show in
        // the comparison below.
        s_.write("app/2008/sections.dat", "old year");
        s_.write("app/2010/sections.dat", sections_voie("D12", 3));
        s_.write("app/2010/fichvoie.dat", "D12\r\n");
        s_.write("app/2010/levesGPS/D12_01.gps", "trace");
        s_.write("app/2010/sous/dedans.txt", "nested");

        msg::Scripted m;
        m.answer(k.reponse);
        const ChoixApplication c = choisit_application(ini_produit(), kTitre, kAnneeCourante);
        ASSERT_FALSE(m.shown.empty());
        EXPECT_EQ(m.shown[0].text, QStringLiteral("Pas de repertoire pour cette année\nVoulez vous le créer ?"));
        EXPECT_EQ(m.shown[0].buttons, msg::Buttons::YesNo);
        // Declining does not block the opening: the older years remain available, and 2010 stays
        // the most recent.
        EXPECT_TRUE(c.ouvrable);
        EXPECT_EQ(c.annees.last(), k.plus_recente);
        EXPECT_EQ(ini::readString(configur_ini(), kTitre, "annee_saisie", ""), k.annee_saisie);

        const QString nouveau = app_ + "2026/";
        EXPECT_EQ(QFileInfo(nouveau).isDir(), k.creee);
        if (k.creee) {
            EXPECT_EQ(testsupport::readAll(nouveau + "sections.dat"), sections_voie("D12", 3));
            EXPECT_EQ(testsupport::readAll(nouveau + "fichvoie.dat"), "D12\r\n");
            // Hidden entries are asked for too, so a leftover of any kind in the new folder fails
            // the comparison, not only the levesGPS and sous folders.
            EXPECT_EQ(QDir(nouveau).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList({"fichvoie.dat", "sections.dat"}))
                << "sub-folders are not copied";
            EXPECT_EQ(c.annees, QStringList({"2008", "2010", "2026"}));
        }
    }
}

TEST_F(Ouverture, CreationImpossibleNeTouchePasLAnneeDeSaisie) {
    annee("2010");
    // A plain file holds the name of the new folder.
    s_.write("app/2026", "in the way");
    msg::Scripted m;
    m.answer(msg::Answer::Yes);
    const ChoixApplication c = choisit_application(ini_produit(), kTitre, kAnneeCourante);
    EXPECT_FALSE(c.ouvrable);
    // The first message is the offer to create the year, answered Yes; the second reports the
    // failure. The capture year must still be 2024, since moving it to a folder that does not
    // exist would leave the settings pointing at nothing.
    ASSERT_EQ(m.shown.size(), 2u);
    EXPECT_EQ(m.shown[1].text, QStringLiteral("Création sous_répertoire: 2026 impossible dans : ") + app_);
    EXPECT_EQ(ini::readString(configur_ini(), kTitre, "annee_saisie", ""), "2024");
}

// ---------------------------------------------------------------- settings

TEST(EntierDecimal, CommeLesReglagesLeLisent) {
    struct Cas { const char* texte; std::int32_t attendu; };
    // Leading spaces and one sign are accepted and reading stops at the first character that is
    // not a digit, so "12abc" gives 12. Text without a leading number gives 0, and values beyond
    // 32 bits are held at the nearest limit instead of wrapping.
    const Cas cas[] = {
        {"", 0}, {"640", 640}, {"  42", 42}, {"-17", -17}, {"+8", 8}, {"12abc", 12}, {"abc", 0}, {"-", 0},
        {"4870000", 4870000},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Cas& c : cas) EXPECT_EQ(entier_decimal(c.texte), c.attendu) << c.texte;
}

TEST_F(Ouverture, InitialiseRemplitLesVariablesPartagees) {
    configur({"annee_saisie=2024xyz", "limite_x= 600000", "limite_y=4880000", "divide=50", "maxix=640",
              "maxiy=40000", "fuseau_utm=31", "hemisphere_sud=1", QStringLiteral("Département=Q7")},
             {"[COULEURS]", "2=5,6,7,8,9,10", "[COULEURS_2009]", "3=11,12,1,2,3,4,5,6,7,8"});
    repertoire_application = app_;
    // These two values are set to be recognised afterwards: the palette entry must turn up in
    // palette_sauvee, and the width must go from 7 back to 3.
    palette[4] = 0x123456;
    largeur_base = 7;
    QString titre;
    msg::Scripted m;
    ASSERT_TRUE(initialise(kTitre, &titre));
    EXPECT_EQ(titre, kTitre);
    EXPECT_EQ(section_application, kTitre);
    EXPECT_EQ(annee_saisie, "2024");
    EXPECT_EQ(limite_x, 600000);
    EXPECT_EQ(limite_y, 4880000);
    EXPECT_EQ(divide, 50);
    // configur.ini holds half the map size. Here 640 is read as it stands; ouvre_annee later turns
    // it into 1280. The 40000 given for maxiy is held at 0x7FFF, that is 32767.
    EXPECT_EQ(maxix, 640) << "still halved until the open doubles it";
    EXPECT_EQ(maxiy, 0x7FFF) << "a half that would not double into 16 bits is held";
    EXPECT_EQ(coord_utm.fuseau, 31);
    EXPECT_TRUE(hemisphere_sud);
    // The line "2=5,6,7,8,9,10" gives six values, which land in classes 0 to 5 of row 2: the first
    // is 5 and the last is 10.
    EXPECT_EQ(table_couleurs_classes.couleur[2][0], 5);
    EXPECT_EQ(table_couleurs_classes.couleur[2][5], 10);
    EXPECT_EQ(table_couleurs_classes.couleur[2][6], 7) << "classes past six keep their preset";
    EXPECT_EQ(table_couleurs_classes.couleur[3][1], 12);
    EXPECT_EQ(table_couleurs_classes.epaisseur[3][9], 3);
    EXPECT_EQ(palette_sauvee[4], 0x123456u);
    EXPECT_FLOAT_EQ(largeur_base, 3.0f);
    EXPECT_FALSE(libelles_classes[10][1].isEmpty());
    // Neither this key nor the font below was in the file written above: initialise adds the
    // missing defaults to configur.ini itself.
    EXPECT_EQ(ini::readString(configur_ini(), kTitre, "plus_petit_zoom", ""), "10");
    EXPECT_EQ(ini::readString(configur_ini(), "habillage voie", "fonte", ""), "Arial,-1,1,0,0,0,16711680");
    EXPECT_TRUE(m.shown.empty());
    // The palettes are shared by the whole test program, so the marked entry must not stay for the
    // tests that follow.
    palette = kPaletteInitiale;
    palette_sauvee = kPaletteInitiale;
}

TEST_F(Ouverture, DefautsEtClesDejaPresentes) {
    configur({"plus_petit_zoom=7"}, {"[habillage voie]", "fonte=Courier,-2,1,0,0,0,255"});
    repertoire_application = app_;
    msg::Scripted m;
    ASSERT_TRUE(initialise(kTitre));
    // Values used when the keys are absent. A limit of 0 does not make initialise fail; it is
    // ouvre_annee that refuses a frame with a zero in it.
    EXPECT_EQ(coord_utm.fuseau, 20);
    EXPECT_FALSE(hemisphere_sud);
    EXPECT_EQ(limite_x, 0);
    // A key already present keeps its value: defaults only fill gaps and do not overwrite the
    // user's settings.
    EXPECT_EQ(ini::readString(configur_ini(), kTitre, "plus_petit_zoom", ""), "7");
    EXPECT_EQ(ini::readString(configur_ini(), "habillage voie", "fonte", ""), "Courier,-2,1,0,0,0,255");
}

TEST_F(Ouverture, ZoneOuHemisphereIlliblesArretentLaLecture) {
    struct Cas { const char* fuseau; const char* sud; const char* cite; bool sud_lu; };
    // The first value ends in the letter l, not the digit 1. Unlike the other whole numbers, which
    // accept trailing text, the zone must be readable in full, and an empty value is refused as
    // well.
    const Cas cas[] = {
        {"3l", "0", "'3l'", false},
        {"31", "oui", "'oui'", false},
        {"", "0", "''", false},
    };
    for (const Cas& k : cas) {
        configur({"limite_x=1234", QString("fuseau_utm=") + k.fuseau, QString("hemisphere_sud=") + k.sud});
        repertoire_application = app_;
        // Starts as true because the first and third cases carry hemisphere_sud=0: had the reading
        // gone on past the bad zone, the variable would have become false.
        hemisphere_sud = true;
        msg::Scripted m;
        EXPECT_FALSE(initialise(kTitre)) << k.fuseau << "/" << k.sud;
        EXPECT_EQ(limite_x, 1234) << "keys before the bad one are read";
        EXPECT_TRUE(hemisphere_sud) << "the hemisphere is not read past a bad zone or is itself bad";
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_TRUE(m.shown[0].text.startsWith(k.cite)) << m.shown[0].text.toStdString();
    }
}

// ---------------------------------------------------------------- open

// The message says what is missing: the file, the application's section
// (named), or the keys of the frame.
TEST_F(Ouverture, CadreManquantDonneOuvertureImpossible) {
    struct Cas { const char* lx; const char* ly; const char* div; const char* configur; QString raison; };
    const QString fichier = QDir::toNativeSeparators(app_ + "configur.ini");
    // In the last text column, an empty string keeps the generated configur.ini, "-" deletes it,
    // and anything else replaces the whole file. The third case lacks two keys, so the message
    // names both and takes the plural.
    const Cas cas[] = {
        {"0", "4880000", "50", "", "Dans la section [" + kTitre + "] de " + fichier + ", limite_x manque ou vaut 0."},
        {"600000", "", "50", "", "Dans la section [" + kTitre + "] de " + fichier + ", limite_y manque ou vaut 0."},
        {"0", "4880000", "0", "",
         "Dans la section [" + kTitre + "] de " + fichier + ", limite_x, divide manquent ou valent 0."},
        {"600000", "4880000", "50", "[Autre application]\r\nlimite_x=600000\r\n",
         "La section [" + kTitre + "] de l'application est absente de " + fichier + "."},
        {"600000", "4880000", "50", "-", "Le fichier " + fichier + " est introuvable."},
    };
    for (const Cas& k : cas) {
        annee("2024");
        configur({QString("limite_x=") + k.lx, QString("limite_y=") + k.ly, QString("divide=") + k.div, "maxix=640",
                  "maxiy=480"});
        if (QByteArray(k.configur) == "-") QFile::remove(configur_ini());
        else if (*k.configur) s_.write("app/configur.ini", k.configur);
        // The width of 250 is one that a successful first open would set to 0. Finding it intact
        // afterwards shows that a refused opening stops before the repair.
        s_.write("app/2024/sections.dat", sections_voie("D1", 2, 250, 1));
        // Empties what an earlier opening may have left, so that a filled list afterwards can only
        // come from this call.
        liste_noeuds_sections.clear();
        msg::Scripted m;
        EXPECT_EQ(ouvre_annee(app_, kTitre, "2024", 0), ResultatOuverture::CadreManquant) << k.raison.toStdString();
        const bool dessine = !liste_noeuds_sections.empty(); // nothing built to draw
        ASSERT_EQ(m.shown.size(), 1u);
        EXPECT_EQ(m.shown[0].text, "Ouverture impossible\n" + k.raison);
        EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
        EXPECT_FALSE(dessine);
        // "absent" is the fallback given to the read, so getting it back means the key was not
        // written: the single repair is still to come for the next open that succeeds.
        EXPECT_EQ(ini::readString(configur_ini(), "LARGEURS", "VERIFICATION", "absent"), "absent");
        EXPECT_EQ(largeur_lue(testsupport::readAll(app_ + "2024/sections.dat"), 1), 250.0) << "no repair";
    }
}

TEST_F(Ouverture, OuvertureRemplitLEtatEtLesListes) {
    annee("2024");
    configur({"limite_x=600000", "limite_y=4880000", "divide=60", "maxix=640", "maxiy=480"});
    s_.write("app/2024/sections.dat", sections_voie("D1", 4));
    // Any value other than -1 would do: the check below needs to see the opening reset it.
    mode_requete = 2;
    std::vector<std::int64_t> jauge;
    msg::Scripted m;
    QString titre;
    ASSERT_EQ(ouvre_annee(app_, kTitre, "2024", 3, [&](std::int64_t p, std::int64_t) { jauge.push_back(p); }, &titre),
              ResultatOuverture::Ouverte);
    EXPECT_TRUE(m.shown.empty());
    EXPECT_EQ(titre, kTitre);
    EXPECT_EQ(mode_requete, -1);
    EXPECT_EQ(indice_application_ouverte, 3);
    EXPECT_EQ(repertoire_application, app_);
    EXPECT_EQ(annee_ouverte, "2024");
    EXPECT_EQ(titre_application, kTitre);
    EXPECT_EQ(annee_saisie, "2024");
    // Twice the values in configur.ini: 640 becomes 1280 and 480 becomes 960. The centre of the
    // view, 640 and 480, is half of these doubled sizes.
    EXPECT_EQ(maxix, 1280);
    EXPECT_EQ(maxiy, 960);
    // The zoom map's view of the opened year: the zoom of its frame, centred
    // on the middle of the general map.
    const VueOuverture vue = vue_ouverture();
    EXPECT_DOUBLE_EQ(vue.zoom, 20.0);
    EXPECT_EQ(vue.centre_x, 640);
    EXPECT_EQ(vue.centre_y, 480);
    EXPECT_FALSE(jauge.empty());
    // Neither this folder nor h_voie.dat was created by the test; both appear during the opening.
    EXPECT_TRUE(QFileInfo(app_ + "2024/levesGPS").isDir());
    EXPECT_EQ(liste_noeuds_sections.size(), 4u);
    EXPECT_TRUE(QFileInfo::exists(app_ + "2024/h_voie.dat")) << "the label loader ran";
}

TEST_F(Ouverture, DossierLevesGpsExistantEnMajusculesGarde) {
    annee("2024");
    annee("2024/LEVESGPS");
    configur({"limite_x=600000", "limite_y=4880000", "divide=60", "maxix=640", "maxiy=480"});
    msg::Scripted m;
    ASSERT_EQ(ouvre_annee(app_, kTitre, "2024", 0), ResultatOuverture::Ouverte);
    // Name filters in QDir ignore case by default, so this lists the folder under any spelling.
    // Exactly one result, still in capitals, shows that no second folder was made beside it where
    // the file system tells case apart.
    EXPECT_EQ(QDir(app_ + "2024").entryList({"levesgps"}, QDir::Dirs), QStringList({"LEVESGPS"}));
}

// The width repair runs on the first open only, on the year opened then.
TEST_F(Ouverture, ReparationDesLargeursUneSeuleFois) {
    annee("2023");
    annee("2024");
    configur({"limite_x=600000", "limite_y=4880000", "divide=60", "maxix=640", "maxiy=480"});
    // A negative width in one year and an oversized one in the other: both are bad, but only the
    // year opened first is repaired.
    s_.write("app/2023/sections.dat", sections_voie("D1", 3, -4, 0));
    s_.write("app/2024/sections.dat", sections_voie("D1", 3, 250, 2));
    msg::Scripted m;

    ASSERT_EQ(ouvre_annee(app_, kTitre, "2024", 0), ResultatOuverture::Ouverte);
    EXPECT_EQ(ini::readString(configur_ini(), "LARGEURS", "VERIFICATION", ""), "Oui");
    const QByteArray repare = testsupport::readAll(app_ + "2024/sections.dat");
    EXPECT_EQ(largeur_lue(repare, 2), 0.0);
    EXPECT_EQ(largeur_lue(repare, 1), 6.5);
    EXPECT_EQ(largeur_lue(testsupport::readAll(app_ + "2023/sections.dat"), 0), -4.0) << "other years untouched";

    // A bad width appearing afterwards is left alone by later opens.
    s_.write("app/2024/sections.dat", sections_voie("D1", 3, 300, 1));
    ASSERT_EQ(ouvre_annee(app_, kTitre, "2024", 0), ResultatOuverture::Ouverte);
    EXPECT_EQ(largeur_lue(testsupport::readAll(app_ + "2024/sections.dat"), 1), 300.0);
    // 2023 has not been opened until now, yet its width stays at -4: the mark in configur.ini
    // covers the whole application, not each year.
    ASSERT_EQ(ouvre_annee(app_, kTitre, "2023", 0), ResultatOuverture::Ouverte);
    EXPECT_EQ(largeur_lue(testsupport::readAll(app_ + "2023/sections.dat"), 0), -4.0);
}

TEST_F(Ouverture, VerificationAutreQueNonNeReparePas) {
    struct Cas { const char* valeur; bool repare; };
    // Only the exact text "Non" asks for the repair. A key present with an empty value does not,
    // unlike a key that is missing altogether, for which the first open does repair.
    const Cas cas[] = {{"Non", true}, {"non", false}, {"Oui", false}, {"", false}};
    for (const Cas& k : cas) {
        annee("2024");
        configur({"limite_x=600000", "limite_y=4880000", "divide=60", "maxix=640", "maxiy=480"},
                 {"[LARGEURS]", QString("VERIFICATION=") + k.valeur});
        // Written again for each case, since the first one changes the width on disk and would
        // otherwise hide what the next ones do.
        s_.write("app/2024/sections.dat", sections_voie("D1", 2, 250, 0));
        msg::Scripted m;
        ASSERT_EQ(ouvre_annee(app_, kTitre, "2024", 0), ResultatOuverture::Ouverte);
        EXPECT_EQ(largeur_lue(testsupport::readAll(app_ + "2024/sections.dat"), 0), k.repare ? 0.0 : 250.0)
            << k.valeur;
    }
}

namespace {

// The shown map lists, in short.
std::string listes_affichees() {
    // One line of text lets two states be compared with a single equality and read easily on
    // failure. It holds counts and road names only, which is why the test below also compares
    // drawings.
    std::string t = "couches " + std::to_string(liste_noeuds_segments[1].size()) + "/" +
                    std::to_string(liste_noeuds_segments[2].size()) + ", sections " +
                    std::to_string(liste_noeuds_sections.size()) + ", voies";
    for (const auto& v : liste_noeuds_voies) t += " " + v.nom_voie;
    t += ", postes " + std::to_string(liste_noeuds_pr.size()) + ", textes " +
         std::to_string(liste_noeuds_textes[2].size()) + "/" + std::to_string(liste_noeuds_textes[3].size());
    return t;
}

QByteArray segments(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        // Segment i runs from x = 600000 + 100 * i to 100 further east and climbs 500 in y, so the
        // segments do not overlap and each one adds to the drawing.
        const Tsegment_ign s{600000 + 100 * i, 4870000, 600100 + 100 * i, 4870500, 0};
        std::uint8_t b[Tsegment_ign::kSize];
        s.encode(b);
        out.append(reinterpret_cast<const char*>(b), sizeof b);
    }
    return out;
}

QByteArray etiquettes(int n) {
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        Thabillage h;
        h.x = 600000 + 500 * i;
        h.y = 4875000;
        h.texte.assign("Lieu");
        const auto b = h.bytes();
        out.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return out;
}

// Records the shown lists whenever a message shows.
class MessagesEtListes : public msg::Scripted {
public:
    msg::Answer show(const msg::Message& m) override {
        // Taken before the base class answers, so the snapshot shows the lists exactly as they
        // stood when the message came up.
        listes.push_back(listes_affichees());
        return msg::Scripted::show(m);
    }
    std::vector<std::string> listes;
};

} // namespace

// Another year opens in one step: whatever runs while it loads (the gauge
// here) finds the year before whole, and draws it as it was; the warning
// about the new year's file comes once the new year is in place.
TEST_F(Ouverture, LesListesDeLAnneeChangentDUnSeulPas) {
    annee("2023");
    annee("2024");
    // The sizes are doubled on opening, so 320 by 240 gives a 640 by 480 map, the size of the
    // image drawn below.
    configur({"limite_x=600000", "limite_y=4880000", "divide=20", "maxix=320", "maxiy=240"});
    s_.write("app/2023/sections.dat", sections_voie("D1", 3));
    s_.write("app/2023/cart_ign.kvt", segments(4));
    s_.write("app/2023/h_voie.dat", etiquettes(2));
    // The seven extra bytes do not make up a record. The five whole sections must still load, and
    // the warning must mention the 7 bytes left over.
    s_.write("app/2024/sections.dat", sections_voie("D2", 5) + QByteArray(7, '\0'));
    s_.write("app/2024/fron_ign.kvt", segments(1));
    s_.write("app/2024/h_commun.dat", etiquettes(3));
    MessagesEtListes m;
    ASSERT_EQ(ouvre_annee(app_, kTitre, "2023", 0), ResultatOuverture::Ouverte);
    ASSERT_TRUE(m.shown.empty());
    const std::string annee_2023 = listes_affichees();
    QImage dessin_2023(640, 480, QImage::Format_RGB32);
    DESSIN_TOTAL_CARTE(dessin_2023);

    std::vector<std::string> pendant;
    int dessins_differents = 0;
    ASSERT_EQ(ouvre_annee(app_, kTitre, "2024", 0,
                          [&](std::int64_t, std::int64_t) {
                              // Runs in the middle of the loading. The text catches a list that
                              // has changed its count or road names, and the drawing catches
                              // changes the counts cannot show.
                              pendant.push_back(listes_affichees());
                              QImage dessin(dessin_2023.size(), QImage::Format_RGB32);
                              DESSIN_TOTAL_CARTE(dessin);
                              dessins_differents += dessin != dessin_2023;
                          }),
              ResultatOuverture::Ouverte);
    const std::string annee_2024 = listes_affichees();
    // Each figure comes from one file written above: one segment from fron_ign.kvt, five sections
    // on road D2, and three labels from h_commun.dat.
    EXPECT_EQ(annee_2024, "couches 1/0, sections 5, voies D2, postes 5, textes 3/0");
    // Guards the comparison that follows: if both years gave the same text, finding the old one
    // during the loading would prove nothing. The next check does the same for a gauge that was
    // not called.
    EXPECT_NE(annee_2024, annee_2023);
    ASSERT_FALSE(pendant.empty());
    for (const std::string& p : pendant) EXPECT_EQ(p, annee_2023);
    EXPECT_EQ(dessins_differents, 0);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.contains("7 octets")) << m.shown[0].text.toStdString();
    // The only snapshot already shows 2024, so the warning came after the switch and not while the
    // old year was still displayed.
    EXPECT_EQ(m.listes, std::vector<std::string>{annee_2024});
}
