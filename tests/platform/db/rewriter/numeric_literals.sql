SELECT * FROM T E WHERE "Código" >= '72' AND E.X = '1.5' AND a + b = '3' AND Upper("Descrição") = '7' AND s = 'M' AND "Código" < 'abc'
