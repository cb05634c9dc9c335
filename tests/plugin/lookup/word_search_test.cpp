// The word-search dialogs over a scratch server: Open with both styles, the search and its
// counting rule, the title sort, and the key routes through the context menus, driven with real
// key presses on the offscreen dialogs inside the scripted modal showing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "artefacts.h"
#include "i18n/localizer.h"
#include "lookup/C_PesquisaGlobal2.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "test_server.h"
#include "ui/data_grid.h"
#include "ui/scripted_interaction.h"

namespace {

// Carriers in insertion order: codes and names sort differently, and one name is null.
const QString kCarriers =
    QStringLiteral("SELECT CODIGO AS \"Código\", NOME AS \"Descrição\" FROM T_TRANSP");

// Sets up a scratch server with the carrier table and a scripted interaction in place of the modal
// loop. The tests open a dialog, act on it from the scripted showing, and then check the value of
// Open and the recorded messages.
class WordSearch : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::Localizer::loadBuiltInTexts();
        server.exec(
            QStringLiteral("CREATE TEMP TABLE T_TRANSP (CODIGO NUMBER(6), NOME VARCHAR2(40))"));
        // The carrier with code 5 has no name. It is listed while there is no condition and drops
        // out as soon as a search compares the name, which is why the tests expect five rows
        // before a search and four after an empty one.
        server.exec(
            QStringLiteral("INSERT INTO T_TRANSP VALUES (3, 'BRAVO LOG'), (1, 'ALFA CARGAS'), "
                           "(4, 'D''AVILA TRANSPORTES'), (2, 'BETA FRETES'), (5, NULL)"));
    }

    // Opens `dialog` the way the freight report opens its carrier search, running `script` while
    // it is shown; the modal result is the dialog's own.
    QVariant openCarriers5(TF_PesquisaGlobal5& dialog,
                           std::function<void(TF_PesquisaGlobal5&)> script,
                           TF_PesquisaGlobal5::pgStyle style = TF_PesquisaGlobal5::pgWordSearch,
                           const QString& sql = kCarriers, int defaultField = 2) {
        // Captures `script` by reference, so it serves only the showing inside this call. Tests
        // that open the older dialog install a handler of their own.
        seam.onModal = [&](ui::Form& form) {
            script(static_cast<TF_PesquisaGlobal5&>(form));
            return form.modalResult();
        };
        // The first 1 makes Open return the code column. The number after it picks the column to
        // search, 2 being "Descrição", and the next 1 picks the first comparison, "Iniciado".
        return dialog.Open(sql, 1, defaultField, 1, style, QString());
    }

    static QString shownWord(const TF_PesquisaGlobalBase& d, int row) {
        return d.DBGrid1->cellText(row, 1);
    }
    // Looks for a line that begins with "WHERE ", which a search adds to the wrapped statement. It
    // relies on the caller's statement having no such line itself, as with kCarriers.
    static bool searched(const TF_PesquisaGlobalBase& d) {
        for (const QString& line : d.Query.sqlText().split(u'\n'))
            if (line.startsWith(QStringLiteral("WHERE "))) return true;
        return false;
    }

    dbtest::ScratchServer server;
    ui::ScriptedInteraction seam;
    // Built from `seam`, so it has to come after it. It is also destroyed first.
    ui::ScopedInteraction scoped{seam};
};

