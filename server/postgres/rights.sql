-- What logins may do, through the group role vorka_login: run the package functions and
-- procedures. Their table rights come from the server's table of grants (access_rights.cpp),
-- applied after this file: read the tables the statements read once the role is enabled, and
-- see and clear only their own accounting inconsistencies. No rights on role hashes, logins,
-- settings, the error catalogue or the accounting log.

REVOKE ALL ON SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro FROM PUBLIC;
GRANT USAGE ON SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro TO vorka_login;

REVOKE ALL ON ALL TABLES IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro
    FROM PUBLIC, vorka_login;
-- The row policy of an older server; the table of grants makes its own (named papel).
DROP POLICY IF EXISTS proprias ON vorka_fis.inconsistencia_contabilizacao;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro
    FROM PUBLIC;
REVOKE ALL ON ALL PROCEDURES IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin, vorka_fro
    FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin,
    vorka_fro TO vorka_login;
GRANT EXECUTE ON ALL PROCEDURES IN SCHEMA vorka, vorka_fis, vorka_ven, vorka_pec, vorka_fin,
    vorka_fro TO vorka_login;
