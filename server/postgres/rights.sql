-- What logins may do, through the group role vorka_login: read the tables the statements read,
-- run the package functions and procedures, and see and clear only their own accounting
-- inconsistencies. No rights on role hashes, logins, settings or the accounting log.

REVOKE ALL ON SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro FROM PUBLIC;
GRANT USAGE ON SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro TO vorka_login;

REVOKE ALL ON ALL TABLES IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro
    FROM PUBLIC, vorka_login;
GRANT SELECT ON vorka.mensagem_erro TO vorka_login;
GRANT SELECT ON vorka_fis.empresa, vorka_fis.nota_fiscal TO vorka_login;
GRANT SELECT, DELETE ON vorka_fis.inconsistencia_contabilizacao TO vorka_login;
GRANT SELECT ON ALL TABLES IN SCHEMA vorka_ven, vorka_pec, vorka_fin, vorka_fro TO vorka_login;

-- A shared table: each login reaches its own rows only (the procedures run as the owner).
ALTER TABLE vorka_fis.inconsistencia_contabilizacao ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS proprias ON vorka_fis.inconsistencia_contabilizacao;
CREATE POLICY proprias ON vorka_fis.inconsistencia_contabilizacao TO vorka_login
    USING (usuario = session_user);

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro
    FROM PUBLIC;
REVOKE ALL ON ALL PROCEDURES IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro
    FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin,
    vorka_fro TO vorka_login;
GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin,
    vorka_fro TO vorka_login;
