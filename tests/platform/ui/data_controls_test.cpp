// The data controls as real offscreen widgets over a small scratch server: grid, lookup list,
// date edit and radio group.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include "artefacts.h"
#include "db/db.h"
#include "i18n/localizer.h"
#include "i18n/pack_texts.h"
#include "test_server.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/lookup_list.h"
#include "ui/radio_group.h"
#include "ui/scripted_interaction.h"

namespace {

using dbtest::ScratchServer;

// Four carriers in a session table, and a query over them in code order.
class DataControls : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::Localizer::loadBuiltInTexts();
        server.exec(
            QStringLiteral("CREATE TEMP TABLE T_TRANSP (CODIGO NUMBER(6), NOME VARCHAR2(40), VALOR "
                           "NUMBER(12,2))"));
        server.exec(QStringLiteral(
            "INSERT INTO T_TRANSP VALUES (1, 'Alfa Cargas', 1000.5), (2, 'Beta Fretes', 234), "
            "(3, 'Bravo Log', NULL), (4, 'Delta Trans', 0.25)"));
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql({QStringLiteral("SELECT CODIGO, NOME, VALOR FROM T_TRANSP ORDER BY CODIGO")});
        query.open();
    }
    void TearDown() override {
        query.close();
        i18n::setPackLocalizer(nullptr);
    }

    ScratchServer server;
    db::Query query;
    db::DataSource source{&query};
};

TEST_F(DataControls, GridShowsEveryFieldWithNumbersRightAligned) {
    ui::DataGrid grid;
    grid.setDataSource(&source);
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.view()->model()->headerData(1, Qt::Horizontal).toString(), "NOME");
    EXPECT_EQ(grid.cellText(0, 2), "1000,5");  // the locale's decimal separator
    EXPECT_EQ(grid.cellText(2, 2), "");        // null prints blank
    const auto alignment = [&](int c) {
        return grid.view()->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_TRUE(alignment(0) & Qt::AlignRight);
    EXPECT_TRUE(alignment(1) & Qt::AlignLeft);
}

TEST_F(DataControls, GridTakesExplicitColumnsWithTitlesWidthsFormatsAndSummaries) {
    ui::DataGrid grid;
    ui::GridColumn name{.fieldName = "NOME", .title = "Transportador", .width = 120};
    name.maxLength = 5;
    name.summary = ui::GridColumn::Summary::Count;
    name.summaryFormat = "Total:,0";
    ui::GridColumn value{.fieldName = "valor", .title = "Valor", .width = 100};
    value.alignment = Qt::AlignRight | Qt::AlignVCenter;
    value.displayFormat = "#,0.00";
    value.summary = ui::GridColumn::Summary::Sum;
    grid.setColumns({name, value});
    grid.setDataSource(&source);
    grid.setFooterVisible(true);
    grid.show();

    EXPECT_EQ(grid.view()->model()->headerData(0, Qt::Horizontal).toString(), "Transportador");
    EXPECT_TRUE(
        grid.view()->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(grid.view()->columnWidth(0), 120);
    EXPECT_EQ(grid.cellText(0, 0), "Alfa ");  // first five characters
    EXPECT_EQ(grid.cellText(0, 1), "1.000,50");
    EXPECT_EQ(grid.footerText(0), "Total:4");
    // Without a format the pack's summary text leads; the null value adds nothing.
    EXPECT_EQ(grid.footerText(1), "SUM=1234,75");

    // The filter narrows the rows and the summaries with them; "(All)" brings them back.
    grid.setFilter(0, QStringLiteral("Beta Fretes"));
    EXPECT_EQ(grid.footerText(0), "Total:1");
    EXPECT_EQ(grid.footerText(1), "SUM=234");
    grid.setFilter(-1, QVariant());
    EXPECT_EQ(grid.footerText(0), "Total:4");

    // For a person to look at: headings, rows and the footer under their columns.
    grid.setGroupByBoxVisible(true);
    grid.resize(320, 200);
    const QString dir = testsupport::artefactDir(QStringLiteral("ui"));
    EXPECT_TRUE(grid.grab().save(dir + "/data_grid_footer.png"));
}

TEST_F(DataControls, CurrentRowFollowsTheQueryBothWays) {
    ui::DataGrid grid;
    grid.setDataSource(&source);
    grid.show();
    EXPECT_EQ(grid.currentRow(), 0);

    // Grid to query: keys and setCurrentRow move the query's current row.
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_Down);
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(query.recordNo(), 2);
    EXPECT_EQ(query.fieldByName("NOME").asString(), "Bravo Log");
    grid.setCurrentRow(0);
    EXPECT_EQ(query.fieldByName("CODIGO").asInteger(), 1);

    // Query to grid.
    query.next();
    query.next();
    query.next();
    grid.syncFromQuery();
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_EQ(grid.view()->model()->headerData(3, Qt::Vertical).toString(), QString(u'\u25B6'));

    // A refresh after a reopen keeps the grid on the query's row and the query where it was.
    query.close();
    query.open();
    query.next();
    grid.refresh();
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(query.recordNo(), 1);
}

