-- Package functions and procedures. SCHEMA.PACKAGE.NAME is schema.package__name. Per-session
-- state lives in custom settings of the connection: vorka.empresa (current company, empty for
-- none), vorka.papel (enabled role) and vorka.nls ('S' once SET_NLS_PARAMETERS ran), so no two
-- connections see each other's state. Every name is schema-qualified: callers' search paths
-- differ. @PGCRYPTO@ is the schema of pgcrypto, filled in by vorka-admin init.

-- Per-row package functions read tables, so PostgreSQL never inlines them as scalar calls; each
-- call would start an executor of its own and run the row policies' check again. They are
-- set-returning SQL functions of exactly one row instead - STABLE, not STRICT, no SET clause,
-- one SELECT - which the planner inlines where a query reads them as a row source: the dialect
-- writes a package function in an expression as (SELECT * FROM schema.package__name(...)), so
-- a report row pays an index lookup per call. Changing a return type needs the DROP first.
DROP FUNCTION IF EXISTS vorka_pec.pkg_ordem_compra_gado__notas_fiscais_entrada(numeric);
DROP FUNCTION IF EXISTS
    vorka_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural(numeric, numeric, text);

-- Raises an application error (ORA-20nnn: text) from within an expression; typed numeric for
-- the expressions that call it. STABLE, so an inlined function that calls it stays inlinable
-- and a constant call is not raised while the statement is planned.
CREATE OR REPLACE FUNCTION vorka.erro_aplicacao(p_mensagem text)
RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
BEGIN
    RAISE EXCEPTION USING MESSAGE = p_mensagem;
END
$$;

-- VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(order): the order's incoming, not
-- cancelled invoice numbers, ascending, without repeats, joined by ', '; NULL when none.
CREATE FUNCTION vorka_pec.pkg_ordem_compra_gado__notas_fiscais_entrada(p_ordem numeric)
RETURNS SETOF text LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT pg_catalog.string_agg(n.numero_nota::text, ', ' ORDER BY n.numero_nota)
      FROM (SELECT DISTINCT f.numero_nota
              FROM vorka_fis.nota_fiscal f
             WHERE f.id_ordem_compra_gado = p_ordem
               AND f.tipo_nota = 'E' AND f.situacao <> 'C') n
$$;

-- VORKA_PEC.PKG_PROPRIEDADE_RURAL_DISTANC.DISTANCIA_PROPRIEDADE_RURAL(property, company, kind):
-- km to the company's plant on paved ('A') or dirt ('T') road; 0 when not recorded or when
-- property or company is NULL; any other kind raises ORA-20001.
CREATE FUNCTION vorka_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural(
    p_propriedade numeric, p_empresa numeric, p_tipo text)
RETURNS SETOF numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN p_tipo IN ('A', 'T')
                THEN COALESCE((SELECT d.km
                                 FROM vorka_pec.propriedade_rural_distancia d
                                WHERE d.id_propriedade_rural = p_propriedade
                                  AND d.codigo_empresa = p_empresa
                                  AND d.tipo_distancia = p_tipo), 0)
                ELSE vorka.erro_aplicacao(pg_catalog.format(
                         'ORA-20001: Tipo de distância inválido: ''%s'' (use ''A'' ou ''T'')',
                         COALESCE(p_tipo, '')))
           END
$$;

-- VORKA.PKG_VORKA.GET_EMPRESA: the session's current company, NULL before SET_EMPRESA.
CREATE OR REPLACE FUNCTION vorka.pkg_vorka__get_empresa()
RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
    SELECT NULLIF(pg_catalog.current_setting('vorka.empresa', true), '')::numeric
$$;

-- VORKA.PKG_ERRO.MENSAGEM_ERRO(message): the catalogue text of the longest key found in the
-- message (ties by key in byte order); otherwise the text of an application error
-- (ORA-20nnn: text, up to the end of its line); otherwise the message itself. The catalogue
-- is readable only through this function, with or without the role.
CREATE OR REPLACE FUNCTION vorka.pkg_erro__mensagem_erro(p_mensagem text)
RETURNS text LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_texto text;
    v_aplicacao text[];
BEGIN
    IF p_mensagem IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT m.mensagem INTO v_texto
      FROM vorka.mensagem_erro m
     WHERE pg_catalog.strpos(p_mensagem, m.chave) > 0
     ORDER BY pg_catalog.char_length(m.chave) DESC, m.chave COLLATE "C"
     LIMIT 1;
    IF FOUND THEN
        RETURN v_texto;
    END IF;
    v_aplicacao := pg_catalog.regexp_match(p_mensagem, 'ORA-20[0-9]{3}: ([^\r\n]*)');
    IF v_aplicacao IS NOT NULL AND pg_catalog.btrim(v_aplicacao[1]) <> '' THEN
        RETURN pg_catalog.btrim(v_aplicacao[1]);
    END IF;
    RETURN p_mensagem;
END
$$;

-- VORKA.SET_NLS_PARAMETERS: the session's language and formats (Brazilian Portuguese).
CREATE OR REPLACE PROCEDURE vorka.set_nls_parameters()
LANGUAGE sql AS $$
    SELECT pg_catalog.set_config('vorka.nls', 'S', false)
$$;

-- VORKA.PKG_VORKA.SET_EMPRESA(company): the session's current company; NULL clears it.
CREATE OR REPLACE PROCEDURE vorka.pkg_vorka__set_empresa(p_empresa numeric)
LANGUAGE sql AS $$
    SELECT pg_catalog.set_config('vorka.empresa', COALESCE(p_empresa::text, ''), false)
$$;

