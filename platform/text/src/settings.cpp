// The one process-wide conversion setting, the conventions built from it and the process
// locale, and the way back from text to a date.
#include "text/format.h"

namespace text {
namespace {

QString& shortDateSetting() {
    static QString pattern;
    return pattern;
}

// Qt's date letters differ from ours only in the month: "M" there, "m" here.
QString localeShortDate(const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (QChar& c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c == u'M')
            c = u'm';
    }
    return pattern;
}

}  // namespace

void setShortDateFormat(const QString& pattern) {
    shortDateSetting() = pattern;
}

QString shortDateFormat(const QLocale& locale) {
    const QString& pattern = shortDateSetting();
    return pattern.isEmpty() ? localeShortDate(locale) : pattern;
}

Conventions conventions(const QLocale& locale) {
    return {locale, locale.decimalPoint(), locale.groupSeparator(), shortDateFormat(locale),
            QStringLiteral("hh:nn:ss")};
}

QString toQtPattern(const QString& pattern) {
    QString out;
    bool afterHour = false;
    bool quoted = false;  // out ends with a quoted literal
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        if (c == u'"' || c == u'\'') {  // literal text, quoted as Qt quotes it
            const qsizetype end = pattern.indexOf(pattern.at(i), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            QString literal = pattern.mid(i + 1, stop - i - 1);
            // Two quoted texts in a row are one: Qt would read the "''" between them as a quote.
            if (quoted)
                out.chop(1);
            else
                out += u'\'';
            out += literal.replace(u'\'', QStringLiteral("''")) + u'\'';
            quoted = true;
            i = end < 0 ? stop : end + 1;
            continue;
        }
        quoted = false;
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c) ++run;
        if (c == u'm') {
            out += QString(run, afterHour && run <= 2 ? QChar(u'm') : QChar(u'M'));
        } else if (c == u'n') {
            out += QString(run, QChar(u'm'));
        } else if (c == u'h' || c == u'd' || c == u'y' || c == u's' || c == u'z') {
            out += QString(run, c);
        } else {
            out += pattern.mid(i, run);
            i += run;
            continue;
        }
        afterHour = c == u'h';
        i += run;
    }
    return out;
}

// A year before 1 is no date a user types: a sign in the year ("31/12/-0024") is refused.
QDate strToDate(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), toQtPattern(shortDateFormat()));
    return date.isValid() && date.year() >= 1 ? date : QDate();
}

}  // namespace text
