-- hosted-only: begin
create table a (id int primary key);
