-- Workers do not rule their site. Worker accounts belong to the worker app and the public
-- forms; on the desktop's tables a site's rows are written by its site manager (and the
-- administrator), which the holder "site manager [via COLUMN]" says. An owner keeps a row
-- in its site, and an account the administrator deactivated stays so until the
-- administrator activates it again. The vocabulary is in DEVELOPING.md, "Access rules".

-- Set when the administrator deactivates the account, cleared when the administrator
-- activates it: a site manager may deactivate the own site's workers but not undo this.
alter table public.profiles add column if not exists deactivated_by_admin boolean not null default false;

-- hosted-only: begin

-- "site manager" and "site manager via COLUMN" besides the holders of 0041.
create or replace function access.holder_of(who text, whole text) returns jsonb
language plpgsql immutable set search_path = '' as $$
declare
  m text[];
  entry text;
  e text[];
  parents jsonb := '[]'::jsonb;
begin
  if who = 'admin' then return '{"kind": "admin"}'; end if;
  if who = 'anyone' then return '{"kind": "anyone"}'; end if;
  if who = 'site' then return '{"kind": "site", "column": "site_id"}'; end if;
  if who = 'site manager' then return '{"kind": "site manager", "column": "site_id"}'; end if;
  m := regexp_match(who, '^(site manager|site|owner|shared or owner) via ([a-z_][a-z0-9_]*)$');
  if m is not null then
    return jsonb_build_object('kind', m[1], 'column', m[2]);
  end if;
  m := regexp_match(who, '^child of (.+) via ([a-z_][a-z0-9_]*)$');
  if m is null then
    raise exception 'access rule "%": expected admin, anyone, site [manager] [via COLUMN], owner via COLUMN, shared or owner via COLUMN or child of ... via COLUMN, not "%"', whole, who;
  end if;
  if m[1] ~ '^[a-z_][a-z0-9_]*$' then
    return jsonb_build_object('kind', 'child', 'column', m[2], 'parents', jsonb_build_array(jsonb_build_object('kind', '', 'table', m[1])));
  end if;
  e := regexp_match(m[1], '^([a-z_][a-z0-9_]*) ?\((.*)\)$');
  if e is null then
    raise exception 'access rule "%": expected a parent table or KIND(value=table, ...) after "child of"', whole;
  end if;
  foreach entry in array string_to_array(e[2], ',') loop
    declare
      pair text[] := regexp_match(entry, '^ ?([A-Za-z0-9_-]+) ?= ?([a-z_][a-z0-9_]*) ?$');
    begin
      if pair is null then
        raise exception 'access rule "%": expected value=table in "%"', whole, btrim(entry);
      end if;
      if parents @> jsonb_build_array(jsonb_build_object('kind', pair[1])) then
        raise exception 'access rule "%": kind "%" named twice', whole, pair[1];
      end if;
      parents := parents || jsonb_build_array(jsonb_build_object('kind', pair[1], 'table', pair[2]));
    end;
  end loop;
  return jsonb_build_object('kind', 'child', 'column', m[2], 'kind_column', e[1], 'parents', parents);
end
$$;

-- The condition under which a signed-in, active account that is not the administrator is
-- the holder `who` of `op` on the row `row_ref` of `target` (a table, or 'bucket:<id>').
create or replace function access.who_condition(target text, who jsonb, op text, row_ref text, depth integer) returns text
language plpgsql stable set search_path = '' as $$
declare
  tbl text := case when target like 'bucket:%' then null else target end;
  col text;
  ref text;
  site_ref text;
  parent jsonb;
  parent_alias text;
  parent_key text;
  options text[] := '{}';
  option text;