-- SET_EMPRESA with a text: a number in it, or ORA-06502 as PL/SQL gives for anything else.
CREATE OR REPLACE PROCEDURE vorka.pkg_vorka__set_empresa(p_empresa text)
LANGUAGE plpgsql AS $$
DECLARE
    v_empresa numeric;
BEGIN
    BEGIN
        v_empresa := pg_catalog.btrim(p_empresa)::numeric;
    EXCEPTION WHEN invalid_text_representation THEN
        v_empresa := 'NaN';
    END;
    IF v_empresa = 'NaN' THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-06502: PL/SQL: numeric or value error';
    END IF;
    CALL vorka.pkg_vorka__set_empresa(v_empresa);
END
$$;

-- PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: copies the accounting failures logged for
-- the session's login into INCONSISTENCIA_CONTABILIZACAO, never twice. Runs with the owner's
-- rights: logins neither read the log nor write the table directly.
CREATE OR REPLACE PROCEDURE vorka_fis.pkg_inconsistencia_contabil__grava_inconsistencia()
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    INSERT INTO vorka_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro, usuario)
    SELECT l.codigo_empresa, l.data, l.chave, l.especie, l.documento, l.descricao_erro,
           l.usuario
      FROM vorka_fis.log_contabilizacao l
     WHERE l.usuario = session_user
       AND NOT EXISTS (SELECT 1 FROM vorka_fis.inconsistencia_contabilizacao i
                        WHERE i.usuario = l.usuario
                          AND i.codigo_empresa IS NOT DISTINCT FROM l.codigo_empresa
                          AND i.data IS NOT DISTINCT FROM l.data
                          AND i.chave IS NOT DISTINCT FROM l.chave
                          AND i.especie IS NOT DISTINCT FROM l.especie
                          AND i.documento IS NOT DISTINCT FROM l.documento
                          AND i.descricao_erro IS NOT DISTINCT FROM l.descricao_erro)
     ORDER BY l.id_log_contabilizacao
$$;

-- PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: discards the session login's logged failures
-- and its rows in INCONSISTENCIA_CONTABILIZACAO.
CREATE OR REPLACE PROCEDURE vorka_fis.pkg_inconsistencia_contabil__zera_inconsistencia()
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
    DELETE FROM vorka_fis.log_contabilizacao WHERE usuario = session_user;
    DELETE FROM vorka_fis.inconsistencia_contabilizacao WHERE usuario = session_user;
$$;

-- SET ROLE <role> IDENTIFIED BY <password>: checks the password against the role's hash and
-- records the role for the session. The password arrives as a bound value; the hashes are
-- readable only by the owner of this procedure.
CREATE OR REPLACE PROCEDURE vorka.set_role(p_papel text, p_senha text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_papel text := upper(btrim(coalesce(p_papel, '')));
    v_hash text;
BEGIN
    SELECT p.hash_senha INTO v_hash FROM vorka.papel_banco p WHERE p.papel = v_papel;
    IF NOT FOUND THEN
        RAISE EXCEPTION USING MESSAGE = format('ORA-01919: role ''%s'' does not exist', v_papel);
    END IF;
    IF p_senha IS NULL OR @PGCRYPTO@.crypt(p_senha, v_hash) IS DISTINCT FROM v_hash THEN
        RAISE EXCEPTION USING MESSAGE =
            format('ORA-01979: missing or invalid password for role ''%s''', v_papel);
    END IF;
    PERFORM set_config('vorka.papel', v_papel, false);
    -- The session's mark of the enabled role: a temporary table owned by this procedure's
    -- owner, which the login can neither make nor remove (vorka.papel_ativo).
    CREATE TEMPORARY TABLE IF NOT EXISTS vorka_papel_ativo ();
END
$$;

-- True once the session has enabled the role with vorka.set_role; otherwise raises ORA-01031.
-- Every table the role grants has a row policy that asks it (rights of the logins): once per
-- statement, the inlined package functions included, and once per call of a routine that is
-- not inlined. It runs with the caller's rights (catalogues are readable by all) and without a
-- search path of its own: a SECURITY DEFINER function with SET search_path cost 24 us a call
-- against 11 us for this one (100,000 calls as a login). The mark counts only when made by vorka.set_role: its owner is
-- the procedure's owner, which a login can never be. PARALLEL RESTRICTED: the mark is in the
-- session's temporary schema.
CREATE OR REPLACE FUNCTION vorka.papel_ativo()
RETURNS boolean LANGUAGE plpgsql STABLE PARALLEL RESTRICTED AS $$
BEGIN
    PERFORM FROM pg_catalog.pg_class c
     WHERE c.oid OPERATOR(pg_catalog.=) pg_catalog.to_regclass('pg_temp.vorka_papel_ativo')
       AND c.relowner OPERATOR(pg_catalog.=)
           (SELECT p.proowner FROM pg_catalog.pg_proc p
             WHERE p.oid OPERATOR(pg_catalog.=) 'vorka.set_role(pg_catalog.text, pg_catalog.text)'::pg_catalog.regprocedure);
    IF NOT FOUND THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01031: insufficient privileges', ERRCODE = '42501';
    END IF;
    RETURN true;
END
$$;

-- Run by the driver right after connecting: the connection's private hand-over table
-- (VORKA.VORKA_SESSION), which no other session reads and no server file holds.
CREATE OR REPLACE PROCEDURE vorka.inicia_sessao()
LANGUAGE plpgsql AS $$
BEGIN
    CREATE TEMPORARY TABLE IF NOT EXISTS vorka_session (
        name    varchar(100) NOT NULL,
        c_value varchar(4000),
        n_value numeric
    );
END
$$;
