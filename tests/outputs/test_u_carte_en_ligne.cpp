// The online-map page: small years built in code, the page run in jsdom
// against a stand-in of the maps script (tests/fixtures/carte_en_ligne),
// the two images probed pixel by pixel, the save and the settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include "core/u_coord.h"
#include "core/u_section.h"
#include "core/variables.h"
#include "maps/u_couleurs.h"
#include "maps/variables.h"
#include "outputs/u_carte_en_ligne.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// One section node: map start and end, colour index.
struct Sec { int x1, y1, x2, y2, couleur; };
// The first section record of a road, as an index into the sections passed alongside it.
struct Voie { std::string nom; int premier; };

// Builds a small year in the program's global variables and in a scratch folder. Since the globals
// are shared, the fixture built last is the one in force: a test must finish with one before it
// builds the next.
struct AnneePage {
    Scratch dir;
    ReglagesCarteEnLigne reglages;
    AnneePage(const std::vector<Sec>& sections, const std::vector<Voie>& voies, bool sud = false) {
        QDir(dir.path()).mkpath("app/2024");
        repertoire_application = dir.path() + "/app/";
        repertoire_programme = dir.path() + "/";
        annee_ouverte = "2024";
        fuseau_application = 31;
        // Deliberately different from the application's zone 31: the expected positions use 31, so
        // a conversion that took its zone from here would miss them.
        coord_utm.fuseau = 7;
        hemisphere_sud = sud;
        limite_x = 500000;
        // Southern data is stored with a negative northing, which is how the two hemispheres
        // differ in this fixture.
        limite_y = sud ? -5000000 : 5000000;
        liste_noeuds_sections.clear();
        QByteArray fichier;
        for (size_t i = 0; i < sections.size(); ++i) {
            const Sec& s = sections[i];
            Tnoeud_section n;
            n.x1 = s.x1; n.y1 = s.y1; n.x2 = s.x2; n.y2 = s.y2;
            n.couleur = static_cast<std::uint8_t>(s.couleur);
            // The record number equals the position in the list, and the records are appended in
            // the same order, so node i and record i describe the same section.
            n.numero_enregistrement = static_cast<std::int32_t>(i);
            liste_noeuds_sections.push_back(n);
            Tsection t = Tsection::nouvelle();
            t.x_debut = limite_x + s.x1;
            // Map y runs downwards and the stored y upwards, hence the subtraction: y1 = 500 in
            // the south gives -5000000 - 500 = -5000500.
            t.y_debut = limite_y - s.y1;
            const auto b = t.bytes();
            fichier.append(reinterpret_cast<const char*>(b.data()), Tsection::kSize);
        }
        dir.write("app/2024/sections.dat", fichier);
        liste_noeuds_voies.clear();
        for (const Voie& v : voies) liste_noeuds_voies.push_back({v.nom, v.premier});
        // Starts empty; a test that needs milestones adds them after building the fixture, or they
        // would be lost here.
        liste_noeuds_pr.clear();
        palette = kPaletteInitiale;
        // A local script takes the place of the online one, so the page runs without a network.
        reglages.adresse_script = QUrl::fromLocalFile(testsupport::fixture("carte_en_ligne/api_cartes_factice.js")).toString();
    }
    QString depart() const { return dir.path() + "/depart"; }
};

// Runs the page in node and returns the JSON report printed by the runner script. The checks are
// EXPECT and not ASSERT because ASSERT can only be used in a function returning void; after a
// failure the caller gets an empty or partial object and its own checks fail in turn.
QJsonObject execute_page(const QString& page) {
    const QString node = QStandardPaths::findExecutable("node");
    EXPECT_FALSE(node.isEmpty()) << "node missing: run scripts/setup (nodejs, node-jsdom)";
    EXPECT_TRUE(QFile::exists("/usr/share/nodejs/jsdom")) << "jsdom missing: run scripts/setup (node-jsdom)";
    if (node.isEmpty()) return {};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the runner script find the jsdom installed by the system, which lies outside the
    // fixture's folder.
    env.insert("NODE_PATH", "/usr/share/nodejs");
    p.setProcessEnvironment(env);
    p.start(node, {testsupport::fixture("carte_en_ligne/execute_page.js"), page});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QJsonParseError e{};
    // Standard output must hold the JSON document alone; any other text there makes the parse
    // fail. Script errors met in the page come back in the report and are checked next.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput(), &e).object();
    EXPECT_EQ(e.error, QJsonParseError::NoError);
    EXPECT_EQ(o["erreurs"].toArray().size(), 0) << QJsonDocument(o["erreurs"].toArray()).toJson().toStdString();
    // The callback named in the script's address must be the function the page defines, or the map
    // would never be started.
    EXPECT_EQ(o["rappel"].toString(), "initialisation");
    return o;
}

