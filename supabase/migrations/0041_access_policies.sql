-- The hosted database's row-level policies, built from the rows of access.rules: every
-- insert into access.rules (in this or any later migration) rebuilds the policies of every
-- table of schema public and of storage.objects. The embedded project reads the same rows.

-- hosted-only: begin

-- The facts the policies ask about the caller. Each needs an active, not deleted profile,
-- so deactivating an account closes every table at once. security definer: they read
-- profiles without its own policy (which asks them).
create or replace function public.is_active_account() returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.profiles p
                 where p.id = auth.uid() and p.is_active is true and p.deleted_at is null)
$$;

create or replace function public.is_admin() returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.profiles p
                 where p.id = auth.uid() and p.role = 'admin' and p.is_active is true and p.deleted_at is null)
$$;

create or replace function public.is_site_manager() returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (select 1 from public.profiles p
                 where p.id = auth.uid() and p.role in ('site_manager', 'hq_manager')
                   and p.is_active is true and p.deleted_at is null)
$$;

create or replace function public.my_site_id() returns uuid
language sql stable security definer set search_path = '' as $$
  select p.site_id from public.profiles p
  where p.id = auth.uid() and p.is_active is true and p.deleted_at is null
$$;

-- What the account functions (create-user, reset-password) check before they act, called
-- with the caller's token: the administrator manages every account, a site manager creates
-- workers (on the own site) and manages the workers of the own site.
create or replace function public.can_create_account(account_role text) returns boolean
language sql stable security definer set search_path = '' as $$
  select public.is_admin()
      or (account_role = 'worker' and public.is_site_manager() and public.my_site_id() is not null)
$$;

create or replace function public.can_manage_account(account_id uuid) returns boolean
language sql stable security definer set search_path = '' as $$
  select public.is_admin()
      or (public.is_site_manager() and exists (
            select 1 from public.profiles p
            where p.id = account_id and p.role = 'worker' and p.site_id = public.my_site_id()))
$$;

-- One rule's holder of one operation, as JSON: {"kind": admin|anyone|site|owner|shared or owner|child,
-- "column", "kind_column", "parents": [{"kind", "table"}]}, or {"kind": "own profile"}.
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
  m := regexp_match(who, '^(site|owner|shared or owner) via ([a-z_][a-z0-9_]*)$');
  if m is not null then
    return jsonb_build_object('kind', m[1], 'column', m[2]);
  end if;
  m := regexp_match(who, '^child of (.+) via ([a-z_][a-z0-9_]*)$');
  if m is null then
    raise exception 'access rule "%": expected admin, anyone, site [via COLUMN], owner via COLUMN, shared or owner via COLUMN or child of ... via COLUMN, not "%"', whole, who;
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

-- The holder of `op` (read, insert, update, delete) in a rule's text (DEVELOPING.md, "Access rules").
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
      ops := split_part(clause, ':', 1);
      if btrim(ops) = 'author' then
        continue;  -- access.author reads it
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

-- The column of "author: COLUMN" in a rule's clauses, or null: a new row must carry the
-- inserting account's own id there, the administrator's rows too.
create or replace function access.author(rule text) returns text
language plpgsql immutable set search_path = '' as $$
declare
  clause text;
  found text;
begin
  if position(':' in rule) = 0 then return null; end if;
  foreach clause in array string_to_array(regexp_replace(rule, '\s+', ' ', 'g'), ';') loop
    clause := btrim(clause);
    if btrim(split_part(clause, ':', 1)) <> 'author' then
      continue;
    end if;
    if found is not null then
      raise exception 'access rule "%": author named twice', rule;
    end if;
    found := btrim(substr(clause, position(':' in clause) + 1));
    if found !~ '^[a-z_][a-z0-9_]*$' then
      raise exception 'access rule "%": expected "author: COLUMN", not "%"', rule, clause;
    end if;
  end loop;
  return found;
end
$$;

-- A column of the row as SQL: "<row>.<column>" for a table, the key's segment or the
-- uploader for a stored object (row is then 'objects').
create or replace function access.column_sql(row_ref text, target_table text, col text) returns text
language plpgsql stable set search_path = '' as $$
declare
  m text[];
