create table "quoted ""name""" (id text primary key);
create table x (id timestamp with time zone primary key default current_timestamp);