// Generates a page with an empty legend and runs it. The message boxes are captured so that a
// failed generation shows its reason in the test's output.
QJsonObject page_de(AnneePage& a, Tpage_carte_en_ligne& generateur, const QString& titre = {}) {
    msg::Scripted boites;
    const auto r = generateur.genere(a.depart(), {}, a.reglages, titre);
    EXPECT_FALSE(r.page.isEmpty()) << boites.texts().join("|").toStdString();
    if (r.page.isEmpty()) return {};
    return execute_page(r.page);
}

std::pair<double, double> latlng(const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    return {o["lat"].toDouble(), o["lng"].toDouble()};
}

// Takes the hemisphere from the global set by the fixture, so it must be called while that fixture
// is in force. The zone is fixed at 31, as in the fixture.
std::pair<double, double> attendu(double x, double y) {
    const TCoord_geo g = position_stockee_vers_latlon(x, y, 31, hemisphere_sud);
    return {g.latitude, g.longitude};
}

} // namespace

// A polyline goes on while the colour stays the same and each section starts where the last one
// ended; either a gap or a new colour starts another.
TEST(PageCarteEnLigne, PolylinesFollowRunsOfOneColourWhoseEndsMeet) {
    struct Cas {
        const char* nom;
        std::vector<Sec> sections;
        std::vector<Voie> voies;
        std::vector<int> points;        // points of each polyline
        std::vector<QString> couleurs;
        std::vector<QString> voies_des_traces;
    };
    // In the third case three joined sections give 4 points, since each inner joint counts once.
    // The run crosses from A1 into B2 at record 2 without being cut, and its bubble names B2. In
    // the last case colour index 200 lies beyond the palette and falls back to #F4F4F4.
    const Cas cas[] = {
        {"a gap", {{0, 0, 100, 0, 4}, {200, 0, 300, 0, 4}}, {{"A1", 0}}, {2, 2}, {"#FF0000", "#FF0000"}, {"A1", "A1"}},
        {"touching, two colours", {{0, 0, 100, 0, 4}, {100, 0, 200, 0, 1}}, {{"A1", 0}}, {2, 2},
         {"#FF0000", "#0000FF"}, {"A1", "A1"}},
        {"one run", {{0, 0, 100, 0, 2}, {100, 0, 200, 50, 2}, {200, 50, 300, 80, 2}}, {{"A1", 0}, {"B2", 2}}, {4},
         {"#00FF00"}, {"B2"}},
        {"index past the palette", {{0, 0, 100, 0, 200}}, {{"A1", 0}}, {2}, {"#F4F4F4"}, {"A1"}},
    };
    for (const Cas& c : cas) {
        AnneePage a(c.sections, c.voies);
        Tpage_carte_en_ligne g;
        const QJsonObject o = page_de(a, g);
        const QJsonArray p = o["polylignes"].toArray();
        // Stops here on a wrong count, because the loop indexes the expected vectors by the
        // polyline's number.
        ASSERT_EQ(p.size(), static_cast<qsizetype>(c.points.size())) << c.nom;
        for (qsizetype i = 0; i < p.size(); ++i) {
            const QJsonObject l = p[i].toObject();
            EXPECT_EQ(l["chemin"].toArray().size(), c.points[i]) << c.nom;
            EXPECT_EQ(l["couleur"].toString(), c.couleurs[i]) << c.nom;
            EXPECT_EQ(l["bulle"].toString(), c.voies_des_traces[i]) << c.nom;
            EXPECT_TRUE(l["sur_carte"].toBool());
        }
        // Points are the converted section ends.
        const auto debut = latlng(p[0].toObject()["chemin"].toArray()[0]);
        const auto a0 = attendu(500000 + c.sections[0].x1, 5000000 - c.sections[0].y1);
        // The tolerance leaves room for rounding on the way through the page's text, and nothing
        // more.
        EXPECT_NEAR(debut.first, a0.first, 1e-12);
        EXPECT_NEAR(debut.second, a0.second, 1e-12);
    }
    // Touching sections of two colours share the point where they meet.
    AnneePage a({{0, 0, 100, 0, 4}, {100, 0, 200, 0, 1}}, {{"A1", 0}});
    Tpage_carte_en_ligne g;
    const QJsonArray p = page_de(a, g)["polylignes"].toArray();
    ASSERT_EQ(p.size(), 2);
    // Compared exactly, without a tolerance: the joint must be written with identical numbers in
    // both polylines, or a gap could show between the colours.
    EXPECT_EQ(p[0].toObject()["chemin"].toArray().last(), p[1].toObject()["chemin"].toArray().first());
}

