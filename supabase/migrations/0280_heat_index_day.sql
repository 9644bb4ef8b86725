-- One day of a site's heat-index log read whole: `heat_index_day` answers the log of (site,
-- day) as a REST read of it answers (its columns, its rounds under "heat_index_measurements"
-- by sort_order) with its photo items under "photos" (owner_type "heat_index", owner_id the
-- log's id as text, by sort_order), or null when the site has no log that day. The photos
-- name their log only by text, so without this a day opened by its date alone would read
-- them a round trip later. It runs with the caller's rights: every table's row rules apply
-- as to any other request, so another site's log answers null. The embedded project answers
-- the same call (/rest/v1/rpc/heat_index_day) in one read transaction.

-- hosted-only: begin

create or replace function public.heat_index_day(p_site_id uuid, p_log_date date)
returns jsonb
language sql stable security invoker set search_path = '' as $$
  select to_jsonb(l) || jsonb_build_object(
    'heat_index_measurements',
    coalesce((select jsonb_agg(to_jsonb(m) order by m.sort_order asc nulls last)
                from public.heat_index_measurements m where m.log_id = l.id), '[]'::jsonb),
    'photos',
    coalesce((select jsonb_agg(to_jsonb(p) order by p.sort_order asc)
                from public.photo_sheet_items p
               where p.owner_type = 'heat_index' and p.owner_id = l.id::text), '[]'::jsonb))
  from public.heat_index_logs l
  where l.site_id = p_site_id and l.log_date = p_log_date
$$;

revoke all on function public.heat_index_day(uuid, date) from public, anon;
grant execute on function public.heat_index_day(uuid, date) to authenticated;

-- hosted-only: end
