#include "script.h"

#include <QRegularExpression>
#include <cmath>

namespace vorkasql {

Binding parseBinding(const QString& argument) {
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw db::Error(QStringLiteral("--bind expects NAME=VALUE, got \"%1\"").arg(argument));
    Binding b;
    b.name = argument.left(eq).trimmed();
    if (b.name.startsWith(QLatin1Char(':'))) b.name.remove(0, 1);
    const QString value = argument.mid(eq + 1);
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
    if (value.startsWith(QLatin1String("date:"))) {
        const QString text = value.mid(5).trimmed();
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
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
        default:
            param.setAsString(binding.value.toString());
    }
}

}  // namespace vorkasql