TEST_F(DataControls, TitleClickSignalsTheColumn) {
    ui::DataGrid grid;
    grid.setDataSource(&source);
    grid.resize(400, 200);
    grid.show();
    QSignalSpy clicks(&grid, &ui::DataGrid::titleClicked);
    QHeaderView* header = grid.view()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
}

TEST_F(DataControls, IncrementalSearchFindsByPrefixInTheCurrentColumn) {
    ui::ScriptedInteraction seam;
    ui::ScopedInteraction scoped(seam);
    ui::DataGrid grid;
    grid.setDataSource(&source);
    grid.show();
    grid.view()->setCurrentIndex(grid.view()->model()->index(0, 1));
    QTest::keyClicks(grid.view(), "br");
    EXPECT_EQ(grid.currentRow(), 2);  // "Bravo Log", not "Beta Fretes"
    EXPECT_EQ(query.fieldByName("CODIGO").asInteger(), 3);
    EXPECT_EQ(grid.incrementalText(), "br");
    // A letter that matches no row keeps the row and beeps; Backspace widens the search again.
    QTest::keyClick(grid.view(), Qt::Key_X);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(seam.beeps, 1);
    QTest::keyClick(grid.view(), Qt::Key_Backspace);
    EXPECT_EQ(grid.incrementalText(), "b");
    EXPECT_EQ(grid.currentRow(), 1);
    // Moving by other means starts a new search.
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(grid.incrementalText(), "");
}

TEST_F(DataControls, PackTextsComeFromTheCurrentLocalizer) {
    ui::DataGrid grid;
    query.close();
    grid.setDataSource(&source);
    grid.setGroupByBoxVisible(true);
    grid.show();
    EXPECT_EQ(grid.noDataText(), "<No data to display>");
    auto menuTexts = [&] {
        std::unique_ptr<QMenu> menu(grid.createHeaderMenu(0, nullptr));
        QStringList texts;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text();
        return texts;
    };
    EXPECT_EQ(menuTexts(), QStringList({"Sort Ascending", "Sort Descending", "(All)"}));

    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(
        "[Portugues]\nGridNoData=<Sem dados>\nGridSortAscending=Crescente\n"
        "GridGroupByBox=Arraste um título aqui\nGridFilterAll=(Todos)\n");
    file.close();
    i18n::Localizer localizer;
    ASSERT_TRUE(localizer.loadFromFile(file.fileName()));
    localizer.setLanguageIndex(0);
    localizer.setActive(true);
    i18n::setPackLocalizer(&localizer);
    grid.hide();
    grid.show();
    EXPECT_EQ(grid.noDataText(), "<Sem dados>");
    EXPECT_EQ(menuTexts(), QStringList({"Crescente", "Sort Descending", "(Todos)"}));
    EXPECT_EQ(grid.findChild<QLabel*>()->text(), "Arraste um título aqui");
    i18n::setPackLocalizer(nullptr);
}

