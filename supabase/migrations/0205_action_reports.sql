-- Action reports ("위험 및 조치확인서"): hazards that workers report from the worker app,
-- with the countermeasures (improvements) and the confirmation PDF it uploads. The worker
-- app writes these rows; the desktop reads them, marks them deleted and marks a hazard
-- registered into the hazard library (ra_reflected_at). The columns below are the contract
-- with the worker app.

create table if not exists public.hazards (
  id uuid primary key default gen_random_uuid(),
  site_id uuid references public.sites (id) on delete cascade,
  content text,
  risk_level text,
  found_at timestamptz,
  reporter_name text,
  report_pdf_url text,
  report_uploaded_at timestamptz,
  ra_reflected_at timestamptz,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

-- A site's live reports, newest upload first; and every site's (the administrator's
-- "전체 현장" and the archive's rebuild).
create index if not exists hazards_site_live_idx on public.hazards (site_id, deleted_at, report_uploaded_at);
create index if not exists hazards_live_idx on public.hazards (deleted_at, report_uploaded_at);

create table if not exists public.improvements (
  id uuid primary key default gen_random_uuid(),
  hazard_id uuid not null references public.hazards (id) on delete cascade,
  content text,
  created_at timestamptz not null default now(),
  deleted_at timestamptz
);

create index if not exists improvements_hazard_idx on public.improvements (hazard_id, deleted_at);

-- hosted-only: begin

-- As in 0130, skipping the column clauses "set COLUMN, ...: WHO" as well.
create or replace function access.holder(rule text, op text) returns jsonb
language plpgsql immutable set search_path = '' as $$
declare
  r text := btrim(regexp_replace(rule, '\s+', ' ', 'g'));
  clause text;
  ops text;
  o text;
  found jsonb;
  m text[];
begin
  if r = '' then raise exception 'access rule "%": empty rule', rule; end if;
  if position(':' in r) > 0 then
    foreach clause in array string_to_array(r, ';') loop
      clause := btrim(clause);
      if position(':' in clause) = 0 then
        raise exception 'access rule "%": expected "OPERATIONS: WHO" in "%"', rule, clause;
      end if;
      ops := btrim(split_part(clause, ':', 1));
      if ops = 'author' or ops like 'read %' or ops like 'set %' then
        continue;
      end if;
      foreach o in array string_to_array(ops, ',') loop
        o := btrim(o);
        if o not in ('read', 'insert', 'update', 'delete', 'write') then
          raise exception 'access rule "%": unknown operation "%" (read, insert, update, delete, write)', rule, o;
        end if;
        if o = op or (o = 'write' and op <> 'read') then
          if found is not null then
            raise exception 'access rule "%": operation % named twice', rule, op;
          end if;
          found := access.holder_of(btrim(substr(clause, position(':' in clause) + 1)), rule);
        end if;
      end loop;
    end loop;
    return coalesce(found, '{"kind": "admin"}');
  end if;
  if r = 'own profile' then return '{"kind": "own profile"}'; end if;
  if r = 'admin only' then return '{"kind": "admin"}'; end if;
  if r = 'insert only' then
    return case when op = 'insert' then '{"kind": "anyone"}'::jsonb else '{"kind": "admin"}'::jsonb end;
  end if;
  if r = 'shared read, admin write' then
    return case when op = 'read' then '{"kind": "anyone"}'::jsonb else '{"kind": "admin"}'::jsonb end;
  end if;
  m := regexp_match(r, '^shared read, owner write via ([a-z_][a-z0-9_]*)$');
  if m is not null then
    return case when op = 'read' then '{"kind": "anyone"}'::jsonb
                else jsonb_build_object('kind', 'owner', 'column', m[1]) end;
  end if;
  if r like 'site%' or r like 'child of %' then
    return access.holder_of(r, rule);
  end if;
  raise exception 'access rule "%": expected site, site via COLUMN, child of ... via COLUMN, shared read, owner write via COLUMN, shared read, admin write, admin only, insert only, own profile, or clauses "OPERATIONS: WHO; ..."', rule;
end
$$;

-- The guarded columns of a rule, "set COLUMN, ...: WHO": {"column": holder}. Only the
-- administrator and WHO give such a column a value on insert or change it on update.
create or replace function access.column_sets(rule text) returns jsonb
language plpgsql immutable set search_path = '' as $$
declare
  clause text;
  head text;
  c text;
  found jsonb := '{}'::jsonb;
begin
  if position(':' in rule) = 0 then return found; end if;
  foreach clause in array string_to_array(regexp_replace(rule, '\s+', ' ', 'g'), ';') loop
    clause := btrim(clause);
    head := btrim(split_part(clause, ':', 1));
    if head not like 'set %' then
      continue;
    end if;
    foreach c in array string_to_array(substr(head, 5), ',') loop
      c := btrim(c);
      if c !~ '^[a-z_][a-z0-9_]*$' then
        raise exception 'access rule "%": expected "set COLUMN, ...: WHO", not "%"', rule, head;
      end if;
      if found ? c then
        raise exception 'access rule "%": column % set twice', rule, c;
      end if;
      found := found || jsonb_build_object(c, access.holder_of(btrim(substr(clause, position(':' in clause) + 1)), rule));
    end loop;
  end loop;
  return found;
end
$$;

-- The condition under which an active account that is not the administrator may set the
-- column `col` of the row `row_ref` of `target`: its "set" holder, where a child sets what
-- it may set of the same column of its parent; a column no clause guards follows the update.
create or replace function access.set_condition(target text, col text, row_ref text, depth integer) returns text
language plpgsql stable set search_path = '' as $$
declare
  rule text;
  who jsonb;
  parent jsonb;
  parent_key text;
  parent_alias text;
  options text[] := '{}';
begin
  if depth > 16 then
    raise exception 'access rules: % is its own parent', target;
  end if;
  select r.rule into rule from access.rules r where r.target = set_condition.target;
  who := access.column_sets(coalesce(rule, '')) -> col;
  if who is null then
    return access.condition(target, 'update', row_ref, depth);
  end if;
  if who ->> 'kind' <> 'child' then
    return access.who_condition(target, who, 'update', row_ref, depth);
  end if;
  for parent in select * from jsonb_array_elements(who -> 'parents') loop
    if to_regclass('public.' || quote_ident(parent ->> 'table')) is null then
      continue;
    end if;
    select a.attname into parent_key
      from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0]
     where i.indrelid = ('public.' || quote_ident(parent ->> 'table'))::regclass and i.indisprimary;
    parent_alias := 'acc' || (depth + 1);
    options := options || format('exists (select 1 from public.%I %s where %s.%I::text = %s::text and (%s))',
                                 parent ->> 'table', parent_alias, parent_alias, parent_key,
                                 access.column_sql(row_ref, target, who ->> 'column'),
                                 access.set_condition(parent ->> 'table', col, parent_alias, depth + 1));
  end loop;
  if cardinality(options) = 0 then return 'false'; end if;
  return '(' || array_to_string(options, ' or ') || ')';
end
$$;

-- Refuses a guarded column's new value (insert) or change (update) by anyone but the
-- administrator and its holder. The arguments are pairs: column, condition on row "r"
-- (the row as it was for an update, the new row for an insert).
create or replace function access.guard_set_columns() returns trigger
language plpgsql set search_path = '' as $$
declare
  i integer := 0;
  was jsonb;
  ok boolean;
begin
  if current_user <> 'authenticated' or public.is_admin() then
    return new;
  end if;
  while i < tg_nargs loop
    was := case when tg_op = 'UPDATE' then coalesce(to_jsonb(old) -> tg_argv[i], 'null') else 'null'::jsonb end;
    if coalesce(to_jsonb(new) -> tg_argv[i], 'null') is distinct from was then
      if tg_op = 'UPDATE' then
        execute format('select coalesce((%s), false) from (select ($1).*) r', tg_argv[i + 1]) into ok using old;
      else
        execute format('select coalesce((%s), false) from (select ($1).*) r', tg_argv[i + 1]) into ok using new;
      end if;
      if not coalesce(ok, false) then
        raise exception using errcode = '42501',
          message = format('new row violates row-level security policy for table "%s"', tg_table_name);
      end if;
    end if;
    i := i + 2;
  end loop;
  return new;
end
$$;

-- Builds the trigger of every table whose rule guards columns; runs after apply_rules.
create or replace function access.apply_column_sets() returns void
language plpgsql set search_path = '' as $$
declare
  t record;
  sets jsonb;
  args text;
begin
  for t in select c.relname, x.rule from pg_class c join pg_namespace n on n.oid = c.relnamespace
             left join access.rules x on x.target = c.relname
            where n.nspname = 'public' and c.relkind in ('r', 'p') loop
    execute format('drop trigger if exists access_set on public.%I', t.relname);
    sets := access.column_sets(coalesce(t.rule, ''));
    if sets = '{}'::jsonb then
      continue;
    end if;
    select string_agg(quote_literal(k) || ', ' || quote_literal(access.set_condition(t.relname, k, 'r', 0)), ', ')
      into args from jsonb_object_keys(sets) k;
    execute format('create trigger access_set before insert or update on public.%I for each row execute function access.guard_set_columns(%s)',
                   t.relname, args);
  end loop;
end
$$;

create or replace function access.column_sets_changed() returns trigger
language plpgsql set search_path = '' as $$
begin
  perform access.apply_column_sets();
  return null;
end
$$;

-- Named to fire after access_rules_changed (triggers of one event fire in name order).
drop trigger if exists access_rules_set_columns on access.rules;
create trigger access_rules_set_columns after insert or update or delete on access.rules
  for each statement execute function access.column_sets_changed();

revoke all on all functions in schema access from public;
-- hosted-only: end

-- Workers of the site read and write the reports, as the worker app does; only the
-- administrator and the site's manager delete a report or mark it registered.
insert into access.rules (target, rule) values
  ('hazards', 'read, write: site; set deleted_at, ra_reflected_at: site manager'),
  ('improvements', 'read, write: child of hazards via hazard_id; set deleted_at: child of hazards via hazard_id')
on conflict (target) do update set rule = excluded.rule;
