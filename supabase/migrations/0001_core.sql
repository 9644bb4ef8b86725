-- Core tables: accounts and sites, the shared document kit and the site master data.
-- Plain PostgreSQL. The embedded project reads this file too: it honours every
-- statement outside the hosted-only sections and refuses anything it cannot honour.
-- Row ids are uuids made by the database; clients send and read them as text.

create table if not exists public.sites (
  id uuid primary key default gen_random_uuid(),
  name text not null,
  is_active boolean default true,
  address text,
  construction_start date,
  construction_end date,
  daily_work_hours numeric,
  accident_free_target_hours numeric,
  qr_token text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- One row per account; id is the auth user's id.
create table if not exists public.profiles (
  id uuid primary key,
  email text,
  display_name text not null,
  role text not null default 'worker',
  site_id uuid references public.sites (id) on delete set null,
  phone text,
  job_grade text,
  job_title text,
  is_active boolean default true,
  push_enabled boolean default false,
  ai_test_enabled boolean default false,
  ai_settings_enabled boolean default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists profiles_email_idx on public.profiles (email);

create table if not exists public.error_logs (
  id uuid primary key default gen_random_uuid(),
  user_name text,
  context text,
  message text,
  severity text not null default 'error',
  created_at timestamptz not null default now()
);

create table if not exists public.home_memos (
  id uuid primary key default gen_random_uuid(),
  category text not null,
  content text not null default '',
  memo_date date,
  is_favorite boolean not null default false,
  is_deleted boolean not null default false,
  site_id uuid references public.sites (id) on delete cascade,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz
);

create index if not exists home_memos_site_idx on public.home_memos (site_id, category);

-- Photo attachments of any owner row (owner_type + owner_id); objects in bucket photo-sheets.
create table if not exists public.photo_sheet_items (
  id uuid primary key default gen_random_uuid(),
  owner_type text not null,
  owner_id text not null,
  file_url text,
  storage_path text,
  caption text default '',
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

create index if not exists photo_sheet_items_owner_idx on public.photo_sheet_items (owner_type, owner_id);

create table if not exists public.photo_sheets (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  title text,
  sheet_date date,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- Per-site settings, upserted on site_id (and doc_type for the automatic mode).
create table if not exists public.site_approval_settings (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null unique references public.sites (id) on delete cascade,
  safety_name text,
  safety_seal text,
  safety_sign text,
  manager_name text,
  manager_seal text,
  manager_sign text,
  created_at timestamptz not null default now(),
  updated_at timestamptz
);

create table if not exists public.site_auto_log (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  doc_type text not null,
  enabled boolean not null default false,
  updated_at timestamptz not null default now(),
  unique (site_id, doc_type)
);

create table if not exists public.site_attendance_defaults (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null unique references public.sites (id) on delete cascade,
  staff_count text default '',
  companies jsonb not null default '[]'::jsonb,
  equipment jsonb not null default '[]'::jsonb,
  updated_at timestamptz
);

create table if not exists public.site_equipments (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  equip_type text,
  equip_label text,
  specs jsonb not null default '{}'::jsonb,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create index if not exists site_equipments_site_idx on public.site_equipments (site_id);

-- A worker's registration for one education set; list columns are JSON arrays of text.
create table if not exists public.worker_profiles (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  submit_date date,
  edu_category text,
  special_work_no integer,
  doc_no integer,
  worker_name text,
  resident_no text,
  birth_date date,
  company_name text,
  trade text,
  address text,
  phone text,
  id_card_url text,
  edu_cert_url text,
  photo_urls jsonb not null default '[]'::jsonb,
  contract_urls jsonb not null default '[]'::jsonb,
  signature_url text,
  privacy_agreed boolean not null default false,
  contract_written boolean not null default false,
  blood_pressure text,
  chronic_diseases jsonb not null default '[]'::jsonb,
  drinking_yesterday boolean,
  symptoms jsonb not null default '[]'::jsonb,
  medication boolean,
  medication_name text,
  ppe_items jsonb not null default '[]'::jsonb,
  ppe_etc text,
  ppe_issue_date date,
  education_log_id uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists worker_profiles_site_idx on public.worker_profiles (site_id, submit_date);

create table if not exists public.tbm_workers (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  work_type text default '',
  name text not null default '',
  signature text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- One row per archived document PDF (bucket documents); every write upserts on
-- (doc_type, source_doc_id), so a document has at most one row per type.
create table if not exists public.document_archive (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  site_name text,
  doc_type text not null,
  title text,
  work_date date,
  source text not null default 'desktop',
  pdf_url text,
  pdf_path text,
  source_doc_id text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (doc_type, source_doc_id)
);

create index if not exists document_archive_site_idx on public.document_archive (site_id, work_date);

-- Storage buckets. Rows keep public URLs of their objects, so all three are public.
insert into storage.buckets (id, name, public) values
  ('photo-sheets', 'photo-sheets', true),
  ('worker-docs', 'worker-docs', true),
  ('documents', 'documents', true)
on conflict (id) do nothing;

-- hosted-only: begin
-- The profiles row of a new auth user exists only in the hosted database. The open
-- policies below are replaced by those built from the access rules (0040, 0041).
alter table public.profiles
  add constraint profiles_id_fkey foreign key (id) references auth.users (id) on delete cascade;

do $$
declare
  t text;
begin
  foreach t in array array['sites', 'profiles', 'error_logs', 'home_memos', 'photo_sheet_items', 'photo_sheets',
                           'site_approval_settings', 'site_auto_log', 'site_attendance_defaults', 'site_equipments',
                           'worker_profiles', 'tbm_workers', 'document_archive']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists "signed-in users" on public.%I', t);
    execute format('create policy "signed-in users" on public.%I for all to authenticated using (true) with check (true)', t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
    execute format('revoke all on public.%I from anon', t);
  end loop;
end
$$;

-- A sign-up gets a profiles row. The role is always worker here: an account's role is
-- set by an administrator (function create-user), never by what the new user sends.
create or replace function public.handle_new_user() returns trigger
language plpgsql security definer set search_path = public as $$
begin
  insert into public.profiles (id, email, display_name, role)
  values (new.id, new.email,
          coalesce(nullif(new.raw_user_meta_data ->> 'display_name', ''), split_part(new.email, '@', 1)),
          'worker')
  on conflict (id) do nothing;
  return new;
end
$$;

drop trigger if exists on_auth_user_created on auth.users;
create trigger on_auth_user_created after insert on auth.users
  for each row execute function public.handle_new_user();

drop policy if exists "signed-in users read objects" on storage.objects;
create policy "signed-in users read objects" on storage.objects for select to authenticated
  using (bucket_id in ('photo-sheets', 'worker-docs', 'documents'));
drop policy if exists "signed-in users write objects" on storage.objects;
create policy "signed-in users write objects" on storage.objects for insert to authenticated
  with check (bucket_id in ('photo-sheets', 'worker-docs', 'documents'));
drop policy if exists "signed-in users update objects" on storage.objects;
create policy "signed-in users update objects" on storage.objects for update to authenticated
  using (bucket_id in ('photo-sheets', 'worker-docs', 'documents'));
drop policy if exists "signed-in users delete objects" on storage.objects;
create policy "signed-in users delete objects" on storage.objects for delete to authenticated
  using (bucket_id in ('photo-sheets', 'worker-docs', 'documents'));
-- hosted-only: end
