// The kill test of the rewrites of sections.dat: orvel_sauveur saves sheets
// in a loop into a generated year of 20 000 records (new sheets, sheets saved
// again with another length, deletions, joins, sheet order, width repairs)
// and is killed with SIGKILL at random moments spread over its rewrites, a
// hundred times. After
// each kill sections.dat must keep the order of the file and be, byte for
// byte, the file before the rewrite under way or the one after it; every
// backup copy temposec.ba<c> must be a whole earlier sections.dat; a
// temporary file left by a kill must never be taken for the data, and the
// next rewrite must clear it away.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "core/u_ordre_sections.h"
#include "support/test_support.h"

namespace {

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray sha1(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha1).toHex(); }

// What the saver's journal says of its last rewrite.
struct Journal {
    bool operation = false;    // a rewrite was announced
    QByteArray nom;            // its kind
    QByteArray avant;          // hash of the file before it
    QByteArray attendu;        // hash of the file it must leave
    bool terminee = false;     // the file was read back after it
    QByteArray apres;
    QByteArray etape;          // last step begun, empty when none
    QStringList erreurs;
    QList<QByteArray> tous_avant; // every file a rewrite started from
    double premiere = -1;         // ms from the saver's start to its first rewrite
    double derniere_ligne = -1;
    double debut_operation = -1;
    double duree_totale = 0;      // ms from announce to read back, over the finished rewrites
    int finies = 0;
};

Journal lit_journal(const QString& chemin) {
    Journal j;
    for (const QByteArray& ligne : lit(chemin).split('\n')) {
        QList<QByteArray> m = ligne.split(' ');
        if (m.size() < 2) continue;
        const double quand = m.takeFirst().toDouble();
        j.derniere_ligne = quand;
        if (m[0] == "avant" && m.size() == 4) {
            if (j.premiere < 0) j.premiere = quand;
            j.debut_operation = quand;
            j.operation = true;
            j.nom = m[1];
            j.avant = m[2];
            j.attendu = m[3];
            j.terminee = false;
            j.etape.clear();
            j.tous_avant << m[2];
        } else if (m[0] == "etape" && m.size() == 2) {
            j.etape = m[1];
        } else if (m[0] == "apres" && m.size() == 2) {
            j.terminee = true;
            j.apres = m[1];
            j.duree_totale += quand - j.debut_operation;
            ++j.finies;
        } else if (m[0] == "erreur") {
            j.erreurs << QString::fromUtf8(ligne);
        }
    }
    return j;
}

QStringList temporaires(const QString& dossier) {
    return QDir(dossier).entryList({"*.tmp*"}, QDir::Files | QDir::Hidden);
}

// Runs the saver to its end; the time it took, in seconds.
double sauve_jusqu_au_bout(const QString& sections, const QString& journal, int graine, int operations, int* code) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(ORVEL_SAUVEUR, {sections, journal, QString::number(graine), QString::number(operations)});
    p.waitForFinished(120000);
    *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

} // namespace