TEST_F(DataControls, LookupListStandsForTheKeyOfTheShownRow) {
    ui::LookupList list;
    list.setKeyField("CODIGO");
    list.setListField("NOME");
    list.setListSource(&source);
    ASSERT_EQ(list.count(), 4);
    EXPECT_TRUE(list.keyValue().isNull());

    list.setKeyValue(2.0);  // a number of another type finds the same key
    EXPECT_EQ(list.currentText(), "Beta Fretes");
    EXPECT_EQ(list.keyValue().toLongLong(), 2);
    EXPECT_EQ(query.recordNo(), 0);  // the list never moves the query

    QSignalSpy changes(&list, &ui::LookupList::keyValueChanged);
    list.setCurrentIndex(3);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toLongLong(), 4);

    // Refreshing keeps the key; a key that no row has clears the choice and the text.
    list.refresh();
    EXPECT_EQ(list.keyValue().toLongLong(), 4);
    list.setKeyValue(99);
    EXPECT_TRUE(list.keyValue().isNull());
    EXPECT_EQ(list.currentText(), "");

    list.setListField("NAO_EXISTE");
    EXPECT_THROW(list.refresh(), db::Error);
}

TEST(DateEdit, TypingFillsTheMaskAndEmptyReadsAsNull) {
    i18n::Localizer::loadBuiltInTexts();
    ui::ScriptedInteraction seam;
    ui::ScopedInteraction scoped(seam);
    QWidget window;
    ui::DateEdit edit(&window);
    ui::DateEdit other(&window);  // somewhere for the focus to go
    other.move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);  // focus changes deliver focus-out events
    EXPECT_EQ(edit.pattern(), "dd/mm/yyyy");

    struct Case {
        const char* typed;
        QDate expected;  // null: empty or refused
        bool refused;
    };
    const Case cases[] = {
        {"05032026", QDate(2026, 3, 5), false},
        {"29022024", QDate(2024, 2, 29), false},
        {"31022026", QDate(2024, 2, 29), true},  // no such day: the last date comes back
        {"0503", QDate(2024, 2, 29), true},      // incomplete
        {"", QDate(), false},                    // emptied: the null date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        seam.messages.clear();
        edit.setFocus();
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, c.typed);
        other.setFocus();
        EXPECT_EQ(edit.date(), c.expected);
        EXPECT_EQ(seam.messages.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(seam.messageTexts().value(0), "Invalid date");
        }
    }
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_FALSE(edit.dateTime().isValid());

    edit.setDate(QDate(2026, 12, 1));
    EXPECT_EQ(edit.displayText(), "01/12/2026");
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));  // no time part
    edit.setDate(QDate());
    EXPECT_TRUE(edit.isEmpty());
}

// The pack's texts from a one-section localisation file holding `entries`, while it lives.
class PortugueseTexts {
public:
    explicit PortugueseTexts(const char* entries) {
        i18n::Localizer::loadBuiltInTexts();
        QTemporaryFile file;
        EXPECT_TRUE(file.open());
        file.write("[Português]\n" + QByteArray(entries));
        file.close();
        EXPECT_TRUE(localizer_.loadFromFile(file.fileName()));
        localizer_.setLanguageIndex(0);
        localizer_.setActive(true);
        i18n::setPackLocalizer(&localizer_);
    }
    ~PortugueseTexts() { i18n::setPackLocalizer(nullptr); }
    PortugueseTexts(const PortugueseTexts&) = delete;
    PortugueseTexts& operator=(const PortugueseTexts&) = delete;

private:
    i18n::Localizer localizer_;
};

