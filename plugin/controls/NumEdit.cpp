#include "controls/NumEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "text/format.h"
#include "ui/event_binding.h"
#include "ui/interaction.h"

namespace numedit {

Separators localeSeparators() {
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    return {decimal.isEmpty() ? QChar(u'.') : decimal.front(),
            group.isEmpty() ? QChar(u',') : group.front()};
}

KeyResult filterKey(const EditState& in, QChar key, int decimals, const Separators& separators) {
    KeyResult result{in, key, false};
    EditState& s = result.state;
    if (key.isNull()) return result;
    const auto reject = [&] {
        result.key = QChar();
        result.beep = true;
        return result;
    };

    // Step 1: validation.
    if (key == u',' || key == u'.') key = separators.decimal;
    const char16_t c = key.unicode();
    const bool allowed = c == kCopy || c == kBackspace || c == kPaste || c == kCut || c == u'-' ||
                         key == separators.decimal || (c >= u'0' && c <= u'9');
    if (!allowed) return reject();
    // Nothing goes in front of the minus sign. The text is tested rather than the value: "-"
    // and "-0" read as 0, and a digit typed before them would make "5-".
    if (s.text.startsWith(u'-') && s.caret == 0 && s.selLength == 0 && c != u'-') return reject();
    if (key == separators.decimal && decimals == 0) return reject();
    result.key = key;

    const int length = int(s.text.size());
    const bool allSelected = s.selLength == length;

    // Step 2: the minus key toggles the sign unless it replaces the whole text.
    if (c == u'-') {
        if (allSelected) return result;
        const long double value = parseText(s.text, separators);
        const int caret = s.caret;
        if (value > 0)
            s.text.prepend(u'-');
        else if (value < 0)
            s.text.remove(0, 1);
        s.caret = std::clamp(caret + int(s.text.size()) - length, 0, int(s.text.size()));
        s.selLength = 0;
        result.key = QChar();
        return result;
    }

    // Step 3: one decimal separator, with at most `decimals` digits behind it.
    if (key == separators.decimal && !allSelected) {
        if (s.text.contains(separators.decimal)) {
            s.caret = int(s.text.indexOf(separators.decimal)) + 1;
            s.selLength = 0;
            result.key = QChar();
            return result;
        }
        if (s.caret + decimals < length) {
            // The cut drops the selection: a separator at 0 would land before a minus.
            if (s.text.startsWith(u'-') && s.caret == 0) return reject();
            s.text.truncate(s.caret + decimals);
            s.selLength = 0;
        }
    }

    // Step 4: a full decimal part drops its last digit for the new one, or refuses it at its end.
    if (c != kBackspace) {
        const int p = int(s.text.indexOf(separators.decimal)) + 1;  // 1-based; 0: none
        if (p > 0 && s.caret >= p && int(s.text.size()) - p >= decimals && s.selLength == 0) {
            if (s.caret < int(s.text.size()))
                s.text.chop(1);
            else
                return reject();
        }
    }
    return result;
}

EditState insertKey(const EditState& in, QChar key) {
    EditState s = in;
    const char16_t c = key.unicode();
    if (key.isNull() || c == kCopy || c == kPaste) return s;
    if (c == kBackspace || c == kCut) {
        if (s.selLength > 0) {
            s.text.remove(s.caret, s.selLength);
            s.selLength = 0;
        } else if (c == kBackspace && s.caret > 0) {
            s.text.remove(s.caret - 1, 1);
            --s.caret;
        }
        return s;
    }
    s.text.remove(s.caret, s.selLength);
    s.text.insert(s.caret, key);
    ++s.caret;
    s.selLength = 0;
    return s;
}

long double parseText(const QString& text, const Separators& separators) {
    std::string digits = "0";
    bool separator = false;
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9') {
            digits += char(ch.unicode());
        } else if (ch == separators.decimal && !separator) {
            digits += '.';
            separator = true;
        }
    }
    if (digits == "0") return 0;
    long double value = 0;
    // from_chars reads the C form whatever the C library's locale is.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return text.indexOf(u'-') == 0 ? -value : value;
}

namespace {

QString pattern(int decimals, bool grouped) {
    QString out = grouped ? QStringLiteral("#,0") : QStringLiteral("0");
    if (decimals > 0) out += u'.' + QString(decimals, u'0');
    return out;
}

QString format(long double value, int decimals, bool grouped) {
    QString out = text::formatNumber(double(value), pattern(decimals, grouped));
    // A value that rounds to zero shows no sign.
    if (out.startsWith(u'-') &&
        std::none_of(out.begin(), out.end(), [](QChar ch) { return ch >= u'1' && ch <= u'9'; }))
        out.remove(0, 1);
    return out;
}

}  // namespace

QString fixedText(long double value, int decimals) {
    return format(value, decimals, false);
}

QString numberText(long double value, int decimals) {
    return format(value, decimals, true);
}

}  // namespace numedit

using namespace numedit;

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

template <typename F>
void TNumEdit::raise(F&& handler) {
    ui::guarded(this, std::forward<F>(handler));
}

long double TNumEdit::Value() const {
    if (!objectName().isEmpty() && text() == objectName()) return 0;
    return parseText(text(), localeSeparators());
}

void TNumEdit::rewriteFromValue(long double value) {
    if (value == 0 && designing_)
        setText(objectName());
    else
        setText(fixedText(value, FDecimals));
}

void TNumEdit::setValue(long double value) {
    rewriteFromValue(value);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals) {
    FDecimals = quint8(std::clamp(decimals, 0, 255));
    setValue(Value());
}

