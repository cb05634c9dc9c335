// The word search's statement around outside text: the caller's SELECT wrapped, conditions built
// with Predicado from a typed word put in and replaced, and a title-click sort. Whatever the word
// or column name, the word stays one string literal and the name one quoted identifier at the
// end of the statement; nothing of either becomes SQL.
#include "fuzz_support.h"
#include "lookup/global_search_base.h"
#include "sql_tail.h"

using namespace db::dialect;
using fuzz::solidTokens;

namespace {

const char* const kOperators[] = {"Contendo", "Iniciado", "Finalizado", "=", "<>",
                                  "<",        ">",        "<=",         ">="};

// The literal's text that Predicado gives for `valor` under `operador`.
QString expectedLiteral(const QString& operador, const QString& valor) {
    const QString v = valor.trimmed();
    if (operador == u"Contendo") return u'%' + v + u'%';
    if (operador == u"Iniciado") return v + u'%';
    if (operador == u"Finalizado") return u'%' + v;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString select = fuzz::text(in, 512);
    const QString orderField = fuzz::text(in, 64);
    QStringList lines = pesquisa::wrappedStatement(select, orderField);
    FUZZ_CHECK(lines.size() >= 5 && lines[1] == select, select);
    if (!orderField.isEmpty())
        FUZZ_CHECK(fuzz::endsInOrderBy(solidTokens(lines.back()), orderField.trimmed()),
                   orderField);

    const int searches = in.ConsumeIntegralInRange(1, 3);
    for (int i = 0; i < searches && in.remaining_bytes() > 0; ++i) {
        const QString operador = QString::fromLatin1(kOperators[in.ConsumeIntegralInRange(0, 8)]);
        const QString column = fuzz::text(in, 32);
        const QString valor = fuzz::text(in, 128);
        const QString predicado = pesquisa::Predicado(operador, valor);
        const QString condition =
            QStringLiteral("WHERE ") + pesquisa::quotedName(column) + u' ' + predicado;
        const auto tokens = solidTokens(condition);
        FUZZ_CHECK(tokens.size() >= 4, condition);
        const Token& literal = tokens.back();
        FUZZ_CHECK(literal.kind == TokenKind::String && !literal.unclosed &&
                       unquote(literal) == expectedLiteral(operador, valor),
                   condition);
        FUZZ_CHECK(tokens[1].kind == TokenKind::Quoted && unquote(tokens[1]) == column, condition);

        const QStringList before = lines;
        lines = pesquisa::withCondition(lines, condition);
        // The caller's SELECT and everything up to the WHERE marker stay as they were.
        FUZZ_CHECK(lines.mid(0, 3) == before.mid(0, 3), condition);
        FUZZ_CHECK(lines.contains(condition), condition);
        FUZZ_CHECK(lines.size() <= before.size() + 2, condition);
    }
    const QString sortField = fuzz::rest(in);
    lines = pesquisa::sortedByColumn(lines, sortField);
    // What the caller wrote may leave a comment or literal open; then nothing after it counts.
    if (fuzz::closed(lines.mid(0, 2)))
        FUZZ_CHECK(fuzz::endsInOrderBy(solidTokens(lines.join(u'\n')), sortField),
                   lines.join(u'\n'));
    return 0;
}
