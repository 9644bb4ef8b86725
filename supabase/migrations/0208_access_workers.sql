-- Workers write what the worker app and the public forms write, nothing else of their site:
-- heat-index rounds, their own self-checklists, hazard reports and QR submissions. Every
-- other site table is written by the site's manager; the PPE ledger and its photos (phone,
-- birth date, address) are read by the site's manager only. Public buckets take new objects
-- only from accounts that belong to a site (never a self sign-up), and nobody but the
-- administrator lists their keys. The vocabulary is in DEVELOPING.md, "Access rules".

-- hosted-only: begin

-- Holders besides those of 0130: "any site account" (an active account that belongs to a
-- site), "any site manager", and several holders joined by " or ". The holders of 0130 stay
-- under the names *_one, which these extend.
do $$
begin
  if to_regprocedure('access.holder_of_one(text, text)') is null then
    alter function access.holder_of(text, text) rename to holder_of_one;
  end if;
  if to_regprocedure('access.who_condition_one(text, jsonb, text, text, integer)') is null then
    alter function access.who_condition(text, jsonb, text, text, integer) rename to who_condition_one;
  end if;
end
$$;

create or replace function access.holder_of(who text, whole text) returns jsonb
language plpgsql immutable set search_path = '' as $$
declare
  m text[];
  first jsonb;
  rest jsonb;
begin
  if who = 'any site account' then return '{"kind": "any site account"}'; end if;
  if who = 'any site manager' then return '{"kind": "any site manager"}'; end if;
  begin
    return access.holder_of_one(who, whole);
  exception when raise_exception then
    -- "shared or owner via COLUMN" is one holder; anything else with " or " joins holders.
    m := regexp_match(who, '^(admin|anyone|any site account|any site manager|site|site manager|(?:site manager|site|owner|shared or owner) via [a-z_][a-z0-9_]*) or (.+)$');
    if m is null then
      raise;
    end if;
  end;
  first := access.holder_of(m[1], whole);
  rest := access.holder_of(m[2], whole);
  if rest ->> 'kind' = 'child' then
    raise exception 'access rule "%": a child holder is not joined with "or"', whole;
  end if;
  return jsonb_build_object('kind', 'either', 'options',
                            jsonb_build_array(first) || case when rest ->> 'kind' = 'either' then rest -> 'options'
                                                             else jsonb_build_array(rest) end);
end
$$;

create or replace function access.who_condition(target text, who jsonb, op text, row_ref text, depth integer) returns text
language plpgsql stable set search_path = '' as $$
declare
  option jsonb;
  parts text[] := '{}';
begin
  case who ->> 'kind'
    when 'any site account' then
      return '((select public.my_site_id()) is not null)';
    when 'any site manager' then
      return '((select public.my_site_id()) is not null and (select public.is_site_manager()))';
    when 'either' then
      for option in select * from jsonb_array_elements(who -> 'options') loop
        parts := parts || access.who_condition_one(target, option, op, row_ref, depth);
      end loop;
      return '(' || array_to_string(parts, ' or ') || ')';
    else
      return access.who_condition_one(target, who, op, row_ref, depth);
  end case;
end
$$;

-- As in 0130, with the holders joined by "or" looked into: an owner's change keeps the row
-- in its site whichever other holder the update names.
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
    for w in select access.holder(rule, op)
             union all select jsonb_array_elements(coalesce(access.holder(rule, op) -> 'options', '[]'::jsonb)) loop
      if w ->> 'kind' in ('site', 'site manager') and not (w ->> 'column' = any (found)) then
        found := found || (w ->> 'column');
      end if;
    end loop;
  end loop;
  return found;
end
$$;

-- Objects a browser would run (HTML, SVG, scripts) are never stored: the program stores
-- images, PDFs and office documents, and public objects are opened straight from their URLs.
create or replace function access.refuse_active_content() returns trigger
language plpgsql set search_path = '' as $$
begin
  if lower(coalesce(to_jsonb(new) -> 'metadata' ->> 'mimetype', '')) ~
       '^\s*(text/html|application/xhtml\+xml|image/svg\+xml|text/javascript|text/ecmascript|application/(x-)?javascript|application/ecmascript|text/xml|application/xml)'
     or lower(coalesce(new.name, '')) ~ '\.(html?|xhtml|svgz?|m?js|xml)$' then
    raise exception using errcode = '22023', message = 'mime type not supported';
  end if;
  return new;
end
$$;

drop trigger if exists access_active_content on storage.objects;
create trigger access_active_content before insert or update on storage.objects
  for each row execute function access.refuse_active_content();

revoke all on all functions in schema access from public;
-- hosted-only: end

insert into access.rules (target, rule) values
  ('daily_check_logs', 'read: site; write: site manager'),
  ('daily_check_templates', 'read: site; write: site manager'),
  -- The worker app records a day and its rounds; only the manager removes a day.
  ('heat_index_logs', 'read: site; insert, update: site; delete: site manager'),
  -- A worker changes its own self-checklist; the manager clears any of the site's.
  ('checklist_records', 'read: site; insert: site; update, delete: site manager or owner via author_id'),
  ('ppe_logs', 'read, write: site manager'),
  ('bucket:ppe-photos', 'read, write: site manager via path1'),
  -- Reports are deleted (or marked deleted) by the site's manager only; improvements go
  -- with their report, or are marked deleted.
  ('hazards', 'read, insert, update: site; delete: site manager; set deleted_at, ra_reflected_at: site manager'),
  ('improvements', 'read, insert, update: child of hazards via hazard_id; set deleted_at: child of hazards via hazard_id'),
  -- Public buckets: objects are read through their public URLs; nobody lists them.
  ('bucket:heat-index', 'insert: any site account; update, delete: admin'),
  ('bucket:worker-docs', 'insert: any site account; update, delete: admin'),
  ('bucket:tbm-pdfs', 'insert: any site account; update, delete: admin'),
  ('bucket:qr-files', 'insert: any site manager; update, delete: admin')
on conflict (target) do update set rule = excluded.rule;
