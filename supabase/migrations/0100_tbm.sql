-- Tool-box meeting logs ("TBM 일지") and their child rows. The children are replaced as a
-- whole on every save and go with their log when it is deleted outright; a soft delete
-- (deleted_at) leaves them. pdf_url, folder_id and display_name belong to the tablet app.

create table if not exists public.tbm_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  tbm_date date,
  work_company text,
  work_name text,
  location text,
  exec_time text,
  focus_hazard text,
  notice text,
  leader_name text,
  leader_sign text,
  worker_rep_name text,
  worker_rep_sign text,
  is_draft boolean default false,
  pdf_url text,
  folder_id text,
  display_name text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- A site's live logs in list order (newest tbm_date first).
create index if not exists tbm_logs_site_live_idx on public.tbm_logs (site_id, deleted_at, tbm_date);

-- susi_item_id names the ad-hoc assessment line a pair was drawn from. It is plain text:
-- that editor gives its lines new ids on every save, so a foreign key would refuse it.
create table if not exists public.tbm_pairs (
  id uuid primary key default gen_random_uuid(),
  tbm_log_id uuid not null references public.tbm_logs (id) on delete cascade,
  susi_item_id text,
  cause text,
  measure text,
  sort_order integer not null default 0
);

create index if not exists tbm_pairs_log_idx on public.tbm_pairs (tbm_log_id, sort_order);

create table if not exists public.tbm_potentials (
  id uuid primary key default gen_random_uuid(),
  tbm_log_id uuid not null references public.tbm_logs (id) on delete cascade,
  susi_item_id text,
  content text,
  sort_order integer not null default 0
);

create index if not exists tbm_potentials_log_idx on public.tbm_potentials (tbm_log_id, sort_order);

create table if not exists public.tbm_attendees (
  id uuid primary key default gen_random_uuid(),
  tbm_log_id uuid not null references public.tbm_logs (id) on delete cascade,
  work_type text,
  name text,
  signature text,
  sort_order integer not null default 0
);

create index if not exists tbm_attendees_log_idx on public.tbm_attendees (tbm_log_id, sort_order);

-- Who may read and write what (DEVELOPING.md, "Access rules"): a site's own logs, and the child
-- rows through their log. Signatures of workers are in these rows, so no other account of
-- another site may read them.
insert into access.rules (target, rule) values
  ('tbm_logs', 'site'),
  ('tbm_pairs', 'child of tbm_logs via tbm_log_id'),
  ('tbm_potentials', 'child of tbm_logs via tbm_log_id'),
  ('tbm_attendees', 'child of tbm_logs via tbm_log_id')
on conflict (target) do update set rule = excluded.rule;
