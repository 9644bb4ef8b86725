-- The most one request may write, so that no call keeps the server busy for long: at most
-- 20,000 rows (an insert or upsert body, the rows an update reaches, a child replace, a
-- document save's rows together with each put and update one) and at most 5,000 writes in
-- one save_document. The program's largest saves stay far below (200 cost lines, a 300-line
-- risk assessment, an education log filing a site's waiting workers one write each). Past a
-- bound the call is refused whole with program_limit_exceeded (54000), a save before
-- anything is written. The embedded project holds the same numbers
-- (platform/embedded/write_bounds.h) and refuses alike.

-- hosted-only: begin

-- Rows one statement of a signed-in caller inserted or updated (the transition table
-- "written_rows"), at most tg_argv[0]. The database's own work (migrations, cascades) passes.
create or replace function access.bound_rows_per_write() returns trigger
language plpgsql set search_path = '' as $$
declare
  max_rows constant integer := tg_argv[0]::integer;
  written bigint;
begin
  if current_user not in ('authenticated', 'anon') then
    return null;
  end if;
  select count(*) into written from written_rows;
  if written > max_rows then
    raise exception 'too much written in one request' using errcode = '54000',
      detail = format('A write of "%s" writes at most %s rows; this one has %s.', tg_table_name, max_rows, written),
      hint = 'Send the rows in smaller requests';
  end if;
  return null;
end
$$;

-- Every table a rule opens to signed-in callers carries the bound, also those declared later.
create or replace function access.bound_rows_of(target text) returns void
language plpgsql set search_path = '' as $$
declare
  max_rows constant integer := 20000;
begin
  if not exists (select 1 from pg_class c join pg_namespace n on n.oid = c.relnamespace
                  where n.nspname = 'public' and c.relname = target and c.relkind = 'r') then
    return; -- a bucket, or a table still to be declared (apply_rules refuses that rule)
  end if;
  execute format('drop trigger if exists access_rows_inserted on public.%I', target);
  execute format('drop trigger if exists access_rows_updated on public.%I', target);
  execute format('create trigger access_rows_inserted after insert on public.%I referencing new table as written_rows '
                 'for each statement execute function access.bound_rows_per_write(%s)', target, max_rows);
  execute format('create trigger access_rows_updated after update on public.%I referencing new table as written_rows '
                 'for each statement execute function access.bound_rows_per_write(%s)', target, max_rows);
end
$$;

create or replace function access.rule_bounds_rows() returns trigger
language plpgsql set search_path = '' as $$
begin
  perform access.bound_rows_of(new.target);
  return null;
end
$$;

drop trigger if exists access_rule_bounds_rows on access.rules;
create trigger access_rule_bounds_rows after insert or update on access.rules
  for each row execute function access.rule_bounds_rows();

do $$
declare
  r record;
begin
  for r in select target from access.rules loop
    perform access.bound_rows_of(r.target);
  end loop;
end
$$;

revoke all on all functions in schema access from public;

-- As 0210, the new rows counted first.
create or replace function public.replace_children(child_table text, parent_key jsonb, new_rows jsonb)
returns jsonb
language plpgsql volatile security invoker set search_path = '' as $$
declare
  max_rows constant integer := 20000;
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
  if jsonb_array_length(new_rows) > max_rows then
    raise exception 'too much written in one request' using errcode = '54000',
      detail = format('A replace of "%s" writes at most %s rows; this one has %s.', child_table, max_rows,
                      jsonb_array_length(new_rows)),
      hint = 'Send the rows in smaller requests';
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

-- As 0220, the writes and their rows counted before any is made.
create or replace function public.save_document(ops jsonb)
returns jsonb
language plpgsql volatile security invoker set search_path = '' as $$
declare
  max_ops constant integer := 5000;
  max_rows constant integer := 20000;
  rows_written bigint;
  op jsonb;
  tbl text;
  kind text;
  target_id text;
  vals jsonb;
  sets text;
  cols text;
  answer jsonb;
  answers jsonb := '[]'::jsonb;
begin
  if jsonb_typeof(ops) is distinct from 'array' then
    raise exception 'save_document: ops must be an array' using errcode = '22023';
  end if;
  if jsonb_array_length(ops) > max_ops then
    raise exception 'too much written in one request' using errcode = '54000',
      detail = format('save_document takes at most %s writes; this one has %s.', max_ops, jsonb_array_length(ops)),
      hint = 'Send the rows in smaller requests';
  end if;
  select coalesce(sum(case when e ->> 'op' = 'replace' and jsonb_typeof(e -> 'rows') = 'array'
                           then jsonb_array_length(e -> 'rows') else 1 end), 0)
    into rows_written from jsonb_array_elements(ops) e;
  if rows_written > max_rows then
    raise exception 'too much written in one request' using errcode = '54000',
      detail = format('A save_document writes at most %s rows; this one has %s.', max_rows, rows_written),
      hint = 'Send the rows in smaller requests';
  end if;
  for op in select e from jsonb_array_elements(ops) e loop
    kind := op ->> 'op';
    tbl := op ->> 'table';
    if tbl is null or to_regclass(format('public.%I', tbl)) is null then
      raise exception 'relation "public.%" does not exist', tbl using errcode = '42P01';
    end if;
    if kind = 'replace' then
      answer := public.replace_children(tbl, op -> 'parent', op -> 'rows');
    elsif kind in ('put', 'update') then
      vals := op -> 'values';
      target_id := op ->> 'id';
      if jsonb_typeof(vals) is distinct from 'object' or target_id is null then
        raise exception 'save_document: a row write needs its id and an object' using errcode = '22023';
      end if;
      vals := (vals - 'id') || jsonb_build_object('id', target_id);
      select string_agg(format('%1$I = p.%1$I', k), ', ') into sets
        from jsonb_object_keys(vals) k where k <> 'id';
      answer := null;
      if sets is not null then
        execute format('update public.%1$I t set %2$s from jsonb_populate_record(null::public.%1$I, $1) p '
                       'where t.id = p.id returning to_jsonb(t)', tbl, sets)
          into answer using vals;
      else
        execute format('select to_jsonb(t) from public.%1$I t, jsonb_populate_record(null::public.%1$I, $1) p '
                       'where t.id = p.id', tbl)
          into answer using vals;
      end if;
      if answer is null and kind = 'put' then
        if jsonb_typeof(op -> 'row') = 'object' then
          vals := ((op -> 'row') - 'id') || jsonb_build_object('id', target_id);
        end if;
        select string_agg(format('%I', k), ', ') into cols from jsonb_object_keys(vals) k;
        execute format('insert into public.%1$I as t (%2$s) select %2$s '
                       'from jsonb_populate_record(null::public.%1$I, $1) returning to_jsonb(t)', tbl, cols)
          into answer using vals;
      end if;
      if answer is null then
        raise exception '해당 자료를 찾을 수 없습니다' using errcode = 'P0002',
          detail = format('No row of "%s" with id %s to update', tbl, target_id);
      end if;
    else
      raise exception 'save_document: unknown op "%"', kind using errcode = '22023';
    end if;
    answers := answers || jsonb_build_array(answer);
  end loop;
  return answers;
end
$$;

revoke all on function public.save_document(jsonb) from public, anon;
grant execute on function public.save_document(jsonb) to authenticated;

-- hosted-only: end
