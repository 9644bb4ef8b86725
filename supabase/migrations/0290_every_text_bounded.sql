-- Every text a person, a form or the program writes is bounded, on every table: past its
-- bound a write is refused (23514, "check constraint"), and only the values a write sets are
-- measured, so an older long row can still be deleted or have another column changed.
--
--   access.text_limits (source, max_chars): every text column of a table and every string
--     inside its jsonb columns (0250);
--   access.column_text_limits (source, column_name, max_chars): one column, in place of its
--     table's bound, where one bound for the whole table does not fit;
--   access.unbounded_text (source, column_name, reason): a text or jsonb column no bound
--     applies to, and why. A new column is bounded or named here (a check of the tests says
--     which are neither).
--
-- The bounds: what the worker app and the public forms write, 10000 characters (0250), now
-- also the photos of a heat-index day and the error reports every account sends. What the
-- desktop writes, 32767: as much as a one-line field of the program holds, where its text
-- areas stop too. Seals and signatures are kept in their rows as base64: a picture of at most
-- 2 MB, the largest a seal or signature slot takes, is 2796204 characters (also inside the
-- jsonb of a work permit, a work plan and a safety work log). A storage key is at most 1024
-- bytes, so a stored path is at most 1024 characters.

-- hosted-only: begin
create table if not exists access.column_text_limits (
  source text not null,
  column_name text not null,
  max_chars integer not null check (max_chars > 0),
  primary key (source, column_name)
);
revoke all on access.column_text_limits from public;

create table if not exists access.unbounded_text (
  source text not null,
  column_name text not null,
  reason text not null check (btrim(reason) <> ''),
  primary key (source, column_name)
);
revoke all on access.unbounded_text from public;

-- The trigger's arguments: the table's bound ('' for none) and {column: its own bound, or
-- null where none applies}. It runs as the writer, who has no use of the access schema, so
-- the bounds travel in the arguments.
create or replace function access.bound_text() returns trigger
language plpgsql set search_path = '' as $$
declare
  whole integer := nullif(tg_argv[0], '')::integer;
  own jsonb := case when tg_nargs > 1 then tg_argv[1]::jsonb else '{}'::jsonb end;
  before jsonb := case when tg_op = 'UPDATE' then to_jsonb(old) else '{}'::jsonb end;
  field record;
  most integer;
