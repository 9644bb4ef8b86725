-- Education logs ("교육일지"): one statutory safety-and-health education of a site. The
-- attendees are worker_profiles rows whose education_log_id holds the log's id. A new log's
-- row is inserted as a draft when its editor opens (no kind, empty contents); lists leave
-- such drafts out and nothing deletes them.

create table if not exists public.education_logs (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  log_date date,
  edu_category text,
  special_work_no integer,
  doc_no integer,
  session_content text,
  edu_hours text,
  edu_method text,
  edu_count text,
  edu_place text,
  instructor text,
  work_type text,
  company_name text,
  contents jsonb not null default '[]'::jsonb,
  reviewer_safety text,
  reviewer_manager text,
  seal_safety text,
  seal_manager text,
  instructor_signature text,
  pdf_url text,
  pdf_uploaded_at timestamptz,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists education_logs_site_live_idx on public.education_logs (site_id, deleted_at, log_date);
-- Every site's live logs (the archive's rebuild, the administrator's list).
create index if not exists education_logs_live_idx on public.education_logs (deleted_at, log_date, created_at);

-- Photos are deleted outright, row and object.
create table if not exists public.education_log_photos (
  id uuid primary key default gen_random_uuid(),
  log_id uuid not null references public.education_logs (id) on delete cascade,
  file_name text,
  file_url text,
  storage_path text not null,
  caption text,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists education_log_photos_log_idx on public.education_log_photos (log_id, sort_order);

-- edu-photos keys are "<log id>/<epoch ms>[.<ext>]". tbm-pdfs holds the education record
-- PDFs under "education/<site id or nosite>/<log id>_<yyyyMMddHHmmss>.pdf" and the tablet
-- app's finished TBM PDFs under keys of its own, which do not name the site in a known
-- segment: every account may add objects, only the administrator lists, overwrites or
-- deletes them (as worker-docs).
insert into storage.buckets (id, name, public) values
  ('edu-photos', 'edu-photos', true),
  ('tbm-pdfs', 'tbm-pdfs', true)
on conflict (id) do nothing;

insert into access.rules (target, rule) values
  ('education_logs', 'read: site; write: site manager'),
  ('education_log_photos', 'child of education_logs via log_id'),
  ('bucket:edu-photos', 'child of education_logs via path1'),
  ('bucket:tbm-pdfs', 'insert: anyone; update, delete: admin')
on conflict (target) do update set rule = excluded.rule;