begin
  if depth > 16 then
    raise exception 'access rules: % is its own parent', target;
  end if;
  col := who ->> 'column';
  if col is not null then
    ref := access.column_sql(row_ref, tbl, col);
  end if;
  case who ->> 'kind'
    when 'admin' then return 'false';
    when 'anyone' then return 'true';
    when 'site', 'site manager' then
      if tbl is not null and access.column_type(tbl, col) = 'uuid' then
        site_ref := format('%s = (select public.my_site_id())', ref);
      else
        site_ref := format('%s = (select public.my_site_id())::text', ref);
      end if;
      if who ->> 'kind' = 'site manager' then
        return format('(%s and (select public.is_site_manager()))', site_ref);
      end if;
      return site_ref;
    when 'owner' then
      if tbl is not null and access.column_type(tbl, col) = 'uuid' then
        return format('%s = (select auth.uid())', ref);
      end if;
      return format('%s = (select auth.uid())::text', ref);
    when 'shared or owner' then
      -- A null owner is a shared row.
      if tbl is not null and access.column_type(tbl, col) = 'uuid' then
        return format('(%s is null or %s = (select auth.uid()))', ref, ref);
      end if;
      return format('(%s is null or %s = (select auth.uid())::text)', ref, ref);
    when 'own profile' then
      raise exception 'access rules: own profile cannot be a parent';
    else null;
  end case;
  -- A child: reading it reads its parent, writing it changes its parent.
  for parent in select * from jsonb_array_elements(who -> 'parents') loop
    if to_regclass('public.' || quote_ident(parent ->> 'table')) is null then
      if parent ->> 'kind' = '' then
        raise exception 'access rule of %: no parent table %', target, parent ->> 'table';
      end if;
      continue;  -- a kind whose table a later migration adds
    end if;
    select a.attname into parent_key
      from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0]
     where i.indrelid = ('public.' || quote_ident(parent ->> 'table'))::regclass and i.indisprimary
       and array_length(i.indkey::int2[], 1) = 1;
    if parent_key is null then
      raise exception 'access rule of %: parent % needs a one-column primary key', target, parent ->> 'table';
    end if;
    parent_alias := 'acc' || (depth + 1);
    -- Same types compare directly, so the parent's key index serves the lookup.
    if tbl is not null and access.column_type(tbl, col) = access.column_type(parent ->> 'table', parent_key) then
      option := format('%s.%I = %s', parent_alias, parent_key, ref);
    else
      option := format('%s.%I::text = %s::text', parent_alias, parent_key, ref);
    end if;
    option := format('exists (select 1 from public.%I %s where %s and (%s))',
                     parent ->> 'table', parent_alias, option,
                     access.condition(parent ->> 'table', case when op = 'read' then 'read' else 'update' end,
                                      parent_alias, depth + 1));
    if coalesce(parent ->> 'kind', '') <> '' then
      option := format('(%s = %L and %s)', access.column_sql(row_ref, tbl, who ->> 'kind_column'), parent ->> 'kind', option);
    end if;
    options := options || option;
  end loop;
  if cardinality(options) = 0 then return 'false'; end if;
  return '(' || array_to_string(options, ' or ') || ')';
end
$$;

create or replace function access.condition(target text, op text, row_ref text, depth integer) returns text
language plpgsql stable set search_path = '' as $$
declare
  rule text;
begin
  select r.rule into rule from access.rules r where r.target = condition.target;
  if rule is null then return 'false'; end if;
  return access.who_condition(target, access.holder(rule, op), op, row_ref, depth);
end
$$;

-- As in 0041, skipping the column clauses ("read COLUMN, ...: WHO") that
-- access.column_reads reads.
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
      if ops = 'author' or ops like 'read %' then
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

-- The column clauses of a rule, "read COLUMN, ...: WHO": [{"columns": [...], "who": holder}].
create or replace function access.column_reads(rule text) returns jsonb
language plpgsql immutable set search_path = '' as $$
declare
  clause text;
  head text;
  c text;
  columns jsonb;
  who jsonb;
  found jsonb := '[]'::jsonb;
