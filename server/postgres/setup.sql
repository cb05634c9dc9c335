-- Extensions, schemas and the group role every login belongs to. Run by vorka-admin init as a
-- superuser, in one transaction with the other files; every statement may run again.

-- orafce: DUAL and the Oracle functions (schema oracle); pgcrypto: crypt() for role passwords.
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS pgcrypto;

CREATE SCHEMA IF NOT EXISTS vorka;
CREATE SCHEMA IF NOT EXISTS vorka_fis;
CREATE SCHEMA IF NOT EXISTS vorka_ven;
CREATE SCHEMA IF NOT EXISTS vorka_pec;
CREATE SCHEMA IF NOT EXISTS vorka_fin;
CREATE SCHEMA IF NOT EXISTS vorka_fro;

-- Logins get their rights through this role only (rights.sql); it cannot log in itself.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'vorka_login') THEN
        CREATE ROLE vorka_login NOLOGIN;
    END IF;
END
$$;

-- Every table a login reads has a row policy (rights of the logins). PostgreSQL lets a
-- statement's own condition run before a policy's, and so become an index search, only when
-- its operator is marked leakproof; numeric's comparisons are not, although they raise no error
-- and reveal nothing but their result, as the integer ones (marked so) do. Unmarked, every key
-- the report statements compare (all numeric) is read by a full scan: a correlated head sum
-- scanned the whole item table for each trip, and the year's trips statement ran for over ten
-- minutes instead of seconds. The marks belong to this database alone.
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_cmp(numeric, numeric) LEAKPROOF;
