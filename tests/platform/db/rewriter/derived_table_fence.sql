-- Fenced: the sole FROM item, no WHERE after it, a subquery and a routine in its select list;
-- the first on PostgreSQL only, since SQLite leaves a derived table whole below a window.
SELECT A, A + 1 B, SUM(A) OVER (PARTITION BY C) S
  FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, R.C FROM R);
SELECT C, SUM(A) FROM (SELECT VORKA_PEC.PKG_P.F(R.K) A, R.C FROM R ORDER BY R.C) D GROUP BY C;
SELECT C, MAX(A) FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, R.C FROM R) GROUP BY C;
-- Left as written: an outer condition could go down into it, it is one of several items, its
-- select list is plain, it is a set operation or has its own LIMIT.
SELECT A FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A FROM R) WHERE A > 1;
SELECT A FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, R.K FROM R) D, T WHERE D.K = T.K;
SELECT A FROM (SELECT R.A + 1 A, UPPER(R.B) B FROM R);
SELECT A FROM (SELECT (SELECT 1 FROM DUAL) A FROM R UNION ALL SELECT 2 FROM DUAL);
SELECT A FROM (SELECT (SELECT MAX(X) FROM T) A FROM R WHERE ROWNUM <= 5);
-- SQLite: of a fenced derived table, a column that runs something and that nothing names is
-- NULL; one named outside it, a parameter, a plain column, SELECT * and DISTINCT keep theirs.
SELECT C, SUM(A) FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, (SELECT MIN(X) FROM T WHERE T.K = R.K) B, VORKA_PEC.PKG_P.F(R.K) F1, VORKA_PEC.PKG_P.F(:P) F2, R.D, R.C FROM R) GROUP BY C;
SELECT C, MAX(B) FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, (SELECT MIN(X) FROM T WHERE T.K = R.K) B, R.C FROM R) GROUP BY C;
SELECT * FROM (SELECT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, R.C FROM R) ORDER BY C;
SELECT C, COUNT(*) FROM (SELECT DISTINCT (SELECT MAX(X) FROM T WHERE T.K = R.K) A, R.C FROM R) GROUP BY C
