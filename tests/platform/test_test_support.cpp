// The test helpers every folder relies on: a temporary current folder per
// test, the current-folder guard and the answer to a modal dialog.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include "support/test_support.h"

TEST(DossierDeTest, ChaqueTestCommenceDansUnDossierTemporaireVide) {
    const QString ici = QDir::currentPath();
    EXPECT_TRUE(ici.startsWith(QDir::tempPath())) << ici.toStdString();
    EXPECT_TRUE(QDir(ici).isEmpty());
    // Not the folder the program was started in (ctest's working folder).
    EXPECT_NE(QFileInfo(ici).canonicalFilePath(), QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath());
    EXPECT_FALSE(ici.contains(QStringLiteral("/tests/work/")));
}

TEST(DossierCourant, RemetLeDossierPrecedent) {
    const QString avant = QDir::currentPath();
    testsupport::Scratch s;
    {
        testsupport::CurrentFolder ici(s.path());
        EXPECT_TRUE(ici.ok());
        EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(s.path()).canonicalFilePath());
    }
    EXPECT_EQ(QDir::currentPath(), avant);
}

TEST(ReponseDialogue, RepondAuDialogueAttendu) {
    QDialog d;
    testsupport::DialogAnswer r(testsupport::dialogOf<QDialog>([](QDialog* x) { x->accept(); }));
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(r.answered());
}

TEST(ReponseDialogue, UnDialogueManquantEchoueSansBloquer) {
    // A message box comes where another dialog was awaited: the test fails
    // after the wait and the box is closed, so exec() returns.
    QMessageBox autre;
    bool rendu = false;
    EXPECT_NONFATAL_FAILURE(
        {
            testsupport::DialogAnswer r(testsupport::dialogOf<QFileDialog>([](QFileDialog*) {}), 200);
            autre.exec();
            rendu = true;
            EXPECT_FALSE(r.answered());
        },
        "was not shown");
    EXPECT_TRUE(rendu);
}