// Three sheets share the name D1, so the selector must keep one option per sheet and tell them
// apart by index, not by name.
TEST(PageCarteEnLigne, SelectorListsEverySheetStartAndCentresOnIt) {
    AnneePage a({{0, 0, 100, 0, 4}, {1000, 0, 1100, 0, 4}, {2000, 500, 2100, 0, 4}},
                {{"D1", 0}, {"D1", 1}, {"D1", 2}}, true);
    Tpage_carte_en_ligne g;
    const QJsonObject o = page_de(a, g);
    const QJsonArray options = o["options"].toArray();
    ASSERT_EQ(options.size(), 3);
    const QJsonArray centres = o["centres"].toArray();
    ASSERT_EQ(centres.size(), 3);
    const int x[] = {0, 1000, 2000}, y[] = {0, 0, 500};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(options[i].toObject()["texte"].toString(), "D1");
        EXPECT_EQ(options[i].toObject()["valeur"].toString(), QString::number(i));
        const auto c = latlng(centres[i]);
        // The third sheet starts at map (2000, 500), which is stored as (502000, -5000500).
        const auto e = attendu(500000 + x[i], -5000000 - y[i]);
        EXPECT_NEAR(c.first, e.first, 1e-12) << i;
        EXPECT_NEAR(c.second, e.second, 1e-12) << i;
        EXPECT_LT(c.first, 0); // southern data stays in the south
    }
    // Each box hangs directly from the body; a box left unclosed would swallow the ones after it
    // and become their parent.
    for (const char* id : {"legende", "titre", "version", "liste_evenements"})
        EXPECT_EQ(o["parents"].toObject()[id].toString(), "body") << id;
    const QJsonArray images = o["images"].toArray();
    EXPECT_TRUE(images.contains(QJsonValue("titre1.png")));
    EXPECT_TRUE(images.contains(QJsonValue("legende1.png")));
    EXPECT_EQ(o["version"].toString(), "V:factice");
    EXPECT_EQ(o["carte"].toObject()["zoom"].toInt(), 15);
    EXPECT_EQ(o["carte"].toObject()["type"].toString(), "satellite");
    EXPECT_GE(o["marqueurs"].toInt(), 1); // the centre pin
}

TEST(PageCarteEnLigne, MilestonesOnlyInDirectionPlusOnSlowLanesOrTwoWayRoads) {
    AnneePage a({{0, 0, 100, 0, 4}}, {{"D1", 0}});
    struct Pr { std::uint8_t sens, lente, bidir; std::int16_t numero; bool borne; };
    // The columns are direction, slow lane, two-way road and number. Posts 11 and 12 qualify, one
    // by its slow lane and the other by its two-way road. 13 and 15 run in direction 1, and 14 is
    // neither on a slow lane nor on a two-way road.
    const Pr prs[] = {{0, 1, 0, 11, true}, {0, 0, 1, 12, true}, {1, 1, 0, 13, false}, {0, 0, 0, 14, false},
                      {1, 0, 1, 15, false}};
    for (const Pr& p : prs) {
        couche_pr_record r;
        r.x = 50; r.y = 20; r.sens = p.sens; r.voie_lente = p.lente; r.bidirectionnelle = p.bidir; r.numero_pr = p.numero;
        // Added after the fixture is built, because its constructor empties this list.
        liste_noeuds_pr.push_back(r);
    }
    Tpage_carte_en_ligne g;
    const QJsonArray bornes = page_de(a, g)["bornes"].toArray();
    // Two posts of three stacked parts each: the half circle, the middle and the stake.
    ASSERT_EQ(bornes.size(), 6);
    // Map (50, 20) taken from the limits: 500000 + 50 and 5000000 - 20.
    const auto e = attendu(500050, 4999980);
    const char* classes[] = {"demi_cercle_borne", "milieu_borne", "piquet_borne"};
    const int v[] = {-33, -25, -12}, h[] = {-11, -11, -2};
    for (int i = 0; i < 6; ++i) {
        const QJsonObject b = bornes[i].toObject();
        EXPECT_EQ(b["classe"].toString(), classes[i % 3]);
        // The middle part alone carries the number: entry 1 reads 11 and entry 4 reads 12.
        EXPECT_EQ(b["texte"].toString(), i % 3 == 1 ? QString::number(i < 3 ? 11 : 12) : QString());
        EXPECT_EQ(b["v"].toInt(), v[i % 3]);
        EXPECT_EQ(b["h"].toInt(), h[i % 3]);
        EXPECT_NEAR(b["lat"].toDouble(), e.first, 1e-12);
        EXPECT_NEAR(b["lng"].toDouble(), e.second, 1e-12);
    }
}

