-- References stay in their site and text is bounded, played as the accounts would send their
-- writes: site A's manager (and the administrator) cannot point a row of A at a row of site B,
-- a worker's photo caption and storage path are bounded, and site B deleting its folder
-- leaves site A's file as it was. Each case raises unless it ends as the comment says.
begin;
insert into public.sites (id, name) values
  ('7a000000-0000-4000-8000-00000000000a', '링크 현장A'), ('7b000000-0000-4000-8000-00000000000b', '링크 현장B');
insert into auth.users (id, email) values
  ('7a000000-0000-4000-8000-0000000000a1', 'link-admin@veltaro.test'),
  ('7a000000-0000-4000-8000-0000000000a2', 'link-manager-a@veltaro.test'),
  ('7b000000-0000-4000-8000-0000000000b2', 'link-manager-b@veltaro.test'),
  ('7a000000-0000-4000-8000-0000000000a3', 'link-worker-a@veltaro.test');
update public.profiles set role = 'admin' where id = '7a000000-0000-4000-8000-0000000000a1';
update public.profiles set role = 'site_manager', site_id = '7a000000-0000-4000-8000-00000000000a'
  where id = '7a000000-0000-4000-8000-0000000000a2';
update public.profiles set role = 'site_manager', site_id = '7b000000-0000-4000-8000-00000000000b'
  where id = '7b000000-0000-4000-8000-0000000000b2';
update public.profiles set role = 'worker', site_id = '7a000000-0000-4000-8000-00000000000a'
  where id = '7a000000-0000-4000-8000-0000000000a3';
-- Each site: a folder, a work type, a regular and an ad-hoc assessment with a line, a TBM log;
-- site A also a heat-index day and a second folder of B that nothing of A names.
insert into public.doc_folders (id, site_id, doc_type, name) values
  ('7a000000-0000-4000-8000-0000000000f1', '7a000000-0000-4000-8000-00000000000a', '기타', 'A'),
  ('7b000000-0000-4000-8000-0000000000f1', '7b000000-0000-4000-8000-00000000000b', '기타', 'B'),
  ('7b000000-0000-4000-8000-0000000000f2', '7b000000-0000-4000-8000-00000000000b', '기타', 'B2');
insert into public.ra_work_types (id, site_id, name) values
  ('7a000000-0000-4000-8000-0000000000c1', '7a000000-0000-4000-8000-00000000000a', 'A공종'),
  ('7b000000-0000-4000-8000-0000000000c1', '7b000000-0000-4000-8000-00000000000b', 'B공종');
insert into public.ra_regular (id, site_id) values
  ('7a000000-0000-4000-8000-0000000000d1', '7a000000-0000-4000-8000-00000000000a');
insert into public.ra_susi (id, site_id) values
  ('7a000000-0000-4000-8000-0000000000d2', '7a000000-0000-4000-8000-00000000000a'),
  ('7b000000-0000-4000-8000-0000000000d2', '7b000000-0000-4000-8000-00000000000b');
insert into public.ra_susi_items (id, susi_id, hazard) values
  ('7a000000-0000-4000-8000-0000000000d3', '7a000000-0000-4000-8000-0000000000d2', 'A'),
  ('7b000000-0000-4000-8000-0000000000d3', '7b000000-0000-4000-8000-0000000000d2', 'B');
insert into public.tbm_logs (id, site_id) values
  ('7a000000-0000-4000-8000-0000000000e1', '7a000000-0000-4000-8000-00000000000a'),
  ('7b000000-0000-4000-8000-0000000000e1', '7b000000-0000-4000-8000-00000000000b');
insert into public.heat_index_logs (id, site_id, log_date) values
  ('7a000000-0000-4000-8000-0000000000e2', '7a000000-0000-4000-8000-00000000000a', '2025-07-01');
-- Site A's file stored in B's folder before links were checked.
set local session_replication_role = replica;
insert into public.doc_files (id, site_id, doc_type, name, folder_id) values
  ('7a000000-0000-4000-8000-0000000000b1', '7a000000-0000-4000-8000-00000000000a', '기타', '옛 파일',
   '7b000000-0000-4000-8000-0000000000f1');
set local session_replication_role = default;

set local role authenticated;
set local "request.jwt.claim.sub" = '7a000000-0000-4000-8000-0000000000a2';
-- Site A's manager: every reference into site B refused.
do $$ begin
  insert into public.doc_files (site_id, doc_type, name, folder_id) values
    ('7a000000-0000-4000-8000-00000000000a', '기타', 'x', '7b000000-0000-4000-8000-0000000000f1');
  raise exception 'site A''s manager filed a file into site B''s folder';
exception when foreign_key_violation then null; end $$;
do $$ begin
  insert into public.doc_folders (site_id, doc_type, name, parent_id) values
    ('7a000000-0000-4000-8000-00000000000a', '기타', 'x', '7b000000-0000-4000-8000-0000000000f1');
  raise exception 'site A''s manager made a folder under site B''s folder';
