-- ==== embedded/vorka.sql
-- Schema VORKA, generated from server/schema/vorka.tsv by generate_schema.py; do not edit.
PRAGMA VORKA.secure_delete = ON;
DROP TABLE IF EXISTS VORKA.VORKA_SESSION;
PRAGMA VORKA.secure_delete = OFF;
CREATE TABLE IF NOT EXISTS VORKA.MENSAGEM_ERRO (
    CHAVE VARCHAR2(200) NOT NULL PRIMARY KEY,
    MENSAGEM VARCHAR2(4000) NOT NULL
);
CREATE TABLE IF NOT EXISTS VORKA.USUARIO_BANCO (
    LOGIN VARCHAR2(30) NOT NULL PRIMARY KEY,
    HASH_SENHA VARCHAR2(255) NOT NULL,
    ATIVO VARCHAR2(1) DEFAULT 'S' NOT NULL
);
CREATE TABLE IF NOT EXISTS VORKA.PAPEL_BANCO (
    PAPEL VARCHAR2(30) NOT NULL PRIMARY KEY,
    HASH_SENHA VARCHAR2(255) NOT NULL
);
CREATE TABLE IF NOT EXISTS VORKA.PARAMETRO_SERVIDOR (
    NOME VARCHAR2(60) NOT NULL PRIMARY KEY,
    VALOR NUMBER NOT NULL
);
INSERT INTO VORKA.MENSAGEM_ERRO (CHAVE, MENSAGEM) VALUES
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
    ('zlib could not compress a PDF stream', 'Não foi possível compactar o conteúdo do arquivo PDF.'),
    ('ORA-00942', 'Tabela ou visão inexistente no servidor.'),
    ('ORA-00904', 'Coluna inexistente no servidor.'),
    ('ORA-12541', 'O servidor de banco de dados não está respondendo. Verifique se ele está no ar e acessível pela rede.'),
    ('ORA-01013', 'A operação foi cancelada: o comando excedeu o tempo limite ou foi interrompido.')
ON CONFLICT (CHAVE) DO UPDATE SET MENSAGEM = excluded.MENSAGEM;
-- ==== embedded/vorka_fis.sql
-- Schema VORKA_FIS, generated from server/schema/vorka_fis.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS VORKA_FIS.EMPRESA (
    CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL VARCHAR2(100) NOT NULL,
    NOME_FANTASIA VARCHAR2(60),
    CNPJ VARCHAR2(14),
    ID_CIDADE NUMBER,
    LOGOTIPO BLOB
);
CREATE TABLE IF NOT EXISTS VORKA_FIS.NOTA_FISCAL (
    ID_NOTA_FISCAL INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    CODIGO_EMPRESA NUMBER,
    NUMERO_NOTA NUMBER NOT NULL,
    SERIE VARCHAR2(3) DEFAULT '1',
    TIPO_NOTA VARCHAR2(1) DEFAULT 'E' NOT NULL,
    SITUACAO VARCHAR2(1) DEFAULT 'N' NOT NULL,
    DATA_EMISSAO DATE,
    ID_ENTIDADE NUMBER,
    ID_ORDEM_COMPRA_GADO NUMBER,
    VALOR_TOTAL NUMBER
);
DROP INDEX IF EXISTS VORKA_FIS.IX_NOTA_FISCAL_ORDEM;
CREATE INDEX IF NOT EXISTS VORKA_FIS.IX_NOTA_FISCAL_ORDEM_NOTAS
    ON NOTA_FISCAL (ID_ORDEM_COMPRA_GADO, TIPO_NOTA, NUMERO_NOTA, SITUACAO);
CREATE TABLE IF NOT EXISTS VORKA_FIS.LOG_CONTABILIZACAO (
    ID_LOG_CONTABILIZACAO INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    USUARIO VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA NUMBER,
    DATA DATE,
    CHAVE NUMBER,
    ESPECIE VARCHAR2(40),
    DOCUMENTO VARCHAR2(40),
    DESCRICAO_ERRO VARCHAR2(4000),
    DATA_REGISTRO DATE
);
CREATE INDEX IF NOT EXISTS VORKA_FIS.IX_LOG_CONTABILIZACAO_USUARIO
    ON LOG_CONTABILIZACAO (USUARIO);