// Road names end up in three places with different rules: an HTML option, a script string and the
// HTML of an info window. Each must show the name as typed, and none may run it.
TEST(PageCarteEnLigne, RoadNamesShowVerbatimAndRunNothing) {
    // The last name closes the script block and opens its own. If it got through unescaped,
    // window.pwned would be set.
    const std::vector<std::string> noms = {"A\"B", "C\\D", "R&D <b>", "N;7", "</script><script>window.pwned=1</script>"};
    std::vector<Sec> sections;
    std::vector<Voie> voies;
    for (size_t i = 0; i < noms.size(); ++i) {
        // Sections lie 1000 apart and are 100 long, so none touch and each name gets a polyline of
        // its own.
        sections.push_back({int(i) * 1000, 0, int(i) * 1000 + 100, 0, 4});
        voies.push_back({noms[i], int(i)});
    }
    AnneePage a(sections, voies);
    Tpage_carte_en_ligne g;
    const QJsonObject o = page_de(a, g, "Gestion Applic: <i>\"x\"</i> \\ </script>");
    EXPECT_EQ(o["pwned"].toString(), "undefined");
    EXPECT_EQ(o["elements_crees_par_bulles"].toInt(), 0);
    const QJsonArray options = o["options"].toArray();
    const QJsonArray p = o["polylignes"].toArray();
    ASSERT_EQ(options.size(), static_cast<qsizetype>(noms.size()));
    ASSERT_EQ(p.size(), static_cast<qsizetype>(noms.size()));
    for (size_t i = 0; i < noms.size(); ++i) {
        const QString nom = QString::fromStdString(noms[i]);
        EXPECT_EQ(options[i].toObject()["texte"].toString(), nom);
        // The info window gets HTML text, which shows as the name.
        const QString bulle = p[i].toObject()["bulle"].toString();
        // The ampersand is replaced first; done later, it would escape the entities just made,
        // turning &lt; into &amp;lt;.
        EXPECT_EQ(bulle.toStdString(), QString(nom).replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
                                           .replace("\"", "&quot;").toStdString());
        const auto centre = latlng(o["centres"].toArray()[i]);
        EXPECT_NEAR(centre.first, attendu(500000 + 1000.0 * i, 5000000).first, 1e-12) << i;
    }
    EXPECT_EQ(o["mo"].toString(), "Divirer Oreded: <i>\"x\"</i> \\ </script>");
}

TEST(PageCarteEnLigne, EscapersTable) {
    struct Cas { QString texte, html, js; };
    const Cas cas[] = {
        {"A\"B", "A&quot;B", "A\\\"B"},
        {"C\\D", "C\\D", "C\\\\D"},
        {"R&D <b>", "R&amp;D &lt;b&gt;", "R&D \\x3Cb>"},
        {"</script>", "&lt;/script&gt;", "\\x3C/script>"},
        {QString("a\nb\t") + QChar(0x2028), QString("a\nb\t") + QChar(0x2028), "a\\u000ab\\u0009\\u2028"},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(echappe_html(c.texte), c.html);
        EXPECT_EQ(echappe_js(c.texte), c.js);
    }
}

