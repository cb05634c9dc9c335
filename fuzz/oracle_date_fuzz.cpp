// TO_DATE's format models over any text and format: a date parsed with any format prints in the
// default format and parses back to the same instant.
#include <QDateTime>

#include "date_format.h"
#include "fuzz_support.h"

using namespace db::dialect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString format = fuzz::text(in, 64);
    const QString text = fuzz::rest(in);
    const QDateTime parsed = parseOracleDate(text, format);
    if (!parsed.isValid()) return 0;
    const QString canonical = parsed.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QDateTime again = parseOracleDate(canonical, QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
    FUZZ_CHECK(again == parsed,
               format + QStringLiteral(" | ") + text + QStringLiteral(" => ") + canonical);
    // The default formats read what they print, too.
    FUZZ_CHECK(parseOracleDate(canonical, QString()) == parsed, canonical);
    return 0;
}
