/*
 * Splits text into "name=value" lines and looks values up by name, ignoring case. value() and
 * contains() share indexOf(), so they agree that the first line wins when a name is repeated.
 */
#include "db/db.h"

namespace db {

ParamList ParamList::fromText(const QString& text) {
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return ParamList(lines);
}

namespace {
// Index of the first line naming `name`, -1 when none.
qsizetype indexOf(const QStringList& lines, const QString& name) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}
}  // namespace

QString ParamList::value(const QString& name) const {
    const qsizetype i = indexOf(lines_, name);
    if (i < 0) return {};
    const QString& line = lines_[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first "=" separates, so "a=b=c" gives "b=c". A line without "=" is found by
    // contains() but has a null value.
    return eq < 0 ? QString() : line.mid(eq + 1);
}

bool ParamList::contains(const QString& name) const {
    return indexOf(lines_, name) >= 0;
}

}  // namespace db
