// The MapInfo export: small years built in code, the files read back with
// GDAL (ogr2ogr to GeoJSON, read with QJsonDocument) and positions checked
// against GeographicLib's GeoConvert; one attribute row byte for byte and
// the workspace against golden texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include "core/u_coord.h"
#include "core/u_fonpro.h"
#include "core/u_libelles.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/variables.h"
#include "outputs/u_expmif.h"
#include "platform/ini.h"
#include "platform/lanceur.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

struct Rec {
    std::string voie;
    std::int32_t x1, y1, x2, y2;
    float pk_debut;
    double longueur;
    std::int16_t pr, abscisse;
    std::uint8_t sens, point_pr;
    std::string codes; // characters 1..10
};

Tsection section(const Rec& r) {
    Tsection s = Tsection::nouvelle();
    s.voie.assign(r.voie);
    s.x_debut = r.x1;
    s.y_debut = r.y1;
    s.x_fin = r.x2;
    s.y_fin = r.y2;
    s.z_debut = 120;
    s.z_fin = 125;
    s.pk_debut = r.pk_debut;
    s.pk_fin = r.pk_debut + static_cast<float>(r.longueur);
    s.longueur = r.longueur;
    s.largeur = 6.5;
    s.pr = r.pr;
    s.abscisse_pr = r.abscisse;
    s.sens = r.sens;
    s.point_pr = r.point_pr;
    // Codes are numbered from 1 while the string is indexed from 0. Positions past the end of the
    // string get '0', the code without a label here, so a record given as "1" has code 1 set and
    // codes 2 to 30 at '0'.
    for (int k = 1; k <= 30; ++k) s.set_code(k, k <= static_cast<int>(r.codes.size()) ? r.codes[k - 1] : '0');
    return s;
}

// A year of the given records; the section nodes follow the file order
// unless told otherwise.
struct Annee {
    Scratch dir;
    // The export takes its input from global variables, so the constructor sets the globals and
    // writes the file they refer to. Building a second Annee replaces the settings of the first;
    // keep one alive at a time. The defaults are zone 31, northern hemisphere.
    explicit Annee(const std::vector<Rec>& recs, std::int32_t fuseau = 31, bool sud = false) {
        QDir(dir.path()).mkpath("2024");
        repertoire_application = dir.path() + "/";
        repertoire_programme = dir.path() + "/";
        annee_ouverte = "2024";
        fuseau_application = fuseau;
        coord_utm.fuseau = 5; // a GPS fix elsewhere must not move the export
        hemisphere_sud = sud;
        // World position of the map frame's origin. Map x grows eastwards from limite_x and map y
        // grows southwards from limite_y, which is what the border segment test relies on.
        limite_x = 500000;
        limite_y = 5000000;
        QByteArray out;
        liste_noeuds_sections.clear();
        for (size_t i = 0; i < recs.size(); ++i) {
            Tsection::Bytes b = section(recs[i]).bytes();
            // Records are appended back to back at exactly kSize bytes, so record i starts at i *
            // kSize in sections.dat.
            out.append(reinterpret_cast<const char*>(b.data()), Tsection::kSize);
            Tnoeud_section n;
            // Record numbers count from 0 and match the position in the file. The fault test
            // overwrites this number to point past the end.
            n.numero_enregistrement = static_cast<std::int32_t>(i);
            liste_noeuds_sections.push_back(n);
        }
        dir.write("2024/sections.dat", out);
        // Two border segments in map coordinates, the second starting where the first ends. They
        // account for the two features expected in Frontieres.mif.
        liste_noeuds_segments[1] = {{0, 0, 1000, 2000, 0}, {1000, 2000, 3000, 2500, 0}};
        // Names and labels are global and survive from one test to the next, so they are cleared
        // before the few used here are set.
        for (auto& n : noms_caracteristiques) n.clear();
        for (auto& l : libelles_classes) l.fill(QString());
        // Some names carry trailing blanks on purpose: the column name built from them must not
        // end in underscores.
        noms_caracteristiques[0] = QString::fromUtf8("Situation                 ");
        noms_caracteristiques[1] = QString::fromUtf8("Dégradation (surface)     ");
        noms_caracteristiques[2] = QString::fromUtf8("Fissures");
        // The first index is the characteristic, counted from 0, and the second is the code digit.
        // Entry 0 stays empty, so code '0' exports as an empty string.
        libelles_classes[0][1] = "Voie lente";
        libelles_classes[0][2] = "Voie rapide";
        // The label contains quotes to check that they survive the quoted text fields of the
        // attribute file.
        libelles_classes[1][1] = QString::fromUtf8("Faible \"1\"");
        libelles_classes[1][2] = QString::fromUtf8("Forte é");
        libelles_classes[2][3] = "Longues";
        fonctions_procedures = std::make_shared<t_fonctions_procedures>();
    }
    QString mapinfo(const QString& nom) const { return dir.path() + "/2024/mapinfo/" + nom; }
};

