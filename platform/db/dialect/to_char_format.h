// Oracle's TO_CHAR format models for dates (DD, MM, YYYY, YY, RR, HH24, HH, MI, SS, AM, MON,
// MONTH, DY, DAY, D, Q, WW, IW, IYYY, FM, "text") and numbers (9, 0, D, G, '.', ',', FM), in
// English with '.' as the decimal and ',' as the group separator.
#pragma once

#include <QDateTime>
#include <QString>

namespace db::dialect {

// A null QString when the format holds an element that is not one of the above.
QString formatOracleDate(const QDateTime& value, const QString& format);
// The same format in PostgreSQL's to_char: FM written before each element it covers, RR as YY;
// a null QString for a bad format.
QString postgresDateFormat(const QString& format);
// "###" filling the width when the number does not fit; a null QString for a bad format.
QString formatOracleNumber(double value, const QString& format);
// What a number format gives a number too long for it: '#' over its width and one more.
QString numberOverflowText(const QString& format);

}  // namespace db::dialect
