// The three title-click sorts over any statement and column name. The consult windows' rule and
// the word search's keep every line before the old sort clause and end in ORDER BY and the name
// as one quoted identifier; the lookup dialog's rule, which splits the text at the first "where"
// and "order by", does so for flat statements (no quotes, no clause word inside a comment; line
// comments must not swallow the sort).
#include "forms/C_Consult_Form5.h"
#include "fuzz_support.h"
#include "lookup/C_PesquisaGlobal.h"
#include "lookup/global_search_base.h"
#include "sql_tail.h"

using fuzz::endsInOrderBy;
using fuzz::solidTokens;

namespace {

// Without quotes, nothing left open and no "where" or "order by" inside a comment: the texts the
// lookup dialog's split reads right. Comments, "-", "/" and "*" stay in.
bool flat(const QString& text) {
    for (const QChar c : text)
        if (c == u'\'' || c == u'"') return false;
    for (const db::dialect::Token& t : db::dialect::tokenize(text)) {
        if (t.unclosed) return false;
        const QString lower = t.text.toLower();
        if (t.kind == db::dialect::TokenKind::Comment &&
            (lower.contains(QLatin1String("where")) || lower.contains(QLatin1String("order by"))))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int rule = in.ConsumeIntegralInRange(0, 2);
    const QString field = fuzz::text(in, 64);
    const QStringList lines = fuzz::rest(in).split(u'\n');
    const QString order = QStringLiteral("/* Clausula ORDER BY */");

    if (rule == 0 || rule == 1) {
        const QStringList sorted =
            rule == 0 ? titleSortStatement(lines, field) : pesquisa::sortedByColumn(lines, field);
        FUZZ_CHECK(sorted.size() >= 2 && sorted[sorted.size() - 2] == order, sorted.join(u'\n'));
        // What stays of the caller's text is a prefix of it.
        const QStringList kept = sorted.mid(0, sorted.size() - 2);
        const qsizetype original =
            rule == 0 && kept.size() == lines.size() + 1 ? lines.size() : kept.size();
        FUZZ_CHECK(kept.mid(0, original) == lines.mid(0, original), sorted.join(u'\n'));
        if (fuzz::closed(kept))
            FUZZ_CHECK(endsInOrderBy(solidTokens(sorted.join(u'\n')), field), sorted.join(u'\n'));
    } else {
        const QStringList sorted = pesquisaGlobal::ordenaPeloTitulo(lines, field);
        const QString text = sorted.join(u'\n');
        if (flat(lines.join(u'\n'))) {
            const auto tokens = solidTokens(text);
            // ... order by "<field>" ASC|DESC /* ORDER ASC|DESC */
            FUZZ_CHECK(endsInOrderBy(tokens, field, 1), text);
            FUZZ_CHECK(tokens.back().isWord(QLatin1StringView("ASC")) ||
                           tokens.back().isWord(QLatin1StringView("DESC")),
                       text);
            // A second click on the same column sorts the other way (the split would find a
            // "where" or "order by" inside the quoted name, so such names are left out).
            const QString lowerField = field.toLower();
            if (flat(field) && !lowerField.contains(QLatin1String("where")) &&
                !lowerField.contains(QLatin1String("order by"))) {
                const QString twice = pesquisaGlobal::ordenaPeloTitulo(sorted, field).join(u'\n');
                const auto again = solidTokens(twice);
                const bool turned =
                    again.back().text.compare(tokens.back().text, Qt::CaseInsensitive) != 0;
                FUZZ_CHECK(endsInOrderBy(again, field, 1) && turned, twice);
            }
        }
    }
    return 0;
}