TEST(PageCarteEnLigne, PageTextDeclaresItsCharsetAndClosesItsBoxes) {
    // The road name is held in a single-byte encoding where E9 is é; the page must carry it as the
    // two UTF-8 bytes C3 A9, to agree with the charset it declares.
    AnneePage a({{0, 0, 100, 0, 4}}, {{"D\xE9v", 0}});
    // Each odd character in the key has a meaning in an address or in an attribute: unencoded, the
    // & would start another parameter and the quote would end the attribute.
    a.reglages.cle = "a b&c\"<";
    // Builds the text directly, without going through genere. C++ leaves the order in which the
    // arguments are evaluated open, so neither of the two inner calls may count on the other
    // having run.
    const QByteArray page = REQUETE_MAPS(3, prepare_trace_NOTE_xy_virtuel(), *lit_voies_page(nullptr), a.reglages, {});
    EXPECT_TRUE(page.contains("<meta charset=\"utf-8\">"));
    EXPECT_TRUE(page.contains("<option value=\"0\">D\xC3\xA9v</option>")); // UTF-8 bytes
    for (const char* id : {"legende", "titre", "version"})
        EXPECT_TRUE(page.contains(QByteArray("<div id=\"") + id + "\"></div>")) << id;
    // Two layers show here: the key's own & becomes %26, while the & between parameters is written
    // as the entity &amp;.
    EXPECT_TRUE(page.contains("?v=quarterly&amp;key=a%20b%26c%22%3C&amp;callback=initialisation\"\r\ndefer></script>"));
    // The last polyline's declaration has no blank before strokeOpacity.
    EXPECT_TRUE(page.contains("\",strokeOpacity:1.0,strokeWeight:6});"));
    // One kind of line end throughout, inside the script blocks too.
    EXPECT_GT(page.count("\r\n"), 100);
    // Both counts equal the number of pairs only when no line feed or carriage return stands
    // alone.
    EXPECT_EQ(page.count('\n'), page.count("\r\n"));
    EXPECT_EQ(page.count('\r'), page.count("\r\n"));
}

// Reading from a missing file both returns the defaults and writes them out, so the user finds the
// entries to fill in.
TEST(PageCarteEnLigne, SettingsAreWrittenWithDefaultsAndCheckedWhenRead) {
    Scratch s;
    const QString ini = s.file("Orvel.ini");
    ReglagesCarteEnLigne r = lit_reglages_carte_en_ligne(ini);
    EXPECT_EQ(r.cle, "");
    EXPECT_EQ(r.adresse_script, "https://maps.googleapis.com/maps/api/js");
    // An empty answer instead of "absent" proves that the entry was written, though it has no
    // value.
    EXPECT_EQ(ini::readString(ini, "CARTE_EN_LIGNE", "cle_api", "absent", 100), "");
    EXPECT_EQ(ini::readString(ini, "CARTE_EN_LIGNE", "latitude_centre", "", 100), "46.5");
    struct Cas { QString adresse, lat, lng; QString adresse_lue; double lat_lue; };
    // The address and the centre are checked separately: the last case keeps its address and loses
    // its centre. Latitude and longitude stand or fall together: in the second case latitude 12 is
    // fine, but the longitude 1e3 sends it back to 46.5. An address with another scheme, or one
    // that already has a query, gives way to the default.
    const Cas cas[] = {
        {"file:///x/stub.js", "-21.1", "55.5", "file:///x/stub.js", -21.1},
        {"javascript:alert(1)", "12", "1e3", "https://maps.googleapis.com/maps/api/js", 46.5},
        {"https://h/js?callback=x", "91", "0", "https://maps.googleapis.com/maps/api/js", 46.5},
        {"https://h/js", "1);alert(1", "0", "https://h/js", 46.5},
    };
    for (const Cas& c : cas) {
        ini::writeString(ini, "CARTE_EN_LIGNE", "adresse_script", c.adresse);
        ini::writeString(ini, "CARTE_EN_LIGNE", "latitude_centre", c.lat);
        ini::writeString(ini, "CARTE_EN_LIGNE", "longitude_centre", c.lng);
        r = lit_reglages_carte_en_ligne(ini);
        EXPECT_EQ(r.adresse_script, c.adresse_lue) << c.adresse.toStdString();
        EXPECT_NEAR(r.latitude_centre, c.lat_lue, 1e-12) << c.lat.toStdString();
    }
}

