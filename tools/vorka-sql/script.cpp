/*
 * Splits a script into statements and runs them in order through one reused query, writing each
 * result set as escaped tab-separated lines. A NAME=VALUE text is parsed once into a typed value,
 * which is then set on the matching parameter of each statement that names it. Errors are caught
 * per statement, so a failing one is counted and reported while the later ones can still run.
 */
#include "script.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "db/statement_splitter.h"

namespace vorkasql {
namespace {

QString escapeField(QString text) {
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
    if (plain) return text;
    // The backslash goes first: done last, it would double the backslashes the other replacements
    // add, and a tab would come out as \\t instead of \t.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return text;
}

QString fieldText(const db::Field& field) {
    // A null prints as an empty field, just as an empty text does.
    if (field.isNull()) return {};
    if (field.kind() == db::FieldKind::DateTime) {
        const QDateTime dt = field.asDateTime();
        // A time of exactly midnight is left out: 2024-03-01 00:00:00 prints as 2024-03-01, while
        // 00:00:01 keeps its time.
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (field.kind() == db::FieldKind::Blob) return QString::fromLatin1(field.asBytes().toHex());
    return field.asString();
}

void runStatement(db::Query& query, const db::ScriptStatement& statement,
                  const std::vector<Binding>& bindings, QTextStream& out) {
    query.setSql({statement.text});
    // A binding the statement doesn't name is skipped, so one set serves the whole script. If a
    // name is given twice, the later value overwrites the earlier.
    for (const Binding& b : bindings)
        if (db::Param* p = query.findParam(b.name)) applyBinding(b, *p);
    if (!db::returnsRows(statement.text)) {
        query.execSQL();
        return;
    }
    query.open();
    QStringList header;
    for (int i = 0; i < query.fieldCount(); ++i) header << escapeField(query.field(i).name());
    out << header.join(QLatin1Char('\t')) << '\n';
    for (; !query.eof(); query.next()) {
        QStringList row;
        for (int i = 0; i < query.fieldCount(); ++i) row << escapeField(fieldText(query.field(i)));
        out << row.join(QLatin1Char('\t')) << '\n';
    }
    query.close();
    out.flush();
}

}  // namespace

Binding parseBinding(const QString& argument) {
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    // Refuses both a missing "=" (-1) and an empty name (0). The first "=" splits, so A=b=c binds
    // b=c to A.
    if (eq <= 0)
        throw db::Error(QStringLiteral("--bind expects NAME=VALUE, got \"%1\"").arg(argument));
    Binding b;
    b.name = argument.left(eq).trimmed();
    if (b.name.startsWith(QLatin1Char(':'))) b.name.remove(0, 1);
    const QString value = argument.mid(eq + 1);
    // Takes 5, -5, 5. and .5; a plus sign or an exponent, as in +5 or 1e3, makes the value text.
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (value.startsWith(QLatin1String("date:"))) {
        const QString text = value.mid(5).trimmed();
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // A time of day may follow the date.
        if (!dt.isValid()) dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            throw db::Error(
                QStringLiteral("--bind %1: \"%2\" is not a date (YYYY-MM-DD)").arg(b.name, text));
        b.type = db::ParamType::DateTime;
        b.value = dt;
    } else if (number.match(value).hasMatch()) {
        const QString trimmed = value.trimmed();
        bool ok = false;
        if (trimmed.contains(QLatin1Char('.'))) {
            b.type = db::ParamType::Float;
            const double d = trimmed.toDouble(&ok);
            ok = ok && std::isfinite(d);
            b.value = d;
        } else {
            // Every digit of a 64-bit integer is kept; beyond that the value is refused
            // rather than bound as something else.
            b.type = db::ParamType::Integer;
            b.value = trimmed.toLongLong(&ok);
        }
        if (!ok)
            throw db::Error(QStringLiteral("--bind %1: %2 is out of range (integers from "
                                           "-9223372036854775808 to 9223372036854775807)")
                                .arg(b.name, trimmed));
    } else {
        b.type = db::ParamType::String;
        b.value = value;
    }
    return b;
}

void applyBinding(const Binding& binding, db::Param& param) {
    switch (binding.type) {
        case db::ParamType::DateTime:
            param.setAsDateTime(binding.value.toDateTime());
            break;
        case db::ParamType::Float:
            param.setAsFloat(binding.value.toDouble());
            break;
        case db::ParamType::Integer:
            param.setAsInteger(binding.value.toLongLong());
            break;
        // Text, the type parseBinding gives whatever is neither a date nor a number.
        default:
            param.setAsString(binding.value.toString());
    }
}

int runScript(db::Database& database, const QString& script, const std::vector<Binding>& bindings,
              bool stopOnError, const char* program, QTextStream& out) {
    db::Query query;
    query.setDatabaseName(database.alias());
    // runStatement reads the rows once, front to back.
    query.setUniDirectional(true);
    int failures = 0;
    for (const db::ScriptStatement& statement : db::splitStatements(script)) {
        try {
            runStatement(query, statement, bindings, out);
        } catch (const db::Error& e) {
            // The error may come halfway through the rows, so the query is closed before the next
            // statement reuses it. Flushing puts the rows already written ahead of the message
            // when both streams share a terminal.
            query.close();
            out.flush();
            ++failures;
            std::fprintf(stderr, "%s: line %d: %s\n", program, statement.line, e.what());
            if (stopOnError) break;
        }
    }
    out.flush();
    return failures;
}

}  // namespace vorkasql
