// The kill test of the rewrites of sections.dat: orvel_sauveur saves sheets
// in a loop into a generated year of 20 000 records (new sheets, sheets saved
// again with another length, deletions, joins, sheet order, width repairs,
// PR tables, map rework) and backs the application up onto a folder standing
// for a removable disk and restores it from there, and is killed with
// SIGKILL at random moments spread over its operations, a hundred times.
// After each kill sections.dat must keep the order of the file and be, byte
// for byte, the file before the operation under way or the one after it;
// every other file the operation may touch (the volume's copies, the
// restored files and their .BTX) whole, old or new; every backup copy
// temposec.ba<c> must be a whole earlier sections.dat; a temporary file left
// by a kill must never be taken for the data, and the next operation on its
// file must clear it away. A recording killed before its sheet is in
// sections.dat leaves a recovery file that the year's opening offers, whole
// and no more than a few seconds of driving behind the kill, holding the
// very sheet its save was writing once the save began; killed after, the
// file is gone or the opening finds its sheet saved.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

#include "capture/u_secours.h"
#include "core/u_backup.h"
#include "core/u_ordre_sections.h"
#include "core/u_section.h"
#include "maps/u_demo.h"
#include "platform/messages.h"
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
    QString fichier_etape;     // the file it works on, when it tells one
    // The files it may touch: the state each must end in, then those it may
    // be in meanwhile (see correspond).
    std::vector<std::pair<QString, QList<QByteArray>>> fichiers;
    QStringList erreurs;
    QList<QByteArray> tous_avant; // every file a rewrite started from
    double premiere = -1;         // ms from the saver's start to its first rewrite
    double derniere_ligne = -1;
    double debut_operation = -1;
    double duree_totale = 0;      // ms from announce to read back, over the finished rewrites
    int finies = 0;
    std::map<QByteArray, std::pair<double, int>> durees; // per kind: total ms and count of finished ones
    // A recording: the sheet its save writes (as the buffer holds it, and
    // stamped), the clock's seconds at its last tick, and each write of its
    // recovery file announced (number: step, SHA-1 of its sections, clock
    // seconds, done).
    QByteArray feuille_brute, feuille_estampillee;
    double dernier_tick = -1;
    struct Secours {
        int etape = 0;
        QByteArray sections;
        double quand = 0;
        bool fait = false;
    };
    std::map<std::uint32_t, Secours> secours;
    QList<QByteArray> trajets; // each recording's form: "nouvelle" or "ouverte"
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
            j.fichier_etape.clear();
            j.fichiers.clear();
            j.tous_avant << m[2];
            j.feuille_brute.clear();
            j.feuille_estampillee.clear();
            j.dernier_tick = -1;
            j.secours.clear();
        } else if (m[0] == "feuille" && m.size() == 3) {
            j.feuille_brute = m[1];
            j.feuille_estampillee = m[2];
        } else if (m[0] == "trajet" && m.size() == 3) {
            j.trajets << m[1];
        } else if (m[0] == "tick" && m.size() == 2) {
            j.dernier_tick = m[1].toDouble();
        } else if (m[0] == "secours" && m.size() == 6) {
            j.secours[m[1].toUInt()] = {m[2].toInt(), m[3], m[4].toDouble(), false};
        } else if (m[0] == "secours_fait" && m.size() == 3) {
            if (m[2] == "ok") j.secours[m[1].toUInt()].fait = true;
        } else if (m[0] == "etape" && (m.size() == 2 || m.size() == 3)) {
            j.etape = m[1];
            j.fichier_etape = m.size() == 3 ? QUrl::fromPercentEncoding(m[2]) : QString();
        } else if (m[0] == "fichier" && m.size() == 3) {
            j.fichiers.push_back({QString::fromUtf8(QUrl::fromPercentEncoding(m[1]).toUtf8()), m[2].split(',')});
        } else if (m[0] == "apres" && m.size() == 2) {
            j.terminee = true;
            j.apres = m[1];
            j.duree_totale += quand - j.debut_operation;
            ++j.finies;
            j.durees[j.nom].first += quand - j.debut_operation;
            ++j.durees[j.nom].second;
        } else if (m[0] == "erreur") {
            j.erreurs << QString::fromUtf8(ligne);
        }
    }
    return j;
}

