#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/record_file.h"
#include "platform/textfile.h"
#include "support/test_support.h"

using testsupport::Scratch;

// Scripted answers are used up in order: the first confirm takes the queued No, the second finds
// the queue empty. Every box is recorded, answered by script or not, so the warning is the third,
// at index 2. A scripted nullopt plays the user cancelling a text entry.
TEST(Messages, ScriptedResponderAnswersAndRecords) {
    msg::Scripted s;
    s.answer(msg::Answer::No);
    EXPECT_FALSE(msg::confirm("Sauvegarder feuille en cours ?"));
    EXPECT_TRUE(msg::confirm("encore ?")); // fallback answers Yes to a question
    msg::warning("attention");
    ASSERT_EQ(s.shown.size(), 3u);
    EXPECT_EQ(s.shown[2].icon, msg::Icon::Warning);
    EXPECT_TRUE(s.saw("Sauvegarder"));
    s.text(QString("NOUVEAU")).text(std::nullopt);
    EXPECT_EQ(msg::askText("Renommer", "Nom"), QString("NOUVEAU"));
    EXPECT_FALSE(msg::askText("Renommer", "Nom").has_value());
}

// The inner service must take its box alone and give way at the end of its scope; the outer list
// then holds only its own box.
TEST(Messages, ResponderRestoresThePreviousService) {
    msg::Scripted outer;
    {
        msg::Scripted inner;
        msg::plain("inner");
    }
    msg::plain("outer");
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

// A box opened while another waits counts twice; what waits for no box
// runs at once when none is open, else once the outermost one closed.
TEST(Messages, WhatWaitsForTheBoxesRunsOnceTheLastOneClosed) {
    // Notes the number of open boxes on entry to each show, and opens the second box from inside
    // the first, as a nested dialog would.
    struct Imbriquees : msg::Scripted {
        std::vector<int> ouvertes;
        std::vector<std::string> journal;
        msg::Answer show(const msg::Message& m) override {
            ouvertes.push_back(msg::boites_ouvertes());
            journal.push_back("ouverte " + m.text.toStdString());
            if (m.text == "dehors") {
                // Asked for while one box is open, before the inner one appears. Closing the inner
                // box brings the count from 2 to 1, so "suite" must wait until the outer show has
                // returned.
                msg::quand_aucune_boite([this] { journal.push_back("suite"); });
                msg::warning("dedans");
                journal.push_back("dedans fermée");
            }
            return Scripted::show(m);
        }
    } s;
    EXPECT_EQ(msg::boites_ouvertes(), 0);
    msg::warning("dehors");
    EXPECT_EQ(s.ouvertes, (std::vector<int>{1, 2}));
    EXPECT_EQ(s.journal, (std::vector<std::string>{"ouverte dehors", "ouverte dedans", "dedans fermée", "suite"}));
    EXPECT_EQ(msg::boites_ouvertes(), 0);
    // With no box open, the function runs inside the call itself, so the flag can be read on the
    // next line.
    bool tout_de_suite = false;
    msg::quand_aucune_boite([&] { tout_de_suite = true; });
    EXPECT_TRUE(tout_de_suite);
}

TEST(Fatal, TestHandlerThrowsInsteadOfEnding) {
    fatal::Catch c;
    try {
        fatal::stop("Erreur physique sur disque: 3");
        FAIL() << "stop returned";
    } catch (const fatal::Stopped& e) {
        EXPECT_EQ(e.message, "Erreur physique sur disque: 3");
    }
}

// Time moves only by the pauses asked for: 0.2592 + 0.0864 = 0.3456 s. The tolerance allows for
// rounding in the sums of doubles.
TEST(Clock, FakeClockRecordsPausesWithoutWaiting) {
    clk::Fake f;
    const double t0 = clk::seconds();
    clk::pause(0.2592);
    clk::pause(0.0864);
    EXPECT_NEAR(clk::seconds() - t0, 0.3456, 1e-12);
    EXPECT_EQ(f.pauses.size(), 2u);
}

TEST(Paths, JoinsWithOneSeparator) {
    EXPECT_EQ(paths::join("/a/", "b"), "/a/b");
    EXPECT_EQ(paths::join("/a", "/b"), "/a/b");
    EXPECT_EQ(paths::join("/a/", "/b"), "/a/b");
    EXPECT_EQ(paths::join("/a", "b", "c.dat"), "/a/b/c.dat");
    EXPECT_EQ(paths::withSeparator("/a"), "/a/");
}

// A name that exists comes back spelt as on disk. One that does not comes back joined to the
// folder as it was asked for, not as an empty string.
TEST(Paths, FindsNamesWithoutRegardToCase) {
    Scratch s;
    s.write("2024/SECTIONS.DAT", "x");
    EXPECT_EQ(paths::findNoCase(s.path() + "/2024", "sections.dat"), s.path() + "/2024/SECTIONS.DAT");
    EXPECT_EQ(paths::findNoCase(s.path() + "/2024", "fichvoie.dat"), s.path() + "/2024/fichvoie.dat");
}

TEST(Paths, RefusesNamesThatWouldLeaveTheirFolder) {
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "x..y", "a\nb", "C:"})
        EXPECT_FALSE(paths::isSafeName(bad)) << bad;
    for (const char* good : {"RD 12", "N7", "Départ"})
        EXPECT_TRUE(paths::isSafeName(QString::fromUtf8(good))) << good;
    // Every control character, whatever its block; the first fault is told.
    struct Cas { QString nom; paths::NameFault faute; QChar c; };
    // In "a/.." the slash comes before the two dots, so Character is told, with the slash. Faults
    // that concern no single character leave a null QChar. 0x85 is a control character outside
    // ASCII, so a test for codes below 0x20 would miss it.
    const Cas cas[] = {{QString("a") + QChar(0x7F), paths::NameFault::Character, QChar(0x7F)},
                       {QString("a") + QChar(0x85), paths::NameFault::Character, QChar(0x85)},
                       {"a/..", paths::NameFault::Character, '/'},
                       {"a..", paths::NameFault::DotDot, {}},
                       {".", paths::NameFault::Dot, {}},
                       {"", paths::NameFault::Empty, {}},
                       {"a.b", paths::NameFault::None, {}}};
    for (const Cas& c : cas) {
        const paths::NameCheck n = paths::checkName(c.nom);
        EXPECT_EQ(n.fault, c.faute) << c.nom.toStdString();
        EXPECT_EQ(n.character, c.c) << c.nom.toStdString();
    }
}

