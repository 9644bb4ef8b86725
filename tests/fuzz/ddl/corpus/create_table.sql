create table if not exists public.sites (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  is_active boolean not null default true,
  daily_hours numeric default 8,
  starts date default '2024-01-01'::date,
  meta jsonb default '[]'::jsonb,
  created_at timestamptz not null default now(),
  unique (name)
);
create table public.workers (
  id uuid primary key,
  site_id uuid references public.sites (id) on delete cascade,
  constraint workers_site_fk foreign key (site_id) references sites on update no action
);
alter table public.workers add column if not exists note text default 'x';
alter table workers add constraint w_u unique (note);
create unique index if not exists workers_note on public.workers using btree (note, site_id);
