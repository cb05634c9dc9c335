// The grid pack's localiser: its file format, the translations in file order, failures.
#include "i18n/localizer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class I18nLocalizer : public ::testing::Test {
protected:
    // The built-in texts are static, shared by all Localizer objects, so each test loads them
    // afresh and drops them afterwards.
    void SetUp() override { i18n::Localizer::loadBuiltInTexts(); }
    void TearDown() override { i18n::Localizer::unloadBuiltInTexts(); }

    QString write(const QByteArray& content) {
        const QString path = dir.filePath("traducaodevexpress.ini");
        QFile file(path);
        // Truncating lets one test write several contents to the same path. The QFile destructor
        // flushes and closes on return, so the caller loads the complete content.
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

    // Indexes here count from zero in file order, so 1 is "Português". Choosing an index alone
    // changes no text until the localizer is active.
    localizer.setLanguageIndex(1);
    EXPECT_EQ(localizer.text("GridNoData"), "<No data to display>");  // not active yet
    localizer.setActive(true);
    EXPECT_EQ(localizer.text("GridNoData"), "<Nenhum dado para exibir>");
    EXPECT_EQ(localizer.text("ButtonCancel"), "Cancelar");
    EXPECT_EQ(localizer.text("DateToday"), "Today");  // not translated: built-in
    // "[Vazio]" has no entries but still takes index 2, and its texts come from the built-in ones.
    localizer.setLanguageIndex(2);
    EXPECT_EQ(localizer.text("ButtonCancel"), "Cancel");
}

TEST_F(I18nLocalizer, CorruptFilesAreRefusedWithTheLineAndChangeNothing) {
    // A good file with the second translation active is the state that the refused loads below
    // must leave intact.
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
        // The second case has a valid section and entry before its bad third line. A loader that
        // applied lines as it read them would leave one translation here and the text "a" instead
        // of "b".
        EXPECT_EQ(localizer.translationCount(), 2);
        EXPECT_EQ(localizer.text("GridNoData"), "b");
    }
}

// Inputs that once loaded "OK" but lost texts: each must now keep every text.
TEST_F(I18nLocalizer, SectionNamesAndTheByteOrderMarkKeepEveryText) {
    const QByteArray longName(120, 'L');
    const struct {
        QByteArray content;
        QStringList names;
    } cases[] = {
        {"\xEF\xBB\xBF[English]\nGridNoData=bom\n[Esp]\nGridNoData=b\n", {"English", "Esp"}},
        {"[ English ]\nGridNoData=bom\n[\tEsp\t] ; espanhol\nGridNoData=b\n", {"English", "Esp"}},
        {"[" + longName + "]\nGridNoData=bom\n[Esp]\nGridNoData=b\n", {longName, "Esp"}},
        // A name seen again continues its translation; CR LF line ends.
        {"[English]\r\nGridNoData=bom\r\n[Esp]\r\n[English]\r\nDateToday=Now ;x\r\n",
         {"English", "Esp"}},
    };
    // One localizer serves all the cases, so each successful load must replace the names and texts
    // of the one before.
    for (const auto& [content, names] : cases) {
        SCOPED_TRACE(content.constData());
        QString error;
        ASSERT_TRUE(localizer.loadFromFile(write(content), &error)) << error.toStdString();
        EXPECT_EQ(localizer.translationNames(), names);
        localizer.setLanguageIndex(0);
        localizer.setActive(true);
        EXPECT_EQ(localizer.text("GridNoData"), "bom");
    }
    // This checks the last case, so that case must stay last. DateToday stands under the second
    // "[English]" and must join the first, with the trailing " ;x" removed as a comment.
    EXPECT_EQ(localizer.text("DateToday"), "Now");
}

