// The report window driven as the user drives it, offscreen with the scripted interaction: its
// state after show, the carrier search through F3 and b_Pessoa, the runs of Visualiza and
// Imprime with their sort lines, the inverted period, and a printer failure.
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "controls/NumEdit.h"
#include "errors/U_Erro.h"
#include "forms/U_Preview.h"
#include "lookup/C_PesquisaGlobal5.h"
#include "report/viewer.h"
#include "report_fixture.h"
#include "reports/freight_purchase/U_Rel_Frete_Compra.h"
#include "ui/application.h"
#include "ui/date_edit.h"
#include "ui/lookup_list.h"
#include "ui/radio_group.h"

namespace report_test {
namespace {

// Opens a new window for each test and answers its modal forms through script.onModal. Only one
// answer is installed at a time, and it stays until another replaces it, so a test must install
// the right one before the click or key that opens a form. If another kind of form turns up, the
// dynamic_cast to a reference throws.
class ReportWindow : public FreightReport {
protected:
    ReportWindow() {
        window = ui::Application::instance()->create<TF_Rel_Frete_Compra>();
        window->show();
        // Lets the events posted by show() run, so that tests see the window in its settled state.
        QCoreApplication::processEvents();
    }
    // The QPointer turns null if the window has already been destroyed, and deleting null does
    // nothing.
    ~ReportWindow() override { delete window.data(); }

