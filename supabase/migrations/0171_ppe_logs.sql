-- Worker information and protective-equipment issue ledger ("근로자 정보 및 보호구 지급대장"):
-- one row per worker and issue, with the handover photos kept in the ppe-photos bucket under
-- "<site id>/<epoch ms>.<ext>".

create table if not exists public.ppe_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  issue_date date,
  worker_name text,
  work_type text,
  company text,
  phone text,
  birth_date date,
  past_history text,
  current_history text,
  address text,
  ppe_helmet boolean default false,
  ppe_shoes boolean default false,
  ppe_vest boolean default false,
  ppe_harness boolean default false,
  ppe_goggles boolean default false,
  ppe_mask boolean default false,
  etc_text text,
  receiver_name text,
  receiver_sign text,
  photo_urls jsonb default '[]'::jsonb,
  cover_index integer default 0,
  pdf_url text,
  folder_id text,
  display_name text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists ppe_logs_site_live_idx on public.ppe_logs (site_id, deleted_at, created_at);

insert into storage.buckets (id, name, public) values
  ('ppe-photos', 'ppe-photos', true)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules").
insert into access.rules (target, rule) values
  ('ppe_logs', 'site'),
  ('bucket:ppe-photos', 'site via path1')
on conflict (target) do update set rule = excluded.rule;
