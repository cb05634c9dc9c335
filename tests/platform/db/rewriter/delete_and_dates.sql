delete vorka.vorka_session where name like '*BDE*%' and d > TO_DATE('05/03/2026', 'DD/MM/YYYY')
   and e < TO_DATE('05/03/2026 13:45:10','DD/MM/YYYY HH24:MI:SS') and f = DATE '2026-03-05' and g = to_date(:x, 'DD/MM/YYYY')
