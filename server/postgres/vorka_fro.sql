-- Schema VORKA_FRO: fleet.

-- Truck kinds with the target heads per trip for males and for females.
CREATE TABLE IF NOT EXISTS vorka_fro.tipo_frota (
    codigo_tipo      numeric NOT NULL PRIMARY KEY,
    descricao        varchar(60) NOT NULL,
    quantidade_macho numeric DEFAULT 0,
    quantidade_femea numeric DEFAULT 0
);
