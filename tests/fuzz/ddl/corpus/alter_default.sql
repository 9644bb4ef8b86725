create table public.logs (
  id uuid primary key default gen_random_uuid(),
  updated_at timestamptz
);
alter table public.logs alter column updated_at set default now();
