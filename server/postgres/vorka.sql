-- Schema VORKA: error catalogue, role passwords and server settings.
-- VORKA.VORKA_SESSION is pg_temp.vorka_session, created per connection by vorka.inicia_sessao().

-- Error catalogue behind PKG_ERRO.MENSAGEM_ERRO: a message containing CHAVE is shown as MENSAGEM.
CREATE TABLE IF NOT EXISTS vorka.mensagem_erro (
    chave    varchar(200) NOT NULL PRIMARY KEY,
    mensagem varchar(4000) NOT NULL
);

-- Logins are database roles with SCRAM passwords; this table stays empty on this server and
-- exists for statements written against either server.
CREATE TABLE IF NOT EXISTS vorka.usuario_banco (
    login      varchar(30) NOT NULL PRIMARY KEY,
    hash_senha varchar(255) NOT NULL,
    ativo      varchar(1) DEFAULT 'S' NOT NULL
);

-- Password-protected roles (SET ROLE ... IDENTIFIED BY): a blowfish crypt() hash, never the
-- password. Read only by vorka.set_role.
CREATE TABLE IF NOT EXISTS vorka.papel_banco (
    papel      varchar(30) NOT NULL PRIMARY KEY,
    hash_senha varchar(255) NOT NULL
);

-- Server settings by name.
CREATE TABLE IF NOT EXISTS vorka.parametro_servidor (
    nome  varchar(60) NOT NULL PRIMARY KEY,
    valor numeric NOT NULL
);

-- The catalogue rows of the embedded server are copied in by vorka-admin init from its own
-- schema file, so both servers show the same texts. These are the messages only the PostgreSQL
-- driver gives.
INSERT INTO vorka.mensagem_erro (chave, mensagem) VALUES
    ('ORA-00942', 'Tabela ou visão inexistente no servidor.'),
    ('ORA-00904', 'Coluna inexistente no servidor.'),
    ('ORA-12541', 'O servidor de banco de dados não está respondendo. Verifique se ele está no ar e acessível pela rede.'),
    ('ORA-01013', 'A operação foi cancelada: o comando excedeu o tempo limite ou foi interrompido.')
ON CONFLICT (chave) DO UPDATE SET mensagem = excluded.mensagem;