CREATE TABLE IF NOT EXISTS VORKA_FIS.INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA NUMBER,
    DATA DATE,
    CHAVE NUMBER,
    ESPECIE VARCHAR2(40),
    DOCUMENTO VARCHAR2(40),
    DESCRICAO_ERRO VARCHAR2(4000),
    USUARIO VARCHAR2(30)
);
CREATE INDEX IF NOT EXISTS VORKA_FIS.IX_INCONSISTENCIA_CONTABILIZACAO_USUARIO
    ON INCONSISTENCIA_CONTABILIZACAO (USUARIO);
-- ==== embedded/vorka_ven.sql
-- Schema VORKA_VEN, generated from server/schema/vorka_ven.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS VORKA_VEN.ENTIDADE (
    ID_ENTIDADE NUMBER NOT NULL PRIMARY KEY,
    CODIGO_ENTIDADE NUMBER NOT NULL,
    NOME VARCHAR2(80) NOT NULL,
    FONE VARCHAR2(20),
    CPF_CNPJ VARCHAR2(14),
    CEP VARCHAR2(8),
    ID_CIDADE NUMBER
) WITHOUT ROWID;
CREATE UNIQUE INDEX IF NOT EXISTS VORKA_VEN.UK_ENTIDADE_CODIGO
    ON ENTIDADE (CODIGO_ENTIDADE);
