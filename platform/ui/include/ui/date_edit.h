// Date edit with masked typing and no time part. The mask follows the library's short date
// ("dd/mm/yyyy" gives "__/__/____"); typing fills the digits and skips the separators.
// An emptied edit reads as the null date. A text that is neither empty nor a date is refused
// when the focus leaves: the pack's "Invalid date" message and the last date put back.
// Alt+Down and F4 open a month calendar below the edit, with the pack's "Today" and "Clear"
// buttons; a clicked day, Today or Clear sets the edit and closes it, Esc closes it unchanged.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

namespace ui {

class DateEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date shown; a null QDate when the edit is empty or holds no valid date.
    QDate date() const;
    // The date at midnight; a null QDateTime when empty.
    QDateTime dateTime() const;
    // A null date empties the edit.
    void setDate(const QDate& date);
    bool isEmpty() const;
    // The field pattern in use ("dd/mm/yyyy").
    QString pattern() const { return pattern_; }

    // Opens the calendar (what Alt+Down and F4 do) and returns it; it closes itself.
    QFrame* showCalendar();
    // The open calendar, null when closed.
    QFrame* calendar() const { return calendar_ && calendar_->isVisible() ? calendar_ : nullptr; }

signals:
    void dateChanged(const QDate& date);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QDate parse(const QString& text) const;
    void commit();

    QString pattern_;
    QDate committed_;
    QPointer<QFrame> calendar_;
};

}  // namespace ui
