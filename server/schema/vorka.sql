-- Schema VORKA: error catalogue, logins and roles.

-- VORKA.VORKA_SESSION (the host's hand-over rows) is private to each connection: the engine
-- creates it as a temporary table (schema.cpp). A shared table of an older server may still hold
-- a password: it goes, its pages overwritten with zeros.
PRAGMA VORKA.secure_delete = ON;
DROP TABLE IF EXISTS VORKA.VORKA_SESSION;
PRAGMA VORKA.secure_delete = OFF;

-- Error catalogue behind PKG_ERRO.MENSAGEM_ERRO: a message containing CHAVE is shown as MENSAGEM.
CREATE TABLE IF NOT EXISTS VORKA.MENSAGEM_ERRO (
    CHAVE    VARCHAR2(200) NOT NULL PRIMARY KEY,
    MENSAGEM VARCHAR2(4000) NOT NULL
);

-- Database logins: a self-describing hash string of the password (Argon2id, or a PBKDF2
-- record of an older server until the next login); never the password itself.
CREATE TABLE IF NOT EXISTS VORKA.USUARIO_BANCO (
    LOGIN      VARCHAR2(30) NOT NULL PRIMARY KEY,
    HASH_SENHA VARCHAR2(255) NOT NULL,
    ATIVO      VARCHAR2(1) DEFAULT 'S' NOT NULL
);

-- Password-protected roles (SET ROLE ... IDENTIFIED BY), hashed the same way.
CREATE TABLE IF NOT EXISTS VORKA.PAPEL_BANCO (
    PAPEL      VARCHAR2(30) NOT NULL PRIMARY KEY,
    HASH_SENHA VARCHAR2(255) NOT NULL
);

-- Server settings by name; DESLOCAMENTO_RELOGIO: seconds added to the clock that SYSDATE reads.
CREATE TABLE IF NOT EXISTS VORKA.PARAMETRO_SERVIDOR (
    NOME  VARCHAR2(60) NOT NULL PRIMARY KEY,
    VALOR NUMBER NOT NULL
);

INSERT OR IGNORE INTO VORKA.MENSAGEM_ERRO (CHAVE, MENSAGEM) VALUES
    ('ORA-00001', 'Registro já cadastrado: a informação não pode se repetir.'),
    ('UNIQUE constraint failed', 'Registro já cadastrado: a informação não pode se repetir.'),
    ('ORA-02291', 'Registro relacionado não encontrado.'),
    ('ORA-02292', 'O registro não pode ser excluído: existem registros que dependem dele.'),
    ('FOREIGN KEY constraint failed', 'Registro relacionado não encontrado ou com dependências.'),
    ('NOT NULL constraint failed', 'Preencha todas as informações obrigatórias.'),
    ('ORA-01400', 'Preencha todas as informações obrigatórias.'),
    ('ORA-01017', 'Usuário ou senha do banco de dados inválidos.'),
    ('ORA-01979', 'Senha do papel de acesso inválida. Contate o administrador do sistema.'),
    ('ORA-01031', 'Privilégios insuficientes para esta operação.'),
    ('database is locked', 'O banco de dados está ocupado por outro processo. Tente novamente.'),
    ('ORA-00054', 'O registro está em uso por outro usuário. Tente novamente.'),
    ('unable to open database file', 'Não foi possível abrir o banco de dados do servidor.'),
    ('file is not a database', 'Arquivo do banco de dados do servidor danificado.'),
    ('ORA-01476', 'Divisão por zero.'),
    ('ORA-01427', 'A consulta retornou mais de um registro onde apenas um era esperado.'),
    ('ORA-12154', 'Servidor de banco de dados não encontrado.'),
    ('ORA-03113', 'A conexão com o banco de dados foi perdida.');
