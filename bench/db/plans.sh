#!/usr/bin/env bash
# Plans of the year's trips and analysis statements on both servers, over the demo data:
#   bash bench/db/plans.sh BUILD_DIR [RECEIVINGS] > bench/db/plans.txt
# PostgreSQL: EXPLAIN ANALYZE of the statements exactly as the engine sends them (auto_explain in
# the login's sessions, run through vorka-sql). Embedded server: the query plans of the
# statements as the engine runs them and the run's counters (sqlite3_stmt_status, through
# bench_plans_embedded; the system's SQLite is built without sqlite3_stmt_scanstatus), with the
# runs of the package functions' lookups, and the plans of those lookups.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: plans.sh BUILD_DIR [RECEIVINGS]}" && pwd)
receivings=${2:-100000}
work=$(mktemp -d)
cluster=/tmp/frete-plans-pg-$$  # beside, not inside $work: the server runs as another user
cleanup() {
    bash "$root/scripts/pg-cluster" stop "$cluster" >/dev/null 2>&1 || true
    rm -rf -- "$work"
}
trap cleanup EXIT
export VORKA_USER=PLANS VORKA_PASSWORD=plans-only-password VORKA_ROLE_PASSWORD=PLANSROLEPASSWORD
binds=(--bind CODIGO_EMPRESA=0 --bind CODIGO_ENTIDADE=0 --bind DATA_INICIAL=date:2025-01-01
       --bind DATA_FINAL=date:2025-12-31 --bind IMPRIME_RESUMO=N --bind QUEBRA_PAGINA=N)

echo "# made by: bash bench/db/plans.sh BUILD_DIR $receivings   ($(date -u '+%Y-%m-%d %H:%M UTC'), load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo

# --- Embedded server ---
"$build/bin/vorka-demo" --db "$work/server" --receivings "$receivings" >/dev/null
shell=(sqlite3 -bail)
attach=""
for schema in vorka vorka_fis vorka_ven vorka_pec vorka_fin vorka_fro; do
    attach+="ATTACH '$work/server/$schema.db' AS ${schema^^};"$'\n'
done
"$build/bin/bench_plans_embedded" --db "$work/server"
echo "## Embedded server: the package functions' lookups (server/src/package_functions.cpp)"
printf '%s\nEXPLAIN QUERY PLAN %s;\nEXPLAIN QUERY PLAN %s;\n' "$attach" \
    "SELECT NUMERO_NOTA FROM VORKA_FIS.NOTA_FISCAL WHERE ID_ORDEM_COMPRA_GADO = ?1 AND TIPO_NOTA = 'E' AND SITUACAO <> 'C' ORDER BY NUMERO_NOTA" \
    "SELECT KM FROM VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA WHERE ID_PROPRIEDADE_RURAL = ?1 AND CODIGO_EMPRESA = ?2 AND TIPO_DISTANCIA = ?3" |
    "${shell[@]}" :memory:
echo

# --- PostgreSQL ---
uri=$(bash "$root/scripts/pg-cluster" start "$cluster" $$)
psql -q "$uri" -c "CREATE DATABASE plans" >/dev/null
database=$(printf '%s' "$uri" | sed 's|postgresql:///[^?]*|postgresql:///plans|')
"$build/bin/vorka-demo" --db "$database" --receivings "$receivings" >/dev/null
psql -q "$database" >/dev/null <<'SQL'
ALTER ROLE "PLANS" SET session_preload_libraries = 'auto_explain';
ALTER ROLE "PLANS" SET auto_explain.log_min_duration = 0;
ALTER ROLE "PLANS" SET auto_explain.log_analyze = on;
ALTER ROLE "PLANS" SET auto_explain.log_buffers = on;
ALTER ROLE "PLANS" SET auto_explain.log_timing = on;
SQL
for statement in q_relatorio q_resumo; do
    "$build/bin/vorka-sql" --db "$database" --stop-on-error "${binds[@]}" \
        "$root/server/statements/$statement.sql" >/dev/null
done
echo "## PostgreSQL: EXPLAIN ANALYZE of the trips and analysis statements as the engine sends them"
# One log entry per line that starts with a time stamp; keep those of the report's statements.
awk '/^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] /{ if (entry ~ /PRG# 8290/) print entry; entry = "" }
     { entry = entry $0 "\n" }
     END { if (entry ~ /PRG# 8290/) print entry }' "$cluster/server.log" |
    grep -v '^$'
