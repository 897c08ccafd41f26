// Locating and launching outside programs: the executable filter, the
// usual install folders, the tree search and lance_programme.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QApplication>
#include <vector>

#include "core/d_browse.h"
#include "core/u_fonpro.h"
#include "core/u_lance.h"
#include "core/variables.h"
#include "platform/ini.h"
#include "platform/lanceur.h"
#include "platform/messages.h"
#include "support/test_support.h"

using testsupport::Scratch;

namespace {

// Writes a file, executable or not, creating its folders.
QString fichier(const Scratch& s, const QString& nom, bool executable = true, const QByteArray& contenu = "x") {
    // Hands back the full path, so a test can store it in the ini file or compare it with what was
    // started.
    const QString chemin = s.write(nom, contenu);
    QFile f(chemin);
    auto droits = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) droits |= QFile::ExeOwner;
    // setPermissions replaces the whole set of rights instead of adding to it, so a file asked for
    // as not executable has no execute bit left, whatever rights the write gave it.
    f.setPermissions(droits);
    return chemin;
}

// Cuts paths down to their file names and keeps their order, so an expected list can be written
// without the scratch folder's path and still check the sorting.
QStringList noms(const QStringList& chemins) {
    QStringList r;
    for (const QString& c : chemins) r << QFileInfo(c).fileName();
    return r;
}

// Records what would be started instead of starting it.
struct Demarrages {
    struct Appel { QString programme; QStringList arguments; };
    std::vector<Appel> appels;
    // Read at each start and not when the recorder is built, so a test may set it to false after
    // the declaration to play a system that refuses.
    bool reponse = true;
    lanceur::Starter precedent;
    // The installed function holds this object's address, so the object must stay where it was
    // built until its destructor has put the previous starter back.
    Demarrages() {
        precedent = lanceur::install([this](const QString& p, const QStringList& a) {
            appels.push_back({p, a});
            return reponse;
        });
    }
    // Puts back the starter found at construction. Without this, a later launch would call a
    // function whose recorder no longer exists.
    ~Demarrages() { lanceur::install(precedent); }
};

// Answers the locating of a program in place of the browse dialog.
struct Localisation {
    struct Appel { int type; QString initial; };
    std::vector<Appel> appels;
    QString reponse;   // empty: the user gives up
    Localisateur precedent;
    // An empty reponse returns false and leaves chemin untouched. Any other answer is passed on as
    // it is, with no check that the file exists, so a test can hand lance_programme a path that
    // leads nowhere.
    Localisation() {
        precedent = installe_localisateur([this](const Tprogramme_exterieur& p, const QString& initial, QString& chemin) {
            appels.push_back({p.type, initial});
            if (reponse.isEmpty()) return false;
            chemin = reponse;
            return true;
        });
    }
    ~Localisation() { installe_localisateur(precedent); }
};

// ---- the executable filter -------------------------------------------------

