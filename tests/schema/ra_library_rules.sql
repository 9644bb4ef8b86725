-- The hazard library's hosted rules, played as the accounts would send requests: a site
-- manager reads shared entries and their own, never another manager's, and an update sent
-- straight to the database changes no entry that is not theirs.
begin;
insert into auth.users (id, email) values
  ('00000000-0000-4000-8000-0000000000a1', 'ra-admin@veltaro.test'),
  ('00000000-0000-4000-8000-0000000000a2', 'ra-manager@veltaro.test'),
  ('00000000-0000-4000-8000-0000000000a3', 'ra-other@veltaro.test');
update public.profiles set role = 'admin', is_active = true where id = '00000000-0000-4000-8000-0000000000a1';
update public.profiles set role = 'site_manager', is_active = true
  where id in ('00000000-0000-4000-8000-0000000000a2', '00000000-0000-4000-8000-0000000000a3');
insert into public.ra_library (id, hazard, created_by) values
  ('00000000-0000-4000-8000-0000000000b1', '공용', null),
  ('00000000-0000-4000-8000-0000000000b2', '내 것', '00000000-0000-4000-8000-0000000000a2'),
  ('00000000-0000-4000-8000-0000000000b3', '남의 것', '00000000-0000-4000-8000-0000000000a3');
create temp table ra_seen (what text, n bigint);
grant insert on ra_seen to authenticated;

set local role authenticated;
set local "request.jwt.claim.sub" = '00000000-0000-4000-8000-0000000000a2';
insert into ra_seen select 'manager reads', count(*) from public.ra_library;
with changed as (update public.ra_library set hazard = '바뀜' where id = '00000000-0000-4000-8000-0000000000b1' returning 1)
  insert into ra_seen select 'manager updates shared', count(*) from changed;
with changed as (update public.ra_library set hazard = '바뀜' where id = '00000000-0000-4000-8000-0000000000b3' returning 1)
  insert into ra_seen select 'manager updates another''s', count(*) from changed;
with changed as (update public.ra_library set hazard = '바뀜' where id = '00000000-0000-4000-8000-0000000000b2' returning 1)
  insert into ra_seen select 'manager updates own', count(*) from changed;
set local "request.jwt.claim.sub" = '00000000-0000-4000-8000-0000000000a1';
with changed as (update public.ra_library set hazard = '관리자' where id = '00000000-0000-4000-8000-0000000000b1' returning 1)
  insert into ra_seen select 'administrator updates shared', count(*) from changed;
reset role;

do $$
declare
  expected constant jsonb := '{"manager reads": 2, "manager updates shared": 0, "manager updates another''s": 0,
                               "manager updates own": 1, "administrator updates shared": 1}';
  got jsonb;
begin
  select jsonb_object_agg(what, n) into got from ra_seen;
  if got is distinct from expected then
    raise exception 'ra_library rules: expected %, got %', expected, got;
  end if;
end
$$;
rollback;
