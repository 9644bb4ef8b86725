-- Daily safety and patrol checks ("일일안전·순회점검"): one row per check, its judged lines,
-- and each site's last saved set of typed line labels. Lines and template rows are replaced
-- as a whole on every save; a soft delete (deleted_at) of a check leaves its lines.

create table if not exists public.daily_check_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  check_date date,
  check_time text,
  weather text,
  -- Plain text, no foreign key: a check keeps the id after its TBM log is gone.
  tbm_log_id text,
  remarks text,
  approver_safety_name text,
  approver_manager_name text,
  seal_safety text,
  seal_manager text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- A site's live checks, newest check_date first; every site's for the archive's rebuild.
create index if not exists daily_check_logs_site_live_idx on public.daily_check_logs (site_id, deleted_at, check_date);
create index if not exists daily_check_logs_live_idx on public.daily_check_logs (deleted_at, check_date);

create table if not exists public.daily_check_items (
  id uuid primary key default gen_random_uuid(),
  log_id uuid not null references public.daily_check_logs (id) on delete cascade,
  category text,
  label text,
  result text,
  note text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists daily_check_items_log_idx on public.daily_check_items (log_id, sort_order);

create table if not exists public.daily_check_templates (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  category text,
  label text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists daily_check_templates_site_idx on public.daily_check_templates (site_id, sort_order);

-- Who may read and write what (DEVELOPING.md, "Access rules").
insert into access.rules (target, rule) values
  ('daily_check_logs', 'site'),
  ('daily_check_items', 'child of daily_check_logs via log_id'),
  ('daily_check_templates', 'site')
on conflict (target) do update set rule = excluded.rule;