TEST(ElementsFiltres, KeepOnlyTheProgramOfTheKind) {
    struct Cas {
        const char* nom;
        int type;
        std::vector<std::pair<QString, bool>> fichiers; // name, executable
        QStringList attendus;
    };
    // The expected lists fix the order as well as the content: gvsig is created before grass, yet
    // grass must come first. In the case before it, the presence of qgis is enough to drop gvsig,
    // although both are executable.
    const std::vector<Cas> cas = {
        {"soffice alone", 1, {{"soffice", true}, {"lowriter", true}}, {"soffice"}},
        {"localc preferred, any case", 3, {{"soffice", true}, {"LoCalc", true}}, {"LoCalc"}},
        {"not executable", 1, {{"localc", false}, {"readme", false}}, {}},
        {"near names refused", 3, {{"localc.txt", true}, {"xlocalc", true}}, {}},
        {"GIS: a named one first", 2, {{"qgis", true}, {"gvsig", true}}, {"qgis"}},
        {"GIS: any executable", 2, {{"gvsig", true}, {"grass", true}, {"notes", false}}, {"grass", "gvsig"}},
    };
    for (const auto& c : cas) {
        Scratch s;
        for (const auto& [nom, x] : c.fichiers) fichier(s, "d/" + nom, x);
        // Every case also has a folder whose name begins like a searched program. No expected list
        // holds it, so the filter has to leave folders out, even for type 2, where any executable
        // file will do.
        QDir().mkpath(s.file("d/localc_dossier"));
        const auto* p = programme_par_type(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(noms(elements_filtres(*p, s.file("d"))), c.attendus) << c.nom;
    }
}

TEST(ElementsFiltres, KindsKeepTheirKeysAndCaptions) {
    struct Cas { int type; const char* cle; const char* titre; };
    const Cas cas[] = {{1, "excel", "Situer EXCEL"}, {2, "mapinfow", "Situer MAPINFO"},
                       {3, "scalc", "Situer OPEN OFFICE TABLEUR"}};
    for (const auto& c : cas) {
        const auto* p = programme_par_type(c.type);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->cle, c.cle);
        EXPECT_EQ(p->titre, c.titre);
        // The lookup by key ignores case and must give the very entry found by type: "EXCEL" leads
        // to the same pointer as type 1.
        EXPECT_EQ(programme_par_cle(QString(c.cle).toUpper()), p);
    }
    // An unknown type or key gives a null pointer, which a caller has to test before using the
    // entry.
    EXPECT_EQ(programme_par_type(4), nullptr);
    EXPECT_EQ(programme_par_cle("word"), nullptr);
}

// ---- "J'ai de la chance" ---------------------------------------------------

TEST(DossierChance, TakesTheFirstUsualFolderHoldingTheProgram) {
    struct Cas {
        const char* nom;
        QStringList executables; // under the fake root
        QStringList dossiers;    // folders made empty
        QString attendu;         // relative to the root, "" for none
    };
    // A folder that holds the program wins over an earlier one that merely exists: with an empty
    // usr/bin and a localc in snap/bin, the answer is snap/bin. With no program anywhere, the
    // first existing folder is the fallback, so the same two folders left empty give usr/bin.
    const std::vector<Cas> cas = {
        {"in /usr/bin", {"usr/bin/localc"}, {}, "usr/bin"},
        {"LibreOffice's own folder", {"usr/lib/libreoffice/program/soffice"}, {"usr/bin"}, "usr/lib/libreoffice/program"},
        {"newest under /opt", {"opt/libreoffice7.5/program/soffice", "opt/libreoffice7.6/program/soffice"}, {"usr/bin"},
         "opt/libreoffice7.6/program"},
        {"snap", {"snap/bin/localc"}, {"usr/bin"}, "snap/bin"},
        {"absent: first folder that exists", {}, {"usr/bin", "snap/bin"}, "usr/bin"},
        {"nothing at all", {}, {}, ""},
    };
    const auto* calc = programme_par_type(3);
    for (const auto& c : cas) {
        Scratch s;
        for (const QString& e : c.executables) fichier(s, e);
        for (const QString& d : c.dossiers) QDir().mkpath(s.file(d));
        // The case with no answer is kept apart because QDir would turn an empty relative path
        // into a real folder, while dossier_chance must return an empty string there.
        const QString attendu = c.attendu.isEmpty() ? QString() : QDir(s.file(c.attendu)).absolutePath();
        EXPECT_EQ(dossier_chance(*calc, s.path()), attendu) << c.nom;
    }
}

// For type 2 elements_filtres accepts any executable when no known name is present. Here that
// leniency would stop at usr/bin because of ls, so the folder search has to insist on a known name
// and go on to opt/qgis/bin.
TEST(DossierChance, AGisProgramIsFoundByNameNotByAnyExecutable) {
    Scratch s;
    fichier(s, "usr/bin/ls");
    fichier(s, "opt/qgis/bin/qgis");
    EXPECT_EQ(dossier_chance(*programme_par_type(2), s.path()), QDir(s.file("opt/qgis/bin")).absolutePath());
}

