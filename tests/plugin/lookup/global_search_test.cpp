// The global search dialog over a scratch server: the bound word pattern, the show and search
// routes, the kept results and radio choice, the title sort with its toggle and its recovery
// from a broken statement, driven with real keys on the offscreen dialog.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "artefacts.h"
#include "i18n/localizer.h"
#include "lookup/C_PesquisaGlobal.h"
#include "test_server.h"
#include "ui/data_grid.h"
#include "ui/scripted_interaction.h"

namespace {

using pesquisaGlobal::Modo;

// The word is trimmed and put in capitals, then the mode places the wildcards: on both sides for
// Conteudo, after the word for IniciadoPor, before it for FinalizadoPor. An empty word leaves just
// the wildcards, so Conteudo gives "%%" where the other two give "%".
TEST(PesquisaGlobalRules, PadraoIsTheTrimmedCapitalisedWordInsideTheModesWildCards) {
    struct Case {
        const char* word;
        Modo modo;
        const char* pattern;
    };
    const Case cases[] = {
        {"", Modo::Conteudo, "%%"},
        {"", Modo::IniciadoPor, "%"},
        {"", Modo::FinalizadoPor, "%"},
        {"  abc  ", Modo::IniciadoPor, "ABC%"},
        {" abc", Modo::Conteudo, "%ABC%"},
        {"abc ", Modo::FinalizadoPor, "%ABC"},
        {"d'ávila", Modo::Conteudo, "%D'ÁVILA%"},  // nothing doubled: the pattern is bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Both literals are decoded from UTF-8 first, because the accented letter takes two bytes
        // there and has to be capitalised as one character: "á" to "Á".
        EXPECT_EQ(pesquisaGlobal::padrao(QString::fromUtf8(c.word), c.modo),
                  QString::fromUtf8(c.pattern));
    }
}

// The direction comes from the sort already in the statement: a field that is sorted ascending
// turns to DESC, and every other state listed here gives ASC. The text from the condition's
// keyword on is kept, with the keyword rewritten as " where", while the old sort is dropped and a
// new one written after it.
TEST(PesquisaGlobalRules, OrdenaPeloTituloTogglesAndKeepsTheCondition) {
    // The direction is written twice, as the keyword and as a comment behind it. The same
    // constants build the input lines and the expected text, so the toggle cases feed the function
    // the format that it writes itself.
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString desc = QStringLiteral(" DESC /* ORDER DESC */");
    struct Case {
        const char* name;
        QStringList lines;
        // The bare column name as the grid gives it. The function adds the quotes and doubles
        // inner ones, so X"Y has to come out as "X""Y".
        const char* field;
        QString expected;  // the lines joined
    };
    // A statement without a sort gets one on a new line. A statement that has one gets the new
    // sort in the same place: still on the same line if the old one shared it ("FROM T order by"),
    // or on its own line if the old one had that.
    const Case cases[] = {
        {"first click sorts ascending",
         {"SELECT A, B FROM T"},
         "A",
         "SELECT A, B FROM T\n order by \"A\"" + asc},
        {"second click on the same title sorts descending",
         {"SELECT A, B FROM T order by \"A\"" + asc},
         "A",
         "SELECT A, B FROM T order by \"A\"" + desc},
        {"third click ascending again",
         {"SELECT A, B FROM T order by \"A\"" + desc},
         "A",
         "SELECT A, B FROM T order by \"A\"" + asc},
        {"another title sorts that column ascending",
         {"SELECT A, B FROM T order by \"A\"" + asc},
         "B",
         "SELECT A, B FROM T order by \"B\"" + asc},
        {"the condition stays and the old sort goes",
         {"SELECT A, B", "FROM T", "WHERE Upper(B) LIKE :WordSearch", "ORDER BY A"},
         "B",
         "SELECT A, B\nFROM T\n where Upper(B) LIKE :WordSearch\n order by \"B\"" + asc},
        {"a condition without a sort",
         {"SELECT A FROM T WHERE A > 1"},
         "A",
         "SELECT A FROM T where A > 1\n order by \"A\"" + asc},
        {"the caller's own sort by the column counts as ascending",
         {"SELECT A FROM T", "ORDER BY \"A\""},
         "A",
         "SELECT A FROM T\n order by \"A\"" + desc},
        {"double quotes in the name are doubled",
         {"SELECT 1 AS \"X\"\"Y\" FROM DUAL"},
         "X\"Y",
         "SELECT 1 AS \"X\"\"Y\" FROM DUAL\n order by \"X\"\"Y\"" + asc},
        // Only blanks and tabs are trimmed: a line comment keeps the line break that ends it.
        {"a line comment before the condition",
         {"SELECT A FROM T -- carriers", "WHERE A > 1 \t", "ORDER BY A"},
         "A",
         "SELECT A FROM T -- carriers\n where A > 1\n order by \"A\"" + asc},
        {"a line comment after the condition",
         {"SELECT A FROM T WHERE A > 1 -- only some"},
         "A",
         "SELECT A FROM T where A > 1 -- only some\n order by \"A\"" + asc},
        {"blanks and tabs before the sort go",
         {"SELECT A FROM T \t order by \"A\"" + asc},
         "A",
         "SELECT A FROM T order by \"A\"" + desc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joining with line breaks makes their position part of the check. It matters because a
        // "--" comment runs to the end of its line and would swallow a condition or sort that was
        // pulled up behind it.
        EXPECT_EQ(pesquisaGlobal::ordenaPeloTitulo(c.lines, c.field).join(u'\n'), c.expected);
    }
}

// Carriers in insertion order; one name is null and one holds a single quote.
const QString kSearch = QStringLiteral(
    "SELECT CODIGO AS \"Código\", NOME AS \"Nome\" FROM T_TRANSP\n"
    "WHERE Upper(NOME) LIKE :WordSearch");

// Gives each test its own scratch server with the carrier table, and a scripted interaction that
// stands in for the modal loop. A test calls open with a script; the script acts on the dialog
// while it counts as shown, and the value of Open comes back for the checks.
class GlobalSearch : public ::testing::Test {
protected:
    // Runs before each test body, so the built-in texts and the table are in place before a dialog
    // is constructed.
    void SetUp() override {
        i18n::Localizer::loadBuiltInTexts();
        server.exec(
            QStringLiteral("CREATE TEMP TABLE T_TRANSP (CODIGO NUMBER(6), NOME VARCHAR2(40))"));
        // Insertion order by code is 3, 1, 4, 2, 5, so a sort by code or by name visibly changes
        // the list. Row 5 has a null name, which LIKE never matches, not even with "%", so a word
        // search can list four rows at most. The "100%" puts a wildcard character into the data
        // itself.
        server.exec(
            QStringLiteral("INSERT INTO T_TRANSP VALUES (3, 'BRAVO LOG'), (1, 'ALFA CARGAS'), "
                           "(4, 'D''AVILA 100% TRANSPORTES'), (2, 'BETA ABC'), (5, NULL)"));
    }

    // Prepares the dialog as its caller does and opens it, running `script` while it is shown.
    QVariant open(TF_PesquisaGlobal& dialog, std::function<void(TF_PesquisaGlobal&)> script,
                  bool wordSearch = true, const QString& sql = kSearch, int resultField = 1) {
        // The statement goes in as a single list entry that holds its own line break, not as one
        // entry per line.
        dialog.Query.setSql({sql});
        dialog.ResultField = resultField;
        dialog.WordSearch = wordSearch;
        // The handler refers to `script` by reference, so it is good only for a showing inside
        // this call. Every call to open installs its own.
        seam.onModal = [&](ui::Form& form) {
            // The cast is unchecked and relies on the form being shown being the dialog that was
            // passed in.
            script(static_cast<TF_PesquisaGlobal&>(form));
            // Handing back the form's own result, not a fixed one, makes the value of Open depend
            // on the key or button that the script used.
            return form.modalResult();
        };
        return dialog.Open();
    }

    // The value bound to the parameter shows whether a search ran: it changes with a search, not
    // with typing.
    static QString word(TF_PesquisaGlobal& d) {
        return d.Query.paramByName("WordSearch").value().toString();
    }
    // Grid columns count from 0, so column 1 is "Nome". ResultField and GetResults count from 1,
    // which makes the same column number 2 there.
    static QStringList names(const TF_PesquisaGlobal& d) {
        QStringList shown;
        for (int r = 0; r < d.DBGrid1->rowCount(); ++r) shown << d.DBGrid1->cellText(r, 1);
        return shown;
    }

    dbtest::ScratchServer server;
    ui::ScriptedInteraction seam;
    // Declared after `seam` because it is built from it. Members are destroyed in reverse order,
    // so this one is gone before the object it refers to.
    ui::ScopedInteraction scoped{seam};
};

TEST_F(GlobalSearch, ShownWithWordSearchListsEveryRowAndEnterSearchesThenFocusesTheGrid) {
    TF_PesquisaGlobal dialog;
    EXPECT_EQ(dialog.Word_Search->text(), "%");  // the design-time text, emptied on show
    const QVariant code = open(dialog, [&](TF_PesquisaGlobal& d) {
        EXPECT_FALSE(d.Panel1->isHidden());
        EXPECT_TRUE(d.Pesquisar1->isEnabled());
        EXPECT_EQ(d.Word_Search->text(), "");
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        EXPECT_EQ(word(d), "%%");
        EXPECT_EQ(d.DBGrid1->rowCount(), 4);  // every non-null name
        // The second radio button is the "starts with" mode: "  abc  " is bound as "ABC%". No
        // carrier starts with ABC, so the list is empty, yet the focus still moves to the grid.
        d.RadioButton2->setChecked(true);
        QTest::keyClicks(d.Word_Search, "  abc  ");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        EXPECT_EQ(word(d), "ABC%");
        EXPECT_EQ(names(d), QStringList());
        EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
        EXPECT_FALSE(seam.busy);
        // "Finalizado por" from a radio button: Enter anywhere in the panel searches.
        d.RadioButton3->setChecked(true);
        d.RadioButton3->setFocus();
        QTest::keyClick(d.RadioButton3, Qt::Key_Return);
        // The text box still holds the typed word, so changing the mode alone turns "ABC%" into
        // "%ABC", which fits only the name that ends in ABC.
        EXPECT_EQ(word(d), "%ABC");
        EXPECT_EQ(names(d), QStringList{"BETA ABC"});
        // A single match is listed and not confirmed. The dialog waits for the Enter in the grid
        // that follows.
        EXPECT_EQ(d.modalResult(), ui::ModalResult::None);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
    });
    // ResultField 1 is the code column, and BETA ABC has code 2.
    EXPECT_EQ(code.toInt(), 2);
    EXPECT_FALSE(dialog.Query.active());  // closed before returning
    EXPECT_TRUE(seam.messages.empty());
}

// Words full of SQL syntax must act as plain data. The statement text is compared before and after
// the search, and only the bound value may differ.
TEST_F(GlobalSearch, TheWordIsOnlyEverBound) {
    struct Case {
        const char* word;
        QStringList listed;
    };
    // The mode at opening is "contains", so the second word is bound as "%X' OR '1'='1%" and fits
    // no name. A percent sign typed by the user still works as a wildcard: "%" becomes "%%%" and
    // lists all four non-null names.
    const Case cases[] = {
        {"d'avila", {"D'AVILA 100% TRANSPORTES"}},
        {"x' OR '1'='1", {}},
        {"100%", {"D'AVILA 100% TRANSPORTES"}},
        {"%", {"BRAVO LOG", "ALFA CARGAS", "D'AVILA 100% TRANSPORTES", "BETA ABC"}},
        {"\"Nome\" --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // A new dialog for each case, so no word or radio choice carries over from the one before.
        TF_PesquisaGlobal dialog;
        open(dialog, [&](TF_PesquisaGlobal& d) {
            const QString before = d.Query.sqlText();
            QTest::keyClicks(d.Word_Search, c.word);
            d.B_Pesquisa->click();
            EXPECT_EQ(d.Query.sqlText(), before);
            EXPECT_EQ(names(d), c.listed);
            d.B_CancelaClick();
        });
        EXPECT_TRUE(seam.messages.empty());
    }
}

TEST_F(GlobalSearch, CancelKeepsThePreviousResultsAndTheRadioChoiceOutlivesTheWord) {
    TF_PesquisaGlobal dialog;
    const QVariant first = open(
        dialog,
        [](TF_PesquisaGlobal& d) {
            d.RadioButton2->setChecked(true);
            QTest::keyClicks(d.Word_Search, "alfa");
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);  // OK1
        },
        true, kSearch, 2);
    // "alfa" with "starts with" binds "ALFA%", which leaves one row. ResultField 2 then returns
    // its name and not its code.
    EXPECT_EQ(first.toString(), "ALFA CARGAS");
    // Results holds one value for each column of the chosen row, here code and name.
    ASSERT_EQ(dialog.Results.size(), 2u);
    EXPECT_EQ(dialog.GetResults(1).toInt(), 1);
    EXPECT_EQ(dialog.GetResults(2).toString(), "ALFA CARGAS");

    // The word is emptied on each opening but the radio button keeps its state, so the first
    // listing binds "%" from "starts with" and not the "%%" of a fresh dialog.
    const QVariant second = open(dialog, [](TF_PesquisaGlobal& d) {
        EXPECT_TRUE(d.RadioButton2->isChecked());
        EXPECT_EQ(d.Word_Search->text(), "");
        EXPECT_EQ(word(d), "%");
        // Another row is made current before the cancel. If cancelling copied the current row,
        // GetResults(2) would no longer be ALFA CARGAS.
        d.DBGrid1->setCurrentRow(2);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);  // Cancela1
    });
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(dialog.GetResults(2).toString(), "ALFA CARGAS");
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(GlobalSearch, F3AndEscAreDeadInTheFilterPanelAndLiveInTheGrid) {
    TF_PesquisaGlobal dialog;
    const QVariant code = open(dialog, [](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "bra");
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
        // Typing "bra" has not reached the parameter, which still holds the pattern bound when the
        // dialog was shown.
        EXPECT_EQ(word(d), "%%");  // no search ran
        EXPECT_EQ(d.modalResult(), ui::ModalResult::None);
        // With the focus in the grid the same F3 does search: "%BRA%" leaves BRAVO LOG. Esc then
        // closes the dialog with a null value and without filling Results.
        d.DBGrid1->view()->setFocus();
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3);
        EXPECT_EQ(names(d), QStringList{"BRAVO LOG"});
        EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape);
    });
    EXPECT_TRUE(code.isNull());
    EXPECT_TRUE(dialog.Results.empty());
}

