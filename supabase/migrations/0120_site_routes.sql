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

-- hosted-only: begin
-- The administrator reaches every site's drawings; anyone else only those of the site of
-- an active profile. Object writes follow the site in the key's second segment.
do $$
declare
  t text;
begin
  foreach t in array array['site_routes', 'site_route_icons']
  loop
    execute format('alter table public.%I enable row level security', t);
    execute format('drop policy if exists "site rule" on public.%I', t);
    execute format($p$create policy "site rule" on public.%I for all to authenticated
      using (exists (select 1 from public.profiles p where p.id = auth.uid() and coalesce(p.is_active, false)
                     and (p.role = 'admin' or p.site_id = %I.site_id)))
      with check (exists (select 1 from public.profiles p where p.id = auth.uid() and coalesce(p.is_active, false)
                          and (p.role = 'admin' or p.site_id = %I.site_id)))$p$, t, t, t);
    execute format('grant select, insert, update, delete on public.%I to authenticated', t);
    execute format('revoke all on public.%I from anon', t);
  end loop;
end
$$;

drop policy if exists "site-routes read" on storage.objects;
create policy "site-routes read" on storage.objects for select to authenticated
  using (bucket_id = 'site-routes');
drop policy if exists "site-routes insert" on storage.objects;
create policy "site-routes insert" on storage.objects for insert to authenticated
  with check (bucket_id = 'site-routes' and exists (
    select 1 from public.profiles p where p.id = auth.uid() and coalesce(p.is_active, false)
      and (p.role = 'admin' or p.site_id::text = split_part(name, '/', 2))));
drop policy if exists "site-routes update" on storage.objects;
create policy "site-routes update" on storage.objects for update to authenticated
  using (bucket_id = 'site-routes' and exists (
    select 1 from public.profiles p where p.id = auth.uid() and coalesce(p.is_active, false)
      and (p.role = 'admin' or p.site_id::text = split_part(name, '/', 2))));
drop policy if exists "site-routes delete" on storage.objects;
create policy "site-routes delete" on storage.objects for delete to authenticated
  using (bucket_id = 'site-routes' and exists (
    select 1 from public.profiles p where p.id = auth.uid() and coalesce(p.is_active, false)
      and (p.role = 'admin' or p.site_id::text = split_part(name, '/', 2))));
-- hosted-only: end

-- Who may read and write what (README, "Access rules").
insert into access.rules (target, rule) values
  ('site_routes', 'site'),
  ('site_route_icons', 'site'),
  ('bucket:site-routes', 'site via path2')
on conflict (target) do update set rule = excluded.rule;
