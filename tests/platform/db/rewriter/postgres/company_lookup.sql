
SELECT /*PRG# 8290*/
 * FROM(
SELECT CODIGO_EMPRESA "Código",
        CODIGO_EMPRESA|| ' - ' ||  RAZAO_SOCIAL "Descrição"
  FROM VORKA_FIS.EMPRESA
 UNION ALL
SELECT 0 "Código",
       '< Todas >' "Descrição"
  FROM DUAL
) ORDER BY "Código"
