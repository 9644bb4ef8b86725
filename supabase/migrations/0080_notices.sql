-- Notices from the head office to every user, with attached files. A notice belongs
-- to no site: every signed-in account reads it; only the administrator writes.

create table if not exists public.notices (
  id uuid primary key default gen_random_uuid(),
  title text not null,
  body text,
  importance text default 'normal',
  is_pinned boolean default false,
  created_by uuid,
  created_by_name text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists notices_list_idx on public.notices (is_pinned, created_at);

create table if not exists public.notice_attachments (
  id uuid primary key default gen_random_uuid(),
  notice_id uuid not null references public.notices (id) on delete cascade,
  file_name text not null,
  storage_path text not null,
  size_bytes bigint,
  created_at timestamptz not null default now()
);

create index if not exists notice_attachments_notice_idx on public.notice_attachments (notice_id, created_at);

-- Attachments are read by key with the user's token, never through public URLs.
insert into storage.buckets (id, name, public) values
  ('notice-files', 'notice-files', false)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"): everybody reads; the administrator
-- writes, and a notice names its own author.
insert into access.rules (target, rule) values
  ('notices', 'read: anyone; author: created_by'),
  ('notice_attachments', 'shared read, admin write'),
  ('bucket:notice-files', 'read: anyone')
on conflict (target) do update set rule = excluded.rule;