TEST_F(I18nLocalizer, MalformedBytesAndSectionLinesRefuseTheFile) {
    // The NUL case is joined from pieces because a QByteArray made from a plain C string would end
    // at that byte. In the last case only the first byte order mark is skipped; the second makes
    // the line start with something other than "[".
    const std::pair<QByteArray, QString> corrupt[] = {
        // A multi-byte character cut off at the end of a line, and at the end of the file.
        {"[A]\nGridNoData=Ol\xC3\n[B]\n", "line 2: text is not UTF-8"},
        {"[A]\nGridNoData=Ol\xE2\x82", "line 2: text is not UTF-8"},
        {"[A\xC3]\nGridNoData=a\n", "line 1: text is not UTF-8"},
        {"[A]\nGridNoData=\xC0\xAF\n", "line 2: text is not UTF-8"},          // overlong
        {"[A]\nGridNoData=\xED\xA0\x80\n", "line 2: text is not UTF-8"},      // surrogate
        {"[A]\nGridNoData=\xF4\x90\x80\x80\n", "line 2: text is not UTF-8"},  // > U+10FFFF
        {QByteArray("[A]\nGridNoData=a") + '\0' + "b\n[B]\nGridNoData=c\n",
         "line 2: holds a NUL byte"},
        {"[A]\n[B\nGridNoData=a\n", "line 2: section without ']'"},
        {"[A] B\nGridNoData=a\n", "line 1: text after the section's ']'"},
        {"[ ]\nGridNoData=a\n", "line 1: section without a name"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[A]\n", "line 1: not a key=value entry"},
    };
    for (const auto& [content, expected] : corrupt) {
        QString error;
        EXPECT_FALSE(localizer.loadFromFile(write(content), &error)) << content.constData();
        EXPECT_TRUE(error.contains(expected)) << error.toStdString();
        // Nothing was loaded before these cases, so a count above 0 would mean that part of a
        // refused file was kept.
        EXPECT_EQ(localizer.translationCount(), 0);
    }
    // Valid multi-byte text up to the line's end is accepted.
    ASSERT_TRUE(localizer.loadFromFile(write("[日本]\nGridNoData=€𝄞\n")));
    EXPECT_EQ(localizer.translationNames(), QStringList{"日本"});
}

TEST_F(I18nLocalizer, OnlyRegularFilesUpToTheCapAreRead) {
    QString error;
    EXPECT_FALSE(localizer.loadFromFile(dir.filePath("nao-existe.ini"), &error));
    EXPECT_TRUE(error.contains("cannot be opened"));

    // Neither a FIFO without writer nor a device blocks or is read.
    const QString fifo = dir.filePath("fifo.ini");
    // Opening a FIFO for reading normally waits for a writer, so a loader that does not guard
    // against this would hang the test here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.ini"));
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.filePath("pasta.ini")}) {
        EXPECT_FALSE(localizer.loadFromFile(path, &error)) << path.toStdString();
        EXPECT_EQ(error, path + ": not a regular file");
    }

    // A file of exactly the cap is read; one byte more and it is refused.
    const QByteArray line = "; " + QByteArray(126, 'x') + "\n";
    QByteArray content = "[A]\nGridNoData=a\n";
    while (content.size() + line.size() <= i18n::Localizer::maxFileBytes) content += line;
    content += QByteArray(i18n::Localizer::maxFileBytes - content.size() - 1, ';') + "\n";
    ASSERT_EQ(content.size(), i18n::Localizer::maxFileBytes);
    EXPECT_TRUE(localizer.loadFromFile(write(content), &error)) << error.toStdString();
    EXPECT_FALSE(localizer.loadFromFile(write(content + "\n"), &error));
    EXPECT_TRUE(error.endsWith(": larger than 1048576 bytes")) << error.toStdString();
    // The same content from memory (what the fuzz target reads): the same cap.
    EXPECT_TRUE(localizer.loadFromBytes(content, &error)) << error.toStdString();
    EXPECT_FALSE(localizer.loadFromBytes(content + "\n", &error));
    // Without a file there is no path in front of the message, so the whole text can be compared.
    EXPECT_EQ(error, "larger than 1048576 bytes");
    // The refused oversized input leaves the translation from the last good load in place.
    EXPECT_EQ(localizer.translationNames(), QStringList{"A"});
}

// As many sections as fit under the cap (took minutes when sections were matched pairwise).
TEST_F(I18nLocalizer, ManySectionsLoadInOnePass) {
    QByteArray content;
    int sections = 0;
    // The 32 spare bytes leave room for the last section line, at most 10 bytes, and the 16-byte
    // entry after the loop. The loop yields 115966 sections.
    while (content.size() < i18n::Localizer::maxFileBytes - 32)
        content += "[S" + QByteArray::number(sections++) + "]\n";
    // The entry falls into the last section, so it is found only at index sections - 1, which
    // shows that late sections keep their own texts.
    content += "GridNoData=last\n";
    QString error;
    ASSERT_TRUE(localizer.loadFromFile(write(content), &error)) << error.toStdString();
    ASSERT_EQ(localizer.translationCount(), sections);
    // Guards the size of the test itself: a lower cap or longer names could shrink it until slow
    // matching went unnoticed.
    EXPECT_GT(sections, 100000);
    EXPECT_EQ(localizer.translationNames().last(), "S" + QString::number(sections - 1));
    localizer.setLanguageIndex(sections - 1);
    localizer.setActive(true);
    EXPECT_EQ(localizer.text("GridNoData"), "last");
}

TEST_F(I18nLocalizer, BuiltInTextsExistOnlyWhileThePackIsStarted) {
    EXPECT_EQ(localizer.text("ButtonOk"), "OK");
    // TearDown unloads once more after this, so unloading twice in a row has to be tolerated.
    i18n::Localizer::unloadBuiltInTexts();
    EXPECT_TRUE(i18n::Localizer::builtInTexts().isEmpty());
}

}  // namespace