namespace {
// The list is 150 pixels wide, and the sizes expected by the legend tests follow from that number.
LegendePage legende_de_test() {
    LegendePage l;
    l.lignes = {"Classe un", "Classe deux"};
    l.police = QFont("Liberation Sans", 9);
    l.largeur_liste = 150;
    l.totaux = "Total 4.000";
    l.titre = "Fissures";
    l.situation = "Toutes";
    l.voie = "D1";
    return l;
}
// Pixels of exactly that colour in a rectangle.
int compte(const QImage& im, const QRect& r, const QColor& c) {
    // Counts exact matches, so the blended pixels of smoothed text are left out. The right and
    // bottom are clipped to the image, but the rectangle must not start at a negative position.
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < im.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < im.width(); ++x)
            if (im.pixelColor(x, y) == c) ++n;
    return n;
}
} // namespace

TEST(PageCarteEnLigne, LegendImageLinesInTheirColoursAndTheShareColumnOnlyForASimpleQuery) {
    // The simple query below draws its lines from row 1, the number set in
    // caracteristique_requete, and the multiple one from row 8. Giving the rows different colours
    // shows which one was used.
    table_couleurs_classes.couleur[1][0] = 4; // red
    table_couleurs_classes.couleur[1][1] = 1; // blue
    table_couleurs_classes.couleur[8][0] = 2; // lime
    palette = kPaletteInitiale;
    caracteristique_requete = 1;
    totaux_classes.fill(0);
    // Three and one out of a total of four give the 75.00% and 25.00% looked for below.
    totaux_classes[0] = 3;
    totaux_classes[1] = 1;
    total_general = 4;
    const LegendePage l = legende_de_test();

    mode_requete = 0;
    const QImage simple = image_legende(l);
    // Two lines of 17 pixels and a band of 22 make 56 in height; the share column adds 50 to the
    // list's 150.
    EXPECT_EQ(simple.size(), QSize(200, 17 * 2 + 22));
    EXPECT_GT(compte(simple, QRect(0, 0, 100, 17), Qt::red), 10);
    EXPECT_EQ(compte(simple, QRect(0, 0, 100, 17), Qt::blue), 0);
    EXPECT_GT(compte(simple, QRect(0, 17, 100, 17), Qt::blue), 10);
    EXPECT_GT(compte(simple, QRect(140, 0, 60, 17), Qt::red), 10);    // "(75.00%)"
    EXPECT_GT(compte(simple, QRect(140, 17, 60, 17), Qt::blue), 10);  // "(25.00%)"
    EXPECT_EQ(simple.pixelColor(5, 17 * 2 + 10), QColor(240, 240, 240)); // the totals band
    EXPECT_GT(compte(simple, QRect(0, 34, 200, 22), Qt::black), 10);
    EXPECT_EQ(part_classe(0), 75.0);

    mode_requete = 2;
    const QImage multiple = image_legende(l);
    // Without the share column the image is no wider than the list.
    EXPECT_EQ(multiple.width(), 150);
    EXPECT_GT(compte(multiple, QRect(0, 0, 100, 34), Qt::green), 20);
    EXPECT_EQ(compte(multiple, QRect(0, 0, 150, 34), Qt::red), 0);
    // Its bottom line shows the share of the retained class in line 0's colour.
    EXPECT_GT(compte(multiple, QRect(60, 34, 90, 22), Qt::green), 10);

    // No total: shares of 0, never INF or NAN.
    total_general = 0;
    EXPECT_EQ(part_classe(0), 0.0);
    mode_requete = 0;
    // Drawn while the class totals are still 3 and 1, so an unguarded share would divide 3 by 0.
    const QImage sans_total = image_legende(l);
    totaux_classes.fill(0);
    total_general = 1;
    // The second image has zero totals over a total of 1, a plain 0%. Equal images mean that the
    // missing total was drawn as 0% too.
    EXPECT_EQ(sans_total, image_legende(l)); // "(0.00%)" on every line
    mode_requete = -1;
}