// Returns an empty path when the tool is not found. The expectation has already failed the test by
// then, and the callers return an empty result instead of starting a process without a program.
QString outil(const QString& nom) {
    const QString chemin = QStandardPaths::findExecutable(nom);
    // The export is checked with the real reader: a missing tool fails the test.
    EXPECT_FALSE(chemin.isEmpty()) << nom.toStdString() << " missing: run scripts/setup (gdal-bin, geographiclib-tools)";
    return chemin;
}

// The features of a MIF file as GDAL reads them.
QJsonArray lit_par_gdal(const QString& mif) {
    // On any failure the result is an empty array, but an expectation has failed as well. That
    // matters for the test that expects no features: an unreadable file cannot pass for an empty
    // table.
    const QString ogr2ogr = outil("ogr2ogr");
    if (ogr2ogr.isEmpty()) return {};
    QProcess p;
    // /vsistdout/ makes GDAL write to standard output, so the GeoJSON is parsed straight from the
    // process without a temporary file.
    p.start(ogr2ogr, {"-f", "GeoJSON", "/vsistdout/", mif});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(p.readAllStandardOutput(), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << e.errorString().toStdString();
    return d.object().value("features").toArray();
}

// ogrinfo's summary of a MIF file, read-only.
QString ogrinfo(const QString& mif) {
    // Used beside the GeoJSON reading because the summary also shows the declared column types and
    // widths, which GeoJSON does not carry.
    const QString programme = outil("ogrinfo");
    if (programme.isEmpty()) return {};
    QProcess p;
    p.start(programme, {"-ro", "-al", "-so", mif});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Latitude and longitude of a UTM position by GeoConvert.
std::pair<double, double> geoconvert(int zone, bool sud, double est, double nord) {
    // The northing is passed as a positive number with the hemisphere as a letter, for example
    // "31n 448251.000 5411932.000". Callers with a negative stored northing must take its absolute
    // value first.
    const QString programme = outil("GeoConvert");
    if (programme.isEmpty()) return {0, 0};
    QProcess p;
    p.start(programme, {"-g", "-p", "9"});
    p.write(QString("%1%2 %3 %4\n").arg(zone).arg(sud ? "s" : "n").arg(est, 0, 'f', 3).arg(nord, 0, 'f', 3).toLatin1());
    // Closing the input tells GeoConvert that no more positions follow. Without it the tool would
    // go on waiting for input and waitForFinished would time out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(30000));
    const QStringList t = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    EXPECT_EQ(t.size(), 2);
    if (t.size() != 2) return {0, 0};
    return {t[0].toDouble(), t[1].toDouble()};
}

// Splits on the line feed alone, so each line keeps its carriage return and the tests can check
// the CRLF endings. The empty piece after the final line feed is dropped, so the size is the
// number of lines.
std::vector<QByteArray> lignes(const QByteArray& contenu) {
    std::vector<QByteArray> l;
    for (const QByteArray& x : contenu.split('\n')) l.push_back(x);
    if (!l.empty() && l.back().isEmpty()) l.pop_back();
    return l;
}

// The Annee parameter is unnamed because the export reads the globals; it only makes callers build
// a year first. The fallback answer No declines the offer to launch the GIS program.
bool exporte(Annee&, msg::Scripted& boites) {
    boites.setFallback(msg::Answer::No);
    Tobj_exporte_midmif e;
    return e.exporte_midmif();
}

// Two stretches of the same road with sens 1 and 0, then three PR points on two roads. The road
// name holds an accent and a quote, to exercise encoding and quoting together.
const std::vector<Rec> kAnneeMixte = {
    {"R\xE9\"a", 510000, 5010000, 510040, 5010050, 1.2f, 0.0625, 3, 30, 1, 0, "1200000003"},
    {"R\xE9\"a", 510040, 5010050, 510100, 5010080, 1.2f, 0.0625, 3, 30, 0, 0, "2100000000"},
    {"D7", 511000, 5011000, 511000, 5011000, 1.2f, 0.0, 1, 0, 0, 1, "1000000000"},
    {"D7", 512000, 5012000, 512000, 5012000, 2.05f, 0.0, 2, 0, 0, 1, "1000000000"},
    {"D8", 513000, 5013000, 513000, 5013000, 3.0f, 0.0, 3, 0, 0, 1, "1000000000"},
};

} // namespace

TEST(ExportMidMif, GdalReadsEveryTableWithItsNamesAndValues) {
    Annee a(kAnneeMixte);
    msg::Scripted boites;
    ASSERT_TRUE(exporte(a, boites));
    // The full list is compared, so an extra message box, such as an error, fails the test too.
    EXPECT_EQ(boites.texts(), QStringList{"Lancer MAPINFO ?"});

    const QJsonArray routes = lit_par_gdal(a.mapinfo("Donnees_Route.mif"));
    const QJsonArray prs = lit_par_gdal(a.mapinfo("Donnees_PR.mif"));
    const QJsonArray frontieres = lit_par_gdal(a.mapinfo("Frontieres.mif"));
    ASSERT_EQ(routes.size(), 2);
    ASSERT_EQ(prs.size(), 3);
    EXPECT_EQ(frontieres.size(), 2);
    EXPECT_FALSE(QFile::exists(a.mapinfo("Frontieres.mid")));

    const QJsonObject r0 = routes[0].toObject()["properties"].toObject();
    const QJsonObject r1 = routes[1].toObject()["properties"].toObject();
    // 13 fixed columns from Voie to the end altitude, the 10 characteristics, then Largeur.
    EXPECT_EQ(r0.size(), 24);
    EXPECT_EQ(r0["Voie"].toString(), QString::fromUtf8("Ré\"a"));
    // The length is 62.5 m. With sens 1 it is subtracted, 30 - 62.5 = -32.5, and with sens 0 it is
    // added, 30 + 62.5 = 92.5. The expected -32 and 92 show that neither half is rounded away from
    // zero.
    EXPECT_EQ(r0["Inter_PR_Fin"].toInt(), -32);
    EXPECT_EQ(r1["Inter_PR_Fin"].toInt(), 92);
    EXPECT_EQ(r0["Inter_PR_Debut"].toInt(), 30);
    // pk_debut is a float, so 1.2f is written with the digits of its nearest single-precision
    // value, not as 1.2.
    EXPECT_DOUBLE_EQ(r0["PK_Debut"].toDouble(), 1.20000004768372);
    EXPECT_DOUBLE_EQ(r0["Largeur"].toDouble(), 6.5);
    // Names as the export builds them reach GDAL unchanged.
    EXPECT_EQ(r0["Situation"].toString(), "Voie lente");
    EXPECT_EQ(r0[QString::fromUtf8("Dégradation__surface")].toString(), QString::fromUtf8("Forte é"));
    EXPECT_EQ(r1[QString::fromUtf8("Dégradation__surface")].toString(), QString::fromUtf8("Faible \"1\""));
    EXPECT_EQ(r0["Fissures"].toString(), "");
    // Code 10 of this record is '3', but the tenth characteristic has neither name nor label: the
    // column gets a default name with its index from 0, and the value is empty.
    EXPECT_EQ(r0[QString::fromUtf8("Non_défini_9")].toString(), "");
    EXPECT_TRUE(r0.contains(QString::fromUtf8("Non_défini_3")));

    // The distance restarts on each road. The first PR of D7 gives 0, the second (2.05 - 1.2) km =
    // 850 m, and the D8 point gives 0 again although a PR of another road precedes it.
    const int inter[] = {0, 850, 0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(prs[i].toObject()["properties"].toObject()["Inter_PR_precedent_m"].toInt(), inter[i]) << i;
    EXPECT_EQ(prs[1].toObject()["properties"].toObject()["PR"].toInt(), 2);

    const QString info = ogrinfo(a.mapinfo("Donnees_Route.mif"));
    EXPECT_TRUE(info.contains("Feature Count: 2")) << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Dégradation__surface: String (18.0)"))) << info.toStdString();
}

// Each case exports one road stretch and one PR at its start, then compares both geometry and
// attribute columns with GeoConvert. The position counts as southern when either the hemisphere
// setting or the sign of the stored northing says so.
TEST(ExportMidMif, PositionsAgreeWithGeoConvertNorthAndSouthForBothStoredSigns) {
    struct Cas { int zone; bool reglage_sud; std::int32_t est, nord_stocke; bool sud; };
    const Cas cas[] = {
        {31, false, 448251, 5411932, false},  // north
        {40, true, 340000, -7670000, true},   // south as captured
        {40, true, 340000, 7670000, true},    // south, older positive northings
        {40, false, 340000, -7670000, true},  // the stored sign alone says south
    };
    for (const Cas& c : cas) {
        // The end point moves 700 m further from zero, whatever the sign: -7670000 becomes
        // -7670700. That is why the expected end can be computed as the absolute northing plus 700
        // in all cases.
        Annee a(std::vector<Rec>{{"A1", c.est, c.nord_stocke, c.est + 500, c.nord_stocke + (c.nord_stocke < 0 ? -700 : 700), 0.0f, 0.86,
                  0, 0, 0, 0, "1"},
                 {"A1", c.est, c.nord_stocke, c.est, c.nord_stocke, 0.0f, 0.0, 1, 0, 0, 1, "1"}},
                c.zone, c.reglage_sud);
        msg::Scripted boites;
        ASSERT_TRUE(exporte(a, boites));
        const auto attendu = geoconvert(c.zone, c.sud, c.est, std::fabs(c.nord_stocke));
        const auto attendu_fin = geoconvert(c.zone, c.sud, c.est + 500, std::fabs(c.nord_stocke) + 700);
        const QJsonArray routes = lit_par_gdal(a.mapinfo("Donnees_Route.mif"));
        const QJsonArray prs = lit_par_gdal(a.mapinfo("Donnees_PR.mif"));
        ASSERT_EQ(routes.size(), 1);
        ASSERT_EQ(prs.size(), 1);
        const QJsonObject route = routes[0].toObject();
        const QJsonArray ligne = route["geometry"].toObject()["coordinates"].toArray();
        ASSERT_EQ(ligne.size(), 2);
        const QJsonObject p = route["properties"].toObject();
        // The tolerance of 1e-7 degree is about one centimetre on the ground.
        EXPECT_NEAR(ligne[0].toArray()[0].toDouble(), attendu.second, 1e-7) << c.nord_stocke;
        EXPECT_NEAR(ligne[0].toArray()[1].toDouble(), attendu.first, 1e-7) << c.nord_stocke;
        EXPECT_NEAR(ligne[1].toArray()[0].toDouble(), attendu_fin.second, 1e-7) << c.nord_stocke;
        EXPECT_NEAR(ligne[1].toArray()[1].toDouble(), attendu_fin.first, 1e-7) << c.nord_stocke;
        // The X and Y attributes hold longitude and latitude in degrees, like the geometry, not
        // the stored UTM metres.
        EXPECT_NEAR(p["X_debut"].toDouble(), attendu.second, 1e-7);
        EXPECT_NEAR(p["Y_debut"].toDouble(), attendu.first, 1e-7);
        EXPECT_NEAR(p["X_fin"].toDouble(), attendu_fin.second, 1e-7);
        EXPECT_NEAR(p["Y_fin"].toDouble(), attendu_fin.first, 1e-7);
        const QJsonObject pr = prs[0].toObject();
        const QJsonArray point = pr["geometry"].toObject()["coordinates"].toArray();
        EXPECT_NEAR(point[0].toDouble(), attendu.second, 1e-7);
        EXPECT_NEAR(point[1].toDouble(), attendu.first, 1e-7);
        EXPECT_NEAR(pr["properties"].toObject()["Y"].toDouble(), attendu.first, 1e-7);
        // Checks the reference itself: a southern case must give a negative latitude, so a wrong
        // hemisphere letter cannot go unnoticed.
        EXPECT_EQ(attendu.first < 0, c.sud);
    }
}

TEST(ExportMidMif, BorderSegmentsAreConvertedFromTheMapFrame) {
    Annee a(std::vector<Rec>{{"A1", 510000, 5010000, 510040, 5010050, 0.0f, 0.06, 0, 0, 0, 0, "1"}});
    msg::Scripted boites;
    ASSERT_TRUE(exporte(a, boites));
    const QJsonArray f = lit_par_gdal(a.mapinfo("Frontieres.mif"));
    ASSERT_EQ(f.size(), 2);
    // The second segment is used because its end has different x and y offsets, 3000 and 2500.
    // Swapped axes or a wrong sign on y would show.
    const QJsonArray l = f[1].toObject()["geometry"].toObject()["coordinates"].toArray();
    // Map point (3000, 2500) is world (503000, 4997500).
    const auto attendu = geoconvert(31, false, 503000, 4997500);
    EXPECT_NEAR(l[1].toArray()[0].toDouble(), attendu.second, 1e-7);
    EXPECT_NEAR(l[1].toArray()[1].toDouble(), attendu.first, 1e-7);
}

TEST(ExportMidMif, AYearWithoutPrGivesAnEmptyPrTable) {
    Annee a(std::vector<Rec>{{"A1", 510000, 5010000, 510040, 5010050, 0.0f, 0.06, 0, 0, 0, 0, "1"}});
    msg::Scripted boites;
    ASSERT_TRUE(exporte(a, boites));
    EXPECT_EQ(lit_par_gdal(a.mapinfo("Donnees_PR.mif")).size(), 0);
    EXPECT_TRUE(ogrinfo(a.mapinfo("Donnees_PR.mif")).contains("Feature Count: 0"));
    EXPECT_EQ(testsupport::readAll(a.mapinfo("Donnees_PR.mid")), QByteArray());
}

TEST(ExportMidMif, OneAttributeRowByteForByte) {
    // An empty year is enough: ecrit_ligne_mid is called directly, and only the labels, the zone
    // and the hemisphere come from the globals.
    Annee a(std::vector<Rec>{});
    Tobj_exporte_midmif e;
    Tsection s = section({"D\xE9v", 500000, 5000000, 500000, 5000000, 1.5f, 0.25, 4, -12, 0, 0, "1200000000"});
    s.z_debut = 0;
    // A negative altitude shows that the minus sign takes the place of the leading blank, so
    // numbers keep the same 23-character width.
    s.z_fin = -3;
    s.largeur = 1.5;
    const QByteArray ligne = e.ecrit_ligne_mid(1, s);
    // The expected position comes from the project's own conversion because this test is about the
    // text format; accuracy is checked against GeoConvert elsewhere. Start and end coincide, so
    // the same two strings appear twice in the row.
    const TCoord_geo p = position_stockee_vers_latlon(500000, 5000000, 31, false);
    const QByteArray lon = num::scientific23(p.longitude).toLatin1(), lat = num::scientific23(p.latitude).toLatin1();
    // Easting 500000 lies on the central meridian of zone 31, 3 degrees east.
    EXPECT_TRUE(lon.startsWith(" 3.0000000000000") || lon.startsWith(" 2.9999999999999")) << lon.toStdString();
    // The fourth field is the interval end, -12 + 250 m = 238, and the sixth is the end PK, 1.5 +
    // 0.25. Text is quoted and in Windows Latin-1, and the row ends with CRLF.
    const QByteArray attendu =
        "\"D\xE9v\",4,-12,238, 1.50000000000000E+0000, 1.75000000000000E+0000, 2.50000000000000E-0001," + lon +
        "," + lat + ", 0.00000000000000E+0000," + lon + "," + lat +
        ",-3.00000000000000E+0000,\"Voie lente\",\"Forte \xE9\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
        " 1.50000000000000E+0000\r\n";
    EXPECT_EQ(ligne, attendu);
}

TEST(ExportMidMif, HeaderOfTheRoadTable) {
    Annee a(std::vector<Rec>{});
    const auto l = lignes(Tobj_exporte_midmif::ecrit_entete_mif(1));
    // 5 lines up to the column count, 24 columns, then Data and a blank line. The second
    // characteristic is therefore at index 5 + 13 + 1 = 19.
    ASSERT_EQ(l.size(), 31u);
    EXPECT_EQ(l[0], "Version 300\r");
    EXPECT_EQ(l[1], "Charset \"WindowsLatin1\"\r");
    EXPECT_EQ(l[4], "Columns 24\r");
    EXPECT_EQ(l[5], "  Voie Char(10)\r");
    EXPECT_EQ(l[19], "  D\xE9gradation__surface Char(18)\r");
    EXPECT_EQ(l[28], "  Largeur Decimal(5, 2)\r");
    EXPECT_EQ(l[29], "Data\r");
    EXPECT_EQ(l[30], "\r");
}

TEST(ExportMidMif, ColumnNamesAreValidAndDistinct) {
    struct Cas { QString nom; int k; QString attendu; };
    // Characters other than letters and digits each become an underscore, trailing ones are
    // dropped, a leading digit gets an underscore in front, and the result is cut to 31
    // characters. A name with nothing left becomes Non_défini_ and its index.
    const Cas cas[] = {
        {QString::fromUtf8("Dégradation (surface)   "), 1, QString::fromUtf8("Dégradation__surface")},
        {" ) ))  ", 2, QString::fromUtf8("Non_défini_2")},
        {"", 4, QString::fromUtf8("Non_défini_4")},
        {QString::fromUtf8("Ornières/trous, d'eau"), 5, QString::fromUtf8("Ornières_trous__d_eau")},
        {"2 roues", 6, "_2_roues"},
        {QString::fromUtf8("Une caractéristique au nom bien trop long"), 7, QString::fromUtf8("Une_caractéristique_au_nom_bien")},
    };
    for (const Cas& c : cas) EXPECT_EQ(nom_colonne_brut(c.nom, c.k), c.attendu) << c.nom.toStdString();

    Annee a(std::vector<Rec>{});
    noms_caracteristiques[2] = QString::fromUtf8("Dégradation-surface");
    // Largeur is already a fixed column of the road table, so the characteristic of that name
    // receives its index as a suffix.
    noms_caracteristiques[3] = "Largeur";
    const auto noms = noms_colonnes_classes();
    EXPECT_EQ(noms[1], QString::fromUtf8("Dégradation__surface"));
    EXPECT_EQ(noms[2], QString::fromUtf8("Dégradation_surface"));
    EXPECT_EQ(noms[3], "Largeur_3");
    // Now both names reduce to the same text. The earlier column keeps it and the later one takes
    // the suffix _2, its own index rather than a running count.
    noms_caracteristiques[2] = QString::fromUtf8("Dégradation (surface)");
    EXPECT_EQ(noms_colonnes_classes()[2], QString::fromUtf8("Dégradation__surface_2"));
    // The workspace's thematic map names the same column.
    EXPECT_TRUE(Tobj_exporte_midmif::espace_de_travail().contains(
        "Create Redistricter Donnees_Route By D\xE9gradation__surface With Brush, Sum(Longueur_km)"));
}

TEST(ExportMidMif, WorkspaceForTwoAndThreeLabels) {
    Annee a(std::vector<Rec>{});
    const QByteArray deux = testsupport::readAll(testsupport::fixture("mapinfo/Orvel_deux_classes.wor"));
    const QByteArray trois = testsupport::readAll(testsupport::fixture("mapinfo/Orvel_trois_classes.wor"));
    // Stops here if the golden text could not be read, before comparing against nothing.
    ASSERT_FALSE(deux.isEmpty());
    EXPECT_EQ(Tobj_exporte_midmif::espace_de_travail(), deux);
    // Adds a third label to the second characteristic, the one the thematic map is drawn from; the
    // workspace must follow the number of labels in use.
    libelles_classes[1][3] = "Grave";
    EXPECT_EQ(Tobj_exporte_midmif::espace_de_travail(), trois);
}

TEST(ExportMidMif, FaultsStopBeforeAnyFileIsReplaced) {
    struct Cas { std::vector<Rec> recs; std::int32_t numero_faux; QString message; };
    // In the first case the second code is 'A', which is not a digit, and the message locates it
    // by road and PK. In the second the index names record 5 while the file holds only record 0. A
    // numero_faux of -1 leaves the index as built.
    const Cas cas[] = {
        {{{"D9", 510000, 5010000, 510040, 5010050, 4.25f, 0.06, 0, 0, 0, 0, "1A"}}, -1,
         QString::fromUtf8("sur la voie D9 au PK 4.250")},
        {{{"D9", 510000, 5010000, 510040, 5010050, 4.25f, 0.06, 0, 0, 0, 0, "1"}}, 5,
         QString::fromUtf8("L'enregistrement 5 n'existe pas")},
    };
    for (const Cas& c : cas) {
        Annee a(c.recs);
        if (c.numero_faux >= 0) liste_noeuds_sections[0].numero_enregistrement = c.numero_faux;
        // Stands for the result of an earlier export. It must still read "ancien" afterwards,
        // which shows that the records are checked before the first output file is touched.
        a.dir.write("2024/mapinfo/Donnees_Route.mif", "ancien");
        msg::Scripted boites;
        EXPECT_FALSE(exporte(a, boites));
        EXPECT_TRUE(boites.saw(c.message)) << boites.texts().join("|").toStdString();
        EXPECT_FALSE(boites.saw("Lancer MAPINFO ?"));
        EXPECT_EQ(testsupport::readAll(a.mapinfo("Donnees_Route.mif")), "ancien");
        EXPECT_FALSE(QFile::exists(a.mapinfo("Orvel.wor")));
    }
}

TEST(ExportMidMif, AFileThatCannotBeWrittenIsNamedAndNothingIsOffered) {
    Annee a(std::vector<Rec>{{"D9", 510000, 5010000, 510040, 5010050, 4.25f, 0.06, 0, 0, 0, 0, "1"}});
    // A folder in place of the PR attribute file cannot be replaced.
    QDir(a.dir.path()).mkpath("2024/mapinfo/Donnees_PR.mid/x");
    msg::Scripted boites;
    EXPECT_FALSE(exporte(a, boites));
    EXPECT_TRUE(boites.saw("Donnees_PR.mid")) << boites.texts().join("|").toStdString();
    EXPECT_FALSE(boites.saw("Lancer MAPINFO ?"));
}

TEST(ExportMidMif, ProgressAndCursorCycle) {
    std::vector<Rec> recs(45, {"A1", 510000, 5010000, 510040, 5010050, 0.0f, 0.06, 0, 0, 0, 0, "1"});
    Annee a(recs);
    QStringList annonces;
    int pas = 0;
    Tobj_exporte_midmif e;
    // The callbacks are given in order: the announcement of each file, then the progress step; the
    // third is left empty here.
    ASSERT_TRUE(e.ecrit_fichiers(a.dir.path() + "/2024", {[&](const QString& t) { annonces << t; }, [&] { ++pas; }, {}}));
    EXPECT_EQ(pas, 2); // 45 records, 2 border segments
    ASSERT_EQ(annonces.size(), 3);
    EXPECT_TRUE(annonces[0].startsWith("Création ") && annonces[0].endsWith("Donnees_PR.mif"));
    EXPECT_TRUE(annonces[1].endsWith("Donnees_Route.mif"));
    EXPECT_TRUE(annonces[2].endsWith("Frontieres.mif"));
    // From the normal cursor: north-south, north-east, west-east, north-west, and round again.
    int c = 0;
    std::vector<int> cycle;
    // Each result is fed back as the current cursor, so the fifth call shows the return to -7
    // after four shapes.
    for (int i = 0; i < 5; ++i) cycle.push_back(c = curseur_suivant(c));
    EXPECT_EQ(cycle, (std::vector<int>{-7, -6, -9, -8, -7}));
}

namespace {
// Replaces the process starter for its lifetime: launches are recorded in vus and no program is
// run. The destructor puts the previous starter back, so later tests are unaffected. The installed
// function holds this object's address, so the object must not be copied or moved.
struct Lancements {
    std::vector<std::pair<QString, QStringList>> vus;
    // Read at the moment of the launch, so a test can still change it after construction.
    bool reussit = true;
    lanceur::Starter precedent;
    Lancements() {
        precedent = lanceur::install([this](const QString& p, const QStringList& a) {
            vus.push_back({p, a});
            return reussit;
        });
    }
    ~Lancements() { lanceur::install(precedent); }
};
} // namespace

TEST(ExportMidMif, LaunchOfTheGisProgram) {
    // The configured program decides what is opened: mapinfow.exe receives the workspace alone,
    // qgis the three MIF files in this order. echec says whether the failure message must appear.
    struct Cas { QString programme; msg::Answer reponse; bool reussit; int lancements; QStringList fichiers; bool echec; };
    const Cas cas[] = {
        {"mapinfow.exe", msg::Answer::No, true, 0, {}, false},
        {"mapinfow.exe", msg::Answer::Yes, true, 1, {"Orvel.wor"}, false},
        {"qgis", msg::Answer::Yes, true, 1, {"Donnees_Route.mif", "Donnees_PR.mif", "Frontieres.mif"}, false},
        {"qgis", msg::Answer::Yes, false, 1, {"Donnees_Route.mif", "Donnees_PR.mif", "Frontieres.mif"}, true},
    };
    for (const Cas& c : cas) {
        Annee a(std::vector<Rec>{{"A1", 510000, 5010000, 510040, 5010050, 0.0f, 0.06, 0, 0, 0, 0, "1"}});
        const QString programme = a.dir.write("bin/" + c.programme, "#!/bin/sh\n");
        QFile::setPermissions(programme, QFile::ReadOwner | QFile::ExeOwner);
        // The program path is read from the product's ini file during the export, so it has to be
        // written before exporte_midmif is called.
        ini::writeString(chemin_ini_produit(), "embedding", "mapinfow", programme);
        Lancements l;
        l.reussit = c.reussit;
        msg::Scripted boites;
        boites.answer(c.reponse);
        Tobj_exporte_midmif e;
        // True in the failing case as well: the result reports the export, and a launch that does
        // not start is only announced in a message box.
        EXPECT_TRUE(e.exporte_midmif());
        // An assertion rather than an expectation, because the lines below read vus[0].
        ASSERT_EQ(static_cast<int>(l.vus.size()), c.lancements) << c.programme.toStdString();
        if (c.lancements) {
            EXPECT_EQ(l.vus[0].first, programme);
            QStringList attendus;
            for (const QString& f : c.fichiers) attendus << a.mapinfo(f);
            EXPECT_EQ(l.vus[0].second, attendus);
        }
        EXPECT_EQ(boites.saw("IMPOSSIBLE de Lancer MAPINFO !!!"), c.echec);
    }
}