TEST_F(GlobalSearch, WithoutWordSearchTheCallersQueryIsShownAsPrepared) {
    TF_PesquisaGlobal dialog;
    dialog.Query.setSql({kSearch});
    // With WordSearch off the dialog does not bind the word, so the caller has to do it before
    // Open. "B%" lists the two names that start with B.
    dialog.Query.paramByName("WordSearch").setAsString("B%");
    dialog.WordSearch = false;
    dialog.ResultField = 1;
    seam.onModal = [](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal&>(form);
        EXPECT_TRUE(d.Panel1->isHidden());
        EXPECT_FALSE(d.Pesquisar1->isEnabled());
        EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
        EXPECT_EQ(names(d), (QStringList{"BRAVO LOG", "BETA ABC"}));
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3);
        // F3 does nothing because its action is disabled, so the caller's value stays bound.
        EXPECT_EQ(word(d), "B%");
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        // Emits the grid's signal directly for row 1, the row that the Down key has just made
        // current. That row is BETA ABC, with code 2.
        emit d.DBGrid1->rowDoubleClicked(1);
        return d.modalResult();
    };
    EXPECT_EQ(dialog.Open().toInt(), 2);
    EXPECT_EQ(dialog.GetResults(2).toString(), "BETA ABC");
}

TEST_F(GlobalSearch, AQueryThatCannotOpenRaisesOutOfOpenUnshown) {
    // The first statement names a table that does not exist. The second is valid SQL but has no
    // WordSearch parameter to bind.
    const QString bad[] = {
        QStringLiteral("SELECT * FROM NAO_EXISTE WHERE X LIKE :WordSearch"),
        QStringLiteral("SELECT CODIGO FROM T_TRANSP"),  // no parameter for the word
    };
    for (const QString& sql : bad) {
        SCOPED_TRACE(sql.toStdString());
        TF_PesquisaGlobal dialog;
        EXPECT_THROW(open(
                         dialog, [](TF_PesquisaGlobal&) { ADD_FAILURE() << "shown"; }, true, sql),
                     db::Error);
        // The recorder is shared by both rounds of the loop, so an empty list means that neither
        // dialog was shown.
        EXPECT_TRUE(seam.modalShowings.empty());
        EXPECT_FALSE(dialog.Query.active());
    }
}

