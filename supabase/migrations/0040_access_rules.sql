-- Who may read and write each table and each storage bucket: one rule per target, read
-- by the hosted database (its policies are built from these rows) and by the embedded
-- project alike, so the two cannot drift. The vocabulary is in DEVELOPING.md, "Access rules".
-- A table or bucket without a rule is closed to everybody, and a test names it.

-- hosted-only: begin
create schema if not exists access;
create table if not exists access.rules (
  target text primary key,  -- a table of schema public, or 'bucket:' and a bucket id
  rule text not null
);
revoke all on schema access from public;
revoke all on all tables in schema access from public;
-- hosted-only: end

insert into access.rules (target, rule) values
  ('sites', 'read: anyone; update: site via id'),
  ('profiles', 'own profile'),
  ('error_logs', 'insert only'),
  ('home_memos', 'site'),
  ('photo_sheets', 'site'),
  ('photo_sheet_items', 'child of owner_type(independent=photo_sheets, heat_index=heat_index_logs, meeting=ra_meeting_logs, tbm=tbm_logs, safety_council=safety_council_logs, work_plan=work_plan_logs) via owner_id'),
  ('site_approval_settings', 'site'),
  ('site_auto_log', 'site'),
  ('site_attendance_defaults', 'site'),
  ('site_equipments', 'site'),
  ('worker_profiles', 'site'),
  ('tbm_workers', 'site'),
  ('document_archive', 'site'),
  ('safety_work_logs', 'site'),
  ('work_plan_logs', 'site'),
  ('work_permit_logs', 'site'),
  ('safety_health_costs', 'site'),
  ('environmental_costs', 'site'),
  ('bucket:documents', 'site via path1'),
  ('bucket:photo-sheets', 'child of path1(independent=photo_sheets, heat_index=heat_index_logs, meeting=ra_meeting_logs, tbm=tbm_logs, safety_council=safety_council_logs, work_plan=work_plan_logs) via path2'),
  ('bucket:worker-docs', 'read, insert: anyone; update, delete: admin')
on conflict (target) do update set rule = excluded.rule;
