#include "server/access_rights.h"

#include <QStringList>

namespace server {

using db::sqlite::TableGrant;

const std::vector<TableGrant>& loginGrants() {
    using namespace db::sqlite;
    static const std::vector<TableGrant> grants = {
        {QStringLiteral("VORKA_FIS.EMPRESA"), kSelect},
        {QStringLiteral("VORKA_FIS.NOTA_FISCAL"), kSelect},
        // A shared table: each login sees and clears its own rows only.
        {QStringLiteral("VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO"), kSelect | kDelete,
         TableGrant::Grantee::Role, QStringLiteral("USUARIO")},
        {QStringLiteral("VORKA_VEN.*"), kSelect},
        {QStringLiteral("VORKA_PEC.*"), kSelect},
        {QStringLiteral("VORKA_FIN.*"), kSelect},
        {QStringLiteral("VORKA_FRO.*"), kSelect},
    };
    return grants;
}

namespace {

QStringList privilegeNames(unsigned privileges) {
    using namespace db::sqlite;
    QStringList names;
    if (privileges & kSelect) names << QStringLiteral("SELECT");
    if (privileges & kInsert) names << QStringLiteral("INSERT");
    if (privileges & kUpdate) names << QStringLiteral("UPDATE");
    if (privileges & kDelete) names << QStringLiteral("DELETE");
    return names;
}

}  // namespace

QByteArray postgresGrantStatements(const QByteArray& group) {
    // One DO block walks the granted tables (a schema's grant covers the tables it holds now),
    // grants, and replaces the row policy of each. The policy asks vorka.papel_ativo() once per
    // statement; it returns true or raises, so "IS NOT NULL" holds exactly when it returns. That
    // form is for the planner: it expects a bare boolean to keep half the rows, and so halved
    // every table of a join, planned the trips statement for 393 rows instead of 99,031 and
    // chose a merge join over a sort spilled to disk (March: 2.0 s, 1.1 s so).
    QString sql = QStringLiteral(
        "DO $grants$\n"
        "DECLARE\n"
        "    g record;\n"
        "    t record;\n"
        "BEGIN\n"
        "    FOR g IN SELECT * FROM (VALUES\n");
    QStringList rows;
    for (const TableGrant& grant : loginGrants()) {
        const QString schema = grant.table.section(QLatin1Char('.'), 0, 0).toLower();
        const QString table = grant.table.section(QLatin1Char('.'), 1).toLower();
        rows << QStringLiteral("        ('%1', '%2', '%3', '%4')")
                    .arg(schema, table == QLatin1String("*") ? QString() : table,
                         privilegeNames(grant.privileges).join(QStringLiteral(", ")),
                         grant.ownRowsColumn.toLower());
    }
    sql += rows.join(QStringLiteral(",\n"));
    sql += QStringLiteral(
        "\n    ) AS v(esquema, tabela, direitos, dono) LOOP\n"
        "        FOR t IN SELECT c.relname FROM pg_catalog.pg_class c\n"
        "                   JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace\n"
        "                  WHERE n.nspname = g.esquema AND c.relkind = 'r'\n"
        "                    AND (g.tabela = '' OR c.relname = g.tabela) LOOP\n"
        "            EXECUTE format('GRANT %s ON %I.%I TO %I', g.direitos, g.esquema, t.relname,\n"
        "                           '@GROUP@');\n"
        "            EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', g.esquema,\n"
        "                           t.relname);\n"
        "            EXECUTE format('DROP POLICY IF EXISTS papel ON %I.%I', g.esquema, "
        "t.relname);\n"
        "            EXECUTE format('CREATE POLICY papel ON %I.%I TO %I USING ((SELECT '\n"
        "                           'vorka.papel_ativo()) IS NOT NULL%s)', g.esquema, t.relname,\n"
        "                           '@GROUP@',\n"
        "                           CASE WHEN g.dono = '' THEN ''\n"
        "                                ELSE format(' AND %I = session_user', g.dono) END);\n"
        "        END LOOP;\n"
        "    END LOOP;\n"
        "END\n"
        "$grants$;\n");
    return sql.toUtf8().replace("@GROUP@", group);
}

}  // namespace server
