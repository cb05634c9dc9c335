select :data_inicial P_DATA_INICIAL, :Data_Inicial + 0 x, :1, c.data
  from t c where c.data between :data_inicial and :DATA_FINAL and a / b > 5/2 and :1 = 1
