SELECT DATA_ABATE + 1 D, SYSDATE - :DIAS, 'a' || B * C / D - 1 || 'z' M, SUM(V) OVER (PARTITION BY K) * 2 S,
       -X + Y % 3, (A + B) * (C - D) P
  FROM T WHERE D_INI <= :DATA_FINAL + 1
