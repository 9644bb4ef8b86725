-- Risk assessments: initial assessments (an absorbed sheet or a stored original file),
-- regular and ad-hoc assessments with their lines, each site's work types, and the
-- hazard library. Headers and library entries are soft-deleted (deleted_at); lines
-- have no deleted_at and stay when their header is soft-deleted.

create table if not exists public.ra_work_types (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  name text not null default '',
  created_at timestamptz not null default now()
);

create index if not exists ra_work_types_site_idx on public.ra_work_types (site_id, name);

-- rows: the good rows of an absorbed sheet as JSON objects; empty for an original file.
create table if not exists public.ra_initial (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  source text not null default '용역',
  title text,
  file_name text,
  file_url text,
  storage_path text,
  rows jsonb not null default '[]'::jsonb,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists ra_initial_site_live_idx on public.ra_initial (site_id, deleted_at, created_at);

create table if not exists public.ra_regular (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  year integer,
  assessed_at date,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists ra_regular_site_live_idx on public.ra_regular (site_id, deleted_at, assessed_at);

create table if not exists public.ra_regular_items (
  id uuid primary key default gen_random_uuid(),
  regular_id uuid not null references public.ra_regular (id) on delete cascade,
  work_type_id uuid references public.ra_work_types (id) on delete set null,
  rep_work text,
  sub_work text,
  hazard text not null default '',
  accident_type text,
  frequency integer not null default 1,
  severity integer not null default 1,
  measure text,
  improve_method text,
  owner text,
  checker text,
  worker_opinion boolean not null default false,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists ra_regular_items_parent_idx on public.ra_regular_items (regular_id, sort_order);

create table if not exists public.ra_susi (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  period text,
  assessed_at date,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists ra_susi_site_live_idx on public.ra_susi (site_id, deleted_at, assessed_at);

-- The hazard pool of TBM logs and work permits.
create table if not exists public.ra_susi_items (
  id uuid primary key default gen_random_uuid(),
  susi_id uuid not null references public.ra_susi (id) on delete cascade,
  work_type_id uuid references public.ra_work_types (id) on delete set null,
  rep_work text,
  sub_work text,
  hazard text not null default '',
  accident_type text,
  frequency integer not null default 1,
  severity integer not null default 1,
  measure text,
  owner text,
  checker text,
  worker_opinion boolean not null default false,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists ra_susi_items_parent_idx on public.ra_susi_items (susi_id, sort_order);

-- created_by null: a shared entry ("공용 기본") that only the administrator changes;
-- otherwise the account that owns it. site_id only tells where an entry came from.
create table if not exists public.ra_library (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete set null,
  source text not null default '엑셀',
  hazard text not null default '',
  accident_type text,
  frequency integer not null default 1,
  severity integer not null default 1,
  measure text,
  worker_opinion boolean not null default false,
  created_by uuid,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists ra_library_site_live_idx on public.ra_library (site_id, deleted_at, created_at);
-- The library is read in pages in this order, not by site.
create index if not exists ra_library_live_order_idx on public.ra_library (deleted_at, created_at, id);

-- Stored sheets and original files; rows keep their public URLs.
insert into storage.buckets (id, name, public) values
  ('ra-initial-files', 'ra-initial-files', true)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"). Stored files are keyed
-- "<site id or common>/...".
insert into access.rules (target, rule) values
  ('ra_work_types', 'site'),
  ('ra_initial', 'site'),
  ('ra_regular', 'site'),
  ('ra_regular_items', 'child of ra_regular via regular_id'),
  ('ra_susi', 'site'),
  ('ra_susi_items', 'child of ra_susi via susi_id'),
  ('ra_library', 'shared read, owner write via created_by'),
  ('bucket:ra-initial-files', 'site via path1')
on conflict (target) do update set rule = excluded.rule;