TEST_F(GlobalSearch, ConfirmingAnEmptyListChoosesNothing) {
    TF_PesquisaGlobal dialog;
    // Stands for a choice kept from an earlier opening. Confirming with no row must leave it
    // alone, so GetResults(1) is still 7 at the end.
    dialog.Results = {QVariant(7)};
    const QVariant code = open(dialog, [](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "zzz");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // ASSERT leaves only the lambda. The handler then returns the modal result as it stands,
        // and the checks after open still run.
        ASSERT_EQ(d.DBGrid1->rowCount(), 0);
        d.B_OK->click();
    });
    EXPECT_TRUE(code.isNull());
    EXPECT_EQ(dialog.GetResults(1).toInt(), 7);
}

TEST_F(GlobalSearch, TitleClicksToggleTheSortAndKeepTheCondition) {
    TF_PesquisaGlobal dialog;
    open(dialog, [&](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "a");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        ASSERT_EQ(d.DBGrid1->rowCount(), 4);
        QHeaderView* header = d.DBGrid1->view()->horizontalHeader();
        // Clicks 5 pixels inside the left edge of the section, at half the header's height. The
        // position is read at each click because the column widths may change when the query is
        // reopened.
        const auto clickTitle = [&](int column) {
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        clickTitle(1);
        EXPECT_EQ(names(d), (QStringList{"ALFA CARGAS", "BETA ABC", "BRAVO LOG",
                                         "D'AVILA 100% TRANSPORTES"}));
        clickTitle(1);
        EXPECT_EQ(names(d), (QStringList{"D'AVILA 100% TRANSPORTES", "BRAVO LOG", "BETA ABC",
                                         "ALFA CARGAS"}));
        // The caller's "WHERE" has been rewritten in small letters, and the sort stands on a line
        // of its own behind the parameter.
        EXPECT_TRUE(d.Query.sqlText().contains(" where Upper(NOME) LIKE :WordSearch\n order by"));
        // A new word keeps the sort in force.
        d.Word_Search->setText("b");
        d.B_Pesquisa->click();
        // Both names contain B, and the descending sort from the second click is still in force,
        // so BRAVO comes before BETA.
        EXPECT_EQ(names(d), (QStringList{"BRAVO LOG", "BETA ABC"}));
        // A click on another title starts ascending again, not with the descending order of the
        // name column. Code 2 comes first, then 3.
        clickTitle(0);
        EXPECT_EQ(d.DBGrid1->cellText(0, 0), "2");
        EXPECT_FALSE(seam.busy);
        d.B_CancelaClick();
    });
    EXPECT_TRUE(seam.messages.empty());
}