TEST_F(WordSearch, OpensAsTheFreightReportDoesAndOneMatchConfirmsAtOnce) {
    TF_PesquisaGlobal5 dialog;
    const QVariant code = openCarriers5(dialog, [](TF_PesquisaGlobal5& d) {
        EXPECT_EQ(d.ComboBox1->count(), 2);
        EXPECT_EQ(d.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(d.ComboBox2->currentText(), "Iniciado");
        EXPECT_TRUE(d.RadioMaiuscula->isChecked());
        EXPECT_EQ(d.Tag, 1);
        EXPECT_FALSE(d.Panel1->isHidden());
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        // No condition is in force yet, so the null name is listed too. The word takes effect only
        // with a search.
        EXPECT_EQ(d.DBGrid1->rowCount(), 5);
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        QTest::keyClicks(d.Word_Search, "bra");
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        // "bra" is searched as LIKE 'BRA%' and finds one row. A sole match closes the dialog by
        // itself, so the script needs no second Enter, and the code of BRAVO LOG, 3, is returned.
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(code.toInt(), 3);
    EXPECT_EQ(seam.modalShowings.size(), 1u);
    EXPECT_TRUE(seam.messages.empty());
    EXPECT_FALSE(dialog.Query.active());  // closed before returning
}

TEST_F(WordSearch, SeveralMatchesStopOnTheFirstWithTheFocusInTheTextBox) {
    TF_PesquisaGlobal5 dialog;
    const QVariant code = openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
        QTest::keyClicks(d.Word_Search, "b");
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // With two matches, BRAVO LOG and BETA FRETES, the dialog has to stay open and let the
        // user choose.
        EXPECT_EQ(d.modalResult(), ui::ModalResult::None);
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        ASSERT_EQ(d.DBGrid1->rowCount(), 2);
        EXPECT_EQ(d.DBGrid1->currentRow(), 0);
        EXPECT_EQ(shownWord(d, 0), "BRAVO LOG");
        EXPECT_FALSE(seam.busy);  // the hourglass came and went
        // busy alone would also be false if the cursor had never changed. The recorded changes
        // show that it did.
        EXPECT_FALSE(seam.cursorChanges.empty());
        // Enter in the grid then returns the row it stands on.
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_EQ(code.toInt(), 2);  // BETA FRETES, the second match
    EXPECT_TRUE(seam.messages.empty());
}

TEST_F(WordSearch, EmptyWordListsEveryNonNullRowAndCancelGivesNull) {
    TF_PesquisaGlobal5 dialog;
    const QVariant code = openCarriers5(dialog, [](TF_PesquisaGlobal5& d) {
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
        // An empty word becomes LIKE '%', which every name but the null one fits: four rows out of
        // five.
        EXPECT_EQ(d.DBGrid1->rowCount(), 4);
        EXPECT_EQ(d.modalResult(), ui::ModalResult::None);
        QTest::keyClick(d.Word_Search, Qt::Key_Escape);
    });
    EXPECT_TRUE(code.isNull());
}

TEST_F(WordSearch, AWordWithSingleQuotesIsComparedLiterally) {
    struct Case {
        const char* word;
        int rows;       // rows listed after the search
        QVariant code;  // the result: a sole row confirms
    };
    // The first word finds D'AVILA, code 4. The second is compared as one long text and finds
    // nothing. The lone quote is doubled inside its literal, so it looks for names that contain a
    // quote, and there is one.
    const Case cases[] = {
        {"d'avila", 1, 4},
        {"x' OR '1'='1", 0, QVariant()},
        {"'", 1, 4},  // the quote of D'AVILA, nothing more
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        TF_PesquisaGlobal5 dialog;
        const QVariant code = openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
            // "Contendo" is picked by its text, so the test does not depend on its place in the
            // list.
            d.ComboBox2->setCurrentIndex(d.ComboBox2->findText("Contendo"));
            QTest::keyClicks(d.Word_Search, c.word);
            QTest::keyClick(d.Word_Search, Qt::Key_F3);
            EXPECT_EQ(d.DBGrid1->rowCount(), c.rows);
            // A sole match has already set the result, and an Esc now would replace it with
            // Cancel. Only a dialog that is still open needs closing.
            if (d.modalResult() == ui::ModalResult::None)
                QTest::keyClick(d.Word_Search, Qt::Key_Escape);
        });
        // Null is compared on its own because toInt gives 0 for a null value, which would hide the
        // difference between no choice and a code of 0.
        EXPECT_EQ(code.isNull(), c.code.isNull());
        if (!c.code.isNull()) {
            EXPECT_EQ(code.toInt(), c.code.toInt());
        }
        EXPECT_TRUE(seam.messages.empty());  // no statement error
    }
}

// "Maiúsculas" compares Upper(column) with the word in capitals, "Minúsculas" Lower(column) with
// it in small letters, "Idêntico" the bare column with the word as typed.
TEST_F(WordSearch, TheCaseChoiceShapesBothSidesOfTheComparison) {
    struct Case {
        const char* name;
        // A pointer to member, because each case constructs a new dialog and the button can be
        // looked up only once that exists.
        QRadioButton* TF_PesquisaGlobalBase::*radio;
        const char* word;
        const char* condition;
        int rows;
    };
    // Only BETA FRETES starts with "BE". The first two choices bring column and word to the same
    // case and find it. "Idêntico" compares 'bE%' with the stored capitals and finds nothing until
    // the word itself is typed in capitals.
    const Case cases[] = {
        {"Maiúsculas", &TF_PesquisaGlobalBase::RadioMaiuscula, "bE",
         "WHERE Upper(\"Descrição\") LIKE 'BE%' ", 1},
        {"Minúsculas", &TF_PesquisaGlobalBase::RadioMinuscula, "bE",
         "WHERE Lower(\"Descrição\") LIKE 'be%' ", 1},
        {"Idêntico as typed", &TF_PesquisaGlobalBase::RadioIdentico, "bE",
         "WHERE \"Descrição\" LIKE 'bE%' ", 0},
        {"Idêntico in capitals", &TF_PesquisaGlobalBase::RadioIdentico, "BE",
         "WHERE \"Descrição\" LIKE 'BE%' ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_PesquisaGlobal5 dialog;
        openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
            (d.*c.radio)->setChecked(true);
            QTest::keyClicks(d.Word_Search, c.word);
            QTest::keyClick(d.Word_Search, Qt::Key_F3);
            // contains looks for a whole entry of the list, so the condition must match to the
            // last character, the trailing blank included. On failure the full statement is
            // printed.
            EXPECT_TRUE(d.Query.sql().contains(QString::fromUtf8(c.condition)))
                << d.Query.sqlText().toStdString();
            EXPECT_EQ(d.DBGrid1->rowCount(), c.rows);
            // The cases with one match have confirmed themselves. Only the one with no match is
            // still open here.
            if (d.modalResult() == ui::ModalResult::None) d.B_CancelaClick();
        });
        EXPECT_TRUE(seam.messages.empty());
    }
}