begin
  if position(':' in rule) = 0 then return found; end if;
  foreach clause in array string_to_array(regexp_replace(rule, '\s+', ' ', 'g'), ';') loop
    clause := btrim(clause);
    head := btrim(split_part(clause, ':', 1));
    if head not like 'read %' then
      continue;
    end if;
    columns := '[]'::jsonb;
    foreach c in array string_to_array(substr(head, 6), ',') loop
      if btrim(c) !~ '^[a-z_][a-z0-9_]*$' then
        raise exception 'access rule "%": expected "read COLUMN, ...: WHO", not "%"', rule, head;
      end if;
      columns := columns || to_jsonb(btrim(c));
    end loop;
    who := access.holder_of(btrim(substr(clause, position(':' in clause) + 1)), rule);
    if who ->> 'kind' = 'child' then
      raise exception 'access rule "%": a column is not read by a child rule', rule;
    end if;
    found := found || jsonb_build_array(jsonb_build_object('columns', columns, 'who', who));
  end loop;
  return found;
end
$$;

-- Views that show a table's hidden columns (see "read COLUMN: WHO") to whom the rule
-- names: apply_rules builds each as the key and those columns of the rows whose columns the
-- caller reads. The embedded project declares the same view and filters it the same way.
create table if not exists access.column_views (
  view text primary key,
  target text not null
);
revoke all on access.column_views from public;

