// Message-dialog captions: one table of texts that every interaction shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

#include "ui/interaction.h"
#include "ui/scripted_interaction.h"

namespace {

// Sets some captions for the test's lifetime.
class CaptionsGuard {
public:
    // Each old text is read before it is overwritten. The names are kept as bare pointers, so they
    // must outlive the guard, as string literals do.
    explicit CaptionsGuard(std::initializer_list<std::pair<const char*, QString>> texts) {
        for (const auto& [name, text] : texts) {
            saved_.emplace_back(name, ui::messageDialogTexts().property(name).toString());
            ui::messageDialogTexts().setProperty(name, text);
        }
    }
    // The table is shared by the whole program, so the old texts are put back even when a failed
    // assertion leaves the test early.
    ~CaptionsGuard() {
        for (const auto& [name, text] : saved_) ui::messageDialogTexts().setProperty(name, text);
    }

private:
    std::vector<std::pair<const char*, QString>> saved_;
};

TEST(UiMessageCaptions, KindAndButtonsComeFromTheTableAnOwnTitleWins) {
    CaptionsGuard spanish{{"Confirm", "Confirmar"}, {"Yes", "&Sí"}, {"No", "&No"}};
    ui::Message question{ui::MessageType::Confirmation, "", "¿Seguir?", ui::Yes | ui::No};
    ui::MessageCaptions shown = ui::captionsOf(question);
    EXPECT_EQ(shown.title, "Confirmar");
    using Buttons = std::vector<std::pair<ui::Button, QString>>;
    EXPECT_EQ(shown.buttons, (Buttons{{ui::Yes, "&Sí"}, {ui::No, "&No"}}));
    // With an empty title the caption came from the message type, and a title of its own now
    // replaces it.
    question.title = ".:: Processo Concluído ::.";
    EXPECT_EQ(ui::captionsOf(question).title, ".:: Processo Concluído ::.");
}

TEST(UiMessageCaptions, TheQtMessageBoxShowsTheTablesTexts) {
    CaptionsGuard english{{"Warning", "Warning"}, {"Yes", "&Yes"}, {"No", "&No"}};
    QString title;
    QStringList buttons;
    // The message call below blocks, so the timer reads the box from inside its modal loop. An
    // assertion failing here leaves only the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        // This click closes the box and supplies the No that the message call returns.
        box->button(QMessageBox::No)->click();
    });
    ui::Message question{ui::MessageType::Warning, "", "Sobrescrever?", ui::Yes | ui::No};
    EXPECT_EQ(ui::interaction().message(question), ui::Button::No);
    EXPECT_EQ(title, "Warning");
    // The order of buttons in a box follows the platform's style, so the texts are sorted before
    // the comparison.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&No", "&Yes"}));
}

}  // namespace
