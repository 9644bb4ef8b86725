-- References that stay in their site: a row of `source` whose `link` column is not null
-- names a row of `target` (by its key) of the same site_id, for everybody, the
-- administrator too. An education attendee (worker_profiles.education_log_id) joins only a
-- log of its own site, so no site's attendee list shows another site's workers.

-- hosted-only: begin
create table if not exists access.site_links (
  source text not null,
  link text not null,
  target text not null,
  primary key (source, link)
);
revoke all on access.site_links from public;

-- The trigger's arguments: the link column and the target table. Security definer: the
-- target row is looked up whoever may read it.
create or replace function access.check_site_link() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  value text := to_jsonb(new) ->> tg_argv[0];
  found boolean;
begin
  if value is null or (tg_op = 'UPDATE' and value is not distinct from to_jsonb(old) ->> tg_argv[0]
                       and new.site_id is not distinct from old.site_id) then
    return new;
  end if;
  execute format('select exists (select 1 from public.%I x where x.id::text = $1 and x.site_id is not distinct from $2)',
                 tg_argv[1])
    into found using value, new.site_id;
  if not found then
    raise exception using errcode = '23503',
      message = format('insert or update on table "%s" violates foreign key constraint "%s_%s_site"',
                       tg_table_name, tg_table_name, tg_argv[0]),
      detail = format('Key (%s)=(%s) is not present in table "%s" of the same site.', tg_argv[0], value, tg_argv[1]);
  end if;
  return new;
end
$$;

create or replace function access.apply_site_links() returns trigger
language plpgsql set search_path = '' as $$
declare
  l record;
begin
  for l in select * from access.site_links loop
    execute format('drop trigger if exists %I on public.%I', 'site_link_' || l.link, l.source);
    execute format('create trigger %I before insert or update on public.%I for each row execute function access.check_site_link(%L, %L)',
                   'site_link_' || l.link, l.source, l.link, l.target);
  end loop;
  return null;
end
$$;

drop trigger if exists access_site_links_changed on access.site_links;
create trigger access_site_links_changed after insert or update on access.site_links
  for each statement execute function access.apply_site_links();

revoke all on all functions in schema access from public;
-- hosted-only: end

insert into access.site_links (source, link, target) values
  ('worker_profiles', 'education_log_id', 'education_logs')
on conflict (source, link) do update set target = excluded.target;