// The corners stay white outside the frame, the title line mixes blue and white, and the lines
// under it are written in black.
TEST(PageCarteEnLigne, TitleImage) {
    const QImage t = image_titre(legende_de_test());
    EXPECT_EQ(t.size(), QSize(200, 70));
    EXPECT_EQ(t.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(t.pixelColor(199, 69), QColor(Qt::white));
    EXPECT_EQ(t.pixelColor(20, 35), QColor(239, 239, 239));
    EXPECT_GT(compte(t, QRect(40, 5, 120, 16), Qt::blue), 20);
    EXPECT_GT(compte(t, QRect(40, 5, 120, 16), Qt::white), 10);
    EXPECT_GT(compte(t, QRect(40, 25, 120, 40), Qt::black), 20);
}

// A situation or a road too long for 200 pixels widens the card: every
// pixel of the text is on it, inside the frame.
TEST(PageCarteEnLigne, TitleImageHoldsLongLinesWhole) {
    LegendePage l = legende_de_test();
    const QString longues[] = {QString::fromUtf8("Voie lente et voie rapide, toutes chaussées confondues"),
                               QString::fromUtf8("Route départementale de la vallée")};
    // One line is lengthened at a time, so each has to widen the card by itself.
    for (int cas = 0; cas < 2; ++cas) {
        l.situation = cas == 0 ? longues[0] : QStringLiteral("Toutes");
        l.voie = cas == 1 ? longues[1] : QStringLiteral("D1");
        const QString texte = cas == 0 ? l.situation : "VOIE: " + l.voie;
        // The top of the line's band on the card: 25 for the situation, 45 for the road.
        const int y = cas == 0 ? 25 : 45;
        // The same line drawn alone, with room to spare.
        QFont f = l.police;
        // Without smoothing each pixel of a letter is fully black or untouched, which makes the
        // two counts comparable.
        f.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics m(f);
        QImage seule(m.horizontalAdvance(texte) + 40, m.height(), QImage::Format_RGB32);
        seule.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are counted.
            QPainter g(&seule);
            g.setRenderHint(QPainter::TextAntialiasing, false);
            g.setFont(f);
            g.setPen(Qt::black);
            g.drawText(QRect(20, 0, m.horizontalAdvance(texte), m.height()), int(Qt::AlignHCenter | Qt::AlignTop), texte);
        }
        // The ink of the whole line. A clipped line on the card would count fewer black pixels
        // than this.
        const int encre = compte(seule, seule.rect(), Qt::black);
        // Guards the test itself: with a font so narrow that the text fits in 200 pixels, nothing
        // would be proved.
        ASSERT_GT(m.horizontalAdvance(texte), 200) << cas;
        const QImage t = image_titre(l);
        EXPECT_EQ(t.height(), 70);
        EXPECT_GT(t.width(), m.horizontalAdvance(texte)) << cas;
        // Inside the frame's black outline, on the line's band.
        EXPECT_EQ(compte(t, QRect(3, y, t.width() - 6, m.height()), Qt::black), encre) << cas;
        // The outermost column is white and the outline lies one pixel in, so the frame has moved
        // out with the wider card.
        EXPECT_EQ(t.pixelColor(t.width() - 1, 35), QColor(Qt::white)) << cas;
        EXPECT_EQ(t.pixelColor(t.width() - 2, 35), QColor(Qt::black)) << cas;
    }
}

// With no sections, the outcome depends on whether the generator has already made a page: without
// one it shows the message and returns no page, with one it returns the earlier path and touches
// nothing.
TEST(PageCarteEnLigne, NoSectionsLeaveThePreviousPageAndItsImagesAlone) {
    Tpage_carte_en_ligne g;
    msg::Scripted boites;
    // Nothing yet: the message, and no page.
    {
        AnneePage vide({}, {});
        // A generator of its own, so that g still has no page behind it when the second part
        // starts.
        Tpage_carte_en_ligne g0;
        const auto r = g0.genere(vide.depart(), legende_de_test(), vide.reglages, {});
        EXPECT_TRUE(r.page.isEmpty());
        EXPECT_TRUE(boites.saw("Pas de données  pour Google Maps"));
        EXPECT_FALSE(QFile::exists(vide.depart() + "/temp/legende0.png"));
    }
    AnneePage b({{0, 0, 100, 0, 4}}, {{"D1", 0}});
    const auto r1 = g.genere(b.depart(), legende_de_test(), b.reglages, {});
    ASSERT_EQ(r1.page, b.depart() + "/temp/Script_ORVEL1.html");
    ASSERT_TRUE(QFile::exists(b.depart() + "/temp/legende1.png"));
    // Overwrites the image with a marker; if the next call drew the legend again, the marker would
    // be gone.
    b.dir.write("depart/temp/legende1.png", "marque");
    liste_noeuds_sections.clear();
    liste_noeuds_voies.clear();
    // Drops the message from the first part, so the empty list at the end speaks for the second
    // part alone.
    boites.shown.clear();
    const auto r2 = g.genere(b.depart(), legende_de_test(), b.reglages, {});
    EXPECT_EQ(r2.page, r1.page);
    EXPECT_TRUE(r2.legende.isNull());
    EXPECT_EQ(g.numero_page(), 1);
    EXPECT_EQ(testsupport::readAll(b.depart() + "/temp/legende1.png"), "marque");
    EXPECT_TRUE(boites.shown.empty());
}