TEST_F(WordSearch, TitleClickSortsAscendingEveryTimeAndKeepsTheCondition) {
    TF_PesquisaGlobal5 dialog;
    openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
        QTest::keyClicks(d.Word_Search, "b");
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        ASSERT_EQ(d.DBGrid1->rowCount(), 2);
        QHeaderView* header = d.DBGrid1->view()->horizontalHeader();
        const QPoint onCode(header->sectionViewportPosition(0) + 5, header->height() / 2);
        // The second click repeats the first, and the order must stay 2, 3. A toggle would put 3
        // first on the second round.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onCode);
            ASSERT_EQ(d.DBGrid1->rowCount(), 2);  // the condition stays
            EXPECT_EQ(d.DBGrid1->cellText(0, 0), "2");
            EXPECT_EQ(d.DBGrid1->cellText(1, 0), "3");
        }
        // A new search keeps the sort; another title replaces it.
        d.Word_Search->setText("");
        // The empty word widens the list to the four named carriers, and the sort by code still
        // holds, so code 1 comes first.
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(d.DBGrid1->cellText(0, 0), "1");
        d.DBGrid1TitleClick(1);
        EXPECT_EQ(shownWord(d, 0), "ALFA CARGAS");
        // The null name is still filtered out, so row 3 is the last one, and D'AVILA comes last by
        // name.
        EXPECT_EQ(shownWord(d, 3), "D'AVILA TRANSPORTES");
        d.B_CancelaClick();
    });
}

