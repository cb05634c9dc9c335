// The server's text forms, shared by the engine and its driver: numbers as Oracle converts them
// in SQL and the one stored form of dates, "YYYY-MM-DD HH:MM:SS". They never depend on the
// locale; the text shown to a user comes from text/format.h.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace db {

// 1 not 1.0; up to 15 significant digits; ".5" without the leading zero, as Oracle converts
// a number to text.
QString numberText(double value);
QString numberText(qint64 value);

QString dateTimeText(const QDateTime& value);  // "YYYY-MM-DD HH:MM:SS"
// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" and the ISO "T" separator; invalid otherwise.
QDateTime parseDateTimeText(QStringView text);

}  // namespace db
