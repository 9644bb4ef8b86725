-- Risk-assessment meeting minutes ("위험성평가 회의록"): one header per meeting, its hazard
-- and measure rows and its signed attendees. The children are replaced as a whole on every
-- save and go with their meeting when it is deleted outright; a soft delete (deleted_at)
-- leaves them. pdf_url belongs to other clients and is never written here.

create table if not exists public.ra_meeting_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  meet_date date,
  work_type text,
  writer text,
  place text,
  attendee_count text,
  meet_time text,
  content text,
  feedback text,
  pdf_url text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- A site's live meetings in list order (newest meet_date first).
create index if not exists ra_meeting_logs_site_live_idx on public.ra_meeting_logs (site_id, deleted_at, meet_date);

create table if not exists public.ra_meeting_rows (
  id uuid primary key default gen_random_uuid(),
  meeting_id uuid not null references public.ra_meeting_logs (id) on delete cascade,
  division text,
  hazard text,
  measure text,
  owner text,
  sort_order integer not null default 0
);

create index if not exists ra_meeting_rows_meeting_idx on public.ra_meeting_rows (meeting_id, sort_order);

-- signature: base64 PNG drawn on the sign pad.
create table if not exists public.ra_meeting_attendees (
  id uuid primary key default gen_random_uuid(),
  meeting_id uuid not null references public.ra_meeting_logs (id) on delete cascade,
  work_type text,
  name text,
  signature text,
  sort_order integer not null default 0
);

create index if not exists ra_meeting_attendees_meeting_idx on public.ra_meeting_attendees (meeting_id, sort_order);

-- Who may read and write what (DEVELOPING.md, "Access rules"): a site's own meetings, and the
-- rows and signed attendees through their meeting.
insert into access.rules (target, rule) values
  ('ra_meeting_logs', 'site'),
  ('ra_meeting_rows', 'child of ra_meeting_logs via meeting_id'),
  ('ra_meeting_attendees', 'child of ra_meeting_logs via meeting_id')
on conflict (target) do update set rule = excluded.rule;
