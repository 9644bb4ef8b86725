create table a (id uuid primary key, n integer);
create index if not exists a_n_idx on public.a (n);
drop index if exists public.a_n_idx;
drop index a_other;
