#include <gtest/gtest.h>

#include "platform/date_texte.h"

// The classic format strings: m is the month, in either case.
TEST(DateTexte, FormatsClassiques) {
    const QDate d(2026, 3, 7); // a Saturday
    struct Cas {
        const char* format;
        const char* attendu;
    };
    for (const Cas& c : {Cas{"ddmmyy", "070326"}, Cas{"dd/MM/yyyy", "07/03/2026"}, Cas{"d/m/yy", "7/3/26"},
                         Cas{"dddd d mmmm yyyy", "samedi 7 mars 2026"}, Cas{"ddd dd mmm", "sam. 07 mars"},
                         Cas{"'le' dd", "le 07"}, Cas{"DD-MM-YYYY", "07-03-2026"}, Cas{"", ""}}) {
        EXPECT_EQ(date_classique(d, QString::fromUtf8(c.format)), QString::fromUtf8(c.attendu)) << c.format;
    }
    EXPECT_EQ(date_classique(QDate(2009, 12, 25), "mmmm"), QString::fromUtf8("décembre"));
    EXPECT_EQ(date_classique(QDate(), "ddmmyy"), QString());
}

// A date and time shown to the user: French short date, time to the second.
TEST(DateTexte, DateHeureCourte) {
    EXPECT_EQ(date_heure_courte(QDateTime(QDate(2026, 12, 18), QTime(9, 5, 2))), QString("18/12/2026 09:05:02"));
    EXPECT_EQ(date_heure_courte(QDateTime()), QString());
    EXPECT_EQ(heure_courte(QTime(0, 0, 9)), QString("00:00:09"));
    EXPECT_EQ(heure_courte(QTime()), QString());
}
