// The command-line tools run as a user runs them: their refusals, messages
// and exit statuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "core/u_section.h"
#include "maps/u_demo.h"
#include "support/pty.h"
#include "support/test_support.h"

namespace {

// How long a tool may take before the test takes it for hung (ms): a bound
// only a fault reaches, never a loaded machine, and below ctest's own.
constexpr int kGarde = 120000;

// Adds p's standard output to `sortie` until `assez` holds of it or p ends:
// what is waited for is a line, not a time, which a loaded machine would
// stretch (kGarde only stops a hung program).
template <class Condition>
void lit_jusqu_a(QProcess& p, QByteArray& sortie, Condition assez) {
    QElapsedTimer garde;
    garde.start();
    while (!assez(sortie) && p.state() != QProcess::NotRunning && garde.elapsed() < kGarde)
        if (p.waitForReadyRead(static_cast<int>(std::max<qint64>(1, kGarde - garde.elapsed())))) sortie += p.readAllStandardOutput();
}

struct Sortie {
    int code = -1;
    QString texte;   // standard output
    QString erreurs; // standard error
    bool plante = false;
};

Sortie lance(const QString& outil, const QStringList& arguments) {
    QProcess p;
    p.start(outil, arguments);
    Sortie s;
    if (!p.waitForFinished(kGarde)) return s;
    s.plante = p.exitStatus() != QProcess::NormalExit;
    s.code = p.exitCode();
    s.texte = QString::fromLocal8Bit(p.readAllStandardOutput());
    s.erreurs = QString::fromLocal8Bit(p.readAllStandardError());
    return s;
}

QStringList fichiers(const QString& dossier) {
    QStringList r;
    for (const QFileInfo& f : QDir(dossier).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) r << f.fileName();
    return r;
}

} // namespace

TEST(OrvelDemo, WritesIntoAMissingOrEmptyFolder) {
    testsupport::Scratch s;
    QDir().mkpath(s.file("vide"));
    for (const QString& d : {s.file("absent"), s.file("vide")}) {
        const Sortie r = lance(ORVEL_DEMO, {d});
        EXPECT_EQ(r.code, 0) << r.erreurs.toStdString();
        EXPECT_EQ(r.texte.trimmed(), kTitreDemo);
        EXPECT_TRUE(QFileInfo::exists(d + "/configur.ini"));
    }
}

TEST(OrvelDemo, RefusesAFolderThatHoldsAnything) {
    testsupport::Scratch s;
    s.write("ancienne/2024/temposec.ba3", "vieille copie");
    const Sortie r = lance(ORVEL_DEMO, {s.file("ancienne")});
    EXPECT_FALSE(r.plante);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.erreurs.contains("n'est pas vide")) << r.erreurs.toStdString();
    EXPECT_EQ(fichiers(s.file("ancienne")), QStringList({"2024"}));
    EXPECT_EQ(fichiers(s.file("ancienne/2024")), QStringList({"temposec.ba3"}));
}

TEST(OrvelDemo, RefusesCountsPastItsBoundsWithoutWriting) {
    testsupport::Scratch s;
    const QStringList cas[] = {{"99999999999"}, {"-5"}, {"1000", "99999999999"}, {"douze"}};
    for (const QStringList& nombres : cas) {
        const Sortie r = lance(ORVEL_DEMO, QStringList{s.file("grande")} + nombres);
        EXPECT_FALSE(r.plante) << nombres.join(' ').toStdString();
        EXPECT_EQ(r.code, 2) << nombres.join(' ').toStdString();
        EXPECT_TRUE(r.erreurs.startsWith("orvel_demo: ")) << r.erreurs.toStdString();
        EXPECT_FALSE(QFileInfo::exists(s.file("grande")));
    }
}

