#pragma once
// Dates written with the classic desktop date format strings ("ddmmyy",
// "dd/mm/yyyy"): letters in either case, m is the month, names in French.
// Qt's own format strings differ (there mm is minutes), so these never go
// to QDate::toString.
#include <QDate>
#include <QString>

// d dd: day; ddd dddd: day name; m mm: month; mmm mmmm: month name;
// yy: two-digit year, yyyy: four; "/" the date separator; text in single
// or double quotes as it is; any other character as it is.
QString date_classique(const QDate& date, const QString& format);
