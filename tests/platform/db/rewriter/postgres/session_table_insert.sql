insert into vorka.vorka_session (name, c_value, n_value) values (:n, :c, :v)