exception when foreign_key_violation then null; end $$;
do $$ begin
  insert into public.ra_regular_items (regular_id, work_type_id) values
    ('7a000000-0000-4000-8000-0000000000d1', '7b000000-0000-4000-8000-0000000000c1');
  raise exception 'site A''s regular assessment line took site B''s work type';
exception when foreign_key_violation then null; end $$;
do $$ begin
  insert into public.ra_susi_items (susi_id, work_type_id) values
    ('7a000000-0000-4000-8000-0000000000d2', '7b000000-0000-4000-8000-0000000000c1');
  raise exception 'site A''s ad-hoc assessment line took site B''s work type';
exception when foreign_key_violation then null; end $$;
do $$ begin
  update public.ra_susi_items set work_type_id = '7b000000-0000-4000-8000-0000000000c1'
    where id = '7a000000-0000-4000-8000-0000000000d3';
  raise exception 'site A''s ad-hoc assessment line moved to site B''s work type';
exception when foreign_key_violation then null; end $$;
do $$ begin
  insert into public.tbm_pairs (tbm_log_id, susi_item_id) values
    ('7a000000-0000-4000-8000-0000000000e1', '7b000000-0000-4000-8000-0000000000d3');
  raise exception 'site A''s TBM line drawn from site B''s assessment';
exception when foreign_key_violation then null; end $$;
do $$ begin
  insert into public.daily_check_logs (site_id, tbm_log_id) values
    ('7a000000-0000-4000-8000-00000000000a', '7b000000-0000-4000-8000-0000000000e1');
  raise exception 'site A''s daily check names site B''s TBM log';
exception when foreign_key_violation then null; end $$;
-- Within the site, and an id whose row is gone where a link may keep one.
insert into public.doc_files (site_id, doc_type, name, folder_id) values
  ('7a000000-0000-4000-8000-00000000000a', '기타', 'A 파일', '7a000000-0000-4000-8000-0000000000f1');
insert into public.ra_susi_items (susi_id, work_type_id) values
  ('7a000000-0000-4000-8000-0000000000d2', '7a000000-0000-4000-8000-0000000000c1');
insert into public.tbm_pairs (tbm_log_id, susi_item_id) values
  ('7a000000-0000-4000-8000-0000000000e1', '7a000000-0000-4000-8000-0000000000d3'),
  ('7a000000-0000-4000-8000-0000000000e1', '7a000000-0000-4000-8000-0000000000ff');
-- Site A's old file stays editable, its link sent back as it was too (a row saved whole).
update public.doc_files set name = '옛 파일 (이름만)', folder_id = '7b000000-0000-4000-8000-0000000000f1'
  where id = '7a000000-0000-4000-8000-0000000000b1';

-- The administrator is held the same.
set local "request.jwt.claim.sub" = '7a000000-0000-4000-8000-0000000000a1';
do $$ begin
  update public.doc_files set folder_id = '7b000000-0000-4000-8000-0000000000f2'
    where name = 'A 파일';
  raise exception 'the administrator moved site A''s file into site B''s folder';
exception when foreign_key_violation then null; end $$;

-- Site A's worker: a heat-index photo's caption and key are bounded.
set local "request.jwt.claim.sub" = '7a000000-0000-4000-8000-0000000000a3';
do $$ begin
  insert into public.photo_sheet_items (owner_type, owner_id, caption) values
    ('heat_index', '7a000000-0000-4000-8000-0000000000e2', repeat('가', 1700000));
  raise exception 'a worker stored a caption of 1.7 million characters';
exception when check_violation then null; end $$;
do $$ begin
  insert into public.photo_sheet_items (owner_type, owner_id, storage_path) values
    ('heat_index', '7a000000-0000-4000-8000-0000000000e2', repeat('a', 1025));
  raise exception 'a worker stored a storage path of 1025 characters';
exception when check_violation then null; end $$;
insert into public.photo_sheet_items (owner_type, owner_id, caption, storage_path) values
  ('heat_index', '7a000000-0000-4000-8000-0000000000e2', '2025-07-01|' || repeat('가', 400), repeat('a', 1024));

-- Site B's manager deletes its folder that site A's old file names: refused, nothing changes;
-- its other folder goes.
set local "request.jwt.claim.sub" = '7b000000-0000-4000-8000-0000000000b2';
do $$ begin
  delete from public.doc_folders where id = '7b000000-0000-4000-8000-0000000000f1';
  raise exception 'site B''s folder delete went through while site A''s file names it';
exception when foreign_key_violation then null; end $$;
delete from public.doc_folders where id = '7b000000-0000-4000-8000-0000000000f2';
reset role;

do $$
declare
  got text;
begin
  select folder_id::text || '/' || name into got from public.doc_files where id = '7a000000-0000-4000-8000-0000000000b1';
  if got is distinct from '7b000000-0000-4000-8000-0000000000f1/옛 파일 (이름만)' then
    raise exception 'site A''s old file reads %', got;
  end if;
  if exists (select 1 from public.doc_folders where id = '7b000000-0000-4000-8000-0000000000f2') then
    raise exception 'site B could not delete a folder nothing else names';
  end if;
end
$$;
rollback;
