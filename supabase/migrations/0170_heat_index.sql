-- Heat-index logs ("체감온도 측정일지"): one log per site and day, its measurement rounds, and
-- the workers' heat-illness self-checklists. The worker app writes logs, rounds (with the
-- measurer's signature and a capture of its calculator) and the self-checklists; the
-- desktop edits logs and rounds and only ever clears a self-checklist's capture.

create table if not exists public.heat_index_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  log_date date,
  measurer text,
  weather text,
  etc_actions text,
  pdf_url text,
  pdf_uploaded_at timestamptz,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz default now()
);

-- One log per site and day: a day with two logs could no longer be opened by its date.
create unique index if not exists heat_index_logs_site_day_idx on public.heat_index_logs (site_id, log_date);

-- Rounds go with their log, which is deleted outright.
create table if not exists public.heat_index_measurements (
  id uuid primary key default gen_random_uuid(),
  log_id uuid not null references public.heat_index_logs (id) on delete cascade,
  sort_order integer not null default 0,
  measured_at text,
  location text,
  temperature double precision,
  humidity double precision,
  feels_like double precision,
  level text,
  action text,
  signature_url text,
  capture_url text,
  created_at timestamptz not null default now()
);

create index if not exists heat_index_measurements_log_idx on public.heat_index_measurements (log_id, sort_order);

create table if not exists public.checklist_records (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  author_id uuid,
  author_name text,
  template_key text not null,
  category text not null,
  title text not null,
  check_date date not null,
  answers jsonb not null default '{}'::jsonb,
  heat_yes_count integer,
  heat_level text,
  signature_url text,
  capture_url text,
  pdf_url text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists checklist_records_site_live_idx
  on public.checklist_records (site_id, deleted_at, check_date);
create index if not exists checklist_records_site_day_idx
  on public.checklist_records (site_id, check_date, created_at);

-- Saved PDFs ("pdfs/<uuid>.pdf") and the worker app's images; the keys carry no site.
insert into storage.buckets (id, name, public) values
  ('heat-index', 'heat-index', true)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"). Workers write the logs, rounds and
-- self-checklists of their own site from the worker app, so these are site rules.
insert into access.rules (target, rule) values
  ('heat_index_logs', 'site'),
  ('heat_index_measurements', 'child of heat_index_logs via log_id'),
  ('checklist_records', 'site'),
  ('bucket:heat-index', 'read, insert: anyone; update, delete: admin')
on conflict (target) do update set rule = excluded.rule;
