/*
 * Writes dates by walking the format string once from left to right: a quoted stretch is copied
 * without its quotes, a run of the same letter d, m or y becomes one field, and any other
 * character passes through. The date and time form joins such a date to a time built separately.
 * An invalid date or time gives an empty string.
 */
#include "platform/date_texte.h"

namespace {

const char* const kJoursCourts[] = {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."};
const char* const kJours[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
// These names are read back with fromUtf8, so the accented literals must be UTF-8 bytes in the
// compiled program.
const char* const kMoisCourts[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                   "juil.", "août", "sept.", "oct.", "nov.", "déc."};
const char* const kMois[] = {"janvier", "février", "mars", "avril", "mai", "juin",
                             "juillet", "août", "septembre", "octobre", "novembre", "décembre"};

// Pads with a zero to two digits: 7 gives "07".
QString deux(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

QString date_classique(const QDate& date, const QString& format) {
    if (!date.isValid()) return QString();
    QString out;
    int i = 0;
    const int n = static_cast<int>(format.size());
    while (i < n) {
        const QChar c = format[i];
        const QChar l = c.toLower();
        if (c == '\'' || c == '"') {
            // A quote that is never closed runs to the end of the format; i then becomes n + 1,
            // which ends the loop. Two quotes in a row add nothing.
            const int fin = static_cast<int>(format.indexOf(c, i + 1));
            const int stop = fin < 0 ? n : fin;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (l != 'd' && l != 'm' && l != 'y') {
            out += c;
            ++i;
            continue;
        }
        // The run is counted without regard to case. "ddmmyy" splits into three runs of two, so 15
        // June 2026 gives "150626".
        int run = 1;
        while (i + run < n && format[i + run].toLower() == l) ++run;
        i += run;
        // Qt numbers the days from 1 for Monday to 7 for Sunday, while the name tables start at 0.
        const int jour = date.dayOfWeek() - 1;
        if (l == 'd') {
            if (run == 1) out += QString::number(date.day());
            else if (run == 2) out += deux(date.day());
            else if (run == 3) out += QString::fromUtf8(kJoursCourts[jour]);
            else out += QString::fromUtf8(kJours[jour]);
        } else if (l == 'm') {
            if (run == 1) out += QString::number(date.month());
            else if (run == 2) out += deux(date.month());
            else if (run == 3) out += QString::fromUtf8(kMoisCourts[date.month() - 1]);
            else out += QString::fromUtf8(kMois[date.month() - 1]);
        } else {
            // One or two letters give the year modulo 100, so 2005 becomes "05"; three or more
            // give at least four digits.
            if (run <= 2) out += deux(date.year() % 100);
            else out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        }
    }
    return out;
}

QString heure_courte(const QTime& heure) {
    if (!heure.isValid()) return QString();
    return deux(heure.hour()) + QLatin1Char(':') + deux(heure.minute()) + QLatin1Char(':') + deux(heure.second());
}

QString date_heure_courte(const QDateTime& moment) {
    if (!moment.isValid()) return QString();
    return date_classique(moment.date(), QStringLiteral("dd/mm/yyyy")) + QLatin1Char(' ') + heure_courte(moment.time());
}