-- The columns an update by anyone but the administrator leaves as they were: the site
-- columns of a rule whose update is not granted by site (an owner's row stays in its site).
create or replace function access.pinned_columns(rule text) returns text[]
language plpgsql immutable set search_path = '' as $$
declare
  op text;
  w jsonb;
  found text[] := '{}';
begin
  if access.holder(rule, 'update') ->> 'kind' in ('site', 'site manager', 'admin', 'own profile') then
    return found;
  end if;
  foreach op in array array['read', 'insert', 'update', 'delete'] loop
    w := access.holder(rule, op);
    if w ->> 'kind' in ('site', 'site manager') and not (w ->> 'column' = any (found)) then
      found := found || (w ->> 'column');
    end if;
  end loop;
  return found;
end
$$;

-- Refuses an update by anyone but the administrator that changes a pinned column (the
-- trigger's arguments).
create or replace function access.keep_pinned() returns trigger
language plpgsql set search_path = '' as $$
declare
  c text;
begin
  if current_user <> 'authenticated' or public.is_admin() then
    return new;
  end if;
  foreach c in array tg_argv loop
    if (to_jsonb(new) -> c) is distinct from (to_jsonb(old) -> c) then
      raise exception using errcode = '42501',
        message = format('new row violates row-level security policy for table "%s"', tg_table_name);
    end if;
  end loop;
  return new;
end
$$;

-- As in 0041, and: the administrator's change of the activation records whether the
-- administrator deactivated the account; nobody else changes that mark or activates an
-- account that carries it.
create or replace function access.guard_own_profile() returns trigger
language plpgsql set search_path = '' as $$
begin
  if current_user <> 'authenticated' then
    return new;
  end if;
  if public.is_admin() then
    if new.is_active is distinct from old.is_active then
      new.deactivated_by_admin := new.is_active is false;
    end if;
    return new;
  end if;
  if new.id is distinct from old.id or new.email is distinct from old.email
     or new.created_at is distinct from old.created_at
     or new.deactivated_by_admin is distinct from old.deactivated_by_admin
     or (old.deactivated_by_admin and new.is_active is distinct from false)
     or (old.id = auth.uid() and (new.role is distinct from old.role or new.site_id is distinct from old.site_id
         or new.is_active is distinct from old.is_active or new.deleted_at is distinct from old.deleted_at)) then
    raise exception using errcode = '42501',
      message = format('new row violates row-level security policy for table "%s"', tg_table_name);
  end if;
  return new;
end
$$;

-- As in 0041, plus the trigger that keeps pinned columns.
create or replace function access.apply_rules() returns void
language plpgsql set search_path = '' as $$
declare
  t record;
  pol record;
  r record;
  op text;
  cmd text;
  body text;
  bucket text;
  author text;
  pinned text[];
  reads jsonb;
  hidden text[];
  v record;
  conditions text[];
  read_clause jsonb;
  key text;
begin
  for r in select * from access.rules loop
    if r.target like 'bucket:%' then
      if not exists (select 1 from storage.buckets b where b.id = substr(r.target, 8)) then
        raise exception 'access rule for unknown bucket %', substr(r.target, 8);
      end if;
    elsif to_regclass('public.' || quote_ident(r.target)) is null then
      raise exception 'access rule for unknown table % (declare the rule after the table)', r.target;
    end if;
  end loop;

  for t in select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where n.nspname = 'public' and c.relkind in ('r', 'p') loop
    execute format('alter table public.%I enable row level security', t.relname);
    for pol in select p.policyname from pg_policies p where p.schemaname = 'public' and p.tablename = t.relname loop
      execute format('drop policy %I on public.%I', pol.policyname, t.relname);
    end loop;
    execute format('drop trigger if exists access_guard on public.%I', t.relname);
    execute format('drop trigger if exists access_pinned on public.%I', t.relname);
    execute format('revoke all on public.%I from anon', t.relname);
    select * into r from access.rules x where x.target = t.relname;
    if r is null then
      continue;
    end if;
    execute format('grant select, insert, update, delete on public.%I to authenticated', t.relname);
    author := access.author(r.rule);
    foreach op in array array['read', 'insert', 'update', 'delete'] loop
      cmd := case op when 'read' then 'select' else op end;
      body := case when access.holder(r.rule, op) ->> 'kind' = 'own profile'
                   then access.profile_policy_sql(op)
                   else access.policy_sql(t.relname, op, quote_ident(t.relname)) end;
      if op = 'insert' and author is not null then
        body := format('(%s) and %s = (select auth.uid())%s', body,
                       access.column_sql(quote_ident(t.relname), t.relname, author),
                       case when access.column_type(t.relname, author) = 'uuid' then '' else '::text' end);
      end if;
      execute format('create policy %I on public.%I for %s to authenticated %s',
                     'access: ' || op, t.relname, cmd,
                     case op when 'insert' then format('with check (%s)', body)
                             when 'update' then format('using (%s) with check (%s)', body, body)
                             else format('using (%s)', body) end);
    end loop;
    if access.holder(r.rule, 'read') ->> 'kind' = 'own profile' then
      execute format('create trigger access_guard before update on public.%I for each row execute function access.guard_own_profile()',
                     t.relname);
    end if;
    -- Hidden columns: the table's select is granted column by column without them.
    reads := access.column_reads(r.rule);
    if jsonb_array_length(reads) > 0 then
      hidden := array(select jsonb_array_elements_text(e -> 'columns') from jsonb_array_elements(reads) e);
      perform access.column_sql('x', t.relname, c) from unnest(hidden) c;  -- each must exist
      execute format('revoke select on public.%I from authenticated', t.relname);
      execute format('grant select (%s) on public.%I to authenticated',
                     (select string_agg(quote_ident(a.attname), ', ' order by a.attnum) from pg_attribute a
                       where a.attrelid = ('public.' || quote_ident(t.relname))::regclass and a.attnum > 0
                         and not a.attisdropped and not (a.attname = any (hidden))),
                     t.relname);
    end if;
    pinned := access.pinned_columns(r.rule);
    if cardinality(pinned) > 0 then
      execute format('create trigger access_pinned before update on public.%I for each row execute function access.keep_pinned(%s)',
                     t.relname, (select string_agg(quote_literal(c), ', ') from unnest(pinned) c));
    end if;
  end loop;

  for v in select * from access.column_views loop
    select x.rule into r from access.rules x where x.target = v.target;
    reads := access.column_reads(coalesce(r.rule, ''));
    if r is null or jsonb_array_length(reads) = 0 then
      raise exception 'column view % of %: the rule of % hides no column', v.view, v.target, v.target;
    end if;
    select a.attname into key
      from pg_index i join pg_attribute a on a.attrelid = i.indrelid and a.attnum = i.indkey[0]
     where i.indrelid = ('public.' || quote_ident(v.target))::regclass and i.indisprimary;
    conditions := '{}';
    hidden := '{}';
    for read_clause in select * from jsonb_array_elements(reads) loop
      conditions := conditions || access.who_condition(v.target, read_clause -> 'who', 'read', 'x', 0);
      hidden := hidden || array(select jsonb_array_elements_text(read_clause -> 'columns'));
    end loop;
    execute format('drop view if exists public.%I', v.view);
    execute format('create view public.%I with (security_barrier = true) as select x.%I, %s from public.%I x '
                   'where (select public.is_admin()) or ((select public.is_active_account()) and %s)',
                   v.view, key, (select string_agg('x.' || quote_ident(c), ', ') from unnest(hidden) c), v.target,
                   array_to_string(conditions, ' and '));
    execute format('revoke all on public.%I from anon, authenticated', v.view);
    execute format('grant select on public.%I to authenticated', v.view);
  end loop;

  -- Storage: every policy on the objects comes from a bucket's rule.
  for pol in select p.policyname from pg_policies p where p.schemaname = 'storage' and p.tablename = 'objects' loop
    execute format('drop policy %I on storage.objects', pol.policyname);
  end loop;
  for r in select * from access.rules x where x.target like 'bucket:%' loop
    bucket := substr(r.target, 8);
    if access.author(r.rule) is not null then
      raise exception 'access rule of %: author is a rule for a table', r.target;
    end if;
    foreach op in array array['read', 'insert', 'update', 'delete'] loop
      cmd := case op when 'read' then 'select' else op end;
      body := format('bucket_id = %L and (%s)', bucket, access.policy_sql(r.target, op, 'objects'));
      execute format('create policy %I on storage.objects for %s to authenticated %s',
                     'access: ' || bucket || ' ' || op, cmd,
                     case op when 'insert' then format('with check (%s)', body)
                             when 'update' then format('using (%s) with check (%s)', body, body)
                             else format('using (%s)', body) end);
    end loop;
  end loop;
end
$$;

revoke all on all functions in schema access from public;
-- hosted-only: end

-- The desktop's site tables are written by the site's manager and read by every account of
-- the site (the rule of sites is in 0131). Worker-document keys are public
-- URLs to ID cards, photos and signatures: only the administrator lists them (public URLs
-- are read without a rule).
insert into access.rules (target, rule) values
  ('home_memos', 'read: site; write: site manager'),
  ('photo_sheets', 'read: site; write: site manager'),
  ('site_approval_settings', 'read: site; write: site manager'),
  ('site_auto_log', 'read: site; write: site manager'),
  ('site_attendance_defaults', 'read: site; write: site manager'),
  ('site_equipments', 'read: site; write: site manager'),
  ('worker_profiles', 'read: site; write: site manager'),
  ('tbm_workers', 'read: site; write: site manager'),
  ('document_archive', 'read: site; write: site manager'),
  ('safety_work_logs', 'read: site; write: site manager'),
  ('work_plan_logs', 'read: site; write: site manager'),
  ('work_permit_logs', 'read: site; write: site manager'),
  ('safety_health_costs', 'read: site; write: site manager'),
  ('environmental_costs', 'read: site; write: site manager'),
  ('doc_folders', 'read: site; write: site manager'),
  ('doc_files', 'read: site; write: site manager'),
  ('site_files', 'read: anyone; insert: site manager; update: owner via uploaded_by; author: uploaded_by'),
  ('ra_work_types', 'read: site; write: site manager'),
  ('ra_initial', 'read: site; write: site manager'),
  ('ra_regular', 'read: site; write: site manager'),
  ('ra_susi', 'read: site; write: site manager'),
  ('ra_meeting_logs', 'read: site; write: site manager'),
  ('tbm_logs', 'read: site; write: site manager'),
  ('safety_council_logs', 'read: site; write: site manager'),
  ('site_routes', 'read: site; write: site manager'),
  ('site_route_icons', 'read: site; write: site manager'),
  ('bucket:documents', 'read: site via path1; write: site manager via path1'),
  ('bucket:doc-files', 'read: site via path1; write: site manager via path1'),
  ('bucket:ra-initial-files', 'read: site via path1; write: site manager via path1'),
  ('bucket:site-routes', 'read: site via path2; write: site manager via path2'),
  ('bucket:worker-docs', 'insert: anyone; update, delete: admin')
on conflict (target) do update set rule = excluded.rule;
