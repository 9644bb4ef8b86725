create extension if not exists pgcrypto with schema extensions;
-- hosted-only: begin
create policy "p" on public.sites for select using (true);
create function f() returns trigger as $$ begin return new; end $$ language plpgsql;
-- hosted-only: end
insert into storage.buckets (id, name, public) values ('photo-sheets', 'photo-sheets', true), ('x', 'x', false)
  on conflict (id) do update set public = excluded.public;
/* a comment
   over lines */ create table t (a integer, b bigint default -1, c double precision, primary key (a));