// Alt+Down and F4 open the month calendar with the pack's Today and Clear; typing stays.
TEST(DateEdit, TheCalendarSetsTodayAClickedDayOrNothing) {
    const PortugueseTexts portuguese("DateToday=Hoje\nDateClear=Limpar\n");
    QWidget window;
    ui::DateEdit edit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    edit.setDate(QDate(2025, 3, 10));
    // What the event loop does between two keys: the closed calendar goes.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
    QFrame* calendar = edit.calendar();
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->isVisible());
    auto* month = calendar->findChild<QCalendarWidget*>("month");
    ASSERT_TRUE(month);
    EXPECT_EQ(month->selectedDate(), QDate(2025, 3, 10));  // opens on the edit's date
    EXPECT_EQ(calendar->findChild<QPushButton*>("today")->text(), "Hoje");
    EXPECT_EQ(calendar->findChild<QPushButton*>("clear")->text(), "Limpar");
    calendar->grab().save(testsupport::artefactDir(QStringLiteral("ui")) + "/calendario.png");
    emit month->clicked(QDate(2025, 3, 21));
    EXPECT_EQ(edit.date(), QDate(2025, 3, 21));
    EXPECT_FALSE(edit.calendar());
    settle();

    QTest::keyClick(&edit, Qt::Key_F4);
    ASSERT_TRUE(edit.calendar());
    edit.calendar()->findChild<QPushButton*>("today")->click();
    EXPECT_EQ(edit.date(), QDate::currentDate());
    settle();

    QTest::keyClick(&edit, Qt::Key_F4);
    ASSERT_TRUE(edit.calendar());
    edit.calendar()->findChild<QPushButton*>("clear")->click();
    EXPECT_TRUE(edit.isEmpty());
    settle();

    edit.setDate(QDate(2025, 3, 10));
    QTest::keyClick(&edit, Qt::Key_F4);
    ASSERT_TRUE(edit.calendar());
    QTest::keyClick(edit.calendar(), Qt::Key_Escape);  // closes, the date unchanged
    EXPECT_FALSE(edit.calendar());
    EXPECT_EQ(edit.date(), QDate(2025, 3, 10));
}

// The pack's "Invalid date" on a real message box, in Portuguese through the localizer: a
// picture to look at, and the text and caption checked.
TEST(DateEdit, AnInvalidDateShowsThePacksMessage) {
    const PortugueseTexts portuguese("DateInvalid=Data inválida\n");
    QWidget window;
    ui::DateEdit edit(&window);
    ui::DateEdit other(&window);
    other.move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    edit.setFocus();
    edit.setCursorPosition(0);
    QTest::keyClicks(&edit, "31022026");
    QString shown, title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shown = box->text();
        title = box->windowTitle();
        box->grab().save(testsupport::artefactDir(QStringLiteral("ui")) + "/data-invalida.png");
        box->accept();
    });
    other.setFocus();
    EXPECT_EQ(shown, "Data inválida");
    EXPECT_EQ(title, "Erro");
    EXPECT_TRUE(edit.isEmpty());
}

TEST(RadioGroup, ItemsFillColumnsTopToBottomAndOneIndexIsChosen) {
    ui::RadioGroup group;
    group.setItems({"Data e Placa", "Fornecedor", "Terceiro"});
    group.setColumns(2);
    auto* layout = group.findChild<QGridLayout*>();
    ASSERT_NE(layout, nullptr);
    auto cellOf = [&](int item) {
        int row, column, rs, cs;
        layout->getItemPosition(layout->indexOf(group.button(item)), &row, &column, &rs, &cs);
        return std::pair(row, column);
    };
    EXPECT_EQ(cellOf(0), std::pair(0, 0));
    EXPECT_EQ(cellOf(1), std::pair(1, 0));
    EXPECT_EQ(cellOf(2), std::pair(0, 1));

    EXPECT_EQ(group.itemIndex(), -1);
    QSignalSpy changes(&group, &ui::RadioGroup::itemIndexChanged);
    group.setItemIndex(0);
    group.show();
    QTest::mouseClick(group.button(1), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 1);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.at(1).at(0).toInt(), 1);
    // Rebuilding keeps the choice; an index outside the items chooses none.
    group.setColumns(1);
    EXPECT_EQ(group.itemIndex(), 1);
    group.setItemIndex(7);
    EXPECT_EQ(group.itemIndex(), -1);
}

}  // namespace