// ---- the tree search -------------------------------------------------------

TEST(RechercheFichier, DepthFirstSubFoldersBeforeTheFolder) {
    struct Cas {
        const char* nom;
        QStringList fichiers;
        QString cherche;
        QString attendu; // folder relative to the root; "" not found
    };
    // In the first case localc is in the start folder, in a/b and in c. The walk enters a before c
    // and goes to the bottom before it looks at a folder's own files, so a/b wins and the copy in
    // the start folder comes last.
    const std::vector<Cas> cas = {
        {"deepest first", {"localc", "a/b/localc", "c/localc"}, "localc", "a/b"},
        {"sub-folder before the folder", {"localc", "z/localc"}, "localc", "z"},
        {"the folder itself", {"localc", "a/autre"}, "localc", ""},
        {"any case", {"x/y/SOFFICE"}, "soffice", "x/y"},
        {"absent", {"a/b/lowriter"}, "localc", "-"},
    };
    for (const auto& c : cas) {
        Scratch s;
        for (const QString& f : c.fichiers) fichier(s, "racine/" + f);
        tscruteur_executable sc;
        // Must be given in lower case in the table, since the check on chemin_complet lowers the
        // name found on disk and compares it with this one as it stands.
        sc.nom_fichier = c.cherche;
        QStringList vus;
        sc.sur_trouve = [&](const QString& d) { vus << d; };
        QString trouve;
        // The start folder is given with a closing slash here and without one in the next test;
        // both forms are accepted.
        recherche_fichier(sc, s.file("racine") + "/", trouve);
        // A dash marks a search that must find nothing, while an empty attendu stands for the
        // start folder itself.
        if (c.attendu == "-") {
            EXPECT_TRUE(trouve.isEmpty()) << c.nom;
            EXPECT_EQ(sc.trouve, 0) << c.nom;
            EXPECT_TRUE(vus.isEmpty()) << c.nom;
            continue;
        }
        const QString dossier = c.attendu.isEmpty() ? s.file("racine") : s.file("racine/" + c.attendu);
        // The same folder comes back in two forms: trouve has no closing slash, repertoire_trouve
        // has one. Code that appends a file name has to know which of the two it holds.
        EXPECT_EQ(trouve, dossier) << c.nom;
        EXPECT_EQ(sc.repertoire_trouve, dossier + "/") << c.nom;
        EXPECT_EQ(QFileInfo(sc.chemin_complet).fileName().toLower(), c.cherche) << c.nom;
        EXPECT_EQ(QFileInfo(sc.chemin_complet).path(), dossier) << c.nom;
        EXPECT_EQ(sc.trouve, 1) << c.nom;
        // A find raises the flag that also serves to cancel, which ends the rest of the walk. A
        // search begun with annule at 1 finds nothing, as the next test shows, so each search here
        // gets a new scanner.
        EXPECT_EQ(sc.annule, 1) << c.nom;
        // The callback is called once, with the folder and not the file, even when other copies
        // lie elsewhere in the tree.
        EXPECT_EQ(vus, QStringList{dossier}) << c.nom;
    }
}

TEST(RechercheFichier, FolderLinksAreNotFollowedAndCancelStops) {
    Scratch s;
    fichier(s, "racine/a/note");
    // This link leads back to the start folder: a walk that followed it would go round in circles.
    ASSERT_TRUE(QFile::link(s.file("racine"), s.file("racine/a/boucle")));
    fichier(s, "ailleurs/localc");
    // This one leads to a folder that does hold localc, so following it would show up as a find.
    ASSERT_TRUE(QFile::link(s.file("ailleurs"), s.file("racine/a/lien")));
    tscruteur_executable sc;
    sc.nom_fichier = "localc";
    // Starts with a value on purpose: a search that finds nothing must empty the result and not
    // leave the previous one in place.
    QString trouve = "avant";
    recherche_fichier(sc, s.file("racine"), trouve);
    EXPECT_TRUE(trouve.isEmpty());
    EXPECT_EQ(sc.trouve, 0);

    // Now a real match lies within reach, so the empty result below can come from the raised
    // annule flag alone.
    fichier(s, "racine/b/localc");
    tscruteur_executable annule;
    annule.nom_fichier = "localc";
    annule.annule = 1;
    recherche_fichier(annule, s.file("racine"), trouve);
    EXPECT_TRUE(trouve.isEmpty());
    EXPECT_EQ(annule.trouve, 0);
}

