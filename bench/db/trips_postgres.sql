SELECT codigo_transportadora, nome_transportadora, fone, trim(current_user::text) AS "TRIM(USER)",
       id_ordem_compra_gado, data_abate, tipo_frota, placa_caminhao, nf, codigo_pecuarista,
       nome_pecuarista, descricao_prop_rural, cidade, uf, km_propriedade, km_negociado, valor_frete,
       CASE WHEN coalesce(km_negociado, 0) = 0 THEN 0 ELSE round(valor_frete::numeric / km_negociado, 2) END AS frete_km,
       quantidade_machos, quantidade_femeas, quantidade_machos + quantidade_femeas AS quantidade_total,
       CASE WHEN cabecas_negociada = 0 THEN 0 ELSE valor_frete::numeric / cabecas_negociada END AS valor_cabeca,
       CASE WHEN $1 = 0 THEN 'Todas'
            ELSE (SELECT e.codigo_empresa || ' - ' || e.razao_social FROM vorka_fis.empresa e
                   WHERE e.codigo_empresa = $1) END AS p_empresa,
       CASE WHEN $2 = 0 THEN 'Todas' ELSE nome_transportadora END AS p_entidade,
       $3::timestamp AS p_data_inicial, $4::timestamp AS p_data_final, current_user::text AS usuario,
       $5::text AS p_imprime_resumo, $6::text AS p_quebra_pagina, id_entidade AS entidade_transportadora,
       sum(valor_frete) OVER (PARTITION BY id_entidade) AS frete_transportadora, cabecas_negociada
  FROM (SELECT r.id_recebimento_gado, t.codigo_entidade AS codigo_transportadora, t.id_entidade,
               t.nome AS nome_transportadora, t.fone, o.id_ordem_compra_gado, o.data_abate,
               tf.descricao AS tipo_frota, r.placa_caminhao,
               substr((SELECT * FROM vorka_pec.pkg_ordem_compra_gado__notas_fiscais_entrada(o.id_ordem_compra_gado)), 1, 250) AS nf,
               p.codigo_entidade AS codigo_pecuarista, p.nome AS nome_pecuarista,
               pr.descricao AS descricao_prop_rural, c.descricao AS cidade, c.uf,
               (SELECT * FROM vorka_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural(pr.id_propriedade_rural, o.codigo_empresa, 'A'))
             + (SELECT * FROM vorka_pec.pkg_propriedade_rural_distanc__distancia_propriedade_rural(pr.id_propriedade_rural, o.codigo_empresa, 'T')) AS km_propriedade,
               r.km_negociado + r.km_negociado_terra AS km_negociado,
               coalesce(r.valor_frete, 0) AS valor_frete,
               coalesce((SELECT sum(i.quantidade) FROM vorka_pec.item_recebimento_gado i
                           JOIN vorka_pec.especie_gado eg ON eg.id_especie_gado = i.id_especie_gado
                          WHERE i.id_recebimento_gado = r.id_recebimento_gado AND eg.sexo = 'M'), 0)
             + coalesce((SELECT sum(i.quantidade) FROM vorka_pec.recebimento_gado rf
                           JOIN vorka_pec.item_recebimento_gado i ON i.id_recebimento_gado = rf.id_recebimento_gado
                           JOIN vorka_pec.especie_gado eg ON eg.id_especie_gado = i.id_especie_gado
                          WHERE rf.id_recebimento_gado_principal = r.id_recebimento_gado AND eg.sexo = 'M'), 0)
               AS quantidade_machos,
               coalesce((SELECT sum(i.quantidade) FROM vorka_pec.item_recebimento_gado i
                           JOIN vorka_pec.especie_gado eg ON eg.id_especie_gado = i.id_especie_gado
                          WHERE i.id_recebimento_gado = r.id_recebimento_gado AND eg.sexo = 'F'), 0)
             + coalesce((SELECT sum(i.quantidade) FROM vorka_pec.recebimento_gado rf
                           JOIN vorka_pec.item_recebimento_gado i ON i.id_recebimento_gado = rf.id_recebimento_gado
                           JOIN vorka_pec.especie_gado eg ON eg.id_especie_gado = i.id_especie_gado
                          WHERE rf.id_recebimento_gado_principal = r.id_recebimento_gado AND eg.sexo = 'F'), 0)
               AS quantidade_femeas,
               r.cabecas_negociada
          FROM vorka_pec.recebimento_gado r
          JOIN vorka_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = r.id_ordem_compra_gado
          JOIN vorka_pec.propriedade_rural pr ON pr.id_propriedade_rural = r.id_propriedade_rural
          JOIN vorka_ven.entidade p ON p.id_entidade = r.id_entidade_proprietario
          JOIN vorka_fin.cep cep ON cep.cep = pr.cep
          JOIN vorka_fin.cidade c ON c.id_cidade = cep.codigo_cidade
          JOIN vorka_fro.tipo_frota tf ON tf.codigo_tipo = r.codigo_tipo_frota
          JOIN vorka_ven.entidade t ON t.id_entidade = r.sequencial_transportadora
         WHERE ($1 = 0 OR o.codigo_empresa = $1)
           AND o.data_abate BETWEEN $3 AND $4
           AND ($2 = 0 OR t.codigo_entidade = $2)) trips
