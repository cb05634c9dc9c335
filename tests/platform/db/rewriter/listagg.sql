-- LISTAGG as each server runs it: the embedded server's aggregate sorts what it gathered, by
-- each key and its order; PostgreSQL's string_agg takes the ORDER BY.
SELECT G, LISTAGG(NOME, ', ') WITHIN GROUP (ORDER BY DATA DESC, ID NULLS FIRST) L, LISTAGG(ID) WITHIN GROUP (ORDER BY ID) FROM T GROUP BY G
