// The kill test of the sections file's rewrites: a saver program rewrites
// the sections.dat of a generated year of 20 000 records in a loop (new
// sheets, re-saves, deletes, joins, width repairs) and is killed with
// SIGKILL 100 times at random moments spread over a rewrite's duration.
// After each kill sections.dat is, byte for byte, the file before that
// rewrite or the file after it and keeps the order of the file; every backup
// copy temposec.ba<c> is a whole earlier state of the file; a temporary file
// left behind is ignored by the next rewrite, which starts from the file the
// kill left, and by the year's loader.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "core/u_ordre_sections.h"
#include "core/variables.h"
#include "maps/u_carte.h"
#include "maps/variables.h"

namespace {

QByteArray lit(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray empreinte(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha1).toHex(); }

// What the journal says of the saver's rewrites.
struct Journal {
    struct Op {
        QByteArray genre, avant, apres;
        bool finie = false;
        QByteArray derniere_etape; // empty before the first step
        qint64 duree_us = 0;
    };
    std::map<int, Op> ops;             // by number, within one run of the saver
    std::vector<Op> toutes;            // every run, in order
    int derniere = -1;                 // last op of the last run

    // Reads the lines added since `depuis` (a byte offset), as one run.
    void lit_run(const QByteArray& contenu, qsizetype depuis) {
        ops.clear();
        derniere = -1;
        for (const QByteArray& ligne : contenu.mid(depuis).split('\n')) {
            const QList<QByteArray> m = ligne.split(' ');
            if (m.size() == 7 && m[0] == "OP") {
                Op& o = ops[m[1].toInt()];
                o.genre = m[2];
                o.avant = m[4];
                o.apres = m[6];
                derniere = m[1].toInt();
            } else if (m.size() == 3 && m[0] == "ETAPE") {
                ops[m[1].toInt()].derniere_etape = m[2];
            } else if (m.size() == 3 && m[0] == "FIN") {
                ops[m[1].toInt()].finie = true;
                ops[m[1].toInt()].duree_us = m[2].toLongLong();
            }
        }
        for (const auto& [n, o] : ops) toutes.push_back(o);
    }
};

QString dossier_annee(const QString& application) {
    for (const QString& d : QDir(application).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QRegularExpression("^[0-9]{4}$").match(d).hasMatch()) return application + "/" + d;
    return {};
}

// Waits for a line starting with `debut` on the process's output.
bool attend_ligne(QProcess& p, const QByteArray& debut, int ms) {
    QByteArray tampon;
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        if (p.canReadLine()) {
            if (p.readLine().startsWith(debut)) return true;
            continue;
        }
        if (!p.waitForReadyRead(ms)) return false;
    }
    return false;
}

} // namespace

