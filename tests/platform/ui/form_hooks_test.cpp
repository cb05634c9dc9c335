// Life-cycle hooks and key preview of ui::Form: hooks see the most-derived window, key preview
// sees a key once before the control it is meant for, Enter moves through the fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <stdexcept>

#include "ui/application.h"
#include "ui/form.h"

namespace {

// A window whose hooks record what they saw of the derived part.
class HookedForm : public ui::Form {
public:
    explicit HookedForm(QStringList* log) : log_(log), name_(QStringLiteral("derivada")) {}
    bool failOnCreate = false;

protected:
    void formCreated() override {
        *log_ << "create:" + name_;
        if (failOnCreate) throw std::runtime_error("falha na criação");
    }
    void formShown() override { *log_ << "show:" + name_; }
    void formDestroying() override { *log_ << "destroy:" + name_; }

private:
    QStringList* log_;
    QString name_;  // set by the derived constructor: empty if a hook ran too early
};

TEST(UiFormHooks, RunOnTheMostDerivedWindowWhicheverWayItIsCreated) {
    QStringList log;
    {
        ui::Application app;
        auto* made = app.create<HookedForm>(&log);
        EXPECT_EQ(log, QStringList{"create:derivada"});  // at once, before any show
        made->show();
        made->hide();
        made->show();
        EXPECT_EQ(log, (QStringList{"create:derivada", "show:derivada", "show:derivada"}));
        log.clear();
    }  // the application object deletes its windows
    EXPECT_EQ(log, QStringList{"destroy:derivada"});

    log.clear();
    auto* shown = new HookedForm(&log);  // shown before the loop runs: create comes first
    shown->show();
    QCoreApplication::processEvents();  // the queued create finds it done
    EXPECT_EQ(log, (QStringList{"create:derivada", "show:derivada"}));
    log.clear();
    shown->release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(log, QStringList{"destroy:derivada"});

    log.clear();
    QPointer<HookedForm> hidden = new HookedForm(&log);  // never shown: the loop's first pass
    EXPECT_TRUE(log.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, QStringList{"create:derivada"});
    delete hidden.data();
}

TEST(UiFormHooks, AFailingHookGoesToTheExceptionHandler) {
    QStringList log;
    QStringList errors;
    ui::Application app;
    app.setExceptionHandler(
        [&](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    auto* form = new HookedForm(&log);
    form->failOnCreate = true;
    form->show();  // the show hook still runs after the failed create hook
    EXPECT_EQ(errors, QStringList{"falha na criação"});
    EXPECT_EQ(log, (QStringList{"create:derivada", "show:derivada"}));
    delete form;
}

// A window with key preview that records the keys it previews and swallows "X".
class PreviewForm : public ui::Form {
public:
    PreviewForm() {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        grid = new QTableView(this);
        model.setRowCount(2);
        model.setColumnCount(3);
        grid->setModel(&model);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(memo), static_cast<QWidget*>(grid)})
            layout->addWidget(w);
        setKeyPreview(true);
    }
    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* memo;
    QTableView* grid;
    QStandardItemModel model;
    QList<QPair<QWidget*, int>> previewed;

protected:
    bool previewKeyPress(QWidget* receiver, QKeyEvent* event) override {
        previewed.append({receiver, event->key()});
        if (event->key() == Qt::Key_X) return true;
        return enterMovesToNextField(receiver, event);
    }
};

class UiKeyPreview : public ::testing::Test {
protected:
    UiKeyPreview() {
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    PreviewForm form;
};

TEST_F(UiKeyPreview, TheWindowSeesEachKeyOnceBeforeItsControl) {
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_X);
    QTest::keyClick(form.first, Qt::Key_A);
    EXPECT_EQ(form.first->text(), "a");  // X swallowed, a typed
    // F5 is ignored by the edit and travels up to the window: still previewed once
    QTest::keyClick(form.first, Qt::Key_F5);
    using Seen = QList<QPair<QWidget*, int>>;
    EXPECT_EQ(form.previewed,
              (Seen{{form.first, Qt::Key_X}, {form.first, Qt::Key_A}, {form.first, Qt::Key_F5}}));
    form.setKeyPreview(false);
    QTest::keyClick(form.first, Qt::Key_X);
    EXPECT_EQ(form.first->text(), "ax");
}

TEST_F(UiKeyPreview, EnterMovesToTheNextFieldInsteadOfTypingOrSubmitting) {
    form.first->setFocus();
    form.first->setText("12");
    int submitted = 0;
    QObject::connect(form.first, &QLineEdit::returnPressed, [&] { ++submitted; });
    QTest::keyClick(form.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.second);
    EXPECT_EQ(form.first->text(), "12");
    EXPECT_EQ(submitted, 0);  // consumed: the edit never saw it
    QTest::keyClick(form.second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
}

TEST_F(UiKeyPreview, EnterInAMultiLineTextBreaksTheLine) {
    form.memo->setFocus();
    QTest::keyClicks(form.memo, "a");
    QTest::keyClick(form.memo, Qt::Key_Return);
    QTest::keyClicks(form.memo, "b");
    EXPECT_EQ(form.memo->toPlainText(), "a\nb");
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
}

TEST_F(UiKeyPreview, EnterInAGridSelectsTheNextColumnWrappingToTheFirst) {
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.model.index(1, 1));
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 2));
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 0));  // wrapped, same row
    form.grid->setColumnHidden(1, true);
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 2));  // hidden column skipped
    EXPECT_EQ(QApplication::focusWidget(), form.grid);
}

}  // namespace
