// TNumEdit: real key presses on an offscreen widget, the value and display rules, and the pure
// key filter under random keys, carets and selections.
#include "controls/NumEdit.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

#include "ui/scripted_interaction.h"

namespace {

using namespace numedit;

// What the handlers of one case saw.
struct Seen {
    int exits = 0;
    int outOfRange = 0;
};

// One row of the table. The two trailing handlers default to empty, so a row that needs neither
// ends at its beep count.
struct KeyCase {
    const char* name;
    int decimals;
    // Text, caret and selection set after focus entry; no text keeps what the entry left.
    std::optional<QString> text;
    int caret;
    int selLength;
    // One key per character: digits , . - a as typed, \b Backspace, \t Tab (leaves the field),
    // other codes 1 to 26 Ctrl with the letter (\3 Ctrl+C), \x7f Ctrl+Backspace.
    QString keys;
    // A null QString skips the comparison, while an empty but non-null one would be compared as
    // text.
    QString expectedText;
    int expectedCaret;  // -1: not checked
    int expectedBeeps;
    // Runs after the decimals are set but before the field takes the focus, so a value written
    // here is what the focus entry formats and selects.
    std::function<void(TNumEdit&, Seen&)> setup = {};
    std::function<void(TNumEdit&, const Seen&)> check = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the case name for a failing
// parameter instead of dumping its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Turns one character of a key string into a real key press. Backspace (8) and Tab (9) lie inside
// the range 1 to 26, so their cases must come before the Ctrl branch, which would send them as
// Ctrl+H and Ctrl+I.
void press(QWidget* target, QChar key) {
    switch (key.unicode()) {
        case u'\b':
            QTest::keyClick(target, Qt::Key_Backspace);
            return;
        case u'\t':
            QTest::keyClick(target, Qt::Key_Tab);
            return;
        case 127:
            QTest::keyClick(target, Qt::Key_Backspace, Qt::ControlModifier);
            return;
        default:
            if (key.unicode() >= 1 && key.unicode() <= 26) {
                // Code 3, for example, gives Key_A + 2, which is Key_C.
                QTest::keyClick(target, Qt::Key(Qt::Key_A + key.unicode() - 1),
                                Qt::ControlModifier);
                return;
            }
            QTest::keyClick(target, key.toLatin1());
    }
}

// Carets count the gaps between characters. In "12,34" caret 4 stands between 3 and 4: typing 5
// there drops the 4 and gives "12,35" with the caret at 5, while Backspace removes the 3 and gives
// "12,4" with the caret at 3. In "1234" a separator at caret 1 leaves "234" behind it, of which
// two places are kept: "1,23". A minus moves the caret along with the digits, so caret 2 in "150"
// becomes 3 in "-150", still in front of the 0.
const KeyCase keyCases[] = {
    {"PeriodTypesTheDecimalSeparator", 2, "12", 2, 0, ".", "12,", 3, 0},
    {"SeparatorWithoutDecimalsBeeps", 0, "12", 2, 0, ".,", "12", 2, 2},
    {"FullDecimalPartDropsItsLastDigit", 2, "12,34", 4, 0, "5", "12,35", 5, 0},
    {"FullDecimalPartRefusesAtItsEnd", 2, "12,34", 5, 0, "5", "12,34", 5, 1},
    {"BackspaceInsideDecimals", 2, "12,34", 4, 0, "\b", "12,4", 3, 0},
    {"SeparatorCutsTheDigitsBehindIt", 2, "1234", 1, 0, ",", "1,23", 2, 0},
    {"SeparatorMovesToTheExistingOne", 2, "1,5", 0, 0, ",", "1,5", 2, 0},
    {"MinusTogglesBesideTheSameDigit", 2, "150", 2, 0, "-", "-150", 3, 0},
    {"MinusTogglesBack", 2, "-150", 3, 0, "-", "150", 2, 0},
    {"MinusOnZeroDoesNothing", 2, "0", 1, 0, "-", "0", 1, 0},
    // Focus entry selects everything: the first minus replaces it.
    {"FirstMinusAfterEntryStartsANegativeNumber", 2, std::nullopt, 0, 0, "-42", "-42", 3, 0,
     [](TNumEdit& e, Seen&) { e.setValue(7); }},
    {"NothingInFrontOfTheMinus", 2, "-5", 0, 0, "7", "-5", 0, 1},
    // "-" reads as 0; a digit before it would make "5-".
    {"NothingInFrontOfALoneMinus", 2, "-", 0, 0, "5,", "-", 0, 2},
    // The cut clears the selection over the minus, so the separator would go in front of it.
    {"NoSeparatorCutInFrontOfTheMinus", 2, "-123", 0, 1, ",", "-123", -1, 1},
    {"LettersAndBlanksBeep", 2, "1", 1, 0, "a ", "1", 1, 2},
    {"CopyAtTheEndOfAFullDecimalPartBeeps", 2, "1,25", 4, 0, "\3", "1,25", 4, 1},
    // The edit's own Ctrl bindings are characters the filter refuses: undo, select all and
    // word deletion do nothing but beep.
    {"CtrlZDoesNotUndo", 2, "12", 2, 0, "5\x1a", "125", 3, 1},
    {"CtrlYDoesNotRedo", 2, "12", 2, 0, "5\x1a\x19", "125", 3, 2},
    {"CtrlASelectsNothing", 2, "123", 1, 0,
     "\x01"
     "5",
     "1523", 2, 1},
    {"CtrlBackspaceDeletesNoWord", 2, "123", 3, 0, "\x7f", "123", 3, 1},
    {"CtrlDeleteDeletesNoWord", 2, "123", 0, 0, QString(), "123", 0, 0, [](TNumEdit&, Seen&) {},
     [](TNumEdit& e, const Seen&) {
         // The key strings have no code for Ctrl+Delete, so it is pressed here. The beep count has
         // already been compared by then, so this checks the text alone.
         QTest::keyClick(&e, Qt::Key_Delete, Qt::ControlModifier);
         EXPECT_EQ(e.text(), "123");
     }},
    {"CtrlXCutsTheSelection", 2, "1234", 1, 2, "\x18", "14", 1, 0},
    {"CtrlXAtTheEndOfAFullDecimalPartBeeps", 2, "1,25", 4, 0, "\x18", "1,25", 4, 1},
    // Step 4 drops the last decimal digit before the clipboard's "7" goes in.
    {"CtrlVInsideAFullDecimalPartDropsItsLastDigitFirst", 2, "1,25", 3, 0, "\x16", "1,27", 4, 0,
     [](TNumEdit&, Seen&) { QGuiApplication::clipboard()->setText(QStringLiteral("7")); }},
    {"OnKeyPressChangesTheKeyFirst", 2, "1", 1, 0, "a", "19", 2, 0,
     [](TNumEdit& e, Seen&) {
         // The handler receives the key by reference and runs ahead of the filter: the 9 it puts
         // in place of the letter is accepted without a beep. In the next case a null character
         // drops the key silently.
         e.OnKeyPress = [](TNumEdit&, QChar& key) {
             if (key == u'a') key = u'9';
         };
     }},
    {"OnKeyPressCancelsTheKey", 2, "1", 1, 0, "5a", "1", 1, 0,
     [](TNumEdit& e, Seen&) { e.OnKeyPress = [](TNumEdit&, QChar& key) { key = QChar(); }; }},
    {"TypingStopsWhenTheBoxIsFull", 0, "", 0, 0, "123456789012345678901234567890", QString(), -1, 0,
     [](TNumEdit& e, Seen&) { e.setFixedWidth(60); },
     [](TNumEdit& e, const Seen&) {
         // How many digits fit in 60 pixels depends on the font, so the checks set bounds: more
         // than two digits, fewer than all thirty, an unbroken start of what was typed, and no
         // wider than the box.
         const QString typed = "123456789012345678901234567890";
         EXPECT_GT(e.text().size(), 2);
         EXPECT_LT(e.text().size(), typed.size());
         EXPECT_TRUE(typed.startsWith(e.text()));
         EXPECT_LE(e.fontMetrics().horizontalAdvance(e.text()), e.width());
     }},
    // Both bounds are tested when one is non-zero: with MinValue 1 and MaxValue 0 nothing fits.
    {"MinOneMaxZeroAlwaysFails", 0, "1", 1, 0, "\t", "1", -1, 1,
     [](TNumEdit& e, Seen&) { e.setMinValue(1); },
     [](TNumEdit& e, const Seen& seen) {
         // The value 1 meets the minimum but exceeds the maximum of 0, so Tab is refused: the
         // focus stays and the text is selected for retyping.
         EXPECT_TRUE(e.hasFocus());
         EXPECT_EQ(e.selectedText(), "1");
         EXPECT_EQ(seen.exits, 0);  // no OnExit after a failed check
     }},
    {"OutOfRangeCallsItsHandlerInsteadOfBeeping", 0, "50", 2, 0, "\t", "50", -1, 0,
     [](TNumEdit& e, Seen& seen) {
         // 50 lies above the maximum of 10. With a handler set, the failed check calls it once and
         // the expected beep count is 0.
         e.setMinValue(1);
         e.setMaxValue(10);
         e.OnOutOfRange = [&seen](TNumEdit&) { ++seen.outOfRange; };
     },
     [](TNumEdit& e, const Seen& seen) {
         EXPECT_TRUE(e.hasFocus());
         EXPECT_EQ(seen.outOfRange, 1);
         EXPECT_EQ(seen.exits, 0);
     }},
    {"InRangeLeavesAndShowsTheFormattedValue", 0, "1234", 4, 0, "\t", "1234", -1, 0,
     [](TNumEdit& e, Seen&) {
         e.setMinValue(1);
         e.setMaxValue(5000);
     },
     [](TNumEdit& e, const Seen& seen) {
         EXPECT_FALSE(e.hasFocus());
         EXPECT_EQ(seen.exits, 1);
         EXPECT_EQ(e.displayText(), "1.234");  // grouped while unfocused, text unchanged
     }},
};

// Runs each row on a fresh window holding the edit and a plain line edit. Beeps go to the scripted
// interaction, where the test counts them.
class NumEditKeys : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        // Created before the other field because Qt's default tab order follows creation order,
        // which makes the other field the next stop for Tab.
        edit = new TNumEdit(&window);
        edit->setObjectName("NumEdit1");
        edit->setFixedWidth(160);
        layout->addWidget(edit);
        auto* other = new QLineEdit(&window);  // where Tab goes
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Starting with the focus elsewhere makes the later setFocus() on the edit a real entry,
        // with its formatting and selection.
        other->setFocus();
    }
    // Declared before the scope that refers to it: members are destroyed in reverse order, so it
    // outlives that scope.
    ui::ScriptedInteraction scripted;
    ui::ScopedInteraction scope{scripted};
    QWidget window;
    TNumEdit* edit = nullptr;
};

