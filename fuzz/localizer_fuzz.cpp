// The grid pack's localisation reader over any bytes: a refused file leaves nothing behind and
// says why; an accepted one gives named translations whose texts can all be looked up.
#include <QByteArrayView>

#include "fuzz_support.h"
#include "i18n/localizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = (i18n::Localizer::loadBuiltInTexts(), true);
    (void)loaded;
    const QByteArrayView content(data, qsizetype(size));
    i18n::Localizer localizer;
    QString error;
    const bool ok = localizer.loadFromBytes(content, &error);
    if (!ok) {
        FUZZ_CHECK(!error.isEmpty(), QString());
        FUZZ_CHECK(localizer.translationCount() == 0, error);
        return 0;
    }
    const QStringList names = localizer.translationNames();
    FUZZ_CHECK(names.size() == localizer.translationCount(), QString());
    // Names come without the blanks (space, tab) around them; other characters stay. A
    // byte-order mark opening a name is dropped after the blanks were, so such names may keep
    // blanks behind it.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; };
    // (any mark but the file's own at offset 0, e.g. one right after a section's "[")
    const bool innerMark = content.sliced(std::min<qsizetype>(1, content.size()))
                               .indexOf(QByteArrayView("\xEF\xBB\xBF")) >= 0;
    for (const QString& name : names)
        FUZZ_CHECK(!name.isEmpty() && (innerMark || (!blank(name.front()) && !blank(name.back()))),
                   name);
    localizer.setActive(true);
    const QList<QString> ids = i18n::Localizer::builtInTexts().keys();
    for (int i = 0; i < localizer.translationCount(); ++i) {
        localizer.setLanguageIndex(i);
        for (const QString& id : ids) (void)localizer.text(id);
    }
    // A second reader of the same bytes agrees.
    i18n::Localizer again;
    FUZZ_CHECK(again.loadFromBytes(content) && again.translationNames() == names, QString());
    return 0;
}
