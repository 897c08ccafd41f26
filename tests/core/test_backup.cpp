/*
 * Runs the backup tool on real files in scratch folders: a ten-file application is saved onto a
 * folder that plays the removable key, then restored, and the tests compare bytes, messages and
 * leftover files. Tests that need an application build a fresh Banc, save it, change or damage one
 * side, and then call the tool again. A restore learns its destination from the title registered
 * in the product INI file, so tests write that entry themselves before restoring, or leave it out
 * to reach the folder question. File dates steer the outcome too, since a hard-disk file newer
 * than its copy raises a question. Messages are caught by a Scripted object alive during the call,
 * and the tool's callbacks let tests inspect the disk between two steps.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <map>

#include "core/aide_backup.h"
#include "core/u_backup.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "support/test_support.h"

using testsupport::readAll;
using testsupport::Scratch;
using testsupport::writeAll;

namespace {

// Must stay equal to the default year of ecrit_application_test, because Banc writes its
// application with that default while the lists here are built from this constant.
const QString kAnnee = QStringLiteral("2024");

// A small application in a scratch folder, a folder standing for the key,
// and a product INI file of its own.
struct Banc {
    // Declared first because members are initialised in declaration order and the three paths
    // below are computed from it.
    Scratch s;
    QString app = s.file("donnees/Gard");
    QString cle = s.file("cle");
    QString ini = s.file("Orvel.ini");
    // Makes the application and an empty key folder but does not write the INI file, so a test
    // that restores to a known place must register the title first.
    Banc() {
        EXPECT_TRUE(ecrit_application_test(app));
        QDir().mkpath(cle);
    }
    // Gives a new tool on every call, with no callback set by the bench, so hooks set by one test
    // step do not carry over to the next. The application folder is passed with its final slash,
    // while app itself has none.
    t_outil_backup outil() const {
        t_outil_backup o;
        o.repertoire_application = app + "/";
        o.annee_ouverte = kAnnee;
        o.ini_produit = ini;
        return o;
    }
    // Where the backup of the application lies on the key.
    QString copie() const { return cle + app; }
    // Takes a stored name such as 2024/sections.daz, not the source name 2024/sections.dat.
    QString stocke(const QString& nom) const { return paths::join(copie(), nom); }
    // The file of a folder named without regard to case.
    static QString dans(const QString& dossier, const QString& relatif) {
        // Resolves one path segment at a time, each result being the folder searched for the next.
        // For 2024/fron_ign.KVT it looks for 2024 first, then finds fron_ign.kvt inside it, which
        // is how the test application spells that file.
        QString c = dossier;
        for (const QString& p : relatif.split('/')) c = paths::findNoCase(c, p);
        return c;
    }
    // Saves onto the key and checks that the success message appears exactly when the call returns
    // true. The Scripted object is local, so messages of this preparatory backup are not counted
    // by the one a test creates afterwards.
    bool sauvegarde() {
        msg::Scripted m;
        t_outil_backup o = outil();
        const bool ok = o.sauvegarde_vers(cle);
        EXPECT_EQ(ok, m.saw("Sauvegarde OK"));
        return ok;
    }
};

// Reads the listed files into a map keyed by the list's spelling, not the spelling on disk, so two
// folders that differ in letter case still compare equal. A missing file has no entry while an
// empty one has an empty value, so the two stay distinct. Safety copies and temporary files are
// not in the list and must be checked separately.
QMap<QString, QByteArray> contenus(const QString& dossier) {
    QMap<QString, QByteArray> out;
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        const QString f = Banc::dans(dossier, e.nom);
        if (QFileInfo(f).isFile()) out.insert(e.nom, readAll(f));
    }
    return out;
}

// Lists safety copies and temporary files left in the two folders that hold application files, the
// root and the year folder. An empty result means that a restore left no trace.
QStringList fichiers_btx(const QString& dossier) {
    QStringList out;
    for (const QString& d : {dossier, paths::join(dossier, kAnnee)})
        for (const QString& f : QDir(d).entryList({"*.BTX", "*.orvel-tmp"}, QDir::Files)) out << f;
    return out;
}

// Sets the file's date the given number of seconds in the past. Files rewritten after a backup are
// newer than their copies, so tests age them by an hour (3600) to be restored over without the
// replacement question.
void vieillit(const QString& fichier, int secondes) {
    testsupport::dateFichier(fichier, QDateTime::currentDateTime().addSecs(-secondes));
}

} // namespace

// A register its user may not read: the restore says so once, naming the
// file and why, and copies nothing.
TEST(Backup, AnUnreadableRegisterStopsTheRestoreBeforeAnyCopy) {
    // The files are changed after the backup so that even one restored file would show in the
    // final comparison.
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
    const QByteArray registre = readAll(b.ini);
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee))
        ASSERT_TRUE(writeAll(b.dans(b.app, e.nom), "modifié " + e.nom.toUtf8()));
    const QMap<QString, QByteArray> avant = contenus(b.app);
    // Another user must be able to pass through the scratch folder, otherwise the refusal could
    // come from the folder and not from the register itself.
    ASSERT_EQ(::chmod(QFile::encodeName(b.s.path()).constData(), 0755), 0);
    msg::Scripted m;
    // Starts as true so that the test fails if the call below never runs or never assigns a
    // result.
    bool recupere = true;
    testsupport::commeAutreUtilisateur(b.ini, [&] {
        t_outil_backup o = b.outil();
        recupere = o.recupere(b.stocke("configur.ini"));
    });
    EXPECT_FALSE(recupere);
    ASSERT_EQ(m.shown.size(), 1u) << m.texts().join(" | ").toStdString();
    EXPECT_EQ(m.shown[0].icon, msg::Icon::Error);
    EXPECT_TRUE(m.shown[0].text.startsWith("Le fichier " + b.ini + ", qui tient la liste des applications, ne peut pas "
                                           "être lu : accès refusé"))
        << m.shown[0].text.toStdString();
    EXPECT_TRUE(m.shown[0].text.endsWith("Rien n'est récupéré, et le fichier n'est pas modifié."));
    EXPECT_EQ(contenus(b.app), avant);
    EXPECT_EQ(readAll(b.ini), registre);
}

TEST(Backup, ListOfTenEntriesAndStoredNames) {
    const QList<Tentree_backup> l = liste_fichiers_backup("2010");
    const QStringList noms = {"configur.ini", "departem.bmp", "logo.bmp", "2010/fron_ign.KVT", "2010/cart_ign.KVT",
                              "2010/sections.dat", "2010/fichvoie.dat", "2010/h_voie.dat", "2010/h_commun.dat",
                              "2010/h_lieux.dat"};
    const QStringList stockes = {"configur.ini", "departem.bmz", "logo.bmz", "2010/fron_ign.KVz", "2010/cart_ign.KVz",
                                 "2010/sections.daz", "2010/fichvoie.daz", "2010/h_voie.daz", "2010/h_commun.daz",
                                 "2010/h_lieux.daz"};
    ASSERT_EQ(l.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(l[i].nom, noms[i]);
        EXPECT_EQ(l[i].stocke, stockes[i]);
        EXPECT_EQ(l[i].compresse, i > 0);
    }
}

TEST(Backup, ZlibStreamsWholeOrRefused) {
    // Empty data still yields a complete stream of eight bytes. That keeps a stored empty file
    // distinct from a zero-length copy, which is refused in the table below.
    EXPECT_EQ(compresse_zlib({}), QByteArray::fromHex("78DA030000000001"));
    ASSERT_TRUE(decompresse_zlib(QByteArray::fromHex("78DA030000000001")).has_value());
    // The optional is checked before its content, because an empty result is a success here and
    // must not be confused with no result.
    EXPECT_TRUE(decompresse_zlib(QByteArray::fromHex("78DA030000000001"))->isEmpty());
    QByteArray donnees;
    // The pattern starts 0, 138, 25 and repeats every 251 bytes, so it compresses well yet fills
    // many blocks of input. The index is 64 bits wide because the last product, 299999 * 7919, is
    // about 2.37 billion and would overflow a 32-bit int.
    for (qint64 i = 0; i < 300000; ++i) donnees.append(static_cast<char>((i * 7919) % 251));
    const QByteArray z = compresse_zlib(donnees);
    EXPECT_TRUE(z.startsWith("\x78\xDA"));
    EXPECT_EQ(decompresse_zlib(z), donnees);
    QByteArray retourne = z;
    retourne[retourne.size() / 2] = static_cast<char>(retourne[retourne.size() / 2] ^ 0x10);
    // A zlib stream ends with the checksum of its data, so changing the last byte leaves the
    // compressed data intact and can be caught only by comparing that checksum.
    QByteArray somme = z;
    somme[somme.size() - 1] = static_cast<char>(somme[somme.size() - 1] ^ 1);
    // Cutting five bytes removes the four-byte checksum and one byte before it. The trailing zeros
    // are built with an explicit length, since a plain C string would stop at the first zero and
    // append nothing.
    const struct {
        const char* cas;
        QByteArray flux;
    } mauvais[] = {{"flipped byte", retourne}, {"bad checksum", somme}, {"truncated", z.left(z.size() - 5)},
                   {"trailing bytes", z + QByteArray("\0\0", 2)}, {"empty", {}}, {"not zlib", "bonjour"}};
    for (const auto& m : mauvais) EXPECT_FALSE(decompresse_zlib(m.flux).has_value()) << m.cas;
}

TEST(Backup, YearFoundOnTheVolume) {
    Scratch s;
    for (const char* d : {"2008", "2010", "levesGPS", "9", "2011.old", "20123"}) QDir().mkpath(s.file(d));
    // 2011.old and 20123 both start with a larger number than 2010 but are not four characters
    // long, and neither is 9. Of the two remaining years the later one wins.
    EXPECT_EQ(annee_sur_volume(s.path()), "2010");
    Scratch autre;
    // Written as a plain file, so the search is expected to accept more than folders.
    autre.write("12ab", "");  // leading digits count, the rest is ignored
    QDir().mkpath(autre.file("abc"));
    QDir().mkpath(autre.file("9"));
    EXPECT_EQ(annee_sur_volume(autre.path()), "12ab");
    Scratch vide;
    QDir().mkpath(vide.file("abc"));
    // Four digits with the value zero do not count as a year, and the result is then an empty
    // string.
    QDir().mkpath(vide.file("0000"));
    EXPECT_EQ(annee_sur_volume(vide.path()), "");
}

TEST(Backup, RoundTripThroughTheKeyIntoAFreshFolder) {
    Banc b;
    const QMap<QString, QByteArray> avant = contenus(b.app);
    ASSERT_EQ(avant.size(), 10); // every entry of the list is used
    ASSERT_TRUE(b.sauvegarde());

    // Stored copies: configur.ini as is, the others one zlib stream each,
    // which an independent reader inflates to the source.
    const QString zlib_flate = QStandardPaths::findExecutable("zlib-flate");
    // Inflating with a separate program keeps a mistake shared by the tool's own compression and
    // decompression from passing unnoticed.
    ASSERT_FALSE(zlib_flate.isEmpty()) << "zlib-flate (qpdf) is needed: scripts/setup installs it";
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        SCOPED_TRACE(e.stocke.toStdString());
        const QByteArray copie = readAll(b.stocke(e.stocke));
        if (!e.compresse) {
            EXPECT_EQ(copie, avant[e.nom]);
            continue;
        }
        EXPECT_TRUE(copie.startsWith("\x78\xDA"));
        QProcess p;
        p.start(zlib_flate, {"-uncompress"});
        ASSERT_TRUE(p.waitForStarted());
        p.write(copie);
        // The program reads its input to the end, so without closing the channel it would keep
        // waiting and the test would run into the 30 second limit.
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(p.readAllStandardOutput(), avant[e.nom]);
    }

    // Restored into a fresh folder registered under the title in a fresh INI file.
    Scratch neuf;
    const QString dest = neuf.file("Gard restauré");
    const QString ini = neuf.file("Orvel.ini");
    // A register entry is a numbered key holding the title, a comma and the folder with its final
    // slash.
    ASSERT_TRUE(ini::writeString(ini, "INITIALISATION", "1", kTitreTest + "," + dest + "/"));
    // The tool still has the original application open. Only its INI file differs, so files
    // arriving in the new folder show that the destination comes from the register and not from
    // the open application.
    t_outil_backup o = b.outil();
    o.ini_produit = ini;
    const QStringList configurs = o.cherche_configur(b.cle);
    ASSERT_EQ(configurs, QStringList{b.stocke("configur.ini")});
    QStringList lignes;
    o.ligne_copie = [&](const QString& l) { lignes << l; };
    msg::Scripted m;
    ASSERT_TRUE(o.recupere(configurs[0])) << m.texts().join(" | ").toStdString();
    EXPECT_TRUE(m.saw(QStringLiteral("Récupération données: ") + kTitreTest + " pour: 2024\n\nDossier de destination : " +
                      dest + "/"));
    EXPECT_TRUE(m.saw(QStringLiteral("Récupération OK")));
    // One progress line is expected for each entry of the list.
    EXPECT_EQ(lignes.size(), 10);
    EXPECT_EQ(contenus(dest), avant);
    EXPECT_TRUE(fichiers_btx(dest).isEmpty());
    EXPECT_EQ(ini::readString(ini, "INITIALISATION", "1", ""), kTitreTest + "," + dest + "/"); // not registered twice
    EXPECT_EQ(ini::readString(ini, "INITIALISATION", "2", ""), "");
}

TEST(Backup, EmptyFileStoredAsTheEmptyStreamAndRestoredEmpty) {
    Banc b;
    ASSERT_TRUE(writeAll(b.dans(b.app, "2024/h_lieux.dat"), {}));
    ASSERT_TRUE(b.sauvegarde());
    EXPECT_EQ(readAll(b.stocke("2024/h_lieux.daz")), QByteArray::fromHex("78DA030000000001"));
    // The file gets content after the backup so that restoring must truncate it. Were it still
    // empty, a restore that skipped it would pass as well.
    ASSERT_TRUE(writeAll(b.dans(b.app, "2024/h_lieux.dat"), "pas vide"));
    vieillit(b.dans(b.app, "2024/h_lieux.dat"), 3600);
    ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
    msg::Scripted m;
    t_outil_backup o = b.outil();
    ASSERT_TRUE(o.recupere(b.stocke("configur.ini")));
    EXPECT_TRUE(QFileInfo::exists(b.dans(b.app, "2024/h_lieux.dat")));
    EXPECT_EQ(QFileInfo(b.dans(b.app, "2024/h_lieux.dat")).size(), 0);
    // The safety copy takes the place of the extension: h_lieux.dat becomes h_lieux.BTX, not
    // h_lieux.dat.BTX.
    EXPECT_EQ(readAll(b.app + "/2024/h_lieux.BTX"), "pas vide");
}

TEST(Backup, DamagedCopyRefusesTheRestoreAndTouchesNothing) {
    struct Cas {
        const char* nom;
        // Receives the stored bytes by value and returns the damaged version, so a case can edit
        // its argument freely.
        std::function<QByteArray(QByteArray)> abime;
    };
    const Cas cas[] = {
        {"flipped byte", [](QByteArray z) { z[z.size() / 2] = static_cast<char>(z[z.size() / 2] ^ 0x40); return z; }},
        {"truncated", [](QByteArray z) { return z.left(z.size() - 9); }},
        {"trailing bytes", [](QByteArray z) { return z + "XYZ"; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new bench for each case, so that damage and dates from one do not reach the next.
        Banc b;
        ASSERT_TRUE(b.sauvegarde());
        const QString daz = b.stocke("2024/sections.daz");
        ASSERT_TRUE(writeAll(daz, c.abime(readAll(daz))));
        // Ageing the files rules out the newer-file question, leaving the damaged copy as the
        // reason for the refusal.
        for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) vieillit(b.dans(b.app, e.nom), 3600);
        const QMap<QString, QByteArray> avant = contenus(b.app);
        ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
        msg::Scripted m;
        t_outil_backup o = b.outil();
        EXPECT_FALSE(o.recupere(b.stocke("configur.ini")));
        ASSERT_FALSE(m.shown.empty());
        EXPECT_TRUE(m.shown.back().text.startsWith(QStringLiteral("Erreur récupération données")));
        EXPECT_TRUE(m.shown.back().text.contains("sections.daz"));
        EXPECT_FALSE(m.saw(QStringLiteral("Récupération OK")));
        // sections.daz is sixth in the list, so a restore that checked and replaced file by file
        // would already have replaced five files, leaving safety copies behind. Unchanged files
        // and no leftovers mean the copies are checked before the first replacement.
        EXPECT_EQ(contenus(b.app), avant);
        EXPECT_TRUE(fichiers_btx(b.app).isEmpty());
    }
}

TEST(Backup, FileTheKeyLacksStaysWhereItIs) {
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    ASSERT_TRUE(QFile::remove(b.stocke("2024/sections.daz")));
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) vieillit(b.dans(b.app, e.nom), 3600);
    const QByteArray sections = readAll(b.dans(b.app, "2024/sections.dat"));
    ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
    msg::Scripted m;
    t_outil_backup o = b.outil();
    ASSERT_TRUE(o.recupere(b.stocke("configur.ini")));
    EXPECT_EQ(readAll(b.dans(b.app, "2024/sections.dat")), sections);
    // A safety copy is made only for a file that gets replaced, so none may appear for the one the
    // key lacks.
    EXPECT_FALSE(QFileInfo::exists(b.app + "/2024/sections.BTX"));
    EXPECT_TRUE(QFileInfo::exists(b.app + "/2024/fichvoie.BTX")); // the others were replaced
}

TEST(Backup, MissingSourceIsListedAndPassedOver) {
    Banc b;
    ASSERT_TRUE(QFile::remove(b.dans(b.app, "2024/fichvoie.dat")));
    msg::Scripted m;
    t_outil_backup o = b.outil();
    QStringList lignes;
    o.ligne_copie = [&](const QString& l) { lignes << l; };
    // A missing source file does not make the backup fail. It still gets its progress line, which
    // is why ten lines are expected below.
    ASSERT_TRUE(o.sauvegarde_vers(b.cle));
    ASSERT_EQ(lignes.size(), 10);
    // Position 6 is fichvoie.dat in list order, and the line must show the source name first and
    // the stored name last.
    EXPECT_TRUE(lignes[6].contains("fichvoie.dat ") && lignes[6].endsWith("fichvoie.daz"));
    EXPECT_FALSE(QFileInfo::exists(b.stocke("2024/fichvoie.daz")));
    EXPECT_TRUE(QFileInfo::exists(b.stocke("2024/h_voie.daz")));
}

TEST(Backup, OlderFileReplacedNewerOneAsked) {
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
    const QMap<QString, QByteArray> origine = contenus(b.app);
    // Every hard-disk file changed since; sections.dat older than the copy.
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        ASSERT_TRUE(writeAll(b.dans(b.app, e.nom), "modifié " + e.nom.toUtf8()));
        vieillit(b.dans(b.app, e.nom), 3600);
    }
    {
        // The inner block ends this Scripted object before the second restore creates its own, so
        // the later count of three messages covers that restore alone.
        msg::Scripted m;
        t_outil_backup o = b.outil();
        ASSERT_TRUE(o.recupere(b.stocke("configur.ini")));
        EXPECT_FALSE(m.saw(QStringLiteral("Remplacer le fichier existant")));
        EXPECT_EQ(contenus(b.app), origine);
        EXPECT_EQ(readAll(b.app + "/2024/sections.BTX"), "modifié 2024/sections.dat");
    }
    // Now sections.dat is newer on the hard disk: No stops the restore there.
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        ASSERT_TRUE(writeAll(b.dans(b.app, e.nom), "encore " + e.nom.toUtf8()));
        vieillit(b.dans(b.app, e.nom), 3600);
    }
    // Dates of the two copies that show in the question, in French whatever the process locale.
    testsupport::dateFichier(b.dans(b.app, "2024/sections.dat"), QDateTime(QDate(2025, 12, 18), QTime(10, 15, 2)));
    // Both dates are fixed, with the hard-disk file in December and its copy in February of the
    // same year, so the question is raised whatever day the test runs. Single-digit days, hours
    // and seconds also show the zero padding, as in 03/02/2025 08:05:04.
    testsupport::dateFichier(b.stocke("2024/sections.daz"), QDateTime(QDate(2025, 2, 3), QTime(8, 5, 4)));
    msg::Scripted m;
    // Answers are consumed in order: Yes to the restore question, then No to replacing
    // sections.dat.
    m.answer(msg::Answer::Yes).answer(msg::Answer::No);
    t_outil_backup o = b.outil();
    EXPECT_FALSE(o.recupere(b.stocke("configur.ini")));
    ASSERT_EQ(m.shown.size(), 3u);
    EXPECT_EQ(m.shown[1].text, QStringLiteral("Remplacer le fichier existant et plus récent ? ") + b.app +
                                   "/2024/sections.dat\n\nDisque dur:18/12/2025 10:15:02\n\nDisque amovible:03/02/2025 "
                                   "08:05:04\n\n");
    EXPECT_EQ(m.shown[2].text, QStringLiteral("Erreur récupération données\nCopie sécurité(*.btx) sur disque dur"));
    // Files are restored in list order and a refusal does not undo earlier ones. Entries 0 to 4
    // are back to the saved content, while sections.dat at 5 and those after it keep theirs.
    const QList<Tentree_backup> l = liste_fichiers_backup(kAnnee);
    for (int i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(l[i].nom.toStdString());
        if (i < 5)
            EXPECT_EQ(readAll(b.dans(b.app, l[i].nom)), origine[l[i].nom]);
        else
            EXPECT_EQ(readAll(b.dans(b.app, l[i].nom)), "encore " + l[i].nom.toUtf8());
    }
}

// Whatever moment the restore is stopped at (a power cut, a kill), every file
// of the application stands under its name, old or restored, and a .BTX is
// the whole old file: watched at each step the copy tells of.
TEST(Backup, RestoreNeverLeavesAFileMissingBetweenItsSteps) {
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
    // Taken before the files are changed, so it equals what the key holds. The map taken after the
    // change is the other state allowed at each step.
    const QMap<QString, QByteArray> restaure = contenus(b.app);
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        ASSERT_TRUE(writeAll(b.dans(b.app, e.nom), "ancien " + e.nom.toUtf8()));
        vieillit(b.dans(b.app, e.nom), 3600);
    }
    const QMap<QString, QByteArray> ancien = contenus(b.app);
    msg::Scripted m;
    t_outil_backup o = b.outil();
    QMap<QString, int> etapes;
    // Runs inside the restore, between two of its steps, and looks at all ten files each time, not
    // just the one being handled. A failed ASSERT here leaves only this callback, and the restore
    // goes on.
    o.etape_copie = [&](const QString& etape, const QString& fichier) {
        ++etapes[etape];
        for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
            SCOPED_TRACE((etape + " " + fichier + " : " + e.nom).toStdString());
            const QString f = b.dans(b.app, e.nom);
            ASSERT_TRUE(QFileInfo(f).isFile());
            const QByteArray c = readAll(f);
            EXPECT_TRUE(c == ancien[e.nom] || c == restaure[e.nom]);
            // Removing four characters works because the listed names end in a dot and three
            // letters: sections.dat gives sections.BTX.
            const QString btx = f.left(f.size() - 4) + ".BTX";
            if (QFileInfo::exists(btx)) {
                EXPECT_EQ(readAll(btx), ancien[e.nom]);
            }
        }
    };
    ASSERT_TRUE(o.recupere(b.stocke("configur.ini"))) << m.texts().join(" | ").toStdString();
    EXPECT_EQ(contenus(b.app), restaure);
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        const QString f = b.dans(b.app, e.nom);
        EXPECT_EQ(readAll(f.left(f.size() - 4) + ".BTX"), ancien[e.nom]) << e.nom.toStdString();
    }
    // Each of the five steps, including the synchronisation to disk, must be announced once per
    // file. This also proves that the checks in the callback really ran.
    for (const char* etape : {"lecture", "ecriture", "securite", "renommage", "synchro"}) EXPECT_EQ(etapes[etape], 10) << etape;
    // The second star also catches temporary names that carry something after the suffix.
    EXPECT_TRUE(QDir(b.app + "/2024").entryList({"*.orvel-tmp*"}, QDir::Files).isEmpty());
}

// Where no second name can be made for the old file (a file system without
// hard links; here the name taken), the .BTX is a whole copy of it.
TEST(Backup, BtxCopiedWhereNoSecondNameCanBeMade) {
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", kTitreTest + "," + b.app + "/"));
    const QString sections = b.dans(b.app, "2024/sections.dat");
    const QByteArray restaure = readAll(sections);
    ASSERT_TRUE(writeAll(sections, "ancien sections.dat"));
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) vieillit(b.dans(b.app, e.nom), 3600);
    // A folder standing under the temporary name prevents a hard link from being made there, which
    // forces the fallback to a real copy.
    ASSERT_TRUE(QDir().mkpath(b.app + "/2024/sections.BTX.orvel-tmp"));
    msg::Scripted m;
    t_outil_backup o = b.outil();
    ASSERT_TRUE(o.recupere(b.stocke("configur.ini"))) << m.texts().join(" | ").toStdString();
    EXPECT_EQ(readAll(sections), restaure);
    EXPECT_EQ(readAll(b.app + "/2024/sections.BTX"), "ancien sections.dat");
}

// Where the copy lies on the volume never says where the restore writes
// (a volume could hold it below home/x/.config/ and have that folder made and
// filled). An application that is not registered goes only to the folder
// the user chooses: a new or empty one, or the one already holding it; any
// other folder, or the copy itself, is refused and the choice asked again.
// The question shows the folder before anything is written.
TEST(Backup, AnUnregisteredApplicationGoesOnlyToTheFolderTheUserChooses) {
    // The possible answers to the folder question: no folder, an existing empty one, one not yet
    // made, one holding a foreign file, the backup itself, and the one where the application now
    // lives.
    enum Choix { Annule, Vide, Absent, Occupe, Copie, Sienne };
    struct Cas {
        const char* nom;
        // Answers given one per question. The last one is either the cancellation or the folder
        // expected to be accepted, which the final checks rely on.
        std::vector<Choix> reponses;
        bool restaure;
        int refus;
    };
    const Cas cas[] = {
        {"cancelled", {Annule}, false, 0},
        {"new empty folder", {Vide}, true, 0},
        {"folder made by the restore", {Absent}, true, 0},
        {"occupied folder, then the copy, then cancelled", {Occupe, Copie, Annule}, false, 2},
        {"occupied folder, then an empty one", {Occupe, Vide}, true, 1},
        {"the folder that already holds it", {Sienne}, true, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        ASSERT_TRUE(b.sauvegarde());
        const QMap<QString, QByteArray> avant = contenus(b.app);
        const QString sienne = b.app + "_ailleurs";
        // Moving the application away leaves its old path empty, so anything appearing there would
        // mean the restore had followed the path under which the copy lies on the key.
        ASSERT_TRUE(QDir().rename(b.app, sienne));
        // Keys 1 and 2 belong to other applications, so the new entry is expected under key 3 and
        // must not overwrite them.
        ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "1", "Autre,/x/"));
        ASSERT_TRUE(ini::writeString(b.ini, "INITIALISATION", "2", "Encore,/y/"));
        const QByteArray ini_avant = readAll(b.ini);
        b.s.write("occupe/photo.jpg", "x");
        QDir().mkpath(b.s.file("vide"));
        std::map<Choix, QString> dossiers = {{Vide, b.s.file("vide")}, {Absent, b.s.file("a/creer")},
                                             {Occupe, b.s.file("occupe")}, {Copie, b.copie()}, {Sienne, sienne}};
        msg::Scripted m;
        t_outil_backup o = b.outil();
        size_t demandes = 0;
        o.choisit_dossier_application = [&](const QString& titre) -> std::optional<QString> {
            EXPECT_EQ(titre, kTitreTest);
            // The position does not advance on a cancellation, and running out of answers also
            // cancels. A tool that kept asking would therefore get a cancellation each time and
            // not an index past the end.
            if (demandes >= c.reponses.size() || c.reponses[demandes] == Annule) return std::nullopt;
            return dossiers[c.reponses[demandes++]];
        };
        const bool ok = o.recupere(b.stocke("configur.ini"));
        EXPECT_EQ(ok, c.restaure) << m.texts().join(" | ").toStdString();
        // Nothing where the copy lies on the volume.
        EXPECT_FALSE(QFileInfo::exists(b.app));
        int refus = 0;
        // Each refusal asks for an empty folder again, so counting the messages with that phrase
        // counts the refused folders.
        for (const msg::Message& message : m.shown) refus += message.text.contains("Choisissez un dossier vide");
        EXPECT_EQ(refus, c.refus);
        EXPECT_EQ(readAll(b.s.file("occupe/photo.jpg")), "x");
        // Comparing the whole listing, not just the photo's content, also catches a year folder or
        // a temporary file added beside it.
        EXPECT_EQ(QDir(b.s.file("occupe")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"photo.jpg"});
        if (!c.restaure) {
            EXPECT_EQ(readAll(b.ini), ini_avant);
            EXPECT_FALSE(m.saw(QStringLiteral("Récupération données: ")));
            EXPECT_TRUE(QDir(b.s.file("vide")).isEmpty());
            continue;
        }
        // On success the last answer is the accepted folder, as for the case that tries the
        // occupied folder and then the empty one.
        const QString choisi = dossiers[c.reponses.back()];
        EXPECT_TRUE(m.saw(QStringLiteral("Dossier de destination : ") + choisi + "/"));
        EXPECT_EQ(contenus(choisi), avant);
        EXPECT_EQ(ini::readString(b.ini, "INITIALISATION", "3", ""), kTitreTest + "," + choisi + "/");
    }
}

TEST(Backup, RegistrationRefusedBeforeAnythingIsCopied) {
    struct Cas {
        const char* nom;
        // Called once the backup exists and the application folder is gone, so a case can alter
        // the register or the stored copy.
        std::function<void(Banc&)> prepare;
        const char* message;
        QString dossier = "choisi"; // the folder the user chooses
    };
    const Cas cas[] = {
        {"no free key",
         [](Banc& b) {
             // Takes keys 1 to 100, with values from App1,/a/ to App100,/a/, which must leave no
             // number for another application.
             for (int k = 1; k <= 100; ++k)
                 ini::writeString(b.ini, "INITIALISATION", QString::number(k), QString("App%1,/a/").arg(k));
         },
         "Plus de place"},
        {"comma in title",
         [](Banc& b) {
             // The stored configur.ini can be edited as text because it is not compressed. Only
             // the section name changes and the titre line keeps the old title, so the refusal has
             // to come from the section name. A comma there would clash with the one separating
             // title and folder in the register.
             QString t = QString::fromLatin1(readAll(b.stocke("configur.ini")));
             writeAll(b.stocke("configur.ini"), t.replace("[" + kTitreTest + "]", "[Routes, Gard]").toLatin1());
         },
         "Titre d'application incorrect"},
        {"value too long", [](Banc&) {}, "trop longs", QString(120, 'x')},
        {"comma in the folder", [](Banc&) {}, "virgule", "choisi, oui"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Banc b;
        ASSERT_TRUE(b.sauvegarde());
        // With the application removed, its absence at the end shows that nothing was written back
        // to the old place.
        ASSERT_TRUE(QDir(b.app).removeRecursively());
        c.prepare(b);
        const QString ini_avant = QString::fromLatin1(readAll(b.ini));
        const QStringList configurs = b.outil().cherche_configur(b.cle);
        ASSERT_EQ(configurs.size(), 1);
        msg::Scripted m;
        t_outil_backup o = b.outil();
        o.choisit_dossier_application = [&](const QString&) { return std::optional<QString>(b.s.file(c.dossier)); };
        EXPECT_FALSE(o.recupere(configurs[0]));
        EXPECT_TRUE(m.saw(QString::fromUtf8(c.message))) << m.texts().join(" | ").toStdString();
        EXPECT_FALSE(m.saw(QStringLiteral("Récupération données: "))); // refused before the question
        EXPECT_FALSE(QFileInfo::exists(b.app));
        // The chosen folder did not exist beforehand, so the refusal must come before it is
        // created, and the register must be unchanged as well.
        EXPECT_FALSE(QFileInfo::exists(b.s.file(c.dossier)));
        EXPECT_EQ(QString::fromLatin1(readAll(b.ini)), ini_avant);
    }
}

TEST(Backup, FailureHalfwayKeepsThePreviousBackupWhole) {
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    QMap<QString, QByteArray> copie;
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) copie.insert(e.stocke, readAll(b.stocke(e.stocke)));
    // The application changes, then the key refuses the new sections.daz.
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee))
        ASSERT_TRUE(writeAll(b.dans(b.app, e.nom), "nouveau " + e.nom.toUtf8()));
    // A folder under the temporary name makes writing the new sections.daz fail at the sixth file,
    // after five others have had their turn.
    ASSERT_TRUE(QDir().mkpath(b.stocke("2024/sections.daz.orvel-tmp")));
    msg::Scripted m;
    t_outil_backup o = b.outil();
    EXPECT_FALSE(o.sauvegarde_vers(b.cle));
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_TRUE(m.shown[0].text.startsWith(
        QStringLiteral("Erreur sauvegarde\ndisque amovible impropre pour récupération données")));
    EXPECT_TRUE(m.shown[0].text.contains("sections.daz"));
    // Even the five files handled before the failure must keep their previous copies, so the new
    // ones may take their final names only after the whole set has been written.
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee))
        EXPECT_EQ(readAll(b.stocke(e.stocke)), copie[e.stocke]) << e.stocke.toStdString();
    // The search is limited to files because the folder this test put in the way has the same
    // suffix and would otherwise be counted as a leftover.
    const QStringList restes = QDir(b.copie()).entryList({"*.orvel-tmp"}, QDir::Files) +
                               QDir(b.stocke("2024")).entryList({"*.orvel-tmp"}, QDir::Files);
    EXPECT_TRUE(restes.isEmpty()) << restes.join(" ").toStdString();
}

// Whatever moment a second backup is stopped at, each copy on the key is the
// previous backup's or the new one, never part of one, and the application
// is not touched: watched at each step the copy tells of.
TEST(Backup, SecondBackupKeepsEachCopyWholeBetweenItsSteps) {
    Banc b;
    ASSERT_TRUE(b.sauvegarde());
    QMap<QString, QByteArray> precedente;
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) precedente.insert(e.stocke, readAll(b.stocke(e.stocke)));
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee))
        ASSERT_TRUE(writeAll(b.dans(b.app, e.nom), "nouveau " + e.nom.toUtf8()));
    const QMap<QString, QByteArray> application = contenus(b.app);
    QMap<QString, QByteArray> nouvelle;
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
        const QByteArray d = application[e.nom];
        // The expected copies are computed with the tool's own function, which works as long as
        // the same data always compresses to the same bytes. The entry stored as is has to be
        // compared uncompressed.
        nouvelle.insert(e.stocke, e.compresse ? compresse_zlib(d) : d);
    }
    msg::Scripted m;
    t_outil_backup o = b.outil();
    QMap<QString, int> etapes;
    o.etape_copie = [&](const QString& etape, const QString& fichier) {
        ++etapes[etape];
        SCOPED_TRACE((etape + " " + fichier).toStdString());
        for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) {
            // A copy that was missing or half written at this moment would match neither version,
            // so this also checks that replacement leaves no gap under the final name.
            const QByteArray c = readAll(b.stocke(e.stocke));
            EXPECT_TRUE(c == precedente[e.stocke] || c == nouvelle[e.stocke]) << e.stocke.toStdString();
        }
        EXPECT_EQ(contenus(b.app), application);
    };
    ASSERT_TRUE(o.sauvegarde_vers(b.cle));
    for (const Tentree_backup& e : liste_fichiers_backup(kAnnee)) EXPECT_EQ(readAll(b.stocke(e.stocke)), nouvelle[e.stocke]);
    for (const char* etape : {"lecture", "ecriture", "relecture", "renommage"}) EXPECT_EQ(etapes[etape], 10) << etape;
    // The backup synchronises once for the whole set, unlike the restore, which does so for each
    // file.
    EXPECT_EQ(etapes["synchro"], 1);
}

TEST(Backup, VolumeThatIsGoneCannotBePrepared) {
    Banc b;
    msg::Scripted m;
    t_outil_backup o = b.outil();
    // This folder is never created, standing for a key that was pulled out. The backup must report
    // that and fail, not create the folder and write into it.
    EXPECT_FALSE(o.sauvegarde_vers(b.s.file("pas_de_cle")));
    EXPECT_TRUE(m.saw(QStringLiteral("Création repertoires impossible sur disque amovible")));
}
