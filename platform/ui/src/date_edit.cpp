/*
 * Edits a date as masked digits, with a popup calendar as a second way in. The constructor fixes
 * one pattern, and the mask, the parsing and the writing back derive from it, so they agree on
 * field order and width. Typed text stays provisional until commit() accepts it, on Return, on
 * focus loss or through setDate(). The calendar's choices go through setDate() too, so dateChanged
 * is emitted in one place, after the comparison with committed_.
 */
#include "ui/date_edit.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/pack_texts.h"
#include "text/format.h"
#include "ui/interaction.h"

namespace ui {
namespace {

// A fixed-width numeric pattern with the day, month and year fields of `shortDate` in its
// order and its separator: "d/m/yy" becomes "dd/mm/yyyy". A pattern with month or day names
// falls back to "dd/mm/yyyy", since a mask holds digits only.
QString fixedPattern(const QString& shortDate) {
    QString out;
    QChar separator;
    QString order;
    for (qsizetype i = 0; i < shortDate.size();) {
        const QChar c = shortDate.at(i).toLower();
        qsizetype run = 1;
        while (i + run < shortDate.size() && shortDate.at(i + run).toLower() == c) ++run;
        if (c == u'd' || c == u'm' || c == u'y') {
            // Three or more d or m stand for a name, and a repeated field cannot be placed; both
            // take the fallback.
            if ((c != u'y' && run > 2) || order.contains(c)) return QStringLiteral("dd/mm/yyyy");
            order += c;
        } else if (c.isLetter()) {
            return QStringLiteral("dd/mm/yyyy");
        } else if (separator.isNull()) {
            // Only the first separator counts: "d. m. yyyy" becomes "dd.mm.yyyy".
            separator = c;
        }
        i += run;
    }
    if (order.size() != 3 || separator.isNull()) return QStringLiteral("dd/mm/yyyy");
    for (QChar c : order) {
        if (!out.isEmpty()) out += separator;
        out += c == u'y' ? QStringLiteral("yyyy") : QString(2, c);
    }
    return out;
}

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    pattern_ = fixedPattern(text::shortDateFormat());
    QString mask;
    for (QChar c : pattern_) {
        if (c == u'd' || c == u'm' || c == u'y')
            mask += u'9';
        else
            mask += QStringLiteral("\\") + c;
    }
    // "dd/mm/yyyy" gives 99\/99\/9999; the backslash keeps a separator from being read as a mask
    // character, and blanks show as underscores.
    setInputMask(mask + QStringLiteral(";_"));
    // QLineEdit holds this signal back until the mask is filled, so a partial entry is judged on
    // focus loss instead.
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

QDate DateEdit::parse(const QString& shown) const {
    return QDate::fromString(shown, text::toQtPattern(pattern_));
}

// The mask keeps its separators in the displayed text, so a blank field reads "__/__/____"; a
// single digit makes it non-empty.
bool DateEdit::isEmpty() const {
    for (QChar c : displayText())
        if (c.isDigit()) return false;
    return true;
}

QDate DateEdit::date() const {
    return isEmpty() ? QDate() : parse(displayText());
}

QDateTime DateEdit::dateTime() const {
    const QDate d = date();
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// An invalid date clears the field. Setting the date already accepted emits nothing.
void DateEdit::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(text::toQtPattern(pattern_)) : QString());
    commit();
}

void DateEdit::commit() {
    const QDate now = date();
    if (!isEmpty() && !now.isValid()) {
        // Neither empty nor a date: refused, the last accepted date comes back.
        setText(committed_.isValid() ? committed_.toString(text::toQtPattern(pattern_))
                                     : QString());
        // The text is restored first: if the message takes the focus and commit() runs again, it
        // finds the accepted date and stays quiet.
        showMessage(MessageType::Error, i18n::packText(QStringLiteral("DateInvalid")));
        return;
    }
    if (now == committed_) return;
    // Stored before the signal, so a slot that sets the same date again ends at the comparison
    // above.
    committed_ = now;
    emit dateChanged(now);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The calendar takes the focus while open; the date is checked when it hands it back.
    if (event->reason() == Qt::PopupFocusReason) return;
    commit();
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    // Without the keypad flag, Alt with the keypad's Down matches too; a further modifier such as
    // Ctrl leaves the key to the line edit.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
        (event->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
        event->accept();
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QFrame* DateEdit::showCalendar() {
    if (calendar_ && calendar_->isVisible()) return calendar_;
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendar"));
    // Closing destroys the frame, so each opening builds a new one with the current locale, texts
    // and date.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(2, 2, 2, 2);
    auto* month = new QCalendarWidget(popup);
    month->setObjectName(QStringLiteral("month"));
    month->setGridVisible(true);
    month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    month->setLocale(QLocale());
    // Starts from what is typed, even if not yet committed; an empty or invalid entry starts from
    // today.
    const QDate shown = date().isValid() ? date() : QDate::currentDate();
    month->setSelectedDate(shown);
    column->addWidget(month);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* textId) {
        auto* b = new QPushButton(i18n::packText(QString::fromLatin1(textId)), popup);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* today = button("today", "DateToday");
    QPushButton* clear = button("clear", "DateClear");
    column->addLayout(buttons);

    // Captures by value, since it runs after this function has returned.
    const auto choose = [this, popup](const QDate& chosen) {
        setDate(chosen);
        popup->close();
        setFocus(Qt::PopupFocusReason);
    };
    connect(month, &QCalendarWidget::clicked, popup, choose);
    connect(month, &QCalendarWidget::activated, popup, choose);
    // The current day is read at the click, not when the popup was built.
    connect(today, &QPushButton::clicked, popup, [choose] { choose(QDate::currentDate()); });
    connect(clear, &QPushButton::clicked, popup, [choose] { choose(QDate()); });

    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    month->setFocus(Qt::PopupFocusReason);
    calendar_ = popup;
    return popup;
}

}  // namespace ui