QStringList temporaires(const QString& dossier) {
    return QDir(dossier).entryList({"*.tmp*", "*.orvel-tmp*"}, QDir::Files | QDir::Hidden);
}

// Every temporary file under a folder, its subfolders included.
QStringList temporaires_dessous(const QString& dossier) {
    QStringList r;
    QDirIterator it(dossier, {"*.tmp*", "*.orvel-tmp*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) r << it.next();
    return r;
}

// Whether a file is in a state of the saver's journal: its SHA-1, "absent"
// for no file, or "z" and the SHA-1 of what a whole zlib stream inflates to.
bool correspond(const QString& chemin, const QByteArray& etat) {
    const bool existe = QFileInfo(chemin).isFile();
    if (etat == "absent") return !existe;
    if (!existe) return false;
    if (!etat.startsWith('z')) return sha1(lit(chemin)) == etat;
    const std::optional<QByteArray> d = decompresse_zlib(lit(chemin));
    return d && sha1(*d) == etat.mid(1);
}

// Runs the saver to its end; the time it took, in seconds. It ends by
// itself after its operations, in a time that grows with the machine's
// load: it is waited for without a bound of its own (ctest's stops a run
// that hangs), and a run that did not end is never read as a success.
double sauve_jusqu_au_bout(const QString& sections, const QString& journal, int graine, int operations, int* code,
                           const QStringList& plus = {}) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(ORVEL_SAUVEUR, QStringList{sections, journal, QString::number(graine), QString::number(operations)} + plus);
    const bool fini = p.waitForFinished(-1);
    *code = fini && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

// The year folder of an application of the scratch folder ("appli") whose
// year of `nombre` records is generated as the benchmarks' years are;
// empty, the test failed, when it cannot be made. (The generator ends by
// itself; as the saver, it is waited for without a bound of its own.)
QString annee_generee(const testsupport::Scratch& s, int nombre) {
    QProcess demo;
    demo.start(ORVEL_DEMO, {s.file("appli"), QString::number(nombre), "0"});
    if (!demo.waitForFinished(-1) || demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0) {
        ADD_FAILURE() << "orvel_demo : " << demo.readAllStandardError().toStdString();
        return {};
    }
    for (const QString& d : QDir(s.file("appli")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(s.file("appli/" + d + "/sections.dat"))) return s.file("appli/" + d);
    ADD_FAILURE() << "pas d'année générée";
    return {};
}

// A recording killed: while sections.dat is the file before it, its
// recovery file is offered at the year's opening and holds the last write
// begun, or the one before when that one was not over; a write no more
// than twice the writing interval older than the last tick (the recording
// loses no more); and once the save began, the very sheet the save writes.
// Once sections.dat is the new file, the file is gone or found saved. The
// operator then answers No at the opening, so that the next run starts
// without one (the file kept aside, what the killed save left of the
// trace cleared away).
void verifie_secours(const Journal& j, const QString& annee, const QByteArray& h, const std::string& ou) {
    const QString fichier = annee + "/saisie_en_cours.sec";
    const ExamenSecours x = examine_secours(annee, kTitreDemo, QFileInfo(annee).fileName(), annee + "/sections.dat");
    if (h == j.attendu && h != j.avant) {
        EXPECT_TRUE(x.decision == DecisionSecours::Aucun || x.decision == DecisionSecours::DejaEnregistre)
            << "fichier de secours d'une feuille enregistrée proposé, coupure en " << ou;
    } else if (j.secours.empty() || (j.secours.size() == 1 && !j.secours.begin()->second.fait &&
                                      x.decision == DecisionSecours::Aucun)) {
        // No write yet, or the first one under way.
        EXPECT_EQ(x.decision, DecisionSecours::Aucun) << ou;
    } else {
        ASSERT_EQ(x.decision, DecisionSecours::Propose) << x.defaut.toStdString() << ", coupure en " << ou;
        const auto dernier = j.secours.rbegin();
        const std::uint32_t n = x.secours.numero;
        EXPECT_TRUE(n == dernier->first || (n + 1 == dernier->first && !dernier->second.fait))
            << "écriture " << n << " sur " << dernier->first << ", coupure en " << ou;
        ASSERT_TRUE(j.secours.count(n)) << n;
        const Journal::Secours& e = j.secours.at(n);
        const QByteArray o = encode_sections(x.secours.sections);
        EXPECT_EQ(sha1(o), e.sections) << "écriture " << n;
        EXPECT_EQ(static_cast<int>(x.secours.etape), e.etape);
        if (j.dernier_tick >= 0) {
            EXPECT_LE(j.dernier_tick - e.quand, 2 * kIntervalleSecours + 0.5) << "coupure en " << ou;
        }
        if (x.secours.etape == EtapeSecours::Sauvegarde) {
            EXPECT_EQ(sha1(o), j.feuille_brute);
        }
        if (x.secours.etape == EtapeSecours::Reecriture) {
            EXPECT_EQ(sha1(o), j.feuille_estampillee);
        }
    }
    msg::Scripted non;
    non.setFallback(msg::Answer::No);
    EXPECT_FALSE(propose_secours(annee, kTitreDemo, QFileInfo(annee).fileName(), annee + "/sections.dat", [](const Secours&) {
        ADD_FAILURE() << "sauvegarde sans Oui";
        return false;
    }));
    EXPECT_FALSE(QFileInfo::exists(fichier));
}

} // namespace

TEST(OrvelSauveur, AHundredKillsLeaveSectionsOldOrNewAndTheBackupsWhole) {
    QElapsedTimer chrono;
    chrono.start();
    testsupport::Scratch s;
    const QString annee = annee_generee(s, 20000);
    ASSERT_FALSE(annee.isEmpty());
    const QString sections = annee + "/sections.dat";
    ASSERT_EQ(QFileInfo(sections).size(), 20000 * 131);
    // The folder standing for the removable disk.
    const QString volume = s.file("volume");
    ASSERT_TRUE(QDir().mkpath(volume));

    // Every content sections.dat has had: a backup copy must be one of them.
    std::set<QByteArray> connus{sha1(lit(sections))};

    // The saver's start and each kind's length, from a run of every kind in
    // turn (the restore finds the backup made just before it).
    const QString toutes =
        "nouvelle,resauve,efface,collage,tri,largeurs,table_pr,reprise,sauvegarde_amovible,recuperation_amovible,enregistrement";
    int code = 0;
    const double duree = sauve_jusqu_au_bout(sections, s.file("mesure"), 1000, 11, &code, {volume, toutes});
    const Journal mesure = lit_journal(s.file("mesure"));
    ASSERT_EQ(code, 0) << mesure.erreurs.join('\n').toStdString();
    ASSERT_EQ(mesure.finies, 11);
    for (const QByteArray& h : mesure.tous_avant) connus.insert(h);
    // Half of what the journal does not account for is the program's loading.
    const double demarrage = (mesure.premiere + (duree * 1000 - mesure.derniere_ligne) / 2) / 1000;
    std::map<QByteArray, double> par_sorte; // ms
    double la_plus_longue = 5;
    for (const auto& [nom, d] : mesure.durees) {
        par_sorte[nom] = std::max(5.0, d.first / d.second);
        la_plus_longue = std::max(la_plus_longue, par_sorte[nom]);
    }
    QByteArray courant = sha1(lit(sections));
    connus.insert(courant);

    // The kills: each during the first operation of a run, at a moment drawn
    // evenly from its announce (watched for in the journal, the start's
    // length varying from run to run) to a little after its usual end.
    std::mt19937 alea(22);
    std::uniform_real_distribution<double> part(0, 1.15);
    std::map<std::string, std::map<std::string, int>> par_etape;
    int restes = 0;
    // The SHA-1 of the backup copies, worked out again only when a copy is
    // another file (each is replaced whole, by a rename) or was written to.
    std::map<QString, std::pair<QByteArray, QByteArray>> empreintes;
    auto empreinte = [&](const QString& chemin) {
        struct stat st {};
        if (::stat(QFile::encodeName(chemin).constData(), &st) != 0) return QByteArray();
        const QByteArray id = QByteArray::number(static_cast<qulonglong>(st.st_ino)) + ':' + QByteArray::number(static_cast<qlonglong>(st.st_size)) +
                              ':' + QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_sec)) + '.' +
                              QByteArray::number(static_cast<qlonglong>(st.st_mtim.tv_nsec));
        auto& e = empreintes[chemin];
        if (e.first != id) e = {id, sha1(lit(chemin))};
        return e.second;
    };
    for (int k = 0; k < 100; ++k) {
        SCOPED_TRACE("coupure " + std::to_string(k));
        const QString journal = s.file(QString("journal%1").arg(k));
        QProcess p;
        p.start(ORVEL_SAUVEUR, {sections, journal, QString::number(k), "0", volume});
        // A start either happens or fails, and a process killed ends: neither
        // wait needs a bound, which a loaded machine could outlast.
        ASSERT_TRUE(p.waitForStarted(-1));
        QElapsedTimer attente;
        attente.start();
        while (!lit(journal).contains(" avant ") && p.state() == QProcess::Running && attente.elapsed() < 20000)
            QThread::usleep(300);
        const Journal annonce = lit_journal(journal);
        const double prevue = par_sorte.count(annonce.nom) ? par_sorte.at(annonce.nom) : la_plus_longue;
        QThread::usleep(static_cast<unsigned long>(part(alea) * prevue * 1e3));
        ASSERT_EQ(p.state(), QProcess::Running) << lit_journal(journal).erreurs.join('\n').toStdString();
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(-1));

        const Journal j = lit_journal(journal);
        ASSERT_TRUE(j.erreurs.isEmpty()) << j.erreurs.join('\n').toStdString();
        const QByteArray contenu = lit(sections);
        const QByteArray h = sha1(contenu);
        const auto defauts = verifie_ordre_sections(contenu);
        ASSERT_TRUE(defauts.empty()) << defauts.front().raison.toStdString();
        std::string operation, ou;
        if (!j.operation) {
            operation = "démarrage";
            ASSERT_EQ(h, courant);
        } else {
            static const std::map<QByteArray, std::string> operations{
                {"collage", "collage"},
                {"tri", "tri des feuilles"},
                {"largeurs", "réparation des largeurs"},
                {"table_pr", "table des PR"},
                {"reprise", "reprise cartographique"},
                {"enregistrement", "enregistrement et sa sauvegarde"},
                {"sauvegarde_amovible", "sauvegarde sur disque amovible"},
                {"recuperation_amovible", "récupération depuis disque amovible"}};
            operation = operations.count(j.nom) ? operations.at(j.nom) : std::string("sauvegarde de feuille");
            // The operation starts from the file the last one left.
            ASSERT_EQ(j.tous_avant.front(), courant);
            if (j.terminee) {
                ou = "entre deux opérations";
                ASSERT_EQ(h, j.apres);
            } else {
                ASSERT_TRUE(h == j.avant || h == j.attendu) << j.nom.toStdString() << " à l'étape " << j.etape.toStdString();
                static const std::map<QByteArray, std::string> etapes{
                    {"copie", "copie de sauvegarde"}, {"nouveau", "nouveau fichier"},    {"ecriture", "écriture du nouveau fichier"},
                    {"vidage", "vidage sur disque"},  {"renommage", "renommage"},        {"fin", "après le renommage"},
                    {"lecture", "lecture"},           {"relecture", "relecture"},        {"securite", "copie .BTX"},
                    {"synchro", "synchronisation du dossier"}, {"conduite", "conduite"},
                    {"sauvegarde", "questions et trace"},     {"reprise", "attente dans la reprise cartographique"}};
                ou = j.etape.isEmpty() ? "avant la première étape" : etapes.at(j.etape);
                if (j.nom.endsWith("_amovible") && j.etape == "fin") ou = "après la copie";
                if (j.nom.endsWith("_amovible") && j.etape == "ecriture") ou = "écriture du fichier temporaire";
                // The backup and the restore go file by file: sections.dat
                // apart from the small ones.
                if (j.nom.endsWith("_amovible") && !j.fichier_etape.isEmpty())
                    ou += j.fichier_etape.contains(QStringLiteral("sections.")) ? " de sections.dat" : " d'un autre fichier";
                // The rename, and the width repair, which announces no step,
                // are told apart by the file they left.
                if ((j.etape == "renommage" || j.nom == "largeurs") && j.avant != j.attendu &&
                    (!j.nom.endsWith("_amovible") || j.fichier_etape.contains(QStringLiteral("sections."))))
                    ou += h == j.attendu ? " (fait)" : " (pas encore)";
            }
        }
        // Every other file the operation may touch: whole, old or new (the
        // one it must end with once the operation is over).
        for (const auto& [chemin, etats] : j.fichiers) {
            if (j.terminee) {
                EXPECT_TRUE(correspond(chemin, etats.front())) << chemin.toStdString() << " autre qu'attendu après " << operation;
            } else {
                EXPECT_TRUE(std::any_of(etats.begin(), etats.end(), [&](const QByteArray& e) { return correspond(chemin, e); }))
                    << chemin.toStdString() << " n'est ni l'ancien ni le nouveau après une coupure en " << operation << " : " << ou;
            }
        }
        if (j.nom == "enregistrement") verifie_secours(j, annee, h, ou);
        ++par_etape[operation][ou];
        for (const QByteArray& a : j.tous_avant) connus.insert(a);
        connus.insert(h);
        courant = h;

        for (char c = '1'; c <= '5'; ++c) {
            const QString copie = annee + "/temposec.ba" + c;
            if (QFileInfo::exists(copie)) {
                ASSERT_TRUE(connus.count(empreinte(copie))) << "copie de sauvegarde " << c << " incomplète après une coupure en " << operation << " : " << ou;
            }
        }
        const QString btx = annee + "/sections.BTX";
        if (QFileInfo::exists(btx)) {
            ASSERT_TRUE(connus.count(sha1(lit(btx)))) << "sections.BTX incomplet après une coupure en " << operation << " : " << ou;
        }
        restes += static_cast<int>(temporaires(annee).size());
    }

    // Operations after the kills: each starts from the files the kills left,
    // not from a temporary file, ends with the files it announced, and leaves
    // no temporary file behind.
    QStringList restants;
    for (const QString& t : temporaires_dessous(s.file("appli")) + temporaires_dessous(volume)) restants << QFileInfo(t).fileName();
    // And temporary files as a kill may leave them, whose bytes break every
    // rule: beside sections.dat, and beside the volume's copy of it and the
    // restored file.
    testsupport::writeAll(annee + "/sections.dat.tmpQ1w2E3", QByteArray(131 * 40, '\xff'));
    testsupport::writeAll(annee + "/sections.dat.orvel-tmp", QByteArray(131 * 40, '\xff'));
    const QString copie_annee = volume + annee;
    ASSERT_TRUE(QFileInfo(copie_annee).isDir());
    testsupport::writeAll(copie_annee + "/sections.daz.orvel-tmp", QByteArray(500, '\xff'));
    sauve_jusqu_au_bout(sections, s.file("fin"), 4242, 7, &code,
                        {volume, "nouvelle,recuperation_amovible,resauve,sauvegarde_amovible,recuperation_amovible,efface,enregistrement"});
    const Journal fin = lit_journal(s.file("fin"));
    ASSERT_EQ(code, 0) << fin.erreurs.join('\n').toStdString();
    ASSERT_FALSE(fin.tous_avant.isEmpty());
    EXPECT_EQ(fin.tous_avant.front(), courant);
    EXPECT_EQ(fin.finies, 7);
    // A recording saved leaves no recovery file.
    EXPECT_FALSE(QFileInfo::exists(annee + "/saisie_en_cours.sec"));
    EXPECT_TRUE(verifie_ordre_sections(lit(sections)).empty());
    EXPECT_EQ(temporaires_dessous(s.file("appli")), QStringList());
    EXPECT_EQ(temporaires_dessous(volume), QStringList());

    std::cout << "Coupures : " << demarrage * 1000 << " ms de démarrage, " << duree << " s pour une opération de chaque sorte, "
              << restes << " fichiers temporaires trouvés près de sections.dat au fil des coupures, restant avant la dernière série : "
              << (restants.isEmpty() ? QStringLiteral("aucun") : restants.join(", ")).toStdString() << ", " << chrono.elapsed() / 1000.0
              << " s en tout\n";
    for (const auto& [nom, d] : par_sorte) std::cout << "  " << nom.toStdString() << " : " << d << " ms\n";
    for (const auto& [operation, etapes] : par_etape) {
        int total = 0;
        for (const auto& [ou, n] : etapes) total += n;
        std::cout << "  " << total << "  " << operation << "\n";
        for (const auto& [ou, n] : etapes)
            if (!ou.empty()) std::cout << "      " << n << "  " << ou << "\n";
    }
}

