-- What workers send through the QR boards' public web forms. The web forms check the
-- board's token before they store anything; this program lists, prints and soft-deletes.
create table if not exists public.qr_submissions (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  qr_type text,
  form_key text,
  form_title text,
  writer_name text,
  payload jsonb,
  signature_url text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists qr_submissions_site_live_idx
  on public.qr_submissions (site_id, deleted_at, qr_type, created_at);

-- Accounts of the site send submissions (a worker through the web forms); its managers
-- remove them from the inbox.
insert into access.rules (target, rule) values
  ('qr_submissions', 'read: site; insert: site; update, delete: site manager')
on conflict (target) do update set rule = excluded.rule;