    void setPeriod(const QDate& from, const QDate& to) {
        window->cxDateEdit1->setDate(from);
        window->cxDateEdit2->setDate(to);
    }
    void click(ui::SpeedButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Answers the carrier search: `word` typed and Enter (which confirms one match), or Esc
    // when `word` is null.
    void answerCarrierSearch(const char* word) {
        // Keeps only the pointer to the word, so the text must outlive the search; the tests pass
        // string literals.
        script.onModal = [this, word](ui::Form& form) {
            ++carrierSearches;
            auto& dialog = dynamic_cast<TF_PesquisaGlobal5&>(form);
            if (!word) {
                QTest::keyClick(dialog.Word_Search, Qt::Key_Escape);
            } else {
                QTest::keyClicks(dialog.Word_Search, word);
                QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            }
            // Hands back the result the keys gave the form, so the window gets the dialog's own
            // answer and not one made up here.
            return form.modalResult();
        };
    }

    // Answers the preview: records its pages and closes it.
    void answerPreview() {
        script.onModal = [this](ui::Form& form) {
            auto& preview = dynamic_cast<TF_Preview&>(form);
            previewPages = preview.ppViewer1->pageCount();
            // Cleared because pages are appended below. After several previews the texts are those
            // of the last one alone.
            previewTexts.clear();
            if (const auto document = preview.ppViewer1->document())
                for (const QStringList& page : pageLines(*document)) previewTexts += page;
            return int(ui::ModalResult::Cancel);
        };
    }

    QPointer<TF_Rel_Frete_Compra> window;
    int carrierSearches = 0;
    // -1 means that no preview has opened, which a page count can't be mistaken for. Tests that
    // run twice set it back themselves.
    int previewPages = -1;
    QStringList previewTexts;
};

TEST_F(ReportWindow, OpensReadyWithTheSessionsCompanyTodayAndNoCarrier) {
    EXPECT_EQ(window->size(), QSize(530, 280));
    EXPECT_EQ(window->windowTitle(), "Relatório de Frete de Compra");
    EXPECT_EQ(window->DBLookupComboBox1->keyValue().toInt(), 1);
    EXPECT_EQ(window->DBLookupComboBox1->width(), 307);
    EXPECT_EQ(window->NumEdit1->Value(), 0);
    EXPECT_EQ(window->lbpessoa->text(), "< Todas >");
    EXPECT_EQ(window->lbpessoa->width(), 234);
    EXPECT_EQ(window->b_Pessoa->size(), QSize(20, 20));
    EXPECT_EQ(window->b_Pessoa->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->cxDateEdit1->date(), QDate::currentDate());
    EXPECT_EQ(window->cxDateEdit2->date(), QDate::currentDate());
    EXPECT_FALSE(window->CheckBox1->isChecked());
    EXPECT_FALSE(window->CheckBox2->isChecked());
    EXPECT_EQ(window->Rdg_Ordenacao->itemIndex(), 0);
    EXPECT_EQ(window->focusWidget(), window->DBLookupComboBox1);
    // Before the first run the query still has its original text, the base against which
    // RunsRebuildTheSortLinesAndTheCompanyListsAllCompanies counts the added lines.
    EXPECT_EQ(window->dados.SQL_Original, window->dados.Q_Relatorio.sql());
    // No caption is wider than its widget.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisible() && (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w))) {
            // The size hint is the width the caption asks for in the current font; a wider one
            // would be cut off.
            EXPECT_LE(w->sizeHint().width(), w->width()) << w->objectName().toStdString();
        }
    }
}

TEST_F(ReportWindow, CarrierSearchSetsCodeAndNameOrLeavesThemOnCancel) {
    struct Case {
        const char* name;
        const char* word;  // null: the user cancels
        double code;
        const char* label;
    };
    const Case cases[] = {
        {"cancel keeps both", nullptr, 0, "< Todas >"},
        {"one match confirms at once", "Zeb", 73, "Zebu Cargas"},
        {"the first row gives every carrier", "< Tod", 0, "<Todas>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from no carrier, so nothing carries over from the one before. The label
        // set here has blanks inside the brackets, while the search's own row gives "<Todas>", so
        // the last case shows that the label was really replaced.
        window->NumEdit1->setValue(0);
        window->lbpessoa->setText(QStringLiteral("< Todas >"));
        window->NumEdit1->setFocus();
        answerCarrierSearch(c.word);
        // The count proves that the key opened the search exactly once. Without it the cancel case
        // would also pass if F3 did nothing.
        const int before = carrierSearches;
        QTest::keyClick(window->NumEdit1, Qt::Key_F3);
        EXPECT_EQ(carrierSearches, before + 1);
        EXPECT_EQ(double(window->NumEdit1->Value()), c.code);
        EXPECT_EQ(window->lbpessoa->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(window->focusWidget(), window->NumEdit1);
    }
    // b_Pessoa opens the same search.
    answerCarrierSearch("Expresso");
    QTest::mouseClick(window->b_Pessoa, Qt::LeftButton);
    EXPECT_EQ(double(window->NumEdit1->Value()), 72);
    EXPECT_EQ(window->lbpessoa->text(), "Expresso Pantaneiro ME");
}

TEST_F(ReportWindow, AnUnknownCarrierCodeShowsAnEmptyNameAndAnEmptyReport) {
    window->NumEdit1->setFocus();
    QTest::keyClicks(window->NumEdit1, "999");
    window->cxDateEdit1->setFocus();  // NumEdit1Exit
    EXPECT_EQ(window->lbpessoa->text(), "");
    setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    answerPreview();
    click(window->B_Visualiza);
    EXPECT_EQ(window->dados.Q_Relatorio.recordCount(), 0);
    // The preview opens even with no rows, and still has a page.
    EXPECT_GT(previewPages, 0);
    EXPECT_FALSE(previewTexts.join('\n').contains("Transportadora: "));
}

TEST_F(ReportWindow, RunsRebuildTheSortLinesAndTheCompanyListsAllCompanies) {
    setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    // Key 0 is the list's entry for all companies, which the report prints as "Todas".
    window->DBLookupComboBox1->setKeyValue(0);
    answerPreview();
    // Going 1, 0, 1 changes the order both ways. Sort lines left over from an earlier run would
    // show as a second ORDER BY line or as a growing line count.
    for (int order : {1, 0, 1}) {
        window->Rdg_Ordenacao->setItemIndex(order);
        click(window->B_Visualiza);
        const QStringList sql = window->dados.Q_Relatorio.sql();
        EXPECT_EQ(sql.filter(QStringLiteral("ORDER BY  NOME_TRANSPORTADORA,")).size(), 1);
        // Order 0 adds three lines to the original text and order 1 adds four; the NOME_PECUARISTA
        // line is present only with order 1.
        EXPECT_EQ(sql.size(), window->dados.SQL_Original.size() + (order == 0 ? 3 : 4));
        EXPECT_EQ(sql.contains(QStringLiteral("          NOME_PECUARISTA,    ")), order == 1);
    }
    EXPECT_GT(previewPages, 0);
    EXPECT_TRUE(previewTexts.join('\n').contains("Todas"));
    EXPECT_TRUE(previewTexts.join('\n').contains("Transportadora: Zebu Cargas"));
    // Objects released with deleteLater wait for the event loop, and processEvents doesn't delete
    // them. Sending the deferred deletions by hand lets the pointer be checked now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(F_Preview);  // released after each preview
}

TEST_F(ReportWindow, TheCompanyChosenInTheListIsTheOneReportedAndNoneReportsNothing) {
    // Every order of the month is company 1's; company 2 exists without any; company 9 is in no
    // row of the list, so nothing is selected, which must not mean "all companies".
    struct Case {
        const char* name;
        QVariant company;
        int rows;
        const char* header;  // the P_EMPRESA of the page header, null: no such line
    };
    const Case cases[] = {
        {"the session's company", 1, 5, "Empresa: 1 - Frigorífico Alfa Ltda"},
        {"a company without orders", 2, 0, nullptr},
        {"a company missing from the list", 9, 0, nullptr},
    };
    setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    answerPreview();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->DBLookupComboBox1->setKeyValue(c.company);
        click(window->B_Visualiza);
        // A fallback to all companies would show up here as 5 rows instead of 0 for companies 2
        // and 9.
        EXPECT_EQ(window->dados.Q_Relatorio.recordCount(), c.rows);
        const QString texts = previewTexts.join('\n');
        EXPECT_FALSE(texts.contains("Empresa: Todas"));
        if (c.header) {
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.header))) << texts.toStdString();
        }
    }
}