begin
  if target_table is null then
    if col = 'owner' then return row_ref || '.owner::text'; end if;
    m := regexp_match(col, '^path([1-9])$');
    if m is null then
      raise exception 'bucket rules name path1 to path9 or owner, not %', col;
    end if;
    return format('split_part(%s.name, ''/'', %s)', row_ref, m[1]);
  end if;
  if not exists (select 1 from information_schema.columns c
                 where c.table_schema = 'public' and c.table_name = target_table and c.column_name = col) then
    raise exception 'access rule of %: no column %', target_table, col;
  end if;
  return format('%s.%I', row_ref, col);
end
$$;

create or replace function access.column_type(target_table text, col text) returns text
language sql stable set search_path = '' as $$
  select coalesce((select c.data_type from information_schema.columns c
                   where c.table_schema = 'public' and c.table_name = target_table and c.column_name = col), 'text')
$$;

-- The condition under which a signed-in, active account that is not the administrator may
-- do `op` to the row `row_ref` of `target` (a table, or 'bucket:<id>').
create or replace function access.condition(target text, op text, row_ref text, depth integer) returns text
language plpgsql stable set search_path = '' as $$
declare
  rule text;
  who jsonb;
  tbl text := case when target like 'bucket:%' then null else target end;
  col text;
  ref text;
  parent jsonb;
  parent_alias text;
  parent_key text;
  options text[] := '{}';
  option text;
begin
  if depth > 16 then
    raise exception 'access rules: % is its own parent', target;
  end if;
  select r.rule into rule from access.rules r where r.target = condition.target;
  if rule is null then return 'false'; end if;
  who := access.holder(rule, op);
  col := who ->> 'column';
  if col is not null then
    ref := access.column_sql(row_ref, tbl, col);
  end if;
  case who ->> 'kind'
    when 'admin' then return 'false';
    when 'anyone' then return 'true';
    when 'site' then
      if tbl is not null and access.column_type(tbl, col) = 'uuid' then
        return format('%s = (select public.my_site_id())', ref);
      end if;
      return format('%s = (select public.my_site_id())::text', ref);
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

-- The whole policy of one operation: the administrator, or an active account the rule names.
create or replace function access.policy_sql(target text, op text, row_ref text) returns text
language sql stable set search_path = '' as $$
  select format('(select public.is_admin()) or ((select public.is_active_account()) and (%s))',
                access.condition(target, op, row_ref, 0))
$$;

-- The own-profile rule: the own row (also while deactivated, so the sign-in can say why),
-- and for a site manager the worker accounts of the own site.
create or replace function access.profile_policy_sql(op text) returns text
language sql immutable set search_path = '' as $$
  select case op
    when 'read' then '(select public.is_admin()) or id = (select auth.uid())'
      || ' or ((select public.is_site_manager()) and role = ''worker'' and site_id = (select public.my_site_id()))'
    when 'update' then '(select public.is_admin()) or ((select public.is_active_account()) and id = (select auth.uid()))'
      || ' or ((select public.is_site_manager()) and role = ''worker'' and site_id = (select public.my_site_id()))'
    else '(select public.is_admin())'
  end
$$;

-- Only the administrator changes an account's own role, site, activation and deletion;
-- nobody but the administrator changes an id, e-mail or creation time. A site manager's
-- workers stay workers of that site through the update policy itself. The AI flags only
-- show or hide tabs: an account switches its own, as the user page offers.
create or replace function access.guard_own_profile() returns trigger
language plpgsql set search_path = '' as $$
begin
  if current_user <> 'authenticated' or public.is_admin() then
    return new;
  end if;
  if new.id is distinct from old.id or new.email is distinct from old.email
     or new.created_at is distinct from old.created_at
     or (old.id = auth.uid() and (new.role is distinct from old.role or new.site_id is distinct from old.site_id
         or new.is_active is distinct from old.is_active or new.deleted_at is distinct from old.deleted_at)) then
    raise exception using errcode = '42501',
      message = format('new row violates row-level security policy for table "%s"', tg_table_name);
  end if;
  return new;
end
$$;

-- Rebuilds every policy from access.rules. Tables without a rule keep row-level security
-- on and no policy: closed to everybody but the database owner.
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

create or replace function access.rules_changed() returns trigger
language plpgsql set search_path = '' as $$
begin
  perform access.apply_rules();
  return null;
end
$$;

drop trigger if exists access_rules_changed on access.rules;
create trigger access_rules_changed after insert or update or delete on access.rules
  for each statement execute function access.rules_changed();

revoke all on all functions in schema access from public;
do $$ begin perform access.apply_rules(); end $$;
-- hosted-only: end