TEST(OrvelSauveur, AHundredKillsLeaveSectionsOldOrNewAndTheBackupsWhole) {
    QElapsedTimer chrono;
    chrono.start();
    testsupport::Scratch s;
    QProcess demo;
    demo.start(ORVEL_DEMO, {s.file("appli"), "20000", "0"});
    ASSERT_TRUE(demo.waitForFinished(120000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    QString annee;
    for (const QString& d : QDir(s.file("appli")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(s.file("appli/" + d + "/sections.dat"))) annee = s.file("appli/" + d);
    ASSERT_FALSE(annee.isEmpty());
    const QString sections = annee + "/sections.dat";
    ASSERT_EQ(QFileInfo(sections).size(), 20000 * 131);

    // Every content sections.dat has had: a backup copy must be one of them.
    std::set<QByteArray> connus{sha1(lit(sections))};

    // The saver's start and a rewrite's length, from a run of four rewrites.
    int code = 0;
    const double duree = sauve_jusqu_au_bout(sections, s.file("mesure"), 1000, 4, &code);
    const Journal mesure = lit_journal(s.file("mesure"));
    ASSERT_EQ(code, 0) << mesure.erreurs.join('\n').toStdString();
    for (const QByteArray& h : mesure.tous_avant) connus.insert(h);
    // Half of what the journal does not account for is the program's loading.
    ASSERT_EQ(mesure.finies, 4);
    const double demarrage = (mesure.premiere + (duree * 1000 - mesure.derniere_ligne) / 2) / 1000;
    const double par_operation = std::max(0.005, mesure.duree_totale / mesure.finies / 1000);
    QByteArray courant = sha1(lit(sections));
    connus.insert(courant);

    // The kills: over the first two rewrites, from the announce of the first
    // (watched for in the journal, the start's length varying from run to
    // run) to a little after the file is read back after the second.
    std::mt19937 alea(22);
    std::uniform_real_distribution<double> delai(0, 2.1 * par_operation);
    std::map<std::string, int> par_etape;
    int restes = 0;
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE("coupure " + std::to_string(k));
        const QString journal = s.file(QString("journal%1").arg(k));
        QProcess p;
        p.start(ORVEL_SAUVEUR, {sections, journal, QString::number(k), "0"});
        ASSERT_TRUE(p.waitForStarted(10000));
        QElapsedTimer attente;
        attente.start();
        while (!lit(journal).contains(" avant ") && p.state() == QProcess::Running && attente.elapsed() < 20000)
            QThread::usleep(300);
        QThread::usleep(static_cast<unsigned long>(delai(alea) * 1e6));
        ASSERT_EQ(p.state(), QProcess::Running) << lit_journal(journal).erreurs.join('\n').toStdString();
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(10000));

        const Journal j = lit_journal(journal);
        ASSERT_TRUE(j.erreurs.isEmpty()) << j.erreurs.join('\n').toStdString();
        const QByteArray contenu = lit(sections);
        const QByteArray h = sha1(contenu);
        const auto defauts = verifie_ordre_sections(contenu);
        ASSERT_TRUE(defauts.empty()) << defauts.front().raison.toStdString();
        std::string ou;
        if (!j.operation) {
            ou = "démarrage";
            ASSERT_EQ(h, courant);
        } else {
            // The rewrite starts from the file the last one left.
            ASSERT_EQ(j.tous_avant.front(), courant);
            if (j.terminee) {
                ou = "entre deux réécritures";
                ASSERT_EQ(h, j.apres);
            } else {
                ASSERT_TRUE(h == j.avant || h == j.attendu) << j.nom.toStdString() << " à l'étape " << j.etape.toStdString();
                static const std::map<QByteArray, std::string> etapes{
                    {"copie", "copie de sauvegarde"}, {"nouveau", "nouveau fichier"}, {"ecriture", "écriture du nouveau fichier"},
                    {"vidage", "vidage sur disque"}, {"renommage", "renommage"}, {"fin", "après le renommage"}};
                ou = j.etape.isEmpty() ? "avant la première étape" : etapes.at(j.etape);
                // The rename, and the width repair, which announces no step,
                // are told apart by the file they left.
                if ((j.etape == "renommage" || j.nom == "largeurs") && j.avant != j.attendu)
                    ou += h == j.attendu ? " (fait)" : " (pas encore)";
                static const std::map<QByteArray, std::string> operations{
                    {"collage", "collage"}, {"tri", "tri des feuilles"}, {"largeurs", "réparation des largeurs"}};
                ou = (operations.count(j.nom) ? operations.at(j.nom) : std::string("sauvegarde de feuille")) + " : " + ou;
            }
        }
        ++par_etape[ou];
        for (const QByteArray& a : j.tous_avant) connus.insert(a);
        connus.insert(h);
        courant = h;

        for (char c = '1'; c <= '5'; ++c) {
            const QString copie = annee + "/temposec.ba" + c;
            if (QFileInfo::exists(copie)) {
                ASSERT_TRUE(connus.count(sha1(lit(copie)))) << "copie de sauvegarde " << c << " incomplète après une coupure en " << ou;
            }
        }
        restes += static_cast<int>(temporaires(annee).size());
    }

    // A rewrite after the kills: it starts from sections.dat, not from a
    // temporary file, ends with the file it announced, and leaves no
    // temporary file behind.
    const bool restait = !temporaires(annee).isEmpty();
    // And one more, as a kill may leave it, whose bytes break every rule.
    testsupport::writeAll(annee + "/sections.dat.tmpQ1w2E3", QByteArray(131 * 40, '\xff'));
    sauve_jusqu_au_bout(sections, s.file("fin"), 4242, 3, &code);
    const Journal fin = lit_journal(s.file("fin"));
    ASSERT_EQ(code, 0) << fin.erreurs.join('\n').toStdString();
    ASSERT_FALSE(fin.tous_avant.isEmpty());
    EXPECT_EQ(fin.tous_avant.front(), courant);
    EXPECT_TRUE(verifie_ordre_sections(lit(sections)).empty());
    EXPECT_EQ(temporaires(annee), QStringList());

    std::cout << "Coupures : " << demarrage * 1000 << " ms de démarrage, " << par_operation * 1000
              << " ms par réécriture (" << duree << " s pour 4), " << restes << " fichiers temporaires laissés (" << (restait ? "" : "aucun ")
              << "restant avant la dernière série), " << chrono.elapsed() / 1000.0 << " s en tout\n";
    for (const auto& [etape, n] : par_etape) std::cout << "  " << n << "  " << etape << "\n";
}
