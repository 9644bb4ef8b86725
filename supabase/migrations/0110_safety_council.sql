-- Safety council minutes ("안전보건협의체 회의록"): one row per monthly meeting with the
-- answers to the five statutory agenda items in `statutory` (an array of
-- {"decision", "note"} objects, in agenda order), plus further agenda lines and the signed
-- attendees. The children are replaced as a whole on every save and go with their minutes
-- when those are deleted outright; a soft delete (deleted_at) leaves them.
-- round, attendee_count and meet_time are free text as the writer types them.

create table if not exists public.safety_council_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  meet_date date,
  round text,
  writer text,
  place text,
  attendee_count text,
  meet_time text,
  statutory jsonb not null default '[]'::jsonb,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- A site's live minutes in list order (newest meet_date first).
create index if not exists safety_council_logs_site_live_idx
  on public.safety_council_logs (site_id, deleted_at, meet_date);

create table if not exists public.safety_council_extra_rows (
  id uuid primary key default gen_random_uuid(),
  log_id uuid not null references public.safety_council_logs (id) on delete cascade,
  item text,
  content text,
  note text,
  sort_order integer not null default 0
);

create index if not exists safety_council_extra_rows_log_idx
  on public.safety_council_extra_rows (log_id, sort_order);

create table if not exists public.safety_council_attendees (
  id uuid primary key default gen_random_uuid(),
  log_id uuid not null references public.safety_council_logs (id) on delete cascade,
  work_type text,
  name text,
  signature text,
  sort_order integer not null default 0
);

create index if not exists safety_council_attendees_log_idx
  on public.safety_council_attendees (log_id, sort_order);

-- A site's own minutes, and the child rows through their minutes: the attendees' signatures
-- are in these rows, so no account of another site may read them.
insert into access.rules (target, rule) values
  ('safety_council_logs', 'site'),
  ('safety_council_extra_rows', 'child of safety_council_logs via log_id'),
  ('safety_council_attendees', 'child of safety_council_logs via log_id')
on conflict (target) do update set rule = excluded.rule;
