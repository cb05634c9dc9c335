SELECT DECODE(NVL(A, 0) + 1, 1, 'one', 2, 'two', 'many') N,
       DECODE(DECODE(B, 'x', 1, 2), 1, 'x') X,
       DECODE(T.C, NULL, 'none', T.C) C
  FROM T
