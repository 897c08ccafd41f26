// The demo application through the removable-disk backup and back: every
// entry of the copied list is used, and each file comes back byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/u_backup.h"
#include "maps/u_demo.h"
#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "support/test_support.h"

using testsupport::readAll;

namespace {
// Resolves relatif one component at a time, because findNoCase takes a folder and a single name:
// "2024/x.dat" looks for 2024 in dossier, then for x.dat in what that step returned.
QString dans(const QString& dossier, const QString& relatif) {
    QString c = dossier;
    for (const QString& p : relatif.split('/')) c = paths::findNoCase(c, p);
    return c;
}
} // namespace

TEST(SauvegardeDemo, RoundTripIntoAFreshFolder) {
    testsupport::Scratch s;
    const QString app = s.file("demo");
    const QString cle = s.file("cle");
    ParametresDemo p;
    p.annee = 2024;
    ASSERT_TRUE(ecrit_application_demo(app, p));
    ASSERT_TRUE(QDir().mkpath(cle));

    QMap<QString, QByteArray> avant;
    // Contents are captured before the backup runs. The isFile check keeps a missing entry from
    // passing later as two equal empty arrays.
    for (const Tentree_backup& e : liste_fichiers_backup("2024")) {
        const QString f = dans(app, e.nom);
        ASSERT_TRUE(QFileInfo(f).isFile()) << e.nom.toStdString();
        avant.insert(e.nom, readAll(f));
    }
    msg::Scripted m;
    t_outil_backup o;
    o.repertoire_application = app + "/";
    o.annee_ouverte = "2024";
    o.ini_produit = s.file("Orvel.ini");
    ASSERT_TRUE(o.sauvegarde_vers(cle));

    // An independent reader inflates every stored copy to its source.
    const QString zlib_flate = QStandardPaths::findExecutable("zlib-flate");
    ASSERT_FALSE(zlib_flate.isEmpty()) << "zlib-flate (qpdf) is needed: scripts/setup installs it";
    for (const Tentree_backup& e : liste_fichiers_backup("2024")) {
        if (!e.compresse) continue;
        SCOPED_TRACE(e.stocke.toStdString());
        // The key folder holds the application under its full path: with cle /t/cle and app
        // /t/demo, the copies lie under /t/cle/t/demo.
        const QByteArray copie = readAll(paths::join(cle + app, e.stocke));
        // 78 DA is a zlib header, so the copy must start directly with the stream, without the
        // four-byte length that qCompress puts in front.
        EXPECT_TRUE(copie.startsWith("\x78\xDA"));
        QProcess z;
        z.start(zlib_flate, {"-uncompress"});
        ASSERT_TRUE(z.waitForStarted());
        z.write(copie);
        // The tool inflates its standard input up to end of file; without this close it would wait
        // until the timeout.
        z.closeWriteChannel();
        ASSERT_TRUE(z.waitForFinished(30000));
        EXPECT_EQ(z.readAllStandardOutput(), avant[e.nom]);
    }

    const QString neuf = s.file("restauree");
    const QString ini = s.file("Orvel_neuf.ini");
    // No application folder is set on r, so the restore can learn of neuf only from this entry:
    // title, comma, folder with its final slash.
    ASSERT_TRUE(ini::writeString(ini, "INITIALISATION", "1", kTitreDemo + "," + neuf + "/"));
    t_outil_backup r;
    r.ini_produit = ini;
    ASSERT_TRUE(r.recupere(cle + app + "/configur.ini")) << m.texts().join(" | ").toStdString();
    EXPECT_TRUE(m.saw(QStringLiteral("Récupération OK")));
    for (const Tentree_backup& e : liste_fichiers_backup("2024"))
        EXPECT_EQ(readAll(dans(neuf, e.nom)), avant[e.nom]) << e.nom.toStdString();
}
