-- The site file library: posts of one site each, in shared categories, with attached files.
-- Everybody reads every post; a post is written by its author or the administrator.

create table if not exists public.file_categories (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create table if not exists public.site_files (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  category_id uuid references public.file_categories (id) on delete set null,
  title text not null,
  content text,
  -- Filled with the inserting account; the edit rights compare it with the signed-in user.
  uploaded_by uuid default auth.uid(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists site_files_site_live_idx on public.site_files (site_id, deleted_at, created_at);
create index if not exists site_files_category_idx on public.site_files (category_id);

create table if not exists public.site_file_attachments (
  id uuid primary key default gen_random_uuid(),
  post_id uuid not null references public.site_files (id) on delete cascade,
  file_name text not null,
  file_path text not null,
  file_size bigint,
  mime_type text,
  created_at timestamptz not null default now()
);

create index if not exists site_file_attachments_post_idx on public.site_file_attachments (post_id);

-- Files are read by key with the user's token, never through public URLs; a key starts
-- with its post's id.
insert into storage.buckets (id, name, public) values
  ('site-files', 'site-files', false)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"): everybody reads; a post goes into
-- the account's own site in the account's own name, and only its author (or the
-- administrator) changes it, its attachment rows and its stored files.
insert into access.rules (target, rule) values
  ('file_categories', 'shared read, admin write'),
  ('site_files', 'read: anyone; insert: site; update: owner via uploaded_by; author: uploaded_by'),
  ('site_file_attachments', 'read: anyone; write: child of site_files via post_id'),
  ('bucket:site-files', 'read: anyone; write: child of site_files via path1')
on conflict (target) do update set rule = excluded.rule;