TEST_P(NumEditKeys, Case) {
    const KeyCase& c = GetParam();
    Seen seen;
    edit->setDecimals(c.decimals);
    edit->OnExit = [&seen](TNumEdit&) { ++seen.exits; };
    if (c.setup) c.setup(*edit, seen);
    edit->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->hasFocus());
    // The row's text is set after the focus entry, because the entry rewrites the text in fixed
    // form and would turn a start such as "-" into a plain zero.
    if (c.text) {
        edit->setText(*c.text);
        if (c.selLength > 0)
            edit->setSelection(c.caret, c.selLength);
        else
            edit->setCursorPosition(c.caret);
    }
    for (QChar key : c.keys) press(edit, key);
    if (!c.expectedText.isNull()) {
        EXPECT_EQ(edit->text(), c.expectedText);
    }
    if (c.expectedCaret >= 0) {
        EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
    }
    // Checked for each row, so a row that expects 0 also proves that its keys were accepted or
    // dropped silently.
    EXPECT_EQ(scripted.beeps, c.expectedBeeps);
    if (c.check) c.check(*edit, seen);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TNumEdit, NumEditKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Same window arrangement without the key table: the focus starts in the second field, so the edit
// begins unfocused and shows its display form.
class NumEditValue : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName("NumEdit1");
        layout->addWidget(edit);
        layout->addWidget(other = new QLineEdit(&window));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    QWidget window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEditValue, EmptyTextReadsZeroAndEntersInFixedFormat) {
    for (int decimals : {0, 2}) {
        // The first round leaves the focus in the edit. Moving it away lets the second round test
        // the unfocused display and a new entry.
        other->setFocus();
        edit->setDecimals(decimals);
        edit->setText("");
        EXPECT_EQ(edit->Value(), 0);
        const QString zero = decimals ? "0,00" : "0";
        EXPECT_EQ(edit->displayText(), zero);
        edit->setFocus();
        EXPECT_EQ(edit->text(), zero);
        EXPECT_EQ(edit->selectedText(), zero);
    }
}

