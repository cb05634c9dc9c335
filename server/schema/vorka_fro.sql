-- Schema VORKA_FRO: fleet.
-- Tables read by key in joins are clustered on that key (WITHOUT ROWID): one search per lookup.

-- Truck kinds with the target heads per trip for males and for females.
CREATE TABLE IF NOT EXISTS VORKA_FRO.TIPO_FROTA (
    CODIGO_TIPO      NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO        VARCHAR2(60) NOT NULL,
    QUANTIDADE_MACHO NUMBER DEFAULT 0,
    QUANTIDADE_FEMEA NUMBER DEFAULT 0
) WITHOUT ROWID;
