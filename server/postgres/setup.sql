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