begin
  for field in select * from jsonb_each(to_jsonb(new)) loop
    continue when before -> field.key is not distinct from field.value;
    most := case when own ? field.key then (own ->> field.key)::integer else whole end;
    continue when most is null;
    if (jsonb_typeof(field.value) = 'string' and char_length(field.value #>> '{}') > most)
       or (jsonb_typeof(field.value) in ('object', 'array') and public.longest_json_string(field.value) > most) then
      raise exception using errcode = '23514',
        message = format('new row for relation "%s" violates check constraint "%s_%s_text"', tg_table_name, tg_table_name, field.key),
        detail = format('%s is at most %s characters.', field.key, most);
    end if;
  end loop;
  return new;
end
$$;

-- One trigger per table with a bound or a named column, rebuilt whenever the declarations
-- change.
create or replace function access.apply_text_bounds() returns trigger
language plpgsql set search_path = '' as $$
declare
  t record;
begin
  for t in
    select s.source,
           (select l.max_chars::text from access.text_limits l where l.source = s.source) as whole,
           coalesce((select jsonb_object_agg(c.column_name, c.max_chars) from access.column_text_limits c
                      where c.source = s.source), '{}'::jsonb)
             || coalesce((select jsonb_object_agg(u.column_name, null) from access.unbounded_text u
                           where u.source = s.source), '{}'::jsonb) as own
      from (select source from access.text_limits
            union select source from access.column_text_limits
            union select source from access.unbounded_text) s
  loop
    execute format('drop trigger if exists access_text_bound on public.%I', t.source);
    execute format('create trigger access_text_bound before insert or update on public.%I '
                   'for each row execute function access.bound_text(%L, %L)',
                   t.source, coalesce(t.whole, ''), t.own::text);
  end loop;
  return null;
end
$$;

drop trigger if exists access_text_limits_changed on access.text_limits;
create trigger access_text_limits_changed after insert or update or delete on access.text_limits
  for each statement execute function access.apply_text_bounds();
drop trigger if exists access_column_text_limits_changed on access.column_text_limits;
create trigger access_column_text_limits_changed after insert or update or delete on access.column_text_limits
  for each statement execute function access.apply_text_bounds();
drop trigger if exists access_unbounded_text_changed on access.unbounded_text;
create trigger access_unbounded_text_changed after insert or update or delete on access.unbounded_text
  for each statement execute function access.apply_text_bounds();

revoke all on all functions in schema access from public;
-- hosted-only: end

insert into access.text_limits (source, max_chars) values
  ('photo_sheet_items', '10000'),
  ('error_logs', '10000'),
  ('daily_check_items', '32767'),
  ('daily_check_logs', '32767'),
  ('daily_check_templates', '32767'),
  ('doc_files', '32767'),
  ('doc_folders', '32767'),
  ('document_archive', '32767'),
  ('education_log_photos', '32767'),
  ('education_logs', '32767'),
  ('env_cost_items', '32767'),
  ('env_cost_photos', '32767'),
  ('env_cost_proofs', '32767'),
  ('environmental_costs', '32767'),
  ('file_categories', '32767'),
  ('home_memos', '32767'),
  ('notice_attachments', '32767'),
  ('notices', '32767'),
  ('photo_sheets', '32767'),
  ('ppe_logs', '32767'),
  ('qr_grid_items', '32767'),
  ('ra_initial', '32767'),
  ('ra_meeting_attendees', '32767'),
  ('ra_meeting_logs', '32767'),
  ('ra_meeting_rows', '32767'),
  ('ra_regular', '32767'),
  ('ra_regular_items', '32767'),
  ('ra_susi', '32767'),
  ('ra_susi_items', '32767'),
  ('ra_work_types', '32767'),
  ('safety_council_attendees', '32767'),
  ('safety_council_extra_rows', '32767'),
  ('safety_council_logs', '32767'),
  ('safety_health_cost_items', '32767'),
  ('safety_health_cost_photos', '32767'),
  ('safety_health_cost_proofs', '32767'),
  ('safety_health_costs', '32767'),
  ('safety_work_logs', '32767'),
  ('site_approval_settings', '32767'),
  ('site_attendance_defaults', '32767'),
  ('site_auto_log', '32767'),
  ('site_equipments', '32767'),
  ('site_file_attachments', '32767'),
  ('site_files', '32767'),
  ('site_route_icons', '32767'),
  ('site_routes', '32767'),
  ('sites', '32767'),
  ('tbm_attendees', '32767'),
  ('tbm_logs', '32767'),
  ('tbm_pairs', '32767'),
  ('tbm_potentials', '32767'),
  ('tbm_workers', '32767'),
  ('work_permit_checks', '32767'),
  ('work_permit_logs', '32767'),
  ('work_permit_managers', '32767'),
  ('work_permit_risks', '32767'),
  ('work_plan_logs', '32767'),
  ('worker_profiles', '32767')
on conflict (source) do update set max_chars = excluded.max_chars;

insert into access.column_text_limits (source, column_name, max_chars) values
  -- Seals and signatures, base64 in their rows.
  ('daily_check_logs', 'seal_safety', '2796204'),
  ('daily_check_logs', 'seal_manager', '2796204'),
  ('education_logs', 'seal_safety', '2796204'),
  ('education_logs', 'seal_manager', '2796204'),
  ('education_logs', 'instructor_signature', '2796204'),
  ('environmental_costs', 'seal_reviewer', '2796204'),
  ('ppe_logs', 'receiver_sign', '2796204'),
  ('ra_meeting_attendees', 'signature', '2796204'),
  ('safety_council_attendees', 'signature', '2796204'),
  ('safety_health_costs', 'seal_writer', '2796204'),
  ('safety_health_costs', 'seal_reviewer', '2796204'),
  ('site_approval_settings', 'safety_seal', '2796204'),
  ('site_approval_settings', 'safety_sign', '2796204'),
  ('site_approval_settings', 'manager_seal', '2796204'),
  ('site_approval_settings', 'manager_sign', '2796204'),
  ('tbm_attendees', 'signature', '2796204'),
  ('tbm_logs', 'leader_sign', '2796204'),
  ('tbm_logs', 'worker_rep_sign', '2796204'),
  ('tbm_workers', 'signature', '2796204'),
  -- Documents whose jsonb carries seals and signatures beside their text.
  ('safety_work_logs', 'content', '2796204'),
  ('work_permit_logs', 'signatures', '2796204'),
  ('work_plan_logs', 'sections', '2796204'),
  -- Storage keys.
  ('document_archive', 'pdf_path', '1024'),
  ('doc_files', 'path', '1024'),
  ('education_log_photos', 'storage_path', '1024'),
  ('env_cost_photos', 'storage_path', '1024'),
  ('env_cost_proofs', 'storage_path', '1024'),
  ('notice_attachments', 'storage_path', '1024'),
  ('photo_sheet_items', 'storage_path', '1024'),
  ('ra_initial', 'storage_path', '1024'),
  ('safety_health_cost_photos', 'storage_path', '1024'),
  ('safety_health_cost_proofs', 'storage_path', '1024'),
  ('site_file_attachments', 'file_path', '1024'),
  ('site_route_icons', 'path', '1024'),
  ('site_routes', 'base_image_path', '1024'),
  ('site_routes', 'result_image_path', '1024')
on conflict (source, column_name) do update set max_chars = excluded.max_chars;
