/*
 * Runs small fixed queries and converts their results into plain Qt values. Each helper builds a
 * local HelperQuery, binds its parameters, opens it and reads the first row; the session reader
 * instead walks all rows and then deletes them. Database errors leave the helpers as exceptions,
 * except in LogotipoEmpresa, which turns them into "no image".
 */
#include "data/query_helpers.h"

#include <QBuffer>
#include <QImageReader>

#include "db/db.h"
#include "text/format.h"

namespace {

// Plain literals: the library's load may run before dynamic initialisers of this file.
constexpr const char* alias = "Data_Base";
constexpr const char* handOverPrefix = "*BDE*";

// A query of the short-lived kind every helper uses.
class HelperQuery : public db::Query {
public:
    explicit HelperQuery(const QStringList& sql,
                         const QString& database = QString::fromLatin1(alias)) {
        setDatabaseName(database);
        setSql(sql);
    }
};

// Accented letters stay as they are, unlike with QString::toUpper: "São" becomes "SãO".
QString upperAsciiLetters(QString text) {
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

}  // namespace

QString NomeEmpresa(double code) {
    if (code <= 0) return QStringLiteral("<Todas>");
    HelperQuery query({QStringLiteral(
        "select RAZAO_SOCIAL NOME from VORKA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    query.paramByName(QStringLiteral("empresa")).setAsFloat(code);
    query.open();
    // A code without a row gives an empty name, not an error.
    return upperAsciiLetters(query.eof() ? QString()
                                         : query.fieldByName(QStringLiteral("NOME")).asString());
}

// The try block spans query, field access and decoding, so a missing logo never stops the caller.
// The server picks the company through GET_EMPRESA.
std::optional<QImage> LogotipoEmpresa() {
    try {
        HelperQuery query({QStringLiteral("SELECT LOGOTIPO FROM VORKA_FIS.EMPRESA"),
                           QStringLiteral(" WHERE CODIGO_EMPRESA = VORKA.PKG_VORKA.GET_EMPRESA")});
        query.open();
        if (query.eof()) return std::nullopt;
        const db::Field logo = query.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull()) return std::nullopt;
        return LogotipoDeBytes(logo.asBytes());
    } catch (...) {
        return std::nullopt;
    }
}

// Taken by value because QBuffer needs a modifiable array that outlives the reader.
std::optional<QImage> LogotipoDeBytes(QByteArray bytes) {
    if (!bytes.startsWith("BM")) return std::nullopt;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "BMP");
    // The format is fixed to BMP, matching the signature test above, and is not chosen from the
    // content.
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image)) return std::nullopt;
    return image;
}

QVariant BuscaValor(const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key) {
    // For table T, column C, key column K and condition "A=1 OR B=2" the lines are "SELECT C FROM
    // T WHERE K = :1" and "AND (A=1 OR B=2)". Without the parentheses the OR would let in rows
    // with another key.
    QStringList sql{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                    QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1")};
    if (!condition.isEmpty()) sql << QStringLiteral("AND (") + condition + ')';
    HelperQuery query(sql);
    query.paramByName(QStringLiteral("1")).setAsString(text::formatValue(key));
    query.open();
    if (query.eof()) return QVariant();
    return query.field(0).value();
}

QVariant EmpresaAtual() {
    HelperQuery query({QStringLiteral("select VORKA.PKG_VORKA.Get_Empresa EMPRESA from dual")});
    query.open();
    const db::Field company = query.fieldByName(QStringLiteral("EMPRESA"));
    // The cast makes the QVariant hold a 32-bit int, whatever width asInteger returns.
    return QVariant(static_cast<qint32>(company.isNull() ? 0 : company.asInteger()));
}

// As an example of the day count, 2.25 stands for 1900-01-01 06:00.
double DataHoraServidor() {
    HelperQuery query({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    query.open();
    return db::toDayCount(query.fieldByName(QStringLiteral("Data")).asDateTime());
}

QString LeParametrosSessao() {
    HelperQuery query(
        {QStringLiteral(
            "select * from vorka.vorka_session where name like '*BDE*%' order by n_value")},
        QStringLiteral("data_base"));
    query.open();
    QString lines;
    for (; !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("name")).asString();
        // A row named "*BDE*MAX ROWS" with value "50" becomes the line "MAX ROWS=50".
        name.remove(QLatin1String(handOverPrefix), Qt::CaseSensitive);
        lines += name + '=' + query.fieldByName(QStringLiteral("c_value")).asString() +
                 QStringLiteral("\r\n");
    }
    // Deleting comes last because the same query object is reused: its new statement replaces the
    // select. If reading throws, the rows remain.
    query.setSql({QStringLiteral("delete vorka.vorka_session where name like '*BDE*%'")});
    query.execSQL();
    return lines;
}
