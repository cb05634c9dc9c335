#include "ui/date_edit.h"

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
            if ((c != u'y' && run > 2) || order.contains(c)) return QStringLiteral("dd/mm/yyyy");
            order += c;
        } else if (c.isLetter()) {
            return QStringLiteral("dd/mm/yyyy");
        } else if (separator.isNull()) {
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
    setInputMask(mask + QStringLiteral(";_"));
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

QDate DateEdit::parse(const QString& shown) const {
    return QDate::fromString(shown, text::toQtPattern(pattern_));
}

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
        showMessage(MessageType::Error, i18n::packText(QStringLiteral("DateInvalid")));
        return;
    }
    if (now == committed_) return;
    committed_ = now;
    emit dateChanged(now);
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    commit();
}

}  // namespace ui
