-- A site's row is changed by the administrator and by that site's manager. Every account
-- lists the sites, but a site's QR token (the secret the public forms check) is read only by
-- the administrator and the accounts of that site, through the view site_tokens: on the
-- hosted database the column is not granted at all, on the embedded project a read of it
-- through sites is null in the rows of other sites.

create or replace view public.site_tokens as select id as id, qr_token as qr_token from public.sites;

-- hosted-only: begin
insert into access.column_views (view, target) values ('site_tokens', 'sites')
on conflict (view) do update set target = excluded.target;
-- hosted-only: end

insert into access.rules (target, rule) values
  ('sites', 'read: anyone; read qr_token: site via id; update: site manager via id')
on conflict (target) do update set rule = excluded.rule;
