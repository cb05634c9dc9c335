// Oracle date format models for TO_DATE: DD, MM, MON, YYYY, RRRR, YY, RR, HH24, HH, HH12,
// MI, SS, AM/PM, with any separators.
#pragma once

#include <QDateTime>
#include <QString>

namespace db::dialect {

// Parses `text` with the Oracle format `format`; an invalid QDateTime when they do not match.
// An empty format tries "DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY" and "YYYY-MM-DD HH24:MI:SS".
QDateTime parseOracleDate(const QString& text, const QString& format);

}  // namespace db::dialect
