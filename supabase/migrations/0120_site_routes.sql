-- Route drawings: a site layout photo with routes, arrows, shapes and icons drawn over it,
-- kept as a re-editable layout and as a finished PNG that work plans embed. Rows are
-- deleted outright; stored objects are never removed (copies share them).

create table if not exists public.site_routes (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  name text not null default '',
  base_image_url text,
  base_image_path text,
  result_image_url text,
  result_image_path text,
  layout jsonb not null default '{}'::jsonb,
  created_by uuid,
  created_at timestamptz not null default now(),
  updated_at timestamptz default now()
);

create index if not exists site_routes_site_idx on public.site_routes (site_id, updated_at);

-- The site's icon palette, shared by every drawing of the site.
create table if not exists public.site_route_icons (
  id uuid primary key default gen_random_uuid(),
  site_id uuid not null references public.sites (id) on delete cascade,
  name text not null default '',
  url text not null default '',
  path text not null default '',
  created_at timestamptz not null default now()
);

create index if not exists site_route_icons_site_idx on public.site_route_icons (site_id, name);

-- Object keys are "<kind>/<site id>/<epoch ms>.<ext>"; work plans embed the public URLs.
insert into storage.buckets (id, name, public) values
  ('site-routes', 'site-routes', true)
on conflict (id) do nothing;

-- Who may read and write what (DEVELOPING.md, "Access rules"); the hosted policies are built from
-- these rows. Object keys carry the site in their second segment.
insert into access.rules (target, rule) values
  ('site_routes', 'site'),
  ('site_route_icons', 'site'),
  ('bucket:site-routes', 'site via path2')
on conflict (target) do update set rule = excluded.rule;