TEST(PageCarteEnLigne, ARoadRecordPastTheEndStopsWithAMessage) {
    // The file holds just record 0, so D2's start at record 7 lies past its end.
    AnneePage a({{0, 0, 100, 0, 4}}, {{"D1", 0}, {"D2", 7}});
    Tpage_carte_en_ligne g;
    msg::Scripted boites;
    const auto r = g.genere(a.depart(), legende_de_test(), a.reglages, {});
    EXPECT_TRUE(r.page.isEmpty());
    EXPECT_TRUE(r.erreur);
    EXPECT_TRUE(boites.saw("L'enregistrement 7 n'existe pas")) << boites.texts().join("|").toStdString();
    // The number moves on only with a page that was written, so a failed attempt leaves no hole in
    // the numbering.
    EXPECT_EQ(g.numero_page(), 0);
}

TEST(PageCarteEnLigne, SaveCopiesTheFilesWrittenWhateverTheirCase) {
    AnneePage a({{0, 0, 100, 0, 4}}, {{"D1", 0}});
    Tpage_carte_en_ligne g;
    msg::Scripted boites;
    ASSERT_FALSE(g.genere(a.depart(), legende_de_test(), a.reglages, {}).page.isEmpty());
    const QString temp = a.depart() + "/temp/";
    // Read before the rename, to compare with the copy later.
    const QByteArray page = testsupport::readAll(temp + "Script_ORVEL1.html");
    // A folder copied from elsewhere may hold the page under another case.
    ASSERT_TRUE(QFile::rename(temp + "Script_ORVEL1.html", temp + "SCRIPT_orvel1.HTML"));
    QString texte;
    // The source must be found despite its changed case, and the copy takes back the name the
    // generator gave it, which is the one quoted in the message.
    ASSERT_TRUE(g.sauve(a.depart(), texte)) << texte.toStdString();
    EXPECT_TRUE(texte.startsWith("Sauvegarde WEB dans: " + QDir::toNativeSeparators(temp + "save_1")));
    EXPECT_TRUE(texte.endsWith(QString::fromUtf8("lancer Script_ORVEL1.html, pour ré-afficher l'exploitation")));
    EXPECT_EQ(testsupport::readAll(temp + "save_1/Script_ORVEL1.html"), page);
    EXPECT_EQ(testsupport::readAll(temp + "save_1/legende1.png"), testsupport::readAll(temp + "legende1.png"));
    EXPECT_EQ(testsupport::readAll(temp + "save_1/titre1.png"), testsupport::readAll(temp + "titre1.png"));

    // A copy that fails is told, never reported as saved.
    QFile::remove(temp + "save_1/titre1.png");
    // A folder with something in it now bears the image's name, so the copy can neither overwrite
    // it nor remove it as a file.
    QDir().mkpath(temp + "save_1/titre1.png/occupe");
    EXPECT_FALSE(g.sauve(a.depart(), texte));
    EXPECT_TRUE(texte.startsWith("Impossible de copier le fichier")) << texte.toStdString();
    // A missing page too.
    QFile::remove(temp + "SCRIPT_orvel1.HTML");
    // Clears the obstacle from the previous step, leaving the missing page as the cause of the
    // next failure.
    QDir(temp + "save_1/titre1.png").removeRecursively();
    EXPECT_FALSE(g.sauve(a.depart(), texte));
    EXPECT_TRUE(texte.startsWith("Impossible de lire le fichier")) << texte.toStdString();
}