// Enter searches only from the text box. In the lists, the radio buttons and the grid it confirms
// the current row. F3 searches from the controls tried here, and Esc cancels.
TEST_F(WordSearch, KeysResolveInTheFocusedControlsMenuThenTheFormsMenu) {
    // What a key does in each control of TF_PesquisaGlobal5.
    struct Case {
        const char* name;
        // Finds the control in the dialog made for the case, as the table is built before any
        // dialog exists.
        std::function<QWidget*(TF_PesquisaGlobal5&)> control;
        Qt::Key key;
        bool searches;
        int result;  // the modal result right after the key
    };
    const Case cases[] = {
        {"text box Enter", [](auto& d) { return d.Word_Search; }, Qt::Key_Return, true,
         ui::ModalResult::None},
        {"text box F3", [](auto& d) { return d.Word_Search; }, Qt::Key_F3, true,
         ui::ModalResult::None},
        {"text box Esc", [](auto& d) { return d.Word_Search; }, Qt::Key_Escape, false,
         ui::ModalResult::Cancel},
        {"column list Enter confirms", [](auto& d) { return d.ComboBox1; }, Qt::Key_Return, false,
         ui::ModalResult::Ok},
        {"comparison list F3", [](auto& d) { return d.ComboBox2; }, Qt::Key_F3, true,
         ui::ModalResult::None},
        {"radio Enter confirms", [](auto& d) { return d.RadioIdentico; }, Qt::Key_Return, false,
         ui::ModalResult::Ok},
        {"radio Esc", [](auto& d) { return d.RadioMinuscula; }, Qt::Key_Escape, false,
         ui::ModalResult::Cancel},
        {"grid Enter confirms", [](auto& d) { return d.DBGrid1->view(); }, Qt::Key_Return, false,
         ui::ModalResult::Ok},
        {"grid F3", [](auto& d) { return d.DBGrid1->view(); }, Qt::Key_F3, true,
         ui::ModalResult::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TF_PesquisaGlobal5 dialog;
        const QVariant code = openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
            d.Word_Search->setText("b");  // two matches: a search never confirms here
            QWidget* control = c.control(d);
            // The control gets the focus and then the key, as it would from a user, so that its
            // own menu is the first to be asked.
            control->setFocus();
            QTest::keyClick(control, c.key);
            EXPECT_EQ(searched(d), c.searches);
            EXPECT_EQ(d.modalResult(), c.result);
        });
        // Enter confirms the grid's current row: the first one listed.
        EXPECT_EQ(code.isNull(), c.result != ui::ModalResult::Ok);
        if (c.result == ui::ModalResult::Ok) {
            // In the confirming cases no search ran, so the list is in the caller's order and its
            // first row is BRAVO LOG, code 3.
            EXPECT_EQ(code.toInt(), 3);
        }
    }
}

TEST_F(WordSearch, SingleStyleListsOnlyAndF3DoesNothing) {
    TF_PesquisaGlobal5 dialog;
    // Set to 1 beforehand so that the 0 expected during the showing proves that Open itself writes
    // the field.
    dialog.Tag = 1;
    const QVariant code = openCarriers5(
        dialog,
        [](TF_PesquisaGlobal5& d) {
            EXPECT_TRUE(d.Panel1->isHidden());
            EXPECT_TRUE(d.B_Localiza->isHidden());
            EXPECT_FALSE(d.Pesquisar1->isEnabled());
            EXPECT_EQ(d.Tag, 0);
            EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
            QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3);
            // F3 has no effect because the search action is disabled in this style, and the
            // statement keeps its form without a condition.
            EXPECT_FALSE(searched(d));
            QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
            QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
        },
        TF_PesquisaGlobal5::pgSingle);
    // Down moves from the first row to the second, ALFA CARGAS, whose code is 1.
    EXPECT_EQ(code.toInt(), 1);
}