// ---- lance_programme -------------------------------------------------------

class LanceProgramme : public ::testing::Test {
protected:
    // repertoire_programme is a global that decides which Orvel.ini lance_programme reads and
    // writes. Pointing it at the scratch folder, closing slash included, makes that file the one
    // ini() names.
    void SetUp() override {
        ancien_ = repertoire_programme;
        repertoire_programme = s.path() + "/";
    }
    // The global outlives the fixture, so the former value has to return before the scratch folder
    // goes away.
    void TearDown() override { repertoire_programme = ancien_; }
    QString ini() const { return s.file("Orvel.ini"); }
    Scratch s;
    t_fonctions_procedures fp;
    QString ancien_;
};

TEST_F(LanceProgramme, AStoredProgramIsStartedOnTheFileAsOneArgument) {
    struct Cas { const char* cle; QString valeur_suffixe; };
    // What follows a comma in the stored value is no part of the program: "progs
    // dir/mapinfow,/ignored" must start "progs dir/mapinfow".
    const Cas cas[] = {{"excel", ""}, {"scalc", ""}, {"mapinfow", ",/ignored"}};
    for (const auto& c : cas) {
        const QString prog = fichier(s, QString("progs dir/%1").arg(c.cle));
        ASSERT_TRUE(ini::writeString(ini(), "embedding", c.cle, prog + c.valeur_suffixe));
        msg::Scripted m;
        Demarrages d;
        // Left without an answer: should the stored program be passed over, the search is recorded
        // here and no dialog opens to block the test.
        Localisation l;
        // The blank and the double quotes must reach the program unchanged, in one argument. The
        // document is not created on disk, and the launch has to succeed all the same.
        const QString doc = s.file("ma liste \"2024\".csv");
        EXPECT_TRUE(fp.lance_programme(c.cle, doc)) << c.cle;
        ASSERT_EQ(d.appels.size(), 1u) << c.cle;
        EXPECT_EQ(d.appels[0].programme, prog) << c.cle;
        EXPECT_EQ(d.appels[0].arguments, QStringList{doc}) << c.cle;
        EXPECT_TRUE(m.shown.empty()) << c.cle;
        EXPECT_TRUE(l.appels.empty()) << c.cle;
    }
}

TEST_F(LanceProgramme, AMissingPathBringsBackTheBrowseDialogOnTheOldFolder) {
    // The folder exists but the program in it does not, so the stored path is useless for starting
    // yet still good as the place where browsing begins.
    QDir().mkpath(s.file("ancien"));
    // Written under "Embedding" and read back below under "embedding": the case of the section
    // name makes no difference.
    ASSERT_TRUE(ini::writeString(ini(), "Embedding", "scalc", s.file("ancien/localc")));
    const QString nouveau = fichier(s, "nouveau/soffice");
    msg::Scripted m;
    Demarrages d;
    Localisation l;
    l.reponse = nouveau;
    EXPECT_TRUE(fp.lance_programme("scalc", "/tmp/Orvel.csv"));
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, QString::fromUtf8("1 ère initialisation , recherche de localc ou soffice"));
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Information);
    ASSERT_EQ(l.appels.size(), 1u);
    EXPECT_EQ(l.appels[0].type, 3);
    EXPECT_EQ(l.appels[0].initial, s.file("ancien"));
    // The located program replaces the stale path, so the next launch can do without the search.
    EXPECT_EQ(ini::readString(ini(), "embedding", "scalc", ""), nouveau);
    ASSERT_EQ(d.appels.size(), 1u);
    EXPECT_EQ(d.appels[0].programme, nouveau);
}

