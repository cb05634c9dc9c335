// The rewrite passes as a whole over any statement: either a db::Error or a rewritten text that
// tokenizes again with nothing left open, and each named parameter once, in capitals.
#include <QSet>
#include <QStringList>

#include "db/db.h"
#include "fuzz_support.h"
#include "rewriter.h"
#include "tokenizer.h"

using namespace db::dialect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QStringList parameterless{QStringLiteral("VORKA.PKG_VORKA.GET_EMPRESA")};
    RewriteResult result;
    try {
        result = rewriteStatement(sql, parameterless);
    } catch (const db::Error&) {
        return 0;
    }
    const std::vector<Token> tokens = tokenize(result.sql);
    FUZZ_CHECK(tokens.empty() || !tokens.back().unclosed,
               sql + QStringLiteral("\n=>\n") + result.sql);
    QSet<QString> seen;
    for (const QString& name : result.facts.parameters) {
        FUZZ_CHECK(!name.isEmpty() && name == name.toUpper(), name);
        FUZZ_CHECK(!seen.contains(name), name);
        seen.insert(name);
    }
    return 0;
}