TEST_F(WordSearch, RowIdIsNeitherOfferedNorShownAndTheChosenColumnStays) {
    const QString sql = QStringLiteral("SELECT ROWID, CODIGO, NOME FROM T_TRANSP");
    TF_PesquisaGlobal5 dialog;
    openCarriers5(
        dialog,
        [](TF_PesquisaGlobal5& d) {
            EXPECT_EQ(d.ComboBox1->count(), 2);
            EXPECT_EQ(d.ComboBox1->findText("ROWID", Qt::MatchFixedString), -1);
            // The default column is counted in the caller's statement, where NOME is third, and
            // not in the list, where it is second because ROWID is left out.
            EXPECT_EQ(d.ComboBox1->currentText(), "NOME");  // DefaultField 3, counted with ROWID
            const int rowId = d.DBGrid1->columnOfField("ROWID");
            // The column is still in the grid and only its display is off. The index is checked
            // first because a negative one would mean that the field was not found.
            ASSERT_GE(rowId, 0);
            EXPECT_TRUE(d.DBGrid1->view()->isColumnHidden(rowId));
            d.B_CancelaClick();
        },
        TF_PesquisaGlobal5::pgWordSearch, sql, 3);

    // TF_PesquisaGlobal2 gives ROWID no special treatment.
    TF_PesquisaGlobal2 older;
    seam.onModal = [](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal2&>(form);
        EXPECT_EQ(d.ComboBox1->count(), 3);
        EXPECT_FALSE(d.DBGrid1->view()->isColumnHidden(d.DBGrid1->columnOfField("ROWID")));
        // Closes at once with a fixed result, as this showing is only inspected. The cast makes
        // the handler return an int.
        return int(ui::ModalResult::Cancel);
    };
    older.Open(sql, 1, 3, 1, TF_PesquisaGlobal2::pgWordSearch);
}

TEST_F(WordSearch, AFailingSearchIsReportedAndTheDialogStaysOpen) {
    TF_PesquisaGlobal5 dialog;
    const QVariant code = openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
        // Adds a column that the statement does not have, so the search builds a condition that
        // the server refuses.
        d.ComboBox1->addItem("NAO_EXISTE");
        d.ComboBox1->setCurrentIndex(d.ComboBox1->count() - 1);
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        EXPECT_EQ(seam.messages.size(), 1u);  // the error reached the handler
        // The busy cursor must be taken back on the failing path as well.
        EXPECT_FALSE(seam.busy);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.modalResult(), ui::ModalResult::None);
        // Confirming then chooses nothing instead of raising on the closed query.
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_TRUE(code.isNull());
}

TEST_F(WordSearch, ABadStatementRaisesBeforeTheDialogShows) {
    TF_PesquisaGlobal5 dialog;
    // The statement is opened before the dialog is shown, so the error leaves Open as an
    // exception. No showing is recorded and the query is left closed.
    EXPECT_THROW(dialog.Open("SELECT * FROM NAO_EXISTE", 1, 1, 1, TF_PesquisaGlobal5::pgWordSearch,
                             QString()),
                 db::Error);
    EXPECT_TRUE(seam.modalShowings.empty());
    EXPECT_FALSE(dialog.Query.active());
}

