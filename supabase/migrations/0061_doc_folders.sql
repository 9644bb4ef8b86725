-- The "기타" folders of the archive: a tree per site through parent_id.
create table if not exists public.doc_folders (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  doc_type text not null default '기타',
  name text not null default '',
  parent_id uuid,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- hosted-only: begin
-- The embedded project declares no reference of a table to itself.
alter table public.doc_folders
  add constraint doc_folders_parent_id_fkey foreign key (parent_id) references public.doc_folders (id) on delete set null;
-- hosted-only: end

create index if not exists doc_folders_site_live_idx on public.doc_folders (site_id, deleted_at, parent_id);

insert into access.rules (target, rule) values
  ('doc_folders', 'site')
on conflict (target) do update set rule = excluded.rule;