TEST_F(NumEditValue, GroupedWhileUnfocusedPlainWhileFocused) {
    edit->setDecimals(0);
    edit->setValue(1234);
    EXPECT_EQ(edit->displayText(), "1.234");
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->displayText(), "1234");
    edit->setShowSeparator(true);
    // The dot is a grouping mark here, not a decimal point: the entry reads the text as 1234 and
    // writes it back without grouping.
    edit->setText("1.234");  // pasted grouped text
    edit->setFocus();
    EXPECT_EQ(edit->text(), "1234");
}

TEST_F(NumEditValue, WritingRoundsToTheDecimals) {
    edit->setDecimals(0);
    // A half may round to 2 or to 3. The test accepts either and requires only that the text and
    // the value agree and that no fraction is left.
    edit->setValue(2.5L);
    EXPECT_EQ(edit->Value(), std::stold(edit->text().toStdString()));
    EXPECT_EQ(edit->Value(), std::round(edit->Value()));
    edit->setDecimals(2);
    // 1.005 has no exact binary form, so the value lies slightly to one side of the half and only
    // the length of the result is fixed.
    edit->setValue(1.005L);
    EXPECT_EQ(edit->text().size(), 4);  // "1,00" or "1,01": two places
    edit->setValue(12.344L);
    // The text is "12,34" at this point, and cutting the places to one rewrites it at once as
    // "12,3".
    edit->setDecimals(1);  // re-rounds the text
    EXPECT_EQ(edit->text(), "12,3");
    edit->setFocus();
    edit->setValue(7);  // a write while focused selects everything
    EXPECT_EQ(edit->selectedText(), "7,0");
}

