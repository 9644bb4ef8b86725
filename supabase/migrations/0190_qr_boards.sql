-- QR boards: every site has three boards ("common", "board", "attach"), each with its own
-- token that the public web forms check before they serve or store anything. The tokens are
-- secrets of the site, hidden like qr_token (0131) and read through site_tokens.

alter table public.sites add column if not exists qr_token_common text;
alter table public.sites add column if not exists qr_token_board text;
alter table public.sites add column if not exists qr_token_attach text;

create or replace view public.site_tokens as
  select id as id, qr_token as qr_token, qr_token_common as qr_token_common,
         qr_token_board as qr_token_board, qr_token_attach as qr_token_attach
  from public.sites;

-- The cards of a board: fill-in items ("form") and files to read ("file"). The larger
-- sort_order comes first; orders are never renumbered.
create table if not exists public.qr_grid_items (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  qr_type text not null default 'common',
  kind text not null default 'file',
  title text not null default '',
  form_key text,
  file_url text,
  file_urls jsonb not null default '[]'::jsonb,
  sort_order integer not null default 0,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists qr_grid_items_site_live_idx
  on public.qr_grid_items (site_id, deleted_at, qr_type, sort_order, created_at);

-- Board files are public documents; keys are "doc/<epoch ms>__<base64url name>.<ext>".
insert into storage.buckets (id, name, public) values
  ('qr-files', 'qr-files', true)
on conflict (id) do nothing;

insert into access.rules (target, rule) values
  ('sites', 'read: anyone; read qr_token, qr_token_common, qr_token_board, qr_token_attach: site via id; update: site manager via id'),
  ('qr_grid_items', 'read: site; write: site manager'),
  ('bucket:qr-files', 'insert: anyone; update, delete: admin')
on conflict (target) do update set rule = excluded.rule;
