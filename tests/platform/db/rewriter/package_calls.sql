select vorka.pkg_erro.mensagem_erro(:1) mensagem,
       VORKA.PKG_VORKA.Get_Empresa EMPRESA,
       vorka.pkg_vorka.get_empresa,
       SUBSTR(VORKA_PEC.PKG_ORDEM_COMPRA_GADO.NOTAS_FISCAIS_ENTRADA(O.ID_ORDEM_COMPRA_GADO),1,250) NF
  from dual, vorka_pec.ordem_compra_gado o