// Parsing doesn't fail on odd input. Dots are skipped as grouping, a second comma is ignored so
// that "-1,2,3" reads as -1.23, a minus behind the digits has no effect, and text without digits
// reads as 0.
TEST_F(NumEditValue, TextParsing) {
    const std::pair<const char*, long double> cases[] = {
        {",5", 0.5L}, {"1.234,56", 1234.56L}, {"-", 0},    {"", 0}, {"abc", 0},
        {"5-", 5},    {"-1,2,3", -1.23L},     {"- 7", -7},
    };
    for (auto [text, value] : cases) {
        edit->setText(text);
        EXPECT_EQ(double(edit->Value()), double(value)) << text;
    }
    // The text equals the object name set in SetUp. It reads as 0 although it ends in a digit.
    edit->setText("NumEdit1");  // the designer's name in a fresh control
    EXPECT_EQ(edit->Value(), 0);
    // In design mode writing a value leaves the text alone, and the unfocused display shows that
    // text unformatted.
    edit->setDesigning(true);
    edit->setValue(0);
    EXPECT_EQ(edit->text(), "NumEdit1");
    EXPECT_EQ(edit->displayText(), "NumEdit1");
}

// The first click brings the focus and selects the whole text. The second finds the field already
// focused and clears the selection.
TEST_F(NumEditValue, MouseClickSelectsOnlyWhenItFocuses) {
    edit->setValue(42);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), "42,00");
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditValue, PaintsTheValueInItsAlignment) {
    // The fixed width gives the limits below their meaning: in a 200-pixel box the single digit
    // must start before column 20, within 12 pixels of column 100, or beyond column 180.
    edit->setFixedWidth(200);
    edit->setDecimals(0);
    edit->setValue(8);
    // Column of the first dark pixel of the unfocused drawing.
    auto inkStart = [&] {
        const QImage image = edit->grab().toImage();
        // Scans column by column from the left, leaving out 4 pixels at each edge so that the
        // frame doesn't count as ink. -1 means that nothing dark was drawn.
        for (int x = 4; x < image.width() - 4; ++x)
            for (int y = 4; y < image.height() - 4; ++y)
                if (qGray(image.pixel(x, y)) < 100) return x;
        return -1;
    };
    edit->setAlignment(TNumEdit::taLeftJustify);
    const int left = inkStart();
    edit->setAlignment(TNumEdit::taCenter);
    const int centre = inkStart();
    edit->setAlignment(TNumEdit::taRightJustify);
    const int right = inkStart();
    ASSERT_GE(left, 0);
    EXPECT_LT(left, 20);
    EXPECT_NEAR(centre, 100, 12);
    EXPECT_GT(right, 180);
}

