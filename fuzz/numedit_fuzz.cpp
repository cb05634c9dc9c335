// The numeric edit's key filter and insertion over typed key sequences: caret and selection stay
// inside the text whatever it holds, and an edit that reads as a number (an optional leading
// minus, digits, one decimal separator with at most `decimals` digits after it) still reads as
// one after every key, or is left as it was.
#include <QRegularExpression>

#include "controls/NumEdit.h"
#include "fuzz_support.h"

using namespace numedit;

namespace {

bool readsAsNumber(const QString& text, int decimals, const Separators& separators) {
    const QString digits = QStringLiteral("[0-9]*");
    QString pattern = QStringLiteral("-?") + digits;
    if (decimals > 0)
        pattern += QStringLiteral("(") + QRegularExpression::escape(QString(separators.decimal)) +
                   QStringLiteral("[0-9]{0,%1})?").arg(decimals);
    // Anchored at the very end: a plain '$' would also match before a final line feed.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

QString describe(const EditState& s, QChar key) {
    return QStringLiteral("text \"%1\" caret %2 selection %3 key %4")
        .arg(s.text)
        .arg(s.caret)
        .arg(s.selLength)
        .arg(key.unicode());
}

const char16_t kKeys[] = {u'0', u'1', u'5',  u'9',       u'-',   u',', u'.',      u'a',
                          u' ', u'+', kCopy, kBackspace, kPaste, kCut, u'\u0660', u'e'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool comma = in.ConsumeBool();
    const Separators separators{comma ? QChar(u',') : QChar(u'.'),
                                comma ? QChar(u'.') : QChar(u',')};
    const int decimals = in.ConsumeIntegralInRange(0, 6);
    EditState state;
    state.text = fuzz::text(in, 40);
    bool numeric = readsAsNumber(state.text, decimals, separators);
    while (in.remaining_bytes() > 0) {
        // Where the user put the caret and what they selected, then one key.
        const int length = int(state.text.size());
        state.caret = in.ConsumeIntegralInRange(0, length);
        state.selLength = in.ConsumeIntegralInRange(0, length - state.caret);
        const QChar key = in.ConsumeBool() ? QChar(kKeys[in.ConsumeIntegralInRange<size_t>(0, 15)])
                                           : QChar(in.ConsumeIntegral<char16_t>());
        const EditState before = state;
        const KeyResult filtered = filterKey(state, key, decimals, separators);
        const EditState& f = filtered.state;
        FUZZ_CHECK(f.caret >= 0 && f.selLength >= 0 && f.caret + f.selLength <= f.text.size(),
                   describe(before, key));
        FUZZ_CHECK(!filtered.beep || filtered.key.isNull(), describe(before, key));
        state = insertKey(f, filtered.key);
        FUZZ_CHECK(state.caret >= 0 && state.caret <= state.text.size(), describe(before, key));
        if (filtered.key.unicode() == kPaste) return 0;  // the clipboard's text goes in unfiltered
        if (numeric)
            FUZZ_CHECK(readsAsNumber(state.text, decimals, separators) || state.text == before.text,
                       describe(before, key) + QStringLiteral(" => ") + state.text);
        numeric = readsAsNumber(state.text, decimals, separators);
        (void)parseText(state.text, separators);
    }
    return 0;
}
