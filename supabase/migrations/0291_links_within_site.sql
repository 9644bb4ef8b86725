-- A row of one site refers only to rows of that site. Every reference between site tables is
-- an access.site_links row (0209), also where a table has no site_id of its own: a child row
-- belongs to the site of its parent (the table's rule "child of TABLE via COLUMN"). A link
-- with missing_ok may name a row that is gone (an id kept after its row was deleted or saved
-- anew), but never a row of another site. Whoever writes, the administrator too, gets 23503.
--
-- Nothing a site does changes another site's rows: a row named by a foreign key is not
-- deleted while a row of another site names it (one stored before links were checked), since
-- the key's action would rewrite that row; the deletion is refused with 23503 and both rows
-- stay as they are.

-- hosted-only: begin
alter table access.site_links add column if not exists missing_ok boolean not null default false;

-- The parent a child table takes its site from ({"column", "table"}), by its read rule; null
-- for a table with its own site_id or none at all.
create or replace function access.site_parent(tbl text) returns jsonb
language plpgsql stable set search_path = '' as $$
declare
  holder jsonb;
begin
  if exists (select 1 from pg_attribute where attrelid = to_regclass('public.' || quote_ident(tbl))
             and attname = 'site_id' and not attisdropped) then
    return null;
  end if;
  holder := access.holder((select rule from access.rules where target = tbl), 'read');
  if holder ->> 'kind' = 'child' and jsonb_array_length(holder -> 'parents') = 1
     and holder -> 'parents' -> 0 ->> 'kind' = '' then
    return jsonb_build_object('column', holder ->> 'column', 'table', holder -> 'parents' -> 0 ->> 'table');
  end if;
  return null;
end
$$;

-- Whether the row of `tbl` with key `key` exists, and its site (its own, or its parents').
create or replace function access.row_site(tbl text, key text, out present boolean, out site uuid)
language plpgsql stable security definer set search_path = '' as $$
declare
  parent jsonb := access.site_parent(tbl);
  up text;
begin
  present := false;
  if key is null then
    return;
  end if;
  if parent is null then
    execute format('select true, site_id from public.%I where id::text = $1', tbl) into present, site using key;
  else
    execute format('select true, %I::text from public.%I where id::text = $1', parent ->> 'column', tbl)
      into present, up using key;
    if present then
      site := (access.row_site(parent ->> 'table', up)).site;
    end if;
  end if;
  present := coalesce(present, false);
end
$$;

-- The site of a row about to be written (its own site_id, or its parent's).
create or replace function access.new_row_site(tbl text, new_row jsonb) returns uuid
language plpgsql stable security definer set search_path = '' as $$
declare
  parent jsonb := access.site_parent(tbl);
begin
  if parent is null then
    return (new_row ->> 'site_id')::uuid;
  end if;
  return (access.row_site(parent ->> 'table', new_row ->> (parent ->> 'column'))).site;
end
$$;

-- The trigger's arguments: the link column, the target table and missing_ok. Security
-- definer: the target row is looked up whoever may read it.
create or replace function access.check_site_link() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  row_now jsonb := to_jsonb(new);
  value text := row_now ->> tg_argv[0];
  parent jsonb := access.site_parent(tg_table_name);
  site_column text := coalesce(parent ->> 'column', 'site_id');
  missing_ok boolean := coalesce(tg_argv[2]::boolean, false);
  target record;
  own uuid;
begin
  if value is null or (tg_op = 'UPDATE' and value is not distinct from to_jsonb(old) ->> tg_argv[0]
                       and row_now -> site_column is not distinct from to_jsonb(old) -> site_column) then
    return new;
  end if;
  own := access.new_row_site(tg_table_name, row_now);
  target := access.row_site(tg_argv[1], value);
  if (target.present and target.site is distinct from own) or (not target.present and not missing_ok) then
    raise exception using errcode = '23503',
      message = format('insert or update on table "%s" violates foreign key constraint "%s_%s_site"',
                       tg_table_name, tg_table_name, tg_argv[0]),
      detail = format('Key (%s)=(%s) is not present in table "%s" of the same site.', tg_argv[0], value, tg_argv[1]);
  end if;
  return new;
end
$$;

-- Before a row named by a linked foreign key goes: the trigger's arguments are the linking
-- table and column.
create or replace function access.keep_site_links() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  own uuid := (access.row_site(tg_table_name, old.id::text)).site;
  held boolean;
begin
  execute format('select exists (select 1 from public.%I s where s.%I::text = $1 '
                 'and access.new_row_site(%L, to_jsonb(s)) is distinct from $2)', tg_argv[0], tg_argv[1], tg_argv[0])
    into held using old.id::text, own;
  if held then
    raise exception using errcode = '23503',
      message = format('update or delete on table "%s" violates foreign key constraint "%s_%s_site" on table "%s"',
                       tg_table_name, tg_argv[0], tg_argv[1], tg_argv[0]),
      detail = format('Key (id)=(%s) is still referenced from table "%s" of another site.', old.id, tg_argv[0]);
  end if;
  return old;
end
$$;

create or replace function access.apply_site_links() returns trigger
language plpgsql set search_path = '' as $$
declare
  l record;
begin
  for l in select * from access.site_links loop
    execute format('drop trigger if exists %I on public.%I', 'site_link_' || l.link, l.source);
    execute format('create trigger %I before insert or update on public.%I for each row execute function access.check_site_link(%L, %L, %L)',
                   'site_link_' || l.link, l.source, l.link, l.target, l.missing_ok);
    execute format('drop trigger if exists %I on public.%I', 'site_link_' || l.source || '_' || l.link || '_delete', l.target);
    if exists (select 1 from pg_constraint k
                where k.contype = 'f' and k.conrelid = ('public.' || quote_ident(l.source))::regclass
                  and k.confrelid = ('public.' || quote_ident(l.target))::regclass
                  and k.conkey = array[(select a.attnum from pg_attribute a
                                         where a.attrelid = k.conrelid and a.attname = l.link)]) then
      execute format('create trigger %I before delete on public.%I for each row execute function access.keep_site_links(%L, %L)',
                     'site_link_' || l.source || '_' || l.link || '_delete', l.target, l.source, l.link);
    end if;
  end loop;
  return null;
end
$$;

revoke all on all functions in schema access from public;
-- hosted-only: end

insert into access.site_links (source, link, target, missing_ok) values
  ('doc_files', 'folder_id', 'doc_folders', false),
  ('doc_folders', 'parent_id', 'doc_folders', false),
  ('ra_regular_items', 'work_type_id', 'ra_work_types', false),
  ('ra_susi_items', 'work_type_id', 'ra_work_types', false),
  -- The ad-hoc assessment line a TBM line was drawn from: that editor gives its lines new ids
  -- on every save.
  ('tbm_pairs', 'susi_item_id', 'ra_susi_items', true),
  ('tbm_potentials', 'susi_item_id', 'ra_susi_items', true),
  -- A check keeps its TBM log's id after the log is gone.
  ('daily_check_logs', 'tbm_log_id', 'tbm_logs', true),
  -- Written by the tablet app alone: whatever it names, never another site's folder.
  ('tbm_logs', 'folder_id', 'doc_folders', true),
  ('ppe_logs', 'folder_id', 'doc_folders', true)
on conflict (source, link) do update set target = excluded.target, missing_ok = excluded.missing_ok;
