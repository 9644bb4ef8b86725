-- Tables the home pages read: the daily safety work logs (counted by the administrator's
-- home), work plans and permits (today's work of the site manager's home) and the two
-- monthly cost statements (last month's usage). Their own screens add what they need.

create table if not exists public.safety_work_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  log_date date,
  content jsonb not null default '{}'::jsonb,
  attendance_auto_at timestamptz,
  created_at timestamptz not null default now(),
  updated_at timestamptz,
  deleted_at timestamptz
);

create index if not exists safety_work_logs_site_idx on public.safety_work_logs (site_id, log_date);

create table if not exists public.work_plan_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  plan_type text,
  type_category text,
  type_label text,
  write_date text,
  consult_date text,
  work_name text,
  work_period text,
  work_place text,
  work_company text,
  sections jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists work_plan_logs_site_idx on public.work_plan_logs (site_id, write_date);

create table if not exists public.work_permit_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  permit_date date,
  write_date date,
  work_name text,
  work_period text,
  work_location text,
  work_company text,
  work_types jsonb not null default '[]'::jsonb,
  signatures jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists work_permit_logs_site_idx on public.work_permit_logs (site_id, permit_date);

create table if not exists public.safety_health_costs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  year_month text,
  round text default '총괄분',
  company_name text,
  project_name text,
  address text,
  representative text,
  contract_amount numeric,
  contract_period text,
  client_name text,
  progress_rate numeric,
  appropriated_amount numeric,
  writer text,
  reviewer text,
  seal_writer text,
  seal_reviewer text,
  category_names jsonb,
  category_amounts jsonb,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz,
  deleted_at timestamptz
);

create index if not exists safety_health_costs_site_idx on public.safety_health_costs (site_id, year_month);

create table if not exists public.environmental_costs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  year_month text,
  round text default '총괄분',
  company_name text,
  project_name text,
  address text,
  representative text,
  contract_amount numeric,
  contract_period text,
  client_name text,
  progress_rate numeric,
  appropriated_amount numeric,
  reviewer text,
  seal_reviewer text,
  leaf_amounts jsonb,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz,
  deleted_at timestamptz
);

create index if not exists environmental_costs_site_idx on public.environmental_costs (site_id, year_month);

-- hosted-only: begin
do $$
declare
  t text;
begin
  foreach t in array array['safety_work_logs', 'work_plan_logs', 'work_permit_logs', 'safety_health_costs',
                           'environmental_costs']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists "signed-in users" on public.%I', t);
    execute format('create policy "signed-in users" on public.%I for all to authenticated using (true) with check (true)', t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
    execute format('revoke all on public.%I from anon', t);
  end loop;
end
$$;
-- hosted-only: end
