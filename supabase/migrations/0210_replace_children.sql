-- Child rows (lines, attendees, photos) of one parent replaced in one transaction:
-- `replace_children` inserts the new rows and deletes every other row of that parent, or
-- changes nothing. A program, server or network that dies halfway leaves the old rows or
-- the new, never both and never neither. It runs with the caller's rights, so each
-- table's row rules apply as to any other request. The embedded project answers the same
-- call (/rest/v1/rpc/replace_children) inside one SQLite transaction.

-- hosted-only: begin

create or replace function public.replace_children(child_table text, parent_key jsonb, new_rows jsonb)
returns jsonb
language plpgsql volatile security invoker set search_path = '' as $$
declare
  parent_match text := 'true';
  k text;
  fresh jsonb;
  cols text;
  answer jsonb;
  kept text[];
  left_over boolean;
begin
  if jsonb_typeof(parent_key) is distinct from 'object' or parent_key = '{}'::jsonb then
    raise exception 'replace_children: parent_key must name the parent''s columns' using errcode = '22023';
  end if;
  if jsonb_typeof(new_rows) is distinct from 'array' then
    raise exception 'replace_children: new_rows must be an array' using errcode = '22023';
  end if;
  if to_regclass(format('public.%I', child_table)) is null then
    raise exception 'relation "public.%" does not exist', child_table using errcode = '42P01';
  end if;
  for k in select jsonb_object_keys(parent_key) loop
    parent_match := parent_match || format(' and t.%I = p.%I', k, k);
  end loop;
  -- Two replaces of one parent at once would each keep only its own rows and delete the
  -- other's uncommitted ones unseen: they run one after the other.
  perform pg_advisory_xact_lock(hashtextextended(child_table || parent_key::text, 0));

  select coalesce(jsonb_agg((r - 'id') || parent_key order by n), '[]'::jsonb)
    into fresh from jsonb_array_elements(new_rows) with ordinality as e(r, n);
  if jsonb_array_length(fresh) > 0 then
    select string_agg(format('%I', key), ', ')
      into cols from (select distinct jsonb_object_keys(r) as key from jsonb_array_elements(fresh) r) keys;
    execute format('with ins as (insert into public.%1$I as t (%2$s) select %2$s '
                   'from jsonb_populate_recordset(null::public.%1$I, $1) returning t.*) '
                   'select coalesce(jsonb_agg(to_jsonb(ins)), ''[]''::jsonb) from ins', child_table, cols)
      into answer using fresh;
  else
    answer := '[]'::jsonb;
  end if;
  select coalesce(array_agg(e ->> 'id'), '{}') into kept from jsonb_array_elements(answer) e;

  execute format('delete from public.%1$I t using jsonb_populate_record(null::public.%1$I, $1) p '
                 'where %2$s and not (t.id::text = any ($2))', child_table, parent_match)
    using parent_key, kept;
  -- A row the caller sees but may not delete would stay beside the new ones.
  execute format('select exists (select 1 from public.%1$I t, jsonb_populate_record(null::public.%1$I, $1) p '
                 'where %2$s and not (t.id::text = any ($2)))', child_table, parent_match)
    into left_over using parent_key, kept;
  if left_over then
    raise exception 'new row violates row-level security policy for table "%"', child_table using errcode = '42501';
  end if;
  return answer;
end
$$;

revoke all on function public.replace_children(text, jsonb, jsonb) from public, anon;
grant execute on function public.replace_children(text, jsonb, jsonb) to authenticated;

-- hosted-only: end