// The first search names the program as this system knows it, never a
// Windows executable.
TEST_F(LanceProgramme, TheFirstSearchNamesTheProgramsOfThisSystem) {
    const std::pair<const char*, QString> cas[] = {
        {"excel", "localc ou soffice"}, {"scalc", "localc ou soffice"}, {"mapinfow", "qgis ou mapinfow"}};
    for (const auto& [cle, noms] : cas) {
        msg::Scripted m;
        Demarrages d;
        Localisation l;
        // No program is stored and the locator gives up, so each key goes through the announcement
        // and then fails without a start.
        EXPECT_FALSE(fp.lance_programme(cle, "/tmp/x.csv")) << cle;
        ASSERT_EQ(m.shown.size(), 1u) << cle;
        EXPECT_EQ(m.shown[0].text, QString::fromUtf8("1 ère initialisation , recherche de ") + noms) << cle;
        EXPECT_FALSE(m.shown[0].text.contains(".exe")) << cle;
    }
}

// A program that cannot open what it was given names the files alone: the
// options it was started with are no part of a file's name.
TEST_F(LanceProgramme, AFailureNamesTheFilesNotTheOptions) {
    const QString prog = fichier(s, "progs/soffice");
    ASSERT_TRUE(ini::writeString(ini(), "embedding", "scalc", prog));
    const QString options = "--infilter=CSV:59,34,1,1,2/2/3/2,1036";
    struct Cas { QStringList fichiers; QString debut; };
    const Cas cas[] = {
        {{s.file("2024/Orvel.csv")}, "Le fichier " + s.file("2024/Orvel.csv") + " n'a pas pu être ouvert par "},
        {{s.file("a.mif"), s.file("b.mif")},
         "Les fichiers " + s.file("a.mif") + ", " + s.file("b.mif") + " n'ont pas pu être ouverts par "},
    };
    for (const Cas& c : cas) {
        msg::Scripted m;
        Demarrages d;
        // The starter refuses, which brings out the failure message without any real process.
        d.reponse = false;
        // This form of lance_programme takes a function that builds the command line, with options
        // and files kept apart. That split is what lets the message quote the files without the
        // options.
        EXPECT_FALSE(fp.lance_programme("scalc", [&](const QString&) { return Tligne_commande{{options}, c.fichiers}; }));
        ASSERT_EQ(d.appels.size(), 1u);
        // The program receives the options first and then the files, in the order given.
        EXPECT_EQ(d.appels[0].arguments, QStringList{options} + c.fichiers);
        ASSERT_EQ(m.shown.size(), 1u);
        // Compares just the opening of the message, up to and including the program's path; the
        // reason that follows is left free. One file calls for the singular wording, two for the
        // plural with a comma between them.
        EXPECT_EQ(m.shown[0].text.left(c.debut.size() + prog.size()), c.debut + prog) << m.shown[0].text.toStdString();
        EXPECT_FALSE(m.shown[0].text.contains("infilter")) << m.shown[0].text.toStdString();
    }
}

