-- A document saved whole or not at all: `save_document` applies a save's writes in order
-- (the document's row, each child list replaced, other rows it changes such as photo
-- captions or attendees filed onto an education log) in one transaction, so a program,
-- server or network that dies halfway leaves the old document or the new, never a mix.
-- It runs with the caller's rights: each table's row rules, checks and triggers apply as
-- to any other request. Each op answers its stored rows, in the order given:
--   {"op": "update", "table": t, "id": .., "values": {..}}  must reach the row
--   {"op": "put", "table": t, "id": .., "values": {..}, "row": {..}}  as update; when the
--       caller reaches no such row, "row" (else "values") is inserted with that id: a
--       document's first save, or one retried after a lost answer
--   {"op": "replace", "table": t, "parent": {..}, "rows": [..]}  as replace_children
-- The embedded project answers the same call (/rest/v1/rpc/save_document) inside one
-- SQLite transaction.

-- hosted-only: begin

create or replace function public.save_document(ops jsonb)
returns jsonb
language plpgsql volatile security invoker set search_path = '' as $$
declare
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