// Sizes and positions count records of 4 bytes, not bytes: 12 bytes make 3 records, and seek(1)
// leads to byte 4, where "bbbb" starts. Reading one record moves the position from 1 to 2.
TEST(RecordFile, StatesAndWholeRecords) {
    Scratch s;
    RecordFile f(4);
    EXPECT_EQ(f.state(), RecordFile::Unbound);
    f.assign(s.file("r.dat"));
    EXPECT_EQ(f.state(), RecordFile::Closed);
    EXPECT_FALSE(f.resetReadOnly(4));
    s.write("r.dat", "aaaabbbbcccc");
    ASSERT_TRUE(f.resetReadOnly(4));
    EXPECT_EQ(f.state(), RecordFile::Input);
    EXPECT_EQ(f.size(), 3);
    ASSERT_TRUE(f.seek(1));
    // One byte more than a record, zeroed, so that the text compared below is terminated.
    char buf[5] = {};
    ASSERT_EQ(f.read(buf, 1), 1);
    EXPECT_STREQ(buf, "bbbb");
    EXPECT_EQ(f.position(), 2);
    f.close();
    EXPECT_EQ(f.state(), RecordFile::Closed);
    // A trailing partial record is not a record.
    QFile raw(s.file("r.dat"));
    ASSERT_TRUE(raw.open(QIODevice::Append));
    raw.write("dd");
    raw.close();
    // Now 14 bytes: 3 whole records and 2 bytes over. Seeking to 3, just past the last whole
    // record, is allowed, but reading there gives 0 records.
    ASSERT_TRUE(f.resetReadOnly(4));
    EXPECT_EQ(f.size(), 3);
    ASSERT_TRUE(f.seek(3));
    EXPECT_EQ(f.read(buf, 1), 0);
}

// É must be the single byte C9, where UTF-8 would use two. The empty last line is written as a
// bare CR LF and must come back as a line, so three lines stay three.
TEST(TextFile, WritesCrLfWindows1252AndReadsBack) {
    Scratch s;
    const QStringList lines = {QString::fromUtf8("RD 12"), QString::fromUtf8("Chemin d'Évreux"), ""};
    ASSERT_TRUE(textfile::writeLines(s.file("t.txt"), lines));
    EXPECT_EQ(testsupport::readAll(s.file("t.txt")), QByteArray("RD 12\r\nChemin d'\xC9vreux\r\n\r\n"));
    EXPECT_EQ(textfile::readLines(s.file("t.txt")), lines);
    EXPECT_FALSE(textfile::writeLines(s.path() + "/missing/dir/t.txt", lines));
}

// Fonts and colours have separate queues. What is recorded is the preset each question came with,
// not the answer, and a question cancelled for want of a script is recorded too: three fonts asked
// for two scripted.
TEST(Messages, ScriptedFontAndColourChoices) {
    msg::Scripted s;
    QFont f("Courier New");
    f.setPixelSize(21);
    s.font(f).font(std::nullopt).color(QColor(1, 2, 3)).color(std::nullopt);
    QFont preset("Arial");
    EXPECT_EQ(msg::askFont(preset), f);
    EXPECT_FALSE(msg::askFont(preset).has_value());
    EXPECT_FALSE(msg::askFont(preset).has_value()); // nothing scripted: cancel
    ASSERT_EQ(s.fontsAsked.size(), 3u);
    EXPECT_EQ(s.fontsAsked[0].font.family(), "Arial");
    EXPECT_EQ(msg::askColor(Qt::red), QColor(1, 2, 3));
    EXPECT_FALSE(msg::askColor(Qt::red).has_value());
    ASSERT_EQ(s.colorsAsked.size(), 2u);
    EXPECT_EQ(s.colorsAsked[1].color, QColor(Qt::red));
}

// With no service installed a choice comes back empty, as if cancelled, and not as the preset.
TEST(Messages, SilentServiceCancelsFontAndColourChoices) {
    msg::install(nullptr);
    EXPECT_FALSE(msg::askFont(QFont()).has_value());
    EXPECT_FALSE(msg::askColor(Qt::red).has_value());
}