// The pure filter under random keys, carets and selections.

QString validText(int decimals, const Separators& sep) {
    // inRange() leaves out its upper bound, hence the character after '9'.
    const auto intDigits = *rc::gen::container<std::string>(rc::gen::inRange('0', char('9' + 1)));
    QString text = *rc::gen::arbitrary<bool>() ? "-" : "";
    text += QString::fromStdString(intDigits.substr(0, 8));
    if (decimals > 0 && *rc::gen::arbitrary<bool>()) {
        const auto frac = *rc::gen::container<std::string>(rc::gen::inRange('0', char('9' + 1)));
        text += sep.decimal + QString::fromStdString(frac.substr(0, decimals));
    }
    return text;
}

// The locale's conversion; a separator without digits before or after it counts as "0".
double localeValue(QString text) {
    if (text.isEmpty() || text == "-") return 0;
    const QLocale locale;
    const QString sep = locale.decimalPoint();
    const bool negative = text.startsWith(u'-');
    if (negative) text.remove(0, 1);
    if (text.startsWith(sep)) text.prepend(u'0');
    if (text.endsWith(sep)) text.append(u'0');
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    RC_ASSERT(ok);
    return negative ? -value : value;
}

int digitCount(const QString& text) {
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
}

// Feeds a random run of keys through the filter, placing the caret and selection anew before each
// key while the text carries over. After each applied key the text must keep the shape of a
// number, the caret must lie within it, and its value must survive a trip through the fixed form.
RC_GTEST_PROP(NumEditFilter, TextStaysANumberAndReadsAsTheLocaleSays, ()) {
    const Separators sep = localeSeparators();
    const int decimals = *rc::gen::inRange(0, 5);
    // With two places and a comma this becomes ^-?\d*(,\d{0,2})?$, so the empty text and a lone
    // minus also match. The separator is escaped because a dot would otherwise match any
    // character.
    const QRegularExpression shape(QStringLiteral("^-?\\d*(%1\\d{0,%2})?$")
                                       .arg(QRegularExpression::escape(QString(sep.decimal)))
                                       .arg(decimals));
    EditState state{validText(decimals, sep), 0, 0};
    const std::vector<char16_t> keySet = {u'0',       u'1',  u'5', u'9', u',', u'.', u'-',
                                          kBackspace, kCopy, kCut, u'a', u' ', 13,   27};
    const auto keys = *rc::gen::container<std::vector<char16_t>>(rc::gen::elementOf(keySet));
    for (char16_t key : keys) {
        const int length = int(state.text.size());
        state.caret = *rc::gen::inRange(0, length + 1);
        // Keeps the selection inside the text: with length 5 and caret 3 it covers 0 to 2
        // characters.
        state.selLength = *rc::gen::inRange(0, length - state.caret + 1);
        // The box holds about fifteen digits; the widget stops typing there.
        if (key >= u'0' && key <= u'9' && digitCount(state.text) >= 15) continue;
        // The filter may change both the state and the key, for instance by dropping the last
        // decimal digit, so insertKey() must get the filtered pair and not the original one.
        const KeyResult filtered = filterKey(state, QChar(key), decimals, sep);
        state = insertKey(filtered.state, filtered.key);
        RC_ASSERT(shape.match(state.text).hasMatch());
        RC_ASSERT(state.caret >= 0 && state.caret <= state.text.size());
        const long double value = parseText(state.text, sep);
        // The locale's conversion yields a double, so the long double is narrowed before the
        // comparison.
        RC_ASSERT(double(value) == localeValue(state.text));
        // Leaving and re-entering: the text becomes the fixed form of the same value.
        const QString reentered = fixedText(value, decimals);
        // Exact equality holds because the text never has more decimal places than the fixed form
        // writes, so nothing is rounded away.
        RC_ASSERT(parseText(reentered, sep) == value);
        RC_ASSERT(fixedText(parseText(reentered, sep), decimals) == reentered);
    }
}

}  // namespace
