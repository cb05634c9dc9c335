-- Schema VORKA_FIN: cities, postal codes and commission (entry) kinds.

CREATE TABLE IF NOT EXISTS vorka_fin.cidade (
    id_cidade   numeric NOT NULL PRIMARY KEY,
    descricao   varchar(60) NOT NULL,
    uf          varchar(2) NOT NULL,
    codigo_ibge numeric
);

CREATE TABLE IF NOT EXISTS vorka_fin.cep (
    cep           varchar(8) NOT NULL PRIMARY KEY,
    codigo_cidade numeric,
    logradouro    varchar(100),
    bairro        varchar(60)
);

-- Kinds of current-account entries; OPERACAO 'C' credit, 'D' debit.
CREATE TABLE IF NOT EXISTS vorka_fin.especie_comissao (
    sequencial_especie_comissao numeric NOT NULL PRIMARY KEY,
    nome                        varchar(80) NOT NULL,
    operacao                    varchar(1) NOT NULL
);
