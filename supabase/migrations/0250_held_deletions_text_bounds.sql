-- Three holds on what outside writers can leave behind.
--
-- An administrator's deletion stands: a deleted account (profiles.deleted_at) comes back only
-- by the administrator's hand; a site manager may still delete one of its workers.
--
-- Text a person types is bounded: every text column of the tables that the worker app and the
-- public forms write, and every string inside their jsonb columns, is at most max_chars
-- characters when written (23514, "check constraint"). No single stored value can then hold
-- up a screen, list or PDF that shows it.
--
-- Public buckets take only what the program and the workers' apps store: images, PDF, office
-- and Hangul documents, archives, plain text and untyped bytes. Anything else (HTML, SVG,
-- every XML type, scripts, multipart streams) is refused; private buckets keep the refusal
-- of active content.

-- hosted-only: begin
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
     or (old.deleted_at is not null and new.deleted_at is distinct from old.deleted_at)
     or (old.id = auth.uid() and (new.role is distinct from old.role or new.site_id is distinct from old.site_id
         or new.is_active is distinct from old.is_active or new.deleted_at is distinct from old.deleted_at)) then
    raise exception using errcode = '42501',
      message = format('new row violates row-level security policy for table "%s"', tg_table_name);
  end if;
  return new;
end
$$;

create table if not exists access.text_limits (
  source text primary key,
  max_chars integer not null
);
revoke all on access.text_limits from public;

-- The longest string anywhere in a jsonb value (0 for none). In public: the bound's trigger
-- runs it as the writer, who has no use of the access schema.
create or replace function public.longest_json_string(value jsonb) returns integer
language sql immutable set search_path = '' as $$
  select coalesce(max(char_length(v #>> '{}')), 0)
    from jsonb_path_query(value, 'strict $.**') v
   where jsonb_typeof(v) = 'string'
$$;
-- hosted-only: end

insert into access.text_limits (source, max_chars) values
  ('qr_submissions', '10000'),
  ('hazards', '10000'),
  ('improvements', '10000'),
  ('checklist_records', '10000'),
  ('heat_index_logs', '10000'),
  ('heat_index_measurements', '10000'),
  ('profiles', '10000')
on conflict (source) do update set max_chars = excluded.max_chars;

-- hosted-only: begin
-- A trigger per bounded table, rebuilt from access.text_limits. It looks only at the values a
-- write sets: a row stored before the bound can still be marked deleted or have another
-- column changed, and is refused only when its long value is written again.
create or replace function access.bound_text() returns trigger
language plpgsql set search_path = '' as $$
declare
  most integer := tg_argv[0]::integer;
  before jsonb := case when tg_op = 'UPDATE' then to_jsonb(old) else '{}'::jsonb end;
  field record;
begin
  for field in select * from jsonb_each(to_jsonb(new)) loop
    continue when before -> field.key is not distinct from field.value;
    if (jsonb_typeof(field.value) = 'string' and char_length(field.value #>> '{}') > most)
       or (jsonb_typeof(field.value) in ('object', 'array') and public.longest_json_string(field.value) > most) then
      raise exception using errcode = '23514',
        message = format('new row for relation "%s" violates check constraint "%s_%s_text"', tg_table_name, tg_table_name, field.key),
        detail = format('%s is at most %s characters.', field.key, most);
    end if;
  end loop;
  return new;
end
$$;

do $$
declare
  l record;
begin
  for l in select * from access.text_limits loop
    execute format('drop trigger if exists access_text_bound on public.%I', l.source);
    execute format('create trigger access_text_bound before insert or update on public.%I '
                   'for each row execute function access.bound_text(%s)', l.source, l.max_chars);
  end loop;
end
$$;

-- What a public bucket stores (the embedded project keeps the same list). Security definer:
-- the bucket's row is read whatever the writer may see of storage.buckets.
create or replace function access.refuse_active_content() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  shown boolean;
  mimetype text := lower(coalesce(to_jsonb(new) -> 'metadata' ->> 'mimetype', ''));
begin
  select b.public into shown from storage.buckets b where b.id = new.bucket_id;
  if (coalesce(shown, false) and btrim(split_part(mimetype, ';', 1)) !~
       ('^(|image/(png|jpeg|jpg|pjpeg|gif|webp|bmp|x-ms-bmp|tiff|heic|heif|avif)|application/pdf|application/octet-stream'
        '|application/(zip|x-zip-compressed|vnd\.rar|x-rar-compressed|x-7z-compressed)'
        '|application/(msword|vnd\.ms-excel|vnd\.ms-powerpoint|vnd\.ms-excel\.sheet\.macroenabled\.12)'
        '|application/vnd\.openxmlformats-officedocument\.(spreadsheetml\.sheet|wordprocessingml\.document|presentationml\.presentation)'
        '|application/(x-hwp|haansofthwp|vnd\.hancom\.hwp|vnd\.hancom\.hwpx|hwp\+zip|x-hwpx)'
        '|image/vnd\.dwg|image/vnd\.dxf|text/plain|text/csv)$'))
     or mimetype ~
       '^\s*(text/html|application/xhtml\+xml|image/svg\+xml|text/javascript|text/ecmascript|application/(x-)?javascript|application/ecmascript|text/xml|application/xml)'
     or lower(coalesce(new.name, '')) ~ '\.(html?|xhtml|svgz?|m?js|xml|xsl|xslt)$' then
    raise exception using errcode = '22023', message = 'mime type not supported';
  end if;
  return new;
end
$$;

revoke all on all functions in schema access from public;
-- hosted-only: end
