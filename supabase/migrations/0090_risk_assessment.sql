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

-- hosted-only: begin
do $$
declare
  t text;
begin
  foreach t in array array['ra_work_types', 'ra_initial', 'ra_regular', 'ra_regular_items', 'ra_susi', 'ra_susi_items']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists "signed-in users" on public.%I', t);
    execute format('create policy "signed-in users" on public.%I for all to authenticated using (true) with check (true)', t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
    execute format('revoke all on public.%I from anon', t);
  end loop;
end
$$;

-- The library: shared entries (created_by null) and one's own are read by everyone, every
-- entry by the administrator; only the administrator adds shared entries or changes
-- entries that are not theirs. The program checks the same before it asks.
create or replace function public.ra_library_admin() returns boolean
language sql stable security definer set search_path = public as $$
  select exists (select 1 from public.profiles p
                 where p.id = auth.uid() and p.role = 'admin' and coalesce(p.is_active, true))
$$;

alter table public.ra_library enable row level security;
drop policy if exists "library read" on public.ra_library;
create policy "library read" on public.ra_library for select to authenticated
  using (created_by is null or created_by = auth.uid() or public.ra_library_admin());
drop policy if exists "library insert" on public.ra_library;
create policy "library insert" on public.ra_library for insert to authenticated
  with check (created_by = auth.uid() or (created_by is null and public.ra_library_admin()));
drop policy if exists "library update" on public.ra_library;
create policy "library update" on public.ra_library for update to authenticated
  using (created_by = auth.uid() or public.ra_library_admin())
  with check (created_by = auth.uid() or public.ra_library_admin());
drop policy if exists "library delete" on public.ra_library;
create policy "library delete" on public.ra_library for delete to authenticated
  using (created_by = auth.uid() or public.ra_library_admin());
grant select, insert, update, delete on public.ra_library to authenticated;
revoke all on public.ra_library from anon;

drop policy if exists "ra-initial-files signed-in read" on storage.objects;
create policy "ra-initial-files signed-in read" on storage.objects for select to authenticated
  using (bucket_id = 'ra-initial-files');
drop policy if exists "ra-initial-files signed-in insert" on storage.objects;
create policy "ra-initial-files signed-in insert" on storage.objects for insert to authenticated
  with check (bucket_id = 'ra-initial-files');
drop policy if exists "ra-initial-files signed-in update" on storage.objects;
create policy "ra-initial-files signed-in update" on storage.objects for update to authenticated
  using (bucket_id = 'ra-initial-files');
-- hosted-only: end

-- Who may read and write what (README, "Access rules"). Stored files are keyed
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
