// TNumEdit: single-line edit for numbers (codes, page numbers). The text is the only state;
// Value is parsed from it on every read. Typed characters pass a four-step filter (validation,
// sign toggle, decimal separator placement, decimal-place limit) that is a pure function below,
// shared by the widget, its tests and the fuzz target. Unfocused, the control paints the value
// formatted with thousands separators; focus entry rewrites it in fixed format; focus exit
// checks the range.
#pragma once

#include <QChar>
#include <QLineEdit>
#include <QString>
#include <functional>

namespace numedit {

// Character codes the filter knows besides the printable ones.
inline constexpr char16_t kCopy = 3;
inline constexpr char16_t kBackspace = 8;
inline constexpr char16_t kPaste = 22;
inline constexpr char16_t kCut = 24;

struct Separators {
    QChar decimal = u',';
    QChar thousands = u'.';
};
// The separators of the process locale.
Separators localeSeparators();

// An edit's text with its caret and selection (Qt positions, 0-based). With a selection the
// caret is its start.
struct EditState {
    QString text;
    int caret = 0;
    int selLength = 0;
};

// What the four steps leave: the text and caret they produced, the character that goes on to
// the edit (null when cancelled) and whether the default beep sounds.
struct KeyResult {
    EditState state;
    QChar key;
    bool beep = false;
};

// The four-step key filter. `key` is the character after the edit's own key-press handler.
KeyResult filterKey(const EditState& in, QChar key, int decimals, const Separators& separators);

// What the edit does with a character that passed the filter: a printable one replaces the
// selection, Backspace deletes the selection or the character before the caret, Ctrl+X deletes
// the selection; Ctrl+C changes nothing. Ctrl+V (clipboard content) is left to the edit.
EditState insertKey(const EditState& in, QChar key);

// Text to number: digits and the first decimal separator count, everything else is skipped; a
// leading minus negates. Empty text and a lone minus read as 0.
long double parseText(const QString& text, const Separators& separators);

// Fixed format (no grouping) and number format (grouped), both rounded to `decimals` places.
QString fixedText(long double value, int decimals);
QString numberText(long double value, int decimals);

}  // namespace numedit

class TNumEdit : public QLineEdit {
    Q_OBJECT

public:
    enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    long double Value() const;
    void setValue(long double value);

    int Decimals() const { return FDecimals; }
    void setDecimals(int decimals);

    TAlignment Alignment() const { return FAlignment; }
    void setAlignment(TAlignment alignment);

    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool show);

    long double MinValue() const { return FMinValue; }
    void setMinValue(long double value) { FMinValue = value; }
    long double MaxValue() const { return FMaxValue; }
    void setMaxValue(long double value) { FMaxValue = value; }

    // Form-designer state: a value of 0 is shown and written as the component name.
    bool designing() const { return designing_; }
    void setDesigning(bool designing);

    // The range check run when the focus leaves; true on success. On failure OnOutOfRange (or
    // a beep) runs, the text is selected and the focus stays.
    bool CheckRange();

    // The text the control shows while unfocused.
    QString displayText() const;

    // Events. Handlers run guarded: what they throw goes to the application's handler.
    std::function<void(TNumEdit&)> OnOutOfRange;
    std::function<void(TNumEdit&)> OnEnter;
    std::function<void(TNumEdit&)> OnExit;
    // Sees each key before the edit; setting `key` to 0 consumes it.
    std::function<void(TNumEdit&, int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    // Sees each character before the filter; may change it or cancel it (null).
    std::function<void(TNumEdit&, QChar& key)> OnKeyPress;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rewriteFromValue(long double value);
    void applyState(const numedit::EditState& state);
    bool fitsWidth(const QString& text) const;
    void typeCharacter(QChar key);
    template <typename F>
    void raise(F&& handler);

    TAlignment FAlignment = taRightJustify;
    quint8 FDecimals = 2;
    long double FMaxValue = 0;
    long double FMinValue = 0;
    bool FShowSeparator = true;
    bool designing_ = false;
    // Set by focus entry, cleared by exit: an exit without an entry (a focus handed on while
    // another control kept it) checks nothing.
    bool entered_ = false;
    // The focus came with a mouse press that is still to be delivered.
    bool focusedByMouse_ = false;
};
