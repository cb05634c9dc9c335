// The library's display patterns (text/format.h) as spreadsheet number formats, so that a cell
// shows its value as the report prints it.
#pragma once

#include <QString>

namespace report {

// "#,0.00;(#,0.00)" -> "#,##0.00;(#,##0.00)". With `blankWhenZero` the zero section is empty.
// An empty pattern gives "" (General), or "General;-General;" when zero prints blank.
QString spreadsheetNumberFormat(const QString& pattern, bool blankWhenZero);

// The decimals that a number pattern's first section prints; -1 for an empty pattern.
int patternDecimals(const QString& pattern);

// A date pattern ("dd/mm/yyyy hh:nn") in spreadsheet letters ("dd/mm/yyyy hh:mm"); empty when
// the pattern is empty.
QString spreadsheetDateFormat(const QString& pattern);

}  // namespace report
