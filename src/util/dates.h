#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// The workstation's date and time texts, in one place. Dates exchanged with the server are in
// month, day, year order; a date with a time is written date "@" time. Tests may fix the formats
// and today's date.
namespace Dates {

// Qt format strings. Short: the locale's short format when it orders month, day, year, else
// "M/d/yyyy". Long date: the locale's long format (as "dddddd"). Long time: the locale's.
QString ShortDateFormat();
QString LongDateFormat();
QString LongTimeFormat();
// The AM and PM designators of the workstation.
QString AmDesignator();
QString PmDesignator();
void SetFormats(const QString& shortDate, const QString& longDate, const QString& longTime);
void ResetFormats();

// Today and now, which tests may fix.
QDate Today();
QDateTime Now();
void SetNow(const QDateTime& now); // an invalid value returns to the clock

QString ShortDate(const QDate& d);
QString LongDate(const QDate& d);
QString LongTime(const QTime& t);

// Reads a date in month, day, year order; separators "/", "-" or "."; a two-digit year lies
// within 50 years of today. Blanks around it are allowed. False for anything else.
bool ReadShortDate(const QString& text, QDate& out);
// As ReadShortDate; throws EConvertError("'" + text + "' is not a valid date").
QDate StrToDate(const QString& text);
// A date, optionally followed by "@" or a blank and a time ("14:30", "2:30 PM", "14:30:05").
bool ReadDateTime(const QString& text, QDateTime& out);
QDateTime StrToDateTime(const QString& text);
// date "@" time (hours and minutes, 24-hour) ; a time of midnight gives the date alone.
QString DateTimeText(const QDateTime& dt);

// Whole months of 30.4375 days between two dates, counted either way (non-negative).
int MonthsBetween(const QDate& a, const QDate& b);

} // namespace Dates