TEST_F(GlobalSearch, TitleClicksLeaveTheCallersLineCommentsClosed) {
    // One comment ends the line before the condition and another ends the condition's own line.
    // The condition and the added sort must each start on a new line to stay outside them.
    const QString sql = QStringLiteral(
        "SELECT CODIGO AS \"Código\", NOME AS \"Nome\" FROM T_TRANSP -- carriers\n"
        "WHERE Upper(NOME) LIKE :WordSearch -- the typed word");
    TF_PesquisaGlobal dialog;
    open(
        dialog,
        [&](TF_PesquisaGlobal& d) {
            QTest::keyClicks(d.Word_Search, "b");
            QTest::keyClick(d.Word_Search, Qt::Key_Return);
            QHeaderView* header = d.DBGrid1->view()->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
            // Filtered and sorted: neither the condition nor the sort went into a comment.
            EXPECT_EQ(names(d), (QStringList{"BETA ABC", "BRAVO LOG"}));
            // A second search on the sorted statement shows that the parameter is still live: only
            // the name containing ALFA is left.
            d.Word_Search->setText("alfa");
            d.B_Pesquisa->click();
            EXPECT_EQ(names(d), (QStringList{"ALFA CARGAS"}));
            d.B_CancelaClick();
        },
        true, sql);
    EXPECT_TRUE(seam.messages.empty());
}

