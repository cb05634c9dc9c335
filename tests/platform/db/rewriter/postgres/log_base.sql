SELECT LOG(10, X), LOG(1.0, X), LOG(B, X), LOG('2', 8), LOG(T.B + 1, LOG(2, X)), S.LOG(1, 2) FROM T
