-- The child rows of a work permit: its safety checks, its risks and its managers. Each set is
-- replaced as a whole on every save (new rows first, then the old ones go) and is removed
-- with its permit when that row is deleted outright; a soft delete leaves them.

create table if not exists public.work_permit_checks (
  id uuid primary key default gen_random_uuid(),
  permit_id uuid not null references public.work_permit_logs (id) on delete cascade,
  label text,
  done boolean,
  note text,
  sort_order integer not null default 0
);

create index if not exists work_permit_checks_permit_idx on public.work_permit_checks (permit_id, sort_order);

create table if not exists public.work_permit_risks (
  id uuid primary key default gen_random_uuid(),
  permit_id uuid not null references public.work_permit_logs (id) on delete cascade,
  hazard text,
  risk_level text,
  measure text,
  residual text,
  sort_order integer not null default 0
);

create index if not exists work_permit_risks_permit_idx on public.work_permit_risks (permit_id, sort_order);

create table if not exists public.work_permit_managers (
  id uuid primary key default gen_random_uuid(),
  permit_id uuid not null references public.work_permit_logs (id) on delete cascade,
  role text,
  dept_title text,
  name text,
  sort_order integer not null default 0
);

create index if not exists work_permit_managers_permit_idx on public.work_permit_managers (permit_id, sort_order);

-- The rows follow their permit: whoever may read or write the permit may read or write them.
insert into access.rules (target, rule) values
  ('work_permit_checks', 'child of work_permit_logs via permit_id'),
  ('work_permit_risks', 'child of work_permit_logs via permit_id'),
  ('work_permit_managers', 'child of work_permit_logs via permit_id')
on conflict (target) do update set rule = excluded.rule;
