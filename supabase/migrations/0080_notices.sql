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

-- Who may read and write what (README, "Access rules"): everybody reads; the administrator
-- writes, and a notice names its own author.
insert into access.rules (target, rule) values
  ('notices', 'read: anyone; author: created_by'),
  ('notice_attachments', 'shared read, admin write'),
  ('bucket:notice-files', 'read: anyone')
on conflict (target) do update set rule = excluded.rule;

-- hosted-only: begin
-- Every signed-in account reads; only an active administrator writes, as the author.
alter table public.notices enable row level security;
alter table public.notice_attachments enable row level security;
grant select, insert, update, delete on public.notices, public.notice_attachments to authenticated;
revoke all on public.notices, public.notice_attachments from anon;

create or replace function public.notices_writer() returns boolean
language sql stable security definer set search_path = public as $$
  select exists (select 1 from public.profiles
                 where id = auth.uid() and role = 'admin' and is_active is true and deleted_at is null)
$$;

drop policy if exists "notices read" on public.notices;
create policy "notices read" on public.notices for select to authenticated using (true);
drop policy if exists "notices insert" on public.notices;
create policy "notices insert" on public.notices for insert to authenticated
  with check (public.notices_writer() and created_by = auth.uid());
drop policy if exists "notices update" on public.notices;
create policy "notices update" on public.notices for update to authenticated
  using (public.notices_writer()) with check (public.notices_writer());
drop policy if exists "notices delete" on public.notices;
create policy "notices delete" on public.notices for delete to authenticated using (public.notices_writer());

drop policy if exists "notice attachments read" on public.notice_attachments;
create policy "notice attachments read" on public.notice_attachments for select to authenticated using (true);
drop policy if exists "notice attachments write" on public.notice_attachments;
create policy "notice attachments write" on public.notice_attachments for all to authenticated
  using (public.notices_writer()) with check (public.notices_writer());

drop policy if exists "notice files read" on storage.objects;
create policy "notice files read" on storage.objects for select to authenticated
  using (bucket_id = 'notice-files');
drop policy if exists "notice files insert" on storage.objects;
create policy "notice files insert" on storage.objects for insert to authenticated
  with check (bucket_id = 'notice-files' and public.notices_writer());
drop policy if exists "notice files update" on storage.objects;
create policy "notice files update" on storage.objects for update to authenticated
  using (bucket_id = 'notice-files' and public.notices_writer());
drop policy if exists "notice files delete" on storage.objects;
create policy "notice files delete" on storage.objects for delete to authenticated
  using (bucket_id = 'notice-files' and public.notices_writer());
-- hosted-only: end