TEST_F(WordSearch, EachOpenStartsFromTheCallersStatementAndTheWordStays) {
    TF_PesquisaGlobal5 dialog;
    // The first opening leaves behind a word, a condition, a sort and another chosen column. The
    // second may keep only the word.
    openCarriers5(dialog, [](TF_PesquisaGlobal5& d) {
        QTest::keyClicks(d.Word_Search, "b");
        QTest::keyClick(d.Word_Search, Qt::Key_F3);
        d.DBGrid1TitleClick(0);
        d.ComboBox1->setCurrentIndex(0);
        d.B_CancelaClick();
    });
    openCarriers5(dialog, [](TF_PesquisaGlobal5& d) {
        // The statement is back to the plain wrapped form with neither condition nor sort, and the
        // column is again the one passed to Open.
        EXPECT_EQ(d.Query.sqlText(), pesquisa::wrappedStatement(kCarriers).join(u'\n'));
        EXPECT_EQ(d.ComboBox1->currentText(), "Descrição");
        EXPECT_EQ(d.Word_Search->text(), "b");
        // The kept word is selected, so typing replaces it. It has not been searched yet, which is
        // why all five rows are listed.
        EXPECT_EQ(d.Word_Search->selectedText(), "b");
        EXPECT_EQ(d.DBGrid1->rowCount(), 5);
        d.B_CancelaClick();
    });
}

