select 'a || b / c' "x || user", -- USER || DECODE(1)
       /* SYSDATE || DECODE(:not_a_param) */ "USER" q
  from dual
