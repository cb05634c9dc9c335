// The consult window's own behaviour: Localizar committing the pending edit and the title-click
// sort of a grid's query.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "db/db.h"
#include "forms/C_Consult_Form5.h"
#include "forms_test_support.h"
#include "host/exports.h"
#include "plugin_fixture.h"

namespace {

TEST(FormsConsult, TitleSortStatementAppendsMarkersOnceAndReplacesOnlyTheSortClause) {
    struct Case {
        const char* what;
        QStringList lines;
        QString field;
        QStringList expected;
    };
    const QString where = "/* Clausula WHERE */";
    const QString order = "/* Clausula ORDER BY */";
    // In the case of the marker inside a longer line the whole line is replaced, so its DESC goes
    // too, and no WHERE marker is added because the ORDER BY marker was found.
    const Case cases[] = {
        {"no markers: both appended",
         {"SELECT A, B", "FROM T"},
         "B",
         {"SELECT A, B", "FROM T", where, order, "ORDER BY \"B\""}},
        {"sorted before: only the clause from the marker on is replaced",
         {"SELECT A", "FROM T", where, "WHERE A > 1", order, "ORDER BY \"B\"", "  , \"C\""},
         "A",
         {"SELECT A", "FROM T", where, "WHERE A > 1", order, "ORDER BY \"A\""}},
        {"the last of two ORDER BY markers counts",
         {"SELECT A", order, "ORDER BY 1", "UNION SELECT A", order, "ORDER BY 2"},
         "A",
         {"SELECT A", order, "ORDER BY 1", "UNION SELECT A", order, "ORDER BY \"A\""}},
        {"a marker inside a longer line counts",
         {"SELECT A FROM T", "  " + order + " ORDER BY A DESC"},
         "A",
         {"SELECT A FROM T", order, "ORDER BY \"A\""}},
        {"a marker on the first line counts as none",
         {order + " SELECT A FROM T"},
         "A",
         {order + " SELECT A FROM T", where, order, "ORDER BY \"A\""}},
        {"double quotes in the field name are doubled",
         {"SELECT 1 AS \"X\"\"Y\" FROM DUAL"},
         "X\"Y",
         {"SELECT 1 AS \"X\"\"Y\" FROM DUAL", where, order, "ORDER BY \"X\"\"Y\""}},
        {"an empty statement", {}, "A", {where, order, "ORDER BY \"A\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(titleSortStatement(c.lines, c.field), c.expected);
    }
    // clicking twice is the same as clicking once
    const QStringList once = titleSortStatement({"SELECT A FROM T"}, "A");
    // Sorting by B and then by A again must give back the same four lines, without a second pair
    // of markers.
    EXPECT_EQ(titleSortStatement(titleSortStatement(once, "B"), "A"), once);
}

TEST(FormsConsult, LocalizarCommitsThePendingEditFirst) {
    TF_Consult_Form5 window;
    auto* field = new QLineEdit(&window);
    field->move(10, 60);
    // QLineEdit emits editingFinished on Enter or when it loses the focus, not while typing, hence
    // the count of 0 after the keys.
    QSignalSpy committed(field, &QLineEdit::editingFinished);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTest::keyClicks(field, "123");
    EXPECT_EQ(committed.count(), 0);
    // click() moves no focus by itself, so the commit counted below has to come from the window
    // taking the focus away from the field.
    window.B_Localiza->click();
    EXPECT_EQ(committed.count(), 1);
    EXPECT_FALSE(field->hasFocus());
}

class FormsTitleClick : public plugin_test::LoadedLibrary {
protected:
    FormsTitleClick() {
        DBSync(0, server.hostHandle(), 0);
        query.setDatabaseName("Data_Base");
        // The rows come as (2, a), (1, c), (3, b), so neither column is in order before a click
        // and a sort that did nothing would show.
        query.setSql({"SELECT CODIGO, NOME FROM (", "SELECT 2 AS CODIGO, 'a' AS NOME FROM DUAL",
                      "UNION ALL SELECT 1, 'c' FROM DUAL", "UNION ALL SELECT 3, 'b' FROM DUAL)"});
        query.open();
    }
    // The column `index` of every row, in order.
    QStringList column(int index) {
        QStringList values;
        // Starts from first() each time, so it can be called again after an earlier walk left the
        // query at its end.
        for (query.first(); !query.eof(); query.next()) values << query.field(index).asString();
        return values;
    }

    db::Query query;
    TF_Consult_Form5 window;
};

TEST_F(FormsTitleClick, ReopensTheQuerySortedAscendingUnderTheHourglass) {
    window.CliqueTitulo(query, "NOME");
    EXPECT_TRUE(query.active());
    EXPECT_EQ(column(1), (QStringList{"a", "b", "c"}));
    window.CliqueTitulo(query, "CODIGO");
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    // Four lines of the original statement, two markers and one ORDER BY line make 7. A second
    // pair of markers after the second click would give more.
    EXPECT_EQ(query.sql().size(), 7);  // the markers were appended once
    // Each click switches the hourglass on and off once.
    EXPECT_EQ(script.cursorChanges, (std::vector<bool>{true, false, true, false}));
}

TEST_F(FormsTitleClick, AFailedOpenRestoresTheCursor) {
    // The statement has no such column, so reopening fails. The error still reaches the caller,
    // but only after the cursor has been put back.
    EXPECT_THROW(window.CliqueTitulo(query, "NAO_EXISTE"), std::exception);
    EXPECT_EQ(script.cursorChanges, (std::vector<bool>{true, false}));
    EXPECT_FALSE(script.busy);
}

}  // namespace
