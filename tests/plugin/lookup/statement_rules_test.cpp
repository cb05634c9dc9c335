// The statement rules of the word-search dialogs as pure functions over the query's lines.
#include <gtest/gtest.h>

#include "lookup/global_search_base.h"

namespace {

// The two marker entries divide the wrapped statement: a condition goes between them and a sort
// after the second. They are turned into QString once here, so that they can stand in the expected
// lists.
const QString whereMarker = pesquisa::whereMarker.toString();
const QString orderMarker = pesquisa::orderMarker.toString();

// Iniciado, Finalizado and Contendo become LIKE with the wildcard after, before or around the
// word. Other operators pass through unchanged in front of the quoted word. Each result ends in a
// blank, which the comparison includes.
TEST(PesquisaStatement, PredicadoPutsTheTrimmedWordInsideItsPattern) {
    struct Case {
        const char* operador;
        const char* valor;
        const char* expected;
    };
    const Case cases[] = {
        {"Iniciado", "  ABC ", "LIKE 'ABC%' "},
        {"Finalizado", "ABC", "LIKE '%ABC' "},
        {"Contendo", "ABC", "LIKE '%ABC%' "},
        {"Iniciado", "", "LIKE '%' "},  // the empty word lists every non-null value
        {"=", "12", "= '12' "},
        {"<>", "x", "<> 'x' "},
        {">=", "B", ">= 'B' "},
        // Single quotes are doubled, so the word stays one literal whatever it holds.
        {"Contendo", "D'AVILA", "LIKE '%D''AVILA%' "},
        {"=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
        {"Iniciado", "'", "LIKE '''%' "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(pesquisa::Predicado(c.operador, c.valor), c.expected);
    }
}

// Without a sort column the result has five entries and ends in the sort marker. With one, a sixth
// entry holds the trimmed and quoted name. The caller's text stays a single entry even when it
// contains line breaks.
TEST(PesquisaStatement, WrappedStatementKeepsTheCallersTextAsOneLine) {
    const QString sql = QStringLiteral("SELECT A,\n B FROM T");
    EXPECT_EQ(pesquisa::wrappedStatement(sql),
              QStringList({"SELECT * FROM (", sql, ")", whereMarker, orderMarker}));
    EXPECT_EQ(pesquisa::wrappedStatement(sql, "  Nome  ").last(), "ORDER BY \"Nome\"");
    EXPECT_EQ(pesquisa::wrappedStatement(sql, "a\"b").last(), "ORDER BY \"a\"\"b\"");
}

// The second condition takes the place of the first between the markers, so the list stays at
// seven entries instead of growing with each search.
TEST(PesquisaStatement, ASecondConditionReplacesTheFirstAndKeepsTheSort) {
    const QStringList base = pesquisa::wrappedStatement("SELECT 1 FROM DUAL", "X");
    const QStringList first = pesquisa::withCondition(base, "WHERE A LIKE 'B%' ");
    EXPECT_EQ(first, QStringList({"SELECT * FROM (", "SELECT 1 FROM DUAL", ")", whereMarker,
                                  "WHERE A LIKE 'B%' ", orderMarker, "ORDER BY \"X\""}));
    const QStringList second = pesquisa::withCondition(first, "WHERE A = 'C' ");
    EXPECT_EQ(second, QStringList({"SELECT * FROM (", "SELECT 1 FROM DUAL", ")", whereMarker,
                                   "WHERE A = 'C' ", orderMarker, "ORDER BY \"X\""}));
}

TEST(PesquisaStatement, TitleSortIsAlwaysAscendingAndKeepsTheCondition) {
    const QStringList where = pesquisa::withCondition(
        pesquisa::wrappedStatement("SELECT 1 FROM DUAL"), "WHERE A LIKE 'B%' ");
    // Entries 0 to 4: the opening line, the caller's statement, the closing bracket, the WHERE
    // marker and the condition.
    const QStringList head = where.mid(0, 5);  // everything up to the ORDER BY marker
    struct Case {
        const char* name;
        QStringList start;
        const char* field;
        const char* orderBy;
    };
    const Case cases[] = {
        {"no sort yet", where, "NOME", "ORDER BY \"NOME\""},
        {"the same title again: no toggle", pesquisa::sortedByColumn(where, "NOME"), "NOME",
         "ORDER BY \"NOME\""},
        {"another title replaces the sort", pesquisa::sortedByColumn(where, "NOME"), "Código",
         "ORDER BY \"Código\""},
        {"embedded quotes doubled", where, "a\"b", "ORDER BY \"a\"\"b\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The full list is compared, so a leftover sort or a lost condition would fail along with
        // a wrong column.
        EXPECT_EQ(pesquisa::sortedByColumn(c.start, c.field),
                  (head + QStringList{orderMarker, c.orderBy}));
    }
    // A caller's own ORDER BY in the wrapped statement is the open's sort and is replaced too.
    const QStringList ordered = pesquisa::wrappedStatement("SELECT 1 FROM DUAL", "X");
    EXPECT_EQ(pesquisa::sortedByColumn(ordered, "Y").last(), "ORDER BY \"Y\"");
    // Five entries from the wrapper and one sort. A sort added behind the old one would make
    // seven.
    EXPECT_EQ(pesquisa::sortedByColumn(ordered, "Y").size(), 6);
}

}  // namespace