TEST_F(ReportWindow, EqualDatesRunAndAnInvertedPeriodWarnsAfterTheQueryRan) {
    answerPreview();
    // The limit case: a period whose first and last day are the same is valid and gives no
    // warning.
    setPeriod(QDate(2025, 3, 12), QDate(2025, 3, 12));
    click(window->B_Visualiza);
    EXPECT_GT(previewPages, 0);
    EXPECT_TRUE(script.messages.empty());

    // Forgets the first preview, so that a value still at -1 proves the second run opened none.
    previewPages = -1;
    setPeriod(QDate(2025, 3, 12), QDate(2025, 3, 11));
    click(window->B_Visualiza);
    EXPECT_EQ(previewPages, -1);  // no preview
    // Must stop the test when there is no message, since the next lines read the first one.
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "A Data inicial não pode ser maior que a final!");
    EXPECT_EQ(script.messages[0].type, ui::MessageType::Warning);
    EXPECT_TRUE(window->dados.Q_Relatorio.active());  // the query ran first
    EXPECT_EQ(window->dados.Q_Relatorio.recordCount(), 0);
    // The label already holds the inverted period, in the order entered, so it too was filled
    // before the warning.
    EXPECT_EQ(window->dados.Rpt_Relatorio.find<report::Label>("ppLabel12")->caption,
              "12/03/2025 a 11/03/2025");
}

TEST_F(ReportWindow, APrinterFailureReachesTheErrorDialog) {
    setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
    // With the print dialog on, the run asks for a printer, which gives the script below the
    // chance to name one that doesn't exist.
    window->dados.Rpt_Relatorio.settings.showPrintDialog = true;
    // The user picks a printer that cannot start.
    script.onPrint = [](ui::PrintChoice& choice) {
        choice.output = ui::PrintChoice::Output::Printer;
        choice.printerName = QStringLiteral("impressora-inexistente");
        return true;
    };
    click(window->B_Imprime);
    // The error went to the library's handler, which after DBSync is the error dialog.
    ASSERT_FALSE(script.modalShowings.empty());
    EXPECT_EQ(script.modalShowings.back().className, "TF_Erro");
}

}  // namespace
}  // namespace report_test
