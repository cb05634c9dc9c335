SELECT 'it''s' "Nome" , :P_1 , 1.5e3 -- note
/* open