TEST_F(LanceProgramme, NothingStartsWhenTheProgramIsNotLocatedOrRefuses) {
    struct Cas { const char* nom; QString reponse; bool demarre_accepte; bool attendu; int demarrages; };
    // The star stands for the localc created inside the loop, whose path isn't known when the
    // table is built. The last case therefore gets as far as one start attempt, the first two to
    // none.
    const Cas cas[] = {
        {"browse cancelled", "", true, false, 0},
        {"browse gives a vanished file", "/nonexistent/localc", true, false, 0},
        {"system refuses", "*", false, false, 1},
    };
    for (const auto& c : cas) {
        Scratch local;
        // Each case has its own Orvel.ini, so a path stored by one cannot spare the next its
        // search. The fixture's ini() still points at the other folder, which is why the check
        // below spells out the path.
        repertoire_programme = local.path() + "/";
        const QString prog = fichier(local, "bin/localc");
        msg::Scripted m;
        Demarrages d;
        d.reponse = c.demarre_accepte;
        Localisation l;
        l.reponse = c.reponse == "*" ? prog : c.reponse;
        EXPECT_EQ(fp.lance_programme("excel", "/tmp/x.csv"), c.attendu) << c.nom;
        EXPECT_EQ(static_cast<int>(d.appels.size()), c.demarrages) << c.nom;
        // One search and no more: neither a vanished file nor a refused start brings the locator
        // back a second time.
        EXPECT_EQ(l.appels.size(), 1u) << c.nom;
        EXPECT_EQ(l.appels[0].initial, QString()) << c.nom;
        if (c.demarrages == 0) {
            // A search that led to no usable program must leave the key unwritten, so the default
            // "absent" comes back. What is stored after a refused start is not checked.
            EXPECT_EQ(ini::readString(local.file("Orvel.ini"), "embedding", "excel", "absent"), "absent") << c.nom;
        }
    }
}

TEST_F(LanceProgramme, TheRealBrowseDialogCancelledStartsNothing) {
    installe_dialogue_browse();
    msg::Scripted m;
    Demarrages d;
    int montres = 0;
    // The timer has to be set before the launch, because lance_programme does not return while the
    // modal dialog is open. It fires inside the dialog's own event loop and closes it from there.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<Tdialogue_browse*>(QApplication::activeModalWidget());
        // With another kind of window, or none, the cast gives null and montres stays at 0, which
        // the check after the launch reports.
        if (dlg) {
            ++montres;
            EXPECT_EQ(dlg->windowTitle(), "Situer MAPINFO");
            dlg->reject();
        }
    });
    EXPECT_FALSE(fp.lance_programme("mapinfow", "/tmp/carte.wor"));
    // Takes the real dialog out again, since the locator is shared and would otherwise stay in
    // place for the tests that follow.
    installe_localisateur({});
    EXPECT_EQ(montres, 1);
    EXPECT_TRUE(d.appels.empty());
    // The single message is the announcement of the first search; cancelling the dialog adds none.
    EXPECT_EQ(m.shown.size(), 1u);
}

// A stub program that writes each argument it receives on a line of its own.
TEST_F(LanceProgramme, AStubProgramReceivesAPathWithBlanksAndQuotesAsOneArgument) {
    const QString sortie = s.file("arguments.txt");
    // The script writes to a ".tmp" file and renames it at the end, so the output file appears
    // under its final name with its content complete. The program's own path has a blank and
    // single quotes too, so it must not be split either.
    const QString stub = fichier(s, "bin dir/enregistre 'args'",
                                 true,
                                 QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.tmp\"\n"
                                         "mv \"%1.tmp\" \"%1\"\n")
                                     .arg(sortie)
                                     .toUtf8());
    ASSERT_TRUE(ini::writeString(ini(), "embedding", "scalc", stub));
    // A shell would expand $HOME, cut at the semicolon and strip the quotes. The path comes
    // through whole only if no shell reads it on the way.
    const QString doc = s.file("dossier \"x\" $HOME; y/Orvel 1.csv");
    msg::Scripted m;
    ASSERT_TRUE(fp.lance_programme("scalc", doc));
    // No recorder is installed here, so a real process runs on its own. The wait looks every 20 ms
    // and gives up after 500 turns, about 10 seconds.
    for (int i = 0; i < 500 && !QFileInfo::exists(sortie); ++i) QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(sortie));
    // One line means one argument: a path split at its blanks would give several lines.
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(sortie)), doc + "\n");
}

