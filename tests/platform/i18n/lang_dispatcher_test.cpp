// The dispatcher's numbered languages and the translators that follow it.
#include "i18n/lang_dispatcher.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "i18n/translator.h"

namespace {

class I18nTranslator : public ::testing::Test {
protected:
    // Translators receive a pointer to this dispatcher. Tests keep them as locals, so they are
    // destroyed before the fixture's members.
    i18n::LangDispatcher dispatcher{{"Portuguese", "Spanish", "English"}};
    QLabel label{"Visualizar"};

    std::unique_ptr<i18n::Translator> translatorFor(QLabel& target) {
        auto translator = std::make_unique<i18n::Translator>(&dispatcher, nullptr);
        // The texts follow the dispatcher's language order: the first belongs to language 1, the
        // third to language 3.
        translator->add(&target, "text", {"Visualizar", "Visualizar (es)", "Preview"});
        return translator;
    }
};

TEST_F(I18nTranslator, LanguagesAreNumberedFromOneAndOneIsActive) {
    EXPECT_EQ(dispatcher.languageCount(), 3);
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(dispatcher.languageName(1), "Portuguese");
    EXPECT_EQ(dispatcher.languageName(3), "English");
    EXPECT_EQ(dispatcher.languageName(4), "");
}

TEST_F(I18nTranslator, WindowsFollowAValidLanguage) {
    auto translator = translatorFor(label);
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(label.text(), "Preview");
    dispatcher.setActiveLanguage(1);
    EXPECT_EQ(label.text(), "Visualizar");
}

TEST_F(I18nTranslator, AnInvalidNumberIsRecordedButWindowsKeepTheirLanguage) {
    auto translator = translatorFor(label);
    dispatcher.setActiveLanguage(2);
    // 9 lies above the three languages, 0 and -1 below the first number. Starting from language 2
    // shows that the window keeps its current language rather than falling back to 1.
    for (int invalid : {9, 0, -1}) {
        dispatcher.setActiveLanguage(invalid);
        EXPECT_EQ(dispatcher.activeLanguage(), invalid);
        EXPECT_EQ(translator->language(), 2);
        EXPECT_EQ(label.text(), "Visualizar (es)");
    }
}

TEST_F(I18nTranslator, NewWindowsStartInTheActiveLanguageOrTheDesignLanguage) {
    dispatcher.setActiveLanguage(3);
    QLabel first("Visualizar");
    auto english = translatorFor(first);
    EXPECT_EQ(first.text(), "Preview");

    // A new translator has no earlier language to keep, so with 9 active it starts in language 1.
    dispatcher.setActiveLanguage(9);
    QLabel second("Visualizar");
    auto design = translatorFor(second);
    EXPECT_EQ(design->language(), 1);
    EXPECT_EQ(second.text(), "Visualizar");
}

TEST_F(I18nTranslator, MissingTextKeepsTheDesignText) {
    i18n::Translator translator(&dispatcher, nullptr);
    // Language 1 has an empty text and language 3 has no entry, so switching to 3 finds nothing to
    // apply and the label keeps its own text.
    translator.add(&label, "text", {"", "Vista previa"});
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(label.text(), "Visualizar");
}

}  // namespace
