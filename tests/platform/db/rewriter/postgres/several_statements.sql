insert into app.movimento (id) values (:a); insert into app.movimento (id) values (:b)
