#pragma once
// Dates written with the classic desktop date format strings ("ddmmyy",
// "dd/mm/yyyy"): letters in either case, m is the month, names in French.
// Qt's own format strings differ (there mm is minutes), so these never go
// to QDate::toString.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// d dd: day; ddd dddd: day name; m mm: month; mmm mmmm: month name;
// yy: two-digit year, yyyy: four; "/" the date separator; text in single
// or double quotes as it is; any other character as it is.
QString date_classique(const QDate& date, const QString& format);

// A time of day to the second, "10:15:02"; empty when it is not valid.
QString heure_courte(const QTime& heure);

// A date and time as the program shows them to the user: "18/12/2026
// 10:15:02", the French short date and the time to the second, whatever the
// process locale.
QString date_heure_courte(const QDateTime& moment);
