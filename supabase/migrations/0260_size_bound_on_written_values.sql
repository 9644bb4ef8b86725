-- The size bound of jsonb columns (access.json_limits) looks only at the values a write sets,
-- as the text bound does: a row stored above the bound before it existed can still be marked
-- deleted or have another column changed, and is refused only when its large value is written
-- again. A trigger per bound takes the place of the check constraints, with the same name and
-- code in its refusal (23514).

-- hosted-only: begin
create or replace function access.bound_json_size() returns trigger
language plpgsql set search_path = '' as $$
declare
  column_name text := tg_argv[0];
  max_bytes bigint := tg_argv[1]::bigint;
  list_key text := tg_argv[2];
  max_items bigint := tg_argv[3]::bigint;
  value jsonb := to_jsonb(new) -> column_name;
begin
  if tg_op = 'UPDATE' and (to_jsonb(old) -> column_name) is not distinct from value then
    return new;
  end if;
  if value is not null and jsonb_typeof(value) <> 'null'
     and (octet_length(value::text) > max_bytes
          or (jsonb_typeof(value -> list_key) = 'array' and jsonb_array_length(value -> list_key) > max_items)) then
    raise exception using errcode = '23514',
      message = format('new row for relation "%s" violates check constraint "%s_%s_size"', tg_table_name, tg_table_name, column_name),
      detail = format('%s is at most %s bytes with at most %s entries in %s.', column_name, max_bytes, max_items, list_key);
  end if;
  return new;
end
$$;

do $$
declare
  l record;
begin
  for l in select * from access.json_limits loop
    execute format('alter table public.%I drop constraint if exists %I', l.source, l.source || '_' || l.column_name || '_size');
    execute format('drop trigger if exists %I on public.%I', 'access_size_' || l.column_name, l.source);
    execute format('create trigger %I before insert or update on public.%I '
                   'for each row execute function access.bound_json_size(%L, %s, %L, %s)',
                   'access_size_' || l.column_name, l.source, l.column_name, l.max_bytes, l.list_key, l.max_items);
  end loop;
end
$$;

revoke all on all functions in schema access from public;
-- hosted-only: end