// A recording starts on the whole metre nearest its sheet's start, while the
// road's PKs are single floats that a sort re-chains: past some 50 km they
// lie up to half a metre off a whole metre, above it or below. Every PK of a
// generated year is moved by such a fraction, the roads of one direction
// kept and their sheets cut to about a kilometre (so that one can be driven
// again to its end); then a new sheet is recorded at a road's end and a
// short sheet driven again, each started, recorded and saved.
TEST(OrvelSauveur, RecordingsStartOnPksOffAWholeMetreEitherSide) {
    testsupport::Scratch s;
    // Four roads, the third one's PRs counted backwards.
    const QString annee = annee_generee(s, 3000);
    ASSERT_FALSE(annee.isEmpty());
    const QString sections = annee + "/sections.dat";
    const std::vector<Tsection> generee = decode_sections(lit(sections));
    const QString volume = s.file("volume");
    ASSERT_TRUE(QDir().mkpath(volume));

    struct Cas {
        double decalage; // m
        std::uint8_t sens;
    };
    const Cas cas[] = {{-0.4, 0}, {-0.4, 1}, {-0.2, 0}, {-0.2, 1}, {0.05, 0},
                       {0.05, 1}, {0.2, 0},  {0.2, 1},  {0.49, 0}, {0.49, 1}};
    for (const Cas& c : cas) {
        const std::string quoi = QString::number(c.decalage).toStdString() + " m, sens " + std::to_string(c.sens);
        std::vector<Tsection> routes;
        std::string voie;
        std::int64_t debut_feuille = 0;
        int numero = 0;
        for (Tsection r : generee) {
            if (r.sens != c.sens) continue;
            // A road's origin stays at PK 0.
            auto decale = [&](float pk) { return static_cast<float>(std::max(0.0, static_cast<double>(pk) + c.decalage / 1000.0)); };
            r.pk_debut = decale(r.pk_debut);
            r.pk_fin = decale(r.pk_fin);
            const std::string v(r.voie.view());
            if (v != voie || metres_pk(r.pk_debut) - debut_feuille >= 1000) {
                numero = v != voie ? 1 : numero + 1;
                voie = v;
                debut_feuille = metres_pk(r.pk_debut);
            }
            r.numero_feuille.assign((numero < 10 ? "0" : "") + std::to_string(numero));
            routes.push_back(r);
        }
        ASSERT_FALSE(routes.empty()) << quoi;
        const QByteArray octets = encode_sections(routes);
        ASSERT_TRUE(verifie_ordre_sections(octets).empty()) << quoi;
        ASSERT_TRUE(testsupport::writeAll(sections, octets)) << quoi;
        // The traces of the previous case's recordings go with its year.
        ASSERT_TRUE(QDir(annee + "/levesGPS").removeRecursively());
        ASSERT_TRUE(QDir().mkpath(annee + "/levesGPS"));

        const QString journal = s.file(QString("journal_%1_%2").arg(c.decalage).arg(c.sens));
        int code = 0;
        sauve_jusqu_au_bout(sections, journal, 7, 2, &code, {volume, "enregistrement_nouvelle,enregistrement_ouverte"});
        const Journal j = lit_journal(journal);
        EXPECT_EQ(code, 0) << quoi << "\n" << j.erreurs.join('\n').toStdString();
        EXPECT_EQ(j.finies, 2) << quoi;
        EXPECT_EQ(j.trajets.join(' ').toStdString(), "nouvelle ouverte") << quoi;
        EXPECT_FALSE(QFileInfo::exists(annee + "/saisie_en_cours.sec")) << quoi;
    }
}
