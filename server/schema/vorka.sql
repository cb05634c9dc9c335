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
    ('ORA-03113', 'A conexão com o banco de dados foi perdida.'),
    -- Messages of the database engine and its driver (their raw text stays the technical information).
    ('Unknown database driver', 'Driver de banco de dados desconhecido. Verifique os parâmetros da conexão.'),
    ('Invalid database handle', 'A conexão com o banco de dados não está mais disponível.'),
    ('Database "', 'Banco de dados não encontrado.'),
    ('Session "', 'Sessão do banco de dados não encontrada.'),
    ('Cannot change the parameters of database', 'Os parâmetros da conexão não podem ser alterados com o banco de dados conectado.'),
    ('Database handle owned by a different session', 'A conexão recebida pertence a outra sessão do banco de dados.'),
    ('Parameter index', 'Parâmetro da consulta fora dos limites.'),
    ('Parameter "', 'Parâmetro da consulta não encontrado.'),
    ('Field index', 'Campo da consulta fora dos limites.'),
    ('Field "', 'Campo não encontrado na consulta.'),
    ('Cannot perform this operation on a closed dataset', 'A operação não pode ser feita com a consulta fechada.'),
    ('Operation not allowed on a unidirectional dataset', 'Operação não permitida em uma consulta unidirecional.'),
    ('is not a valid number', 'Valor numérico inválido.'),
    ('is not a valid date and time', 'Data ou hora inválida.'),
    ('returns no columns', 'O comando não retorna registros.'),
    ('Statement too complex', 'Comando SQL complexo demais para ser executado.'),
    ('Cannot restrict the connection', 'Não foi possível proteger a conexão com o banco de dados.'),
    ('ORA-00900', 'Comando SQL inválido.'),
    ('ORA-00932', 'Tipos de dados incompatíveis.'),
    ('ORA-00933', 'Comando SQL encerrado de forma incorreta.'),
    ('ORA-00936', 'Expressão ausente no comando SQL.'),
    ('ORA-00975', 'Não é permitido somar duas datas.'),
    ('ORA-00987', 'Nome inválido no comando SQL.'),
    ('ORA-00988', 'Senha ausente ou inválida.'),
    ('ORA-01008', 'Nem todos os parâmetros do comando receberam valor.'),
    ('ORA-01425', 'O caractere de escape deve ser um único caractere.'),
    ('ORA-01426', 'Estouro numérico: o valor excede os limites permitidos.'),
    ('ORA-01722', 'Número inválido.'),
    ('ORA-01740', 'Aspas duplas não fechadas em um nome do comando SQL.'),
    ('ORA-01742', 'Comentário não fechado no comando SQL.'),
    ('ORA-01756', 'Texto entre aspas não fechado no comando SQL.'),
    ('ORA-01841', 'Ano inválido: deve estar entre -4713 e +9999 e ser diferente de 0.'),
    ('ORA-01861', 'A data informada não corresponde ao formato esperado.'),
    ('ORA-01919', 'Papel de acesso inexistente.'),
    ('ORA-01924', 'Papel de acesso não concedido ou inexistente.'),
    ('ORA-06502', 'Erro numérico ou de valor.'),
    ('ORA-12162', 'Servidor de banco de dados não informado.'),
    ('PLS-00103', 'Bloco de comandos mal formado: era esperado BEGIN ... END;.'),
    ('PLS-00201', 'Procedimento ou função inexistente no servidor.'),
    ('PLS-00306', 'Número ou tipo de argumentos incorreto na chamada ao servidor.'),
    -- The SQLite engine's own messages.
    ('no such table', 'Tabela ou visão inexistente no servidor.'),
    ('no such column', 'Coluna inexistente no servidor.'),
    ('no such function', 'Função inexistente no servidor.'),
    ('syntax error', 'Erro de sintaxe no comando SQL.'),
    ('CHECK constraint failed', 'Um valor informado não é permitido.'),
    ('attempt to write a readonly database', 'O banco de dados do servidor está disponível somente para leitura.'),
    ('database or disk is full', 'O disco do servidor está cheio.'),
    ('disk I/O error', 'Erro de leitura ou gravação no disco do servidor.'),
    ('database disk image is malformed', 'Arquivo do banco de dados do servidor danificado.'),
    ('out of memory', 'Memória insuficiente para concluir a operação.'),
    ('std::bad_alloc', 'Memória insuficiente para concluir a operação.'),
    -- Messages of the report engine.
    ('Cannot write the PDF file', 'Não foi possível gravar o arquivo PDF. Verifique se a pasta existe, se há permissão de gravação e se o arquivo não está aberto em outro programa.'),
    ('Cannot write the spreadsheet', 'Não foi possível gravar a planilha. Verifique se a pasta existe, se há permissão de gravação e se o arquivo não está aberto em outro programa.'),
    ('Invalid worksheet name', 'Nome de planilha inválido.'),
    ('Cannot write the archive', 'Não foi possível gravar o arquivo do relatório. Verifique se a pasta existe e se há permissão de gravação.'),
    ('Cannot open the archive', 'Não foi possível abrir o arquivo do relatório.'),
    ('is not a report archive', 'O arquivo escolhido não é um relatório arquivado.'),
    ('report''s page file', 'Não foi possível usar o arquivo temporário das páginas do relatório. Verifique o espaço livre em disco.'),
    ('Corrupt report data', 'Os dados do relatório estão danificados.'),
    ('The output device "', 'O dispositivo de saída escolhido não grava arquivos.'),
    ('Unknown output device', 'Dispositivo de saída do relatório desconhecido.'),
    ('This report does not allow archiving', 'Este relatório não pode ser arquivado.'),
    ('leave no room for its body', 'O cabeçalho e o rodapé da página não deixam espaço para o corpo do relatório.'),
    ('The viewer has no report to generate', 'Não há relatório para visualizar.'),
    ('Cannot start printing on', 'Não foi possível iniciar a impressão. Verifique a impressora.'),
    ('has no TrueType or CFF outlines', 'A fonte do relatório não pode ser incorporada ao arquivo PDF.'),
    ('cannot be embedded', 'A fonte do relatório não pode ser incorporada ao arquivo PDF.'),
    ('A text refers to font', 'O relatório usa uma fonte que não está definida.'),
    ('zlib could not compress a PDF stream', 'Não foi possível compactar o conteúdo do arquivo PDF.');
