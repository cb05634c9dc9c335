// The grid pack's localiser: its file format, the translations in file order, failures.
#include "i18n/localizer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class I18nLocalizer : public ::testing::Test {
protected:
    void SetUp() override { i18n::Localizer::loadBuiltInTexts(); }
    void TearDown() override { i18n::Localizer::unloadBuiltInTexts(); }

    QString write(const QByteArray& content) {
        const QString path = dir.filePath("traducaodevexpress.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    i18n::Localizer localizer;
};

TEST_F(I18nLocalizer, ReadsTranslationsInFileOrderIncludingEmptyOnes) {
    const QString path = write(
        "; localização\n"
        "[English]\n"
        "GridNoData=<No data>\n"
        "[Português]\n"
        "GridNoData=<Nenhum dado para exibir>\n"
        "ButtonCancel=Cancelar\n"
        "[Vazio]\n");
    ASSERT_TRUE(localizer.loadFromFile(path));
    EXPECT_EQ(localizer.translationNames(), QStringList({"English", "Português", "Vazio"}));

    localizer.setLanguageIndex(1);
    EXPECT_EQ(localizer.text("GridNoData"), "<No data to display>");  // not active yet
    localizer.setActive(true);
    EXPECT_EQ(localizer.text("GridNoData"), "<Nenhum dado para exibir>");
    EXPECT_EQ(localizer.text("ButtonCancel"), "Cancelar");
    EXPECT_EQ(localizer.text("DateToday"), "Today");  // not translated: built-in
    localizer.setLanguageIndex(2);
    EXPECT_EQ(localizer.text("ButtonCancel"), "Cancel");
}

TEST_F(I18nLocalizer, CorruptFilesAreRefusedWithTheLineAndChangeNothing) {
    ASSERT_TRUE(localizer.loadFromFile(write("[A]\nGridNoData=a\n[B]\nGridNoData=b\n")));
    localizer.setLanguageIndex(1);
    localizer.setActive(true);
    const std::pair<QByteArray, QString> corrupt[] = {
        {"GridNoData=sem seção\n[A]\n", "line 1"},
        {"[A]\nGridNoData=a\nsem sinal de igual\n", "line 3"},
        {"[A]\nGridNoData=\xff\xfe\n", "line 2: text is not UTF-8"},
        {"[A]\nGridNoData=" + QByteArray(300, 'x') + "\n", "line 2: longer than"},
    };
    for (const auto& [content, expected] : corrupt) {
        QString error;
        EXPECT_FALSE(localizer.loadFromFile(write(content), &error)) << content.constData();
        EXPECT_TRUE(error.contains(expected)) << error.toStdString();
        EXPECT_EQ(localizer.translationCount(), 2);
        EXPECT_EQ(localizer.text("GridNoData"), "b");
    }
}

TEST_F(I18nLocalizer, MissingFileIsAnError) {
    QString error;
    EXPECT_FALSE(localizer.loadFromFile(dir.filePath("nao-existe.ini"), &error));
    EXPECT_TRUE(error.contains("cannot be opened"));
}

TEST_F(I18nLocalizer, BuiltInTextsExistOnlyWhileThePackIsStarted) {
    EXPECT_EQ(localizer.text("ButtonOk"), "OK");
    i18n::Localizer::unloadBuiltInTexts();
    EXPECT_TRUE(i18n::Localizer::builtInTexts().isEmpty());
}

}  // namespace