TEST(SauvegardeTuee, CentArretsBrutauxLaissentLAncienOuLeNouveauFichier) {
    // In memory when the machine has it: a SIGKILL does not lose what was
    // written, whatever the disk, and the flushes of a shared disk would
    // otherwise make a rewrite last seconds.
    const bool memoire = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dossier(memoire ? QStringLiteral("/dev/shm/orvel-kill-XXXXXX") : QDir::tempPath() + "/orvel-kill-XXXXXX");
    ASSERT_TRUE(dossier.isValid());
    struct {
        QString racine;
        QString file(const QString& n) const { return racine + "/" + n; }
    } s{dossier.path()};
    {
        QProcess demo;
        demo.start(ORVEL_DEMO, {s.file("app"), "20000"});
        ASSERT_TRUE(demo.waitForFinished(120000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
    }
    const QString annee = dossier_annee(s.file("app"));
    ASSERT_FALSE(annee.isEmpty());
    const QString sections = annee + "/sections.dat";
    ASSERT_EQ(QFileInfo(sections).size(), 20000 * 131);
    const QString journal = s.file("journal");
    Journal j;
    std::set<QByteArray> etats_connus{empreinte(lit(sections))};

    // A first run to completion gives the length of a rewrite.
    std::vector<qint64> durees;
    {
        QProcess p;
        p.start(ORVEL_SAUVEUR, {annee, journal, "1000", "10"});
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        j.lit_run(lit(journal), 0);
        ASSERT_EQ(j.ops.size(), 10u);
        for (const auto& [n, o] : j.ops) {
            EXPECT_TRUE(o.finie);
            durees.push_back(o.duree_us);
            etats_connus.insert(o.apres);
        }
        EXPECT_EQ(empreinte(lit(sections)), j.ops[j.derniere].apres);
    }

    // Delays over the length of a usual rewrite and a little past it.
    std::sort(durees.begin(), durees.end());
    const qint64 duree_us = durees[durees.size() / 2];
    std::mt19937 g(22);
    std::uniform_int_distribution<qint64> delai(0, duree_us * 11 / 10);
    std::map<std::string, int> par_etape, par_operation;
    for (int k = 0; k < 100; ++k) {
        const qsizetype depuis = lit(journal).size();
        QProcess p;
        p.start(ORVEL_SAUVEUR, {annee, journal, QString::number(k + 1)});
        ASSERT_TRUE(p.waitForStarted(30000));
        ASSERT_TRUE(attend_ligne(p, "SAUVE", 120000)) << "kill " << k << ": " << p.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(delai(g)));
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << "kill " << k << ": the saver ended by itself: "
                                                      << p.readAllStandardError().toStdString();

        j.lit_run(lit(journal), depuis);
        ASSERT_GE(j.derniere, 0);
        const Journal::Op& o = j.ops[j.derniere];
        const QByteArray contenu = lit(sections);
        const QByteArray h = empreinte(contenu);
        // The rewrite under way when the kill fell: the file before it or after it.
        if (o.finie)
            EXPECT_EQ(h, o.apres) << "kill " << k << " after " << o.genre.toStdString();
        else
            EXPECT_TRUE(h == o.avant || h == o.apres) << "kill " << k << " during " << o.genre.toStdString() << ", step "
                                                      << o.derniere_etape.toStdString() << ": sections.dat is torn";
        const auto defauts = verifie_ordre_sections(contenu);
        EXPECT_TRUE(defauts.empty()) << "kill " << k << ": " << (defauts.empty() ? "" : defauts.front().raison.toStdString());
        for (const auto& [n, op] : j.ops) {
            etats_connus.insert(op.avant);
            etats_connus.insert(op.apres);
        }
        // Every backup copy is a whole earlier state of the file.
        for (const QString& c : QDir(annee).entryList({"temposec.ba?"}, QDir::Files))
            EXPECT_TRUE(etats_connus.count(empreinte(lit(annee + "/" + c)))) << "kill " << k << ": backup " << c.toStdString()
                                                                            << " is not a whole copy";

        std::string etape;
        if (o.finie) etape = "après la réécriture";
        else if (o.derniere_etape.isEmpty()) etape = "avant la copie de sauvegarde";
        else if (o.derniere_etape == "copie") etape = "copie de sauvegarde";
        else if (o.derniere_etape == "nouveau") etape = "écriture du nouveau fichier";
        else if (o.derniere_etape == "remplacement") etape = h == o.avant ? "vidage (fsync)" : "renommage";
        else if (o.derniere_etape == "remplace") etape = "après le renommage";
        else etape = "réparation des largeurs (" + std::string(h == o.avant ? "ancien" : "nouveau") + " fichier)";
        ++par_etape[etape];
        ++par_operation[o.genre.toStdString()];
    }

    // The leftovers of the killed rewrites are ignored: a last run goes to
    // its end from the file the last kill left.
    const QStringList restes = QDir(annee).entryList({"*.tmp*"}, QDir::Files);
    {
        const qsizetype depuis = lit(journal).size();
        QProcess p;
        p.start(ORVEL_SAUVEUR, {annee, journal, "5000", "5"});
        ASSERT_TRUE(p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        j.lit_run(lit(journal), depuis);
        ASSERT_EQ(j.ops.size(), 5u);
        EXPECT_EQ(empreinte(lit(sections)), j.ops[j.derniere].apres);
        EXPECT_TRUE(verifie_ordre_sections(lit(sections)).empty());
    }
    // The year's loader reads sections.dat only, whatever lies beside it.
    repertoire_application = s.file("app") + "/";
    annee_ouverte = QFileInfo(annee).fileName();
    MEMORISE_DESSIN_GPS();
    EXPECT_EQ(static_cast<qint64>(liste_noeuds_sections.size()), QFileInfo(sections).size() / 131);
    liste_noeuds_sections.clear();
    liste_noeuds_voies.clear();
    liste_noeuds_pr.clear();

    std::cout << "Rewrite length (median of the first run): " << duree_us << " us\n"
              << "Temporary files left by the kills: " << restes.size() << "\n"
              << "Kills by step:\n";
    for (const auto& [e, n] : par_etape) std::cout << "  " << e << ": " << n << "\n";
    std::cout << "Kills by operation:\n";
    for (const auto& [e, n] : par_operation) std::cout << "  " << e << ": " << n << "\n";
}