TEST(OrvelDemo, OptionsPrintTheUsageAndDashNamesAreNoFolders) {
    struct Cas {
        QStringList arguments;
        int code;
        const char* attendu; // in standard output for 0, in standard error otherwise
    };
    const Cas cas[] = {
        {{"--help"}, 0, "usage : orvel_demo DOSSIER"},
        {{"-h"}, 0, "usage : orvel_demo DOSSIER"},
        {{"dossier", "--help"}, 0, "usage : orvel_demo DOSSIER"},
        {{"--version"}, 2, "option inconnue : --version"},
        {{"-x", "100"}, 2, "option inconnue : -x"},
        {{"-dossier"}, 2, "option inconnue : -dossier"},
        {{}, 2, "usage : orvel_demo DOSSIER"},
    };
    for (const Cas& c : cas) {
        testsupport::Scratch s;
        QProcess p;
        p.setWorkingDirectory(s.path());
        p.start(ORVEL_DEMO, c.arguments);
        ASSERT_TRUE(p.waitForFinished(kGarde));
        const std::string quoi = c.arguments.join(' ').toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << quoi;
        EXPECT_EQ(p.exitCode(), c.code) << quoi;
        const QString sortie = QString::fromLocal8Bit(c.code == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        EXPECT_TRUE(sortie.contains(QString::fromUtf8(c.attendu))) << quoi << ": " << sortie.toStdString();
        EXPECT_EQ(fichiers(s.path()), QStringList()) << quoi << " wrote into the working folder";
    }
}

TEST(OrvelDemo, BoundsOfTheGenerator) {
    ParametresDemo p;
    EXPECT_TRUE(refus_parametres_demo(p).isEmpty());
    p.nb_sections = kMaxiSectionsDemo;
    EXPECT_TRUE(refus_parametres_demo(p).isEmpty());
    p.nb_sections = kMaxiSectionsDemo + 1;
    EXPECT_FALSE(refus_parametres_demo(p).isEmpty());
    p.nb_sections = 10;
    p.nb_segments = kMaxiSegmentsDemo + 1;
    EXPECT_FALSE(refus_parametres_demo(p).isEmpty());
    QString erreur;
    testsupport::Scratch s;
    EXPECT_FALSE(ecrit_application_demo(s.file("x"), p, &erreur));
    EXPECT_TRUE(erreur.contains("segments")) << erreur.toStdString();
}

TEST(OrvelSections, TrailingBytesAreReportedPlainly) {
    testsupport::Scratch s;
    Tsection a = Tsection::nouvelle();
    a.voie.assign("RD1");
    a.numero_feuille.assign("01");
    a.pk_fin = 1.0f;
    a.longueur = 1.0;
    QByteArray octets(Tsection::kSize, '\0');
    a.encode(reinterpret_cast<std::uint8_t*>(octets.data()));
    const QString sain = s.write("sain.dat", octets);
    const QString partiel = s.write("partiel.dat", octets + QByteArray(40, 'x'));

    const Sortie r1 = lance(ORVEL_SECTIONS, {sain});
    EXPECT_EQ(r1.code, 0);
    EXPECT_TRUE(r1.texte.contains("1 records, order ok")) << r1.texte.toStdString();
    EXPECT_FALSE(r1.texte.contains("TRAILING"));

    const Sortie r2 = lance(ORVEL_SECTIONS, {partiel});
    EXPECT_EQ(r2.code, 3);
    EXPECT_TRUE(r2.texte.contains("1 records, order ok")) << r2.texte.toStdString();
    EXPECT_TRUE(r2.texte.contains("TRAILING: 40 bytes after the last whole record (from byte 131)")) << r2.texte.toStdString();
    EXPECT_FALSE(r2.texte.contains("record -1"));
    EXPECT_FALSE(r2.texte.contains("BROKEN"));
}

// The desk simulator's script: asked for its usage, or given an option it
// does not know, it makes no line and writes no Orvel.ini.
TEST(Simulateur, HelpAndWrongOptionsTouchNothing) {
    struct Cas {
        QStringList arguments;
        int code;
        const char* attendu; // in standard output for 0, in standard error otherwise
    };
    const Cas cas[] = {
        {{"--help"}, 0, "usage : orvel_simulateur --odometre LIGNE --gps LIGNE"},
        {{"-h"}, 0, "joue l'odomètre et le récepteur GPS pour Orvel au bureau"},
        {{"--journal", "x.log", "--help"}, 0, "x       rétablit l'alimentation"},
        {{"--help"}, 0, "b       baisse de tension de l'odomètre : son compteur retombe à 0 sans que ses trames"},
        {{"--help"}, 0, "w       GPS errant à l'arrêt (le long d'une voie, --voie) : à vitesse 0, les positions"},
        {{"--errant", "--vitese", "50"}, 2, "option inconnue : --vitese"},
        {{"--vitese", "50"}, 2, "option inconnue : --vitese"},
        {{"--annee"}, 2, "valeur manquante après --annee"},
    };
    for (const Cas& c : cas) {
        const std::string quoi = c.arguments.join(' ').toStdString();
        testsupport::Scratch s;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SIMULATEUR_DOSSIER", s.file("run"));
        env.insert("ORVEL_SIMULATEUR", ORVEL_SIMULATEUR);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(s.path());
        p.start("bash", QStringList{QStringLiteral(ORVEL_SCRIPTS "/simulateur")} + c.arguments);
        // A simulator started instead runs until it is stopped: it is known
        // by the line it begins with, not by the time the script takes.
        QByteArray sortie_brute;
        lit_jusqu_a(p, sortie_brute, [](const QByteArray& o) { return o.contains("Odomètre: "); });
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(-1);
            ADD_FAILURE() << quoi << ": still running: " << sortie_brute.toStdString();
            continue;
        }
        sortie_brute += p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), c.code) << quoi;
        const QString sortie = QString::fromUtf8(c.code == 0 ? sortie_brute : p.readAllStandardError());
        EXPECT_TRUE(sortie.contains(QString::fromUtf8(c.attendu))) << quoi << ": " << sortie.toStdString();
        EXPECT_EQ(fichiers(s.path()), QStringList()) << quoi;
    }
}

// Off a terminal (a log), the status line is a line of its own, not one
// rewritten in place a second at a time.
TEST(Simulateur, OffATerminalTheStatusIsWrittenAsLines) {
    testsupport::Pty odometre, gps;
    QProcess p;
    p.start(ORVEL_SIMULATEUR, {"--odometre", odometre.name(), "--gps", gps.name(), "--vitesse", "30"});
    // Read until the first status line is whole, however long a loaded
    // machine makes the simulator's start.
    QByteArray sortie;
    lit_jusqu_a(p, sortie, [](const QByteArray& o) {
        const qsizetype i = o.indexOf("compteur");
        return i >= 0 && o.indexOf('\n', i) >= 0;
    });
    p.terminate();
    p.waitForFinished(-1);
    ASSERT_TRUE(sortie.contains("compteur")) << sortie.toStdString();
    EXPECT_FALSE(sortie.contains('\r')) << sortie.toStdString();
    EXPECT_TRUE(sortie.mid(sortie.indexOf("compteur")).contains('\n')) << sortie.toStdString();
}