void TNumEdit::setAlignment(TAlignment alignment) {
    if (alignment == FAlignment) return;
    FAlignment = alignment;
    const Qt::Alignment horizontal = alignment == taLeftJustify    ? Qt::AlignLeft
                                     : alignment == taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignHCenter;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show) {
    if (show == FShowSeparator) return;
    FShowSeparator = show;
    update();
}

void TNumEdit::setDesigning(bool designing) {
    designing_ = designing;
    update();
}

bool TNumEdit::CheckRange() {
    if (FMaxValue == 0 && FMinValue == 0) return true;
    const long double value = Value();
    if (FMinValue <= value && value <= FMaxValue) return true;
    if (OnOutOfRange)
        raise([&] { OnOutOfRange(*this); });
    else
        ui::interaction().beep();
    selectAll();
    setFocus(Qt::OtherFocusReason);
    return false;
}

QString TNumEdit::displayText() const {
    const long double value = Value();
    if (designing_ && value == 0) return objectName();
    return FShowSeparator ? numberText(value, FDecimals) : fixedText(value, FDecimals);
}

bool TNumEdit::event(QEvent* event) {
    // The window's shortcuts come before the edit's own keys (Ctrl+Z, Home, ...), as menu
    // shortcuts do on this platform: the edit claims none of them.
    if (event->type() == QEvent::ShortcutOverride) {
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void TNumEdit::applyState(const EditState& state) {
    if (state.text != text()) setText(state.text);
    if (state.selLength > 0)
        setSelection(state.caret, state.selLength);
    else
        setCursorPosition(state.caret);
}

bool TNumEdit::fitsWidth(const QString& candidate) const {
    // Without horizontal scrolling the text cannot grow past the visible width.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    constexpr int kInnerMargin = 2;  // the line edit's own horizontal margin on each side
    const int room = contents.width() - 2 * kInnerMargin - 1;  // and the caret
    return fontMetrics().horizontalAdvance(candidate) <= room;
}

void TNumEdit::typeCharacter(QChar key) {
    if (isReadOnly() && key != QChar(kCopy)) return;
    raise([&] {
        if (OnKeyPress) OnKeyPress(*this, key);
    });
    if (key.isNull()) return;
    const EditState before{text(), hasSelectedText() ? selectionStart() : cursorPosition(),
                           int(selectedText().size())};
    const KeyResult filtered = filterKey(before, key, FDecimals, localeSeparators());
    applyState(filtered.state);
    if (filtered.beep) ui::interaction().beep();
    if (filtered.key.isNull()) return;
    switch (filtered.key.unicode()) {
        case kCopy:
            copy();
            return;
        case kPaste:
            paste();
            return;
        case kCut:
            cut();
            return;
        case kBackspace:
            backspace();
            return;
        default:
            if (!fitsWidth(insertKey(filtered.state, filtered.key).text)) return;
            insert(QString(filtered.key));
    }
}

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown) {
        raise([&] { OnKeyDown(*this, key, event->modifiers()); });
        if (key == 0) return;
    }
    // The character the key produces, as the platform's key-press event delivers it.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    QChar ch;
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        // Ctrl with a letter is that letter's control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24,
        // Ctrl+Z 26, ...) and Ctrl+Backspace is DEL: characters the filter judges, so that the
        // line edit's own bindings (undo, select all, word deletion) never act unfiltered.
        const int k = event->key();
        if (k >= Qt::Key_A && k <= Qt::Key_Z) {
            ch = QChar(char16_t(k - Qt::Key_A + 1));
        } else if (k == Qt::Key_Backspace) {
            ch = QChar(char16_t(127));
        } else if (k == Qt::Key_Delete) {
            event->accept();  // no character and no word deletion
            return;
        }
    } else if (event->key() == Qt::Key_Backspace) {
        ch = QChar(kBackspace);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ch = QChar(13);
    } else if (event->key() == Qt::Key_Escape) {
        ch = QChar(27);
    } else if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && event->text().size() == 1 &&
               event->text().front().isPrint()) {
        ch = event->text().front();
    }
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);  // caret keys, Delete, and the like
        return;
    }
    event->accept();
    typeCharacter(ch);
}

void TNumEdit::focusInEvent(QFocusEvent* event) {
    rewriteFromValue(Value());
    QLineEdit::focusInEvent(event);
    entered_ = true;
    focusedByMouse_ = event->reason() == Qt::MouseFocusReason;
    if (OnEnter) raise([&] { OnEnter(*this); });
    if (hasFocus()) selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window or a popup taking the focus is no exit from the field.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (!entered_) return;
    entered_ = false;
    if (!CheckRange()) return;
    update();
    if (OnExit) raise([&] { OnExit(*this); });
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    // Qt focuses the control before the press arrives: focus entry noted that it came from
    // the mouse.
    const bool focusedByThisPress = focusedByMouse_;
    focusedByMouse_ = false;
    QLineEdit::mousePressEvent(event);
    if (focusedByThisPress && event->button() == Qt::LeftButton) selectAll();
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area = style()
                     ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                     .marginsRemoved(textMargins())
                     .adjusted(2, 0, -2, 0);
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const Qt::Alignment horizontal = FAlignment == taLeftJustify    ? Qt::AlignLeft
                                     : FAlignment == taRightJustify ? Qt::AlignRight
                                                                    : Qt::AlignHCenter;
    painter.drawText(area, int(horizontal | Qt::AlignVCenter), displayText());
}
