
select  /*PRG# 8290*/
c.data, 
       ec.nome,decode(ec.operacao,'C',c.valor,-c.valor) valor, 
       c.observacao, 
       ec.operacao
     
  from vorka_ven.conta_corrente_entidade c,
       vorka_fin.especie_comissao ec
 where c.tipo = 'FG'
   and c.origem = 'M'
   and c.sequencial_especie_comissao = ec.sequencial_especie_comissao
   and c.id_entidade = :entidade_transportadora
   and c.data between :data_inicial and :data_final