CREATE TABLE IF NOT EXISTS VORKA_VEN.TIPO_ENTIDADE (
    ID_TIPO_ENTIDADE NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR2(40) NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS VORKA_VEN.RELACIONAMENTO_ENTIDADE (
    ID_ENTIDADE NUMBER NOT NULL,
    ID_TIPO_ENTIDADE NUMBER NOT NULL,
    DATA_CADASTRO DATE,
    PRIMARY KEY (ID_ENTIDADE, ID_TIPO_ENTIDADE)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS VORKA_VEN.IX_RELACIONAMENTO_TIPO
    ON RELACIONAMENTO_ENTIDADE (ID_TIPO_ENTIDADE, ID_ENTIDADE);
CREATE TABLE IF NOT EXISTS VORKA_VEN.CONTA_CORRENTE_ENTIDADE (
    ID_CONTA_CORRENTE INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    ID_ENTIDADE NUMBER NOT NULL,
    CODIGO_EMPRESA NUMBER,
    DATA DATE NOT NULL,
    TIPO VARCHAR2(2) NOT NULL,
    ORIGEM VARCHAR2(1) NOT NULL,
    SEQUENCIAL_ESPECIE_COMISSAO NUMBER,
    VALOR NUMBER NOT NULL,
    OBSERVACAO CLOB
);
CREATE INDEX IF NOT EXISTS VORKA_VEN.IX_CONTA_CORRENTE_ENTIDADE_DATA
    ON CONTA_CORRENTE_ENTIDADE (ID_ENTIDADE, DATA);
INSERT INTO VORKA_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, DESCRICAO) VALUES
    (1, 'Cliente'),
    (2, 'Fornecedor'),
    (3, 'Pecuarista'),
    (4, 'Funcionário'),
    (5, 'Representante'),
    (6, 'Corretor'),
    (7, 'Transportadora')
ON CONFLICT (ID_TIPO_ENTIDADE) DO NOTHING;
-- ==== embedded/vorka_pec.sql
-- Schema VORKA_PEC, generated from server/schema/vorka_pec.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS VORKA_PEC.ESPECIE_GADO (
    ID_ESPECIE_GADO NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR2(40) NOT NULL,
    SEXO VARCHAR2(1) NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS VORKA_PEC.ORDEM_COMPRA_GADO (
    ID_ORDEM_COMPRA_GADO NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA NUMBER NOT NULL,
    ID_ENTIDADE NUMBER,
    DATA_COMPRA DATE,
    DATA_ABATE DATE NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS VORKA_PEC.IX_ORDEM_COMPRA_GADO_ABATE
    ON ORDEM_COMPRA_GADO (DATA_ABATE, CODIGO_EMPRESA);
CREATE TABLE IF NOT EXISTS VORKA_PEC.PROPRIEDADE_RURAL (
    ID_PROPRIEDADE_RURAL NUMBER NOT NULL PRIMARY KEY,
    ID_ENTIDADE NUMBER,
    DESCRICAO VARCHAR2(80) NOT NULL,
    CEP VARCHAR2(8),
    INSCRICAO_ESTADUAL VARCHAR2(20)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS VORKA_PEC.PROPRIEDADE_RURAL_DISTANCIA (
    ID_PROPRIEDADE_RURAL NUMBER NOT NULL,
    CODIGO_EMPRESA NUMBER NOT NULL,
    TIPO_DISTANCIA VARCHAR2(1) NOT NULL,
    KM NUMBER NOT NULL,
    PRIMARY KEY (ID_PROPRIEDADE_RURAL, CODIGO_EMPRESA, TIPO_DISTANCIA)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS VORKA_PEC.RECEBIMENTO_GADO (
    ID_RECEBIMENTO_GADO NUMBER NOT NULL PRIMARY KEY,
    ID_ORDEM_COMPRA_GADO NUMBER,
    ID_PROPRIEDADE_RURAL NUMBER,
    ID_ENTIDADE_PROPRIETARIO NUMBER,
    SEQUENCIAL_TRANSPORTADORA NUMBER,
    CODIGO_TIPO_FROTA NUMBER,
    PLACA_CAMINHAO VARCHAR2(8),
    KM_NEGOCIADO NUMBER DEFAULT 0,
    KM_NEGOCIADO_TERRA NUMBER DEFAULT 0,
    VALOR_FRETE NUMBER,
    CABECAS_NEGOCIADA NUMBER,
    ID_RECEBIMENTO_GADO_PRINCIPAL NUMBER,
    DATA_RECEBIMENTO DATE
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS VORKA_PEC.IX_RECEBIMENTO_GADO_ORDEM
    ON RECEBIMENTO_GADO (ID_ORDEM_COMPRA_GADO);
DROP INDEX IF EXISTS VORKA_PEC.IX_RECEBIMENTO_GADO_PRINCIPAL;
CREATE INDEX IF NOT EXISTS VORKA_PEC.IX_RECEBIMENTO_GADO_PRINCIPAL_CHAVE
    ON RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO_PRINCIPAL);
CREATE INDEX IF NOT EXISTS VORKA_PEC.IX_RECEBIMENTO_GADO_TIPO_FROTA
    ON RECEBIMENTO_GADO (CODIGO_TIPO_FROTA);
CREATE INDEX IF NOT EXISTS VORKA_PEC.IX_RECEBIMENTO_GADO_TRANSPORTADORA
    ON RECEBIMENTO_GADO (SEQUENCIAL_TRANSPORTADORA);
CREATE TABLE IF NOT EXISTS VORKA_PEC.ITEM_RECEBIMENTO_GADO (
    ID_ITEM_RECEBIMENTO_GADO INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
    ID_RECEBIMENTO_GADO NUMBER NOT NULL,
    ID_ESPECIE_GADO NUMBER NOT NULL,
    QUANTIDADE NUMBER NOT NULL,
    PESO_MEDIO NUMBER
);
CREATE INDEX IF NOT EXISTS VORKA_PEC.IX_ITEM_RECEBIMENTO_GADO_RECEBIMENTO
    ON ITEM_RECEBIMENTO_GADO (ID_RECEBIMENTO_GADO, ID_ESPECIE_GADO, QUANTIDADE);
-- ==== embedded/vorka_fin.sql
-- Schema VORKA_FIN, generated from server/schema/vorka_fin.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS VORKA_FIN.CIDADE (
    ID_CIDADE NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR2(60) NOT NULL,
    UF VARCHAR2(2) NOT NULL,
    CODIGO_IBGE NUMBER
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS VORKA_FIN.CEP (
    CEP VARCHAR2(8) NOT NULL PRIMARY KEY,
    CODIGO_CIDADE NUMBER,
    LOGRADOURO VARCHAR2(100),
    BAIRRO VARCHAR2(60)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS VORKA_FIN.ESPECIE_COMISSAO (
    SEQUENCIAL_ESPECIE_COMISSAO NUMBER NOT NULL PRIMARY KEY,
    NOME VARCHAR2(80) NOT NULL,
    OPERACAO VARCHAR2(1) NOT NULL
) WITHOUT ROWID;
-- ==== embedded/vorka_fro.sql
-- Schema VORKA_FRO, generated from server/schema/vorka_fro.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS VORKA_FRO.TIPO_FROTA (
    CODIGO_TIPO NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR2(60) NOT NULL,
    QUANTIDADE_MACHO NUMBER DEFAULT 0,
    QUANTIDADE_FEMEA NUMBER DEFAULT 0
) WITHOUT ROWID;
-- ==== postgres/vorka.sql
-- Schema VORKA, generated from server/schema/vorka.tsv by generate_schema.py; do not edit.
DROP TABLE IF EXISTS vorka.vorka_session;
CREATE TABLE IF NOT EXISTS vorka.mensagem_erro (
    chave varchar(200) NOT NULL PRIMARY KEY,
    mensagem varchar(4000) NOT NULL
);
CREATE TABLE IF NOT EXISTS vorka.usuario_banco (
    login varchar(30) NOT NULL PRIMARY KEY,
    hash_senha varchar(255) NOT NULL,
    ativo varchar(1) DEFAULT 'S' NOT NULL
);
CREATE TABLE IF NOT EXISTS vorka.papel_banco (
    papel varchar(30) NOT NULL PRIMARY KEY,
    hash_senha varchar(255) NOT NULL
);
CREATE TABLE IF NOT EXISTS vorka.parametro_servidor (
    nome varchar(60) NOT NULL PRIMARY KEY,
    valor numeric NOT NULL
);
INSERT INTO vorka.mensagem_erro (chave, mensagem) VALUES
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
    ('zlib could not compress a PDF stream', 'Não foi possível compactar o conteúdo do arquivo PDF.'),
    ('ORA-00942', 'Tabela ou visão inexistente no servidor.'),
    ('ORA-00904', 'Coluna inexistente no servidor.'),
    ('ORA-12541', 'O servidor de banco de dados não está respondendo. Verifique se ele está no ar e acessível pela rede.'),
    ('ORA-01013', 'A operação foi cancelada: o comando excedeu o tempo limite ou foi interrompido.')
ON CONFLICT (chave) DO UPDATE SET mensagem = excluded.mensagem;
-- ==== postgres/vorka_fis.sql
-- Schema VORKA_FIS, generated from server/schema/vorka_fis.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS vorka_fis.empresa (
    codigo_empresa numeric NOT NULL PRIMARY KEY,
    razao_social varchar(100) NOT NULL,
    nome_fantasia varchar(60),
    cnpj varchar(14),
    id_cidade numeric,
    logotipo bytea
);
CREATE TABLE IF NOT EXISTS vorka_fis.nota_fiscal (
    id_nota_fiscal bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    codigo_empresa numeric,
    numero_nota numeric NOT NULL,
    serie varchar(3) DEFAULT '1',
    tipo_nota varchar(1) DEFAULT 'E' NOT NULL,
    situacao varchar(1) DEFAULT 'N' NOT NULL,
    data_emissao timestamp(0) without time zone,
    id_entidade numeric,
    id_ordem_compra_gado numeric,
    valor_total numeric
);
DROP INDEX IF EXISTS vorka_fis.ix_nota_fiscal_ordem;
CREATE INDEX IF NOT EXISTS ix_nota_fiscal_ordem_notas
    ON vorka_fis.nota_fiscal (id_ordem_compra_gado, tipo_nota, numero_nota) INCLUDE (situacao);
CREATE TABLE IF NOT EXISTS vorka_fis.log_contabilizacao (
    id_log_contabilizacao bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    usuario varchar(30) NOT NULL,
    codigo_empresa numeric,
    data timestamp(0) without time zone,
    chave numeric,
    especie varchar(40),
    documento varchar(40),
    descricao_erro varchar(4000),
    data_registro timestamp(0) without time zone
);
CREATE INDEX IF NOT EXISTS ix_log_contabilizacao_usuario
    ON vorka_fis.log_contabilizacao (usuario);
CREATE TABLE IF NOT EXISTS vorka_fis.inconsistencia_contabilizacao (
    codigo_empresa numeric,
    data timestamp(0) without time zone,
    chave numeric,
    especie varchar(40),
    documento varchar(40),
    descricao_erro varchar(4000),
    usuario varchar(30)
);
CREATE INDEX IF NOT EXISTS ix_inconsistencia_contabilizacao_usuario
    ON vorka_fis.inconsistencia_contabilizacao (usuario);
-- ==== postgres/vorka_ven.sql
-- Schema VORKA_VEN, generated from server/schema/vorka_ven.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS vorka_ven.entidade (
    id_entidade numeric NOT NULL PRIMARY KEY,
    codigo_entidade numeric NOT NULL,
    nome varchar(80) NOT NULL,
    fone varchar(20),
    cpf_cnpj varchar(14),
    cep varchar(8),
    id_cidade numeric
);
CREATE UNIQUE INDEX IF NOT EXISTS uk_entidade_codigo
    ON vorka_ven.entidade (codigo_entidade);
CREATE TABLE IF NOT EXISTS vorka_ven.tipo_entidade (
    id_tipo_entidade numeric NOT NULL PRIMARY KEY,
    descricao varchar(40) NOT NULL
);
CREATE TABLE IF NOT EXISTS vorka_ven.relacionamento_entidade (
    id_entidade numeric NOT NULL,
    id_tipo_entidade numeric NOT NULL,
    data_cadastro timestamp(0) without time zone,
    PRIMARY KEY (id_entidade, id_tipo_entidade)
);
CREATE INDEX IF NOT EXISTS ix_relacionamento_tipo
    ON vorka_ven.relacionamento_entidade (id_tipo_entidade, id_entidade);
CREATE TABLE IF NOT EXISTS vorka_ven.conta_corrente_entidade (
    id_conta_corrente bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_entidade numeric NOT NULL,
    codigo_empresa numeric,
    data timestamp(0) without time zone NOT NULL,
    tipo varchar(2) NOT NULL,
    origem varchar(1) NOT NULL,
    sequencial_especie_comissao numeric,
    valor numeric NOT NULL,
    observacao text
);
CREATE INDEX IF NOT EXISTS ix_conta_corrente_entidade_data
    ON vorka_ven.conta_corrente_entidade (id_entidade, data);
INSERT INTO vorka_ven.tipo_entidade (id_tipo_entidade, descricao) VALUES
    (1, 'Cliente'),
    (2, 'Fornecedor'),
    (3, 'Pecuarista'),
    (4, 'Funcionário'),
    (5, 'Representante'),
    (6, 'Corretor'),
    (7, 'Transportadora')
ON CONFLICT (id_tipo_entidade) DO NOTHING;
-- ==== postgres/vorka_pec.sql
-- Schema VORKA_PEC, generated from server/schema/vorka_pec.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS vorka_pec.especie_gado (
    id_especie_gado numeric NOT NULL PRIMARY KEY,
    descricao varchar(40) NOT NULL,
    sexo varchar(1) NOT NULL
);
CREATE TABLE IF NOT EXISTS vorka_pec.ordem_compra_gado (
    id_ordem_compra_gado numeric NOT NULL PRIMARY KEY,
    codigo_empresa numeric NOT NULL,
    id_entidade numeric,
    data_compra timestamp(0) without time zone,
    data_abate timestamp(0) without time zone NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_ordem_compra_gado_abate
    ON vorka_pec.ordem_compra_gado (data_abate, codigo_empresa);
CREATE TABLE IF NOT EXISTS vorka_pec.propriedade_rural (
    id_propriedade_rural numeric NOT NULL PRIMARY KEY,
    id_entidade numeric,
    descricao varchar(80) NOT NULL,
    cep varchar(8),
    inscricao_estadual varchar(20)
);
CREATE TABLE IF NOT EXISTS vorka_pec.propriedade_rural_distancia (
    id_propriedade_rural numeric NOT NULL,
    codigo_empresa numeric NOT NULL,
    tipo_distancia varchar(1) NOT NULL,
    km numeric NOT NULL,
    PRIMARY KEY (id_propriedade_rural, codigo_empresa, tipo_distancia)
);
CREATE TABLE IF NOT EXISTS vorka_pec.recebimento_gado (
    id_recebimento_gado numeric NOT NULL PRIMARY KEY,
    id_ordem_compra_gado numeric,
    id_propriedade_rural numeric,
    id_entidade_proprietario numeric,
    sequencial_transportadora numeric,
    codigo_tipo_frota numeric,
    placa_caminhao varchar(8),
    km_negociado numeric DEFAULT 0,
    km_negociado_terra numeric DEFAULT 0,
    valor_frete numeric,
    cabecas_negociada numeric,
    id_recebimento_gado_principal numeric,
    data_recebimento timestamp(0) without time zone
);
CREATE INDEX IF NOT EXISTS ix_recebimento_gado_ordem
    ON vorka_pec.recebimento_gado (id_ordem_compra_gado);
DROP INDEX IF EXISTS vorka_pec.ix_recebimento_gado_principal;
CREATE INDEX IF NOT EXISTS ix_recebimento_gado_principal_chave
    ON vorka_pec.recebimento_gado (id_recebimento_gado_principal) INCLUDE (id_recebimento_gado);
CREATE INDEX IF NOT EXISTS ix_recebimento_gado_tipo_frota
    ON vorka_pec.recebimento_gado (codigo_tipo_frota);
CREATE INDEX IF NOT EXISTS ix_recebimento_gado_transportadora
    ON vorka_pec.recebimento_gado (sequencial_transportadora);
CREATE TABLE IF NOT EXISTS vorka_pec.item_recebimento_gado (
    id_item_recebimento_gado bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    id_recebimento_gado numeric NOT NULL,
    id_especie_gado numeric NOT NULL,
    quantidade numeric NOT NULL,
    peso_medio numeric
);
CREATE INDEX IF NOT EXISTS ix_item_recebimento_gado_recebimento
    ON vorka_pec.item_recebimento_gado (id_recebimento_gado, id_especie_gado, quantidade);
-- ==== postgres/vorka_fin.sql
-- Schema VORKA_FIN, generated from server/schema/vorka_fin.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS vorka_fin.cidade (
    id_cidade numeric NOT NULL PRIMARY KEY,
    descricao varchar(60) NOT NULL,
    uf varchar(2) NOT NULL,
    codigo_ibge numeric
);
CREATE TABLE IF NOT EXISTS vorka_fin.cep (
    cep varchar(8) NOT NULL PRIMARY KEY,
    codigo_cidade numeric,
    logradouro varchar(100),
    bairro varchar(60)
);
CREATE TABLE IF NOT EXISTS vorka_fin.especie_comissao (
    sequencial_especie_comissao numeric NOT NULL PRIMARY KEY,
    nome varchar(80) NOT NULL,
    operacao varchar(1) NOT NULL
);
-- ==== postgres/vorka_fro.sql
-- Schema VORKA_FRO, generated from server/schema/vorka_fro.tsv by generate_schema.py; do not edit.
CREATE TABLE IF NOT EXISTS vorka_fro.tipo_frota (
    codigo_tipo numeric NOT NULL PRIMARY KEY,
    descricao varchar(60) NOT NULL,
    quantidade_macho numeric DEFAULT 0,
    quantidade_femea numeric DEFAULT 0
);