// A program that starts and stops at once on an error is reported, naming
// it; one that runs on, or hands the file over and ends well, is not.
TEST_F(LanceProgramme, AProgramThatStopsAtOnceOnAnErrorIsReported) {
    const QString doc = s.file("Orvel.csv");
    // All three launches return true, the failing one included, because the return value tells
    // whether the program started and not how it ended.
    struct Cas {
        const char* cle;
        QByteArray script;
        bool executable;
        bool demarre;
    } cas[] = {
        {"scalc", "#!/bin/sh\necho 'no suitable windowing system found, exiting.' >&2\nexit 1\n", true, true},
        {"excel", "#!/bin/sh\nexit 0\n", true, true},
        {"mapinfow", "#!/bin/sh\nsleep 4\n", true, true},
    };
    // Declared outside the loop because the report arrives later: it has to gather what all three
    // programs cause, during the wait as well.
    msg::Scripted m;
    for (const Cas& c : cas) {
        const QString prog = fichier(s, QString("progs/%1 faux").arg(c.cle), c.executable, c.script);
        ASSERT_TRUE(ini::writeString(ini(), "embedding", c.cle, prog));
        EXPECT_EQ(fp.lance_programme(c.cle, doc), c.demarre) << c.cle;
    }
    // Nothing is said before the program has ended.
    EXPECT_TRUE(m.shown.empty());
    // qWait keeps the event loop running, which the late report needs. At 2.6 seconds the first
    // two scripts have had time to end while the one sleeping 4 seconds is still running, so both
    // kinds of silence are covered.
    QTest::qWait(2600);
    ASSERT_EQ(m.shown.size(), 1u) << m.texts().join(" | ").toStdString();
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    // The whole text is compared, so what the program wrote on its error output must not find its
    // way into the message.
    EXPECT_EQ(m.shown[0].text, "Le fichier " + doc + " n'a pas pu être ouvert par " + s.file("progs/scalc faux") +
                                   " : il s'est arrêté aussitôt (code de sortie 1).");
}

// A program slow to start that then fails is reported as well: an office
// suite on its first start takes seconds before it gives up.
TEST_F(LanceProgramme, AProgramThatFailsAfterSomeSecondsIsReported) {
    const QString prog = fichier(s, "progs/soffice", true, "#!/bin/sh\nsleep 3\nexit 3\n");
    ASSERT_TRUE(ini::writeString(ini(), "embedding", "scalc", prog));
    msg::Scripted m;
    ASSERT_TRUE(fp.lance_programme("scalc", s.file("Orvel.csv")));
    // Returns as soon as a message is there; the 30 seconds are a limit for a slow machine and not
    // a fixed delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m.shown.empty(); }, 30000));
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    const QString t = m.shown[0].text;
    // The wording differs from that of an immediate stop, and the number of seconds is left out of
    // the check because it depends on the machine's load.
    EXPECT_TRUE(t.startsWith("Le fichier " + s.file("Orvel.csv") + " n'a pas pu être ouvert par " + prog +
                             " : il s'est arrêté au bout de "))
        << t.toStdString();
    EXPECT_TRUE(t.contains(" s (code de sortie 3).")) << t.toStdString();
    EXPECT_TRUE(t.contains("paquet graphique")) << t.toStdString();
}

TEST_F(LanceProgramme, AProgramThatCannotBeStartedIsReportedAtOnce) {
    // The file exists but has no execute right. The stored path is therefore kept and no search is
    // announced, which leaves the failure as the one message.
    const QString prog = fichier(s, "progs/localc", false, "#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(ini::writeString(ini(), "embedding", "scalc", prog));
    msg::Scripted m;
    // A failed start is known before the call returns, hence false and a message without any wait,
    // unlike a program that starts and then fails.
    EXPECT_FALSE(fp.lance_programme("scalc", s.file("a.csv")));
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.startsWith("Le fichier " + s.file("a.csv") + " n'a pas pu être ouvert par " + prog +
                                           " : il n'a pas pu être démarré ("))
        << m.shown[0].text.toStdString();
    EXPECT_TRUE(m.shown[0].text.contains("paquet graphique"));
}

} // namespace
