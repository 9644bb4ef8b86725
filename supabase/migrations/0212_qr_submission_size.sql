-- A QR submission has a size: its payload at most 1 MB and 500 answers, beyond anything the
-- boards' forms send, so no single row can hold up the inbox that opens it. The public web
-- forms' insert is refused past that (23514, "check constraint").

-- hosted-only: begin
create table if not exists access.json_limits (
  source text not null,
  column_name text not null,
  max_bytes bigint not null,
  list_key text not null,
  max_items bigint not null,
  primary key (source, column_name)
);
revoke all on access.json_limits from public;
-- hosted-only: end

insert into access.json_limits (source, column_name, max_bytes, list_key, max_items) values
  ('qr_submissions', 'payload', '1048576', 'answers', '500')
on conflict (source, column_name) do update set max_bytes = excluded.max_bytes;

-- hosted-only: begin
-- A check constraint per bound, rebuilt from access.json_limits; existing rows are not
-- checked again (not valid), new and changed ones are.
do $$
declare
  l record;
begin
  for l in select * from access.json_limits loop
    execute format('alter table public.%I drop constraint if exists %I', l.source, l.source || '_' || l.column_name || '_size');
    execute format('alter table public.%I add constraint %I check (%I is null or (octet_length(%I::text) <= %s and '
                   '(jsonb_typeof(%I -> %L) is distinct from ''array'' or jsonb_array_length(%I -> %L) <= %s))) not valid',
                   l.source, l.source || '_' || l.column_name || '_size', l.column_name, l.column_name, l.max_bytes,
                   l.column_name, l.list_key, l.column_name, l.list_key, l.max_items);
  end loop;
end
$$;
-- hosted-only: end
