-- What a monthly cost statement keeps beside its row: its detail lines, its evidence files
-- and the photos of its photo sheet. The attachments live as objects in public buckets
-- whose keys start with the statement's id; the rows keep the objects' public URLs.

create table if not exists public.safety_health_cost_items (
  id uuid primary key default gen_random_uuid(),
  cost_id uuid not null references public.safety_health_costs (id) on delete cascade,
  category_no integer default 0,
  -- A day, so the day written comes back the same day whatever the server's zone.
  used_date date,
  description text,
  unit_price numeric,
  quantity numeric,
  note text,
  created_at timestamptz not null default now()
);

create index if not exists safety_health_cost_items_cost_idx
  on public.safety_health_cost_items (cost_id, category_no, used_date);

create table if not exists public.env_cost_items (
  id uuid primary key default gen_random_uuid(),
  cost_id uuid not null references public.environmental_costs (id) on delete cascade,
  leaf_no integer default 0,
  used_date date,
  description text,
  unit_price numeric,
  quantity numeric,
  note text,
  created_at timestamptz not null default now()
);

create index if not exists env_cost_items_cost_idx on public.env_cost_items (cost_id, leaf_no, created_at);

create table if not exists public.safety_health_cost_proofs (
  id uuid primary key default gen_random_uuid(),
  cost_id uuid not null references public.safety_health_costs (id) on delete cascade,
  file_name text,
  file_url text,
  storage_path text,
  file_size bigint,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists safety_health_cost_proofs_cost_idx on public.safety_health_cost_proofs (cost_id, sort_order);

create table if not exists public.env_cost_proofs (
  id uuid primary key default gen_random_uuid(),
  cost_id uuid not null references public.environmental_costs (id) on delete cascade,
  file_name text,
  file_url text,
  storage_path text,
  file_size bigint,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists env_cost_proofs_cost_idx on public.env_cost_proofs (cost_id, sort_order);

create table if not exists public.safety_health_cost_photos (
  id uuid primary key default gen_random_uuid(),
  cost_id uuid not null references public.safety_health_costs (id) on delete cascade,
  file_name text,
  file_url text,
  storage_path text,
  caption text,
  photo_date timestamptz,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists safety_health_cost_photos_cost_idx on public.safety_health_cost_photos (cost_id, sort_order);

create table if not exists public.env_cost_photos (
  id uuid primary key default gen_random_uuid(),
  cost_id uuid not null references public.environmental_costs (id) on delete cascade,
  file_name text,
  file_url text,
  storage_path text,
  caption text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists env_cost_photos_cost_idx on public.env_cost_photos (cost_id, sort_order);

insert into storage.buckets (id, name, public) values
  ('shc-proofs', 'shc-proofs', true),
  ('shc-photos', 'shc-photos', true),
  ('env-proofs', 'env-proofs', true),
  ('env-photos', 'env-photos', true)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"): whoever may write the statement
-- writes its lines and attachments; object keys carry the statement id first.
insert into access.rules (target, rule) values
  ('safety_health_cost_items', 'child of safety_health_costs via cost_id'),
  ('env_cost_items', 'child of environmental_costs via cost_id'),
  ('safety_health_cost_proofs', 'child of safety_health_costs via cost_id'),
  ('env_cost_proofs', 'child of environmental_costs via cost_id'),
  ('safety_health_cost_photos', 'child of safety_health_costs via cost_id'),
  ('env_cost_photos', 'child of environmental_costs via cost_id'),
  ('bucket:shc-proofs', 'child of safety_health_costs via path1'),
  ('bucket:shc-photos', 'child of safety_health_costs via path1'),
  ('bucket:env-proofs', 'child of environmental_costs via path1'),
  ('bucket:env-photos', 'child of environmental_costs via path1')
on conflict (target) do update set rule = excluded.rule;
