#pragma once
// Reads an export back with the headless LibreOffice Calc, as a user's
// spreadsheet opens it, and returns its cells row by row.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <vector>

#include "support/test_support.h"

namespace aide_libreoffice {

// Opens `fichier` with the import options `options` (the arguments given
// before the file, such as {"--infilter=CSV:59,34,1,1,,1036"}) and saves
// it as TAB-separated UTF-8. With `guillemets_textes` every text cell comes
// back between quotes and every number without, so that a test tells a
// number from a text that looks like one.
inline std::vector<QStringList> lit(const testsupport::Scratch& s, const QString& fichier, const QStringList& options,
                                    bool guillemets_textes = false) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    EXPECT_FALSE(soffice.isEmpty()) << "LibreOffice (libreoffice-calc-nogui) is needed to read the exports back";
    if (soffice.isEmpty()) return {};
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{"-env:UserInstallation=file://" + s.file("profil"), "--headless"};
    arguments << options;
    arguments << "--convert-to"
              << QString("csv:Text - txt - csv (StarCalc):9,34,76,1,,0,%1,true,false").arg(guillemets_textes ? "true" : "false")
              << "--outdir" << s.file("lu") << fichier;
    p.start(soffice, arguments);
    EXPECT_TRUE(p.waitForFinished(180000));
    const QByteArray sortie = testsupport::readAll(s.file("lu/" + QFileInfo(fichier).completeBaseName() + ".csv"));
    EXPECT_FALSE(sortie.isEmpty()) << p.readAll().constData();
    std::vector<QStringList> lignes;
    for (const QString& l : QString::fromUtf8(sortie).split('\n', Qt::SkipEmptyParts)) lignes.push_back(l.split('\t'));
    return lignes;
}

} // namespace aide_libreoffice