// The statement is cut at the "WHERE" in SOMEWHERE, so the rebuilt text cannot be opened. The sort
// then reports one error, puts the old text back and opens the query again.
TEST_F(GlobalSearch, ABrokenFilterShowsErroNoFiltroAndRestoresTheStatement) {
    // "where" inside a column name splits the statement where it must not.
    const QString sql =
        QStringLiteral("SELECT CODIGO, NOME AS \"SOMEWHERE\" FROM T_TRANSP ORDER BY CODIGO");
    TF_PesquisaGlobal dialog;
    open(
        dialog,
        [&](TF_PesquisaGlobal& d) {
            const QString before = d.Query.sqlText();
            // Called directly with the grid and the column's number. Column 1 is SOMEWHERE.
            TF_PesquisaGlobal::OrdenaPeloTitulo(d.DBGrid1, 1);
            ASSERT_EQ(seam.messages.size(), 1u);
            EXPECT_EQ(seam.messages[0].text, "Erro no filtro!");
            EXPECT_EQ(seam.messages[0].type, ui::MessageType::Error);
            EXPECT_EQ(seam.messages[0].buttons, unsigned(ui::Button::Ok));
            EXPECT_EQ(d.Query.sqlText(), before);
            EXPECT_TRUE(d.Query.active());
            // All five rows are back, the null name included, as this statement has no condition.
            // The caller's own ORDER BY CODIGO puts code 1 first.
            EXPECT_EQ(d.DBGrid1->rowCount(), 5);
            EXPECT_EQ(d.DBGrid1->cellText(0, 0), "1");
            EXPECT_FALSE(seam.busy);
            d.B_CancelaClick();
        },
        false, sql);
}

// A picture to look at; no check beyond the writing.
TEST_F(GlobalSearch, PictureForReview) {
    const QString dir = testsupport::artefactDir(QStringLiteral("lookup"));
    TF_PesquisaGlobal dialog;
    open(dialog, [&](TF_PesquisaGlobal& d) {
        QTest::keyClicks(d.Word_Search, "a");
        d.B_Pesquisa->click();
        EXPECT_TRUE(d.grab().save(dir + "/F_PesquisaGlobal.png"));
        d.B_CancelaClick();
    });
    // Reading the picture back shows that it was written: a QImage of a missing or unreadable file
    // is null and has width 0.
    EXPECT_GE(QImage(dir + "/F_PesquisaGlobal.png").width(), 426);
}

}  // namespace
