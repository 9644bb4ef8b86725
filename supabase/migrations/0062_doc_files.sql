-- Files users keep in the archive themselves: PDFs dated under a document type, and files
-- of any kind in the "기타" folders. Objects live in doc-files under "<site id>/...".
create table if not exists public.doc_files (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  doc_type text not null default '',
  folder_id uuid references public.doc_folders (id) on delete set null,
  name text not null default '',
  ext text,
  url text,
  path text,
  size_bytes bigint,
  doc_date date,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- Every list asks for live rows of one site, most of them of one type.
create index if not exists doc_files_site_type_idx on public.doc_files (site_id, deleted_at, doc_type);
create index if not exists doc_files_folder_idx on public.doc_files (folder_id);

-- Rows keep the public URLs of their objects.
insert into storage.buckets (id, name, public) values
  ('doc-files', 'doc-files', true)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"): the site's own accounts and the
-- administrator; objects by the site id that starts their key.
insert into access.rules (target, rule) values
  ('doc_files', 'site'),
  ('bucket:doc-files', 'site via path1')
on conflict (target) do update set rule = excluded.rule;
