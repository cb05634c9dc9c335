// Oracle date format models for TO_DATE: DD, MM, MON, YYYY, RRRR, YY, RR, HH24, HH, HH12,
// MI, SS, AM/PM, with any separators.
#pragma once

#include <QDateTime>
#include <QString>

namespace db::dialect {

// Why a text is no date of its format: Oracle's error code and message.
struct DateReadError {
    int code = 1861;
    const char* message = "literal does not match format string";
    QString text() const;  // "ORA-01861: literal does not match format string"
};

// Parses `text` with the Oracle format `format`; an invalid QDateTime when they do not match,
// with the reason in `why`: a month (ORA-01843), day (01847, 01839 beyond the month's last),
// hour (01850, 01849 for HH), minute (01851), second (01852) or year 0 (01841) out of range,
// a letter where digits belong (01858), text left over (01830) or missing (01840).
// An empty format tries "DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY" and "YYYY-MM-DD HH24:MI:SS".
QDateTime parseOracleDate(const QString& text, const QString& format, DateReadError* why = nullptr);

}  // namespace db::dialect