// Here Enter searches from the list and the radio button as well, where TF_PesquisaGlobal5
// confirms. One dialog is opened again for each case, so its reuse is tested along the way.
TEST_F(WordSearch, TheOlderDialogSearchesFromEveryPanelControlAndOnlyLists) {
    TF_PesquisaGlobal2 dialog;
    EXPECT_EQ(dialog.size(), QSize(705, 440));
    struct Case {
        const char* name;
        std::function<QWidget*(TF_PesquisaGlobal2&)> control;
    };
    const Case cases[] = {
        {"text box", [](auto& d) { return d.Word_Search; }},
        {"column list", [](auto& d) { return d.ComboBox1; }},
        {"radio", [](auto& d) { return d.RadioMaiuscula; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the current case by reference, so it must be set anew in each round.
        seam.onModal = [&](ui::Form& form) {
            auto& d = static_cast<TF_PesquisaGlobal2&>(form);
            EXPECT_EQ(d.ComboBox2->itemText(0), "Contendo");
            EXPECT_EQ(d.ComboBox2->currentText(), "Contendo");  // DefaultOperator 1
            EXPECT_EQ(d.focusWidget(), d.Word_Search);
            // "ravo" occurs only in the middle of BRAVO LOG, so one row proves that "Contendo" was
            // applied. "Iniciado" would find none.
            d.Word_Search->setText("ravo");
            EXPECT_TRUE(d.B_Pesquisa->isEnabled());
            QWidget* control = c.control(d);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
            // One match is listed, not confirmed, and the focus moved to the grid.
            EXPECT_EQ(d.DBGrid1->rowCount(), 1);
            EXPECT_EQ(d.modalResult(), ui::ModalResult::None);
            EXPECT_EQ(d.focusWidget(), d.DBGrid1->view());
            QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
            return d.modalResult();
        };
        // The second Enter, given in the grid, is what returns code 3.
        EXPECT_EQ(dialog.Open(kCarriers, 1, 2, 1, TF_PesquisaGlobal2::pgWordSearch).toInt(), 3);
    }
    // The search button works with an empty word too.
    seam.onModal = [](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal2&>(form);
        d.Word_Search->clear();
        // The search button stays enabled for an empty word, unlike B_Localiza in
        // TF_PesquisaGlobal5.
        EXPECT_TRUE(d.B_Pesquisa->isEnabled());
        d.B_Pesquisa->click();
        // Even an empty word adds a condition, so the carrier without a name is missing from the
        // five.
        EXPECT_EQ(d.DBGrid1->rowCount(), 4);
        return int(ui::ModalResult::Cancel);
    };
    EXPECT_TRUE(dialog.Open(kCarriers, 1, 2, 2, TF_PesquisaGlobal2::pgWordSearch).isNull());
}

// The older dialog in its list-only style: no filter panel, every row, F3 searches nothing and
// Enter in the grid chooses its row.
TEST_F(WordSearch, TheOlderDialogInItsListOnlyStyle) {
    TF_PesquisaGlobal2 dialog;
    seam.onModal = [&](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal2&>(form);
        EXPECT_TRUE(d.Panel1->isHidden());
        EXPECT_EQ(d.DBGrid1->rowCount(), 5);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_F3);
        EXPECT_FALSE(searched(d));
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
        return d.modalResult();
    };
    // One step down from BRAVO LOG is ALFA CARGAS, code 1.
    EXPECT_EQ(dialog.Open(kCarriers, 1, 2, 1, TF_PesquisaGlobal2::pgSingle).toInt(), 1);
}

// Pixels of a picture in navy (antialiased edges included) and in a neutral gray.
struct CaptionInks {
    int navy = 0, gray = 0;
};
// Tests every pixel against two colour rules and counts the hits. A pixel cannot meet both, as
// navy needs a lead of blue over red and green, while gray needs all three to be equal.
CaptionInks inksOf(const QImage& picture) {
    CaptionInks inks;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A lead of more than 40 also takes in the lighter edge pixels of the letters: (0, 0,
            // 128) counts, and so does (100, 100, 180) with a lead of 80.
            if (c.blue() - c.red() > 40 && c.blue() - c.green() > 40) ++inks.navy;
            // Equal channels from 91 to 169 count as gray. (128, 128, 128) does, while black,
            // white and a light (192, 192, 192) background do not.
            if (c.red() == c.green() && c.green() == c.blue() && c.red() > 90 && c.red() < 170)
                ++inks.gray;
        }
    return inks;
}

TEST_F(WordSearch, LocalizarLooksDisabledUntilThereIsText) {
    const QString dir = testsupport::artefactDir(QStringLiteral("lookup"));
    TF_PesquisaGlobal5 dialog;
    openCarriers5(dialog, [&](TF_PesquisaGlobal5& d) {
        ASSERT_FALSE(d.B_Localiza->isEnabled());
        // Taken before any typing, because one character in the text box enables the button.
        const QImage disabled = d.B_Localiza->grab().toImage();
        QTest::keyClicks(d.Word_Search, "b");
        ASSERT_TRUE(d.B_Localiza->isEnabled());
        const QImage enabled = d.B_Localiza->grab().toImage();
        disabled.save(dir + "/B_Localiza-desabilitado.png");
        enabled.save(dir + "/B_Localiza-habilitado.png");
        EXPECT_EQ(inksOf(disabled).navy, 0);
        // The limit of 10 asks for a visible caption without fixing the pixel count, which depends
        // on the font rendering. For navy in the disabled picture even one pixel is too many.
        EXPECT_GT(inksOf(disabled).gray, 10);
        EXPECT_GT(inksOf(enabled).navy, 10);
        d.B_CancelaClick();
    });
}

// Both dialogs with rows, saved where a person can look at them; no check beyond the writing.
TEST_F(WordSearch, PicturesForReview) {
    const QString dir = testsupport::artefactDir(QStringLiteral("lookup"));
    TF_PesquisaGlobal5 five;
    openCarriers5(five, [&](TF_PesquisaGlobal5& d) {
        QTest::keyClicks(d.Word_Search, "b");
        EXPECT_TRUE(d.grab().save(dir + "/F_PesquisaGlobal5.png"));
        d.B_CancelaClick();
    });
    TF_PesquisaGlobal2 two;
    seam.onModal = [&](ui::Form& form) {
        auto& d = static_cast<TF_PesquisaGlobal2&>(form);
        EXPECT_TRUE(d.grab().save(dir + "/F_PesquisaGlobal2.png"));
        return int(ui::ModalResult::Cancel);
    };
    two.Open(kCarriers, 1, 2, 1, TF_PesquisaGlobal2::pgWordSearch);
    // Loads the file again as proof that it was written, as a missing one would give width 0. The
    // picture of the older dialog is checked only by the result of its save.
    EXPECT_GT(QImage(dir + "/F_PesquisaGlobal5.png").width(), 500);
}

}  // namespace
