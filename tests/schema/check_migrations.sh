#!/usr/bin/env bash
# Applies every migration in supabase/migrations to a throwaway PostgreSQL cluster
# (a stand-in for the hosted auth and storage schemas first) and fails on any error; then
# plays the access cases that veltaro_access_cases_sql prints (its path is the argument).
#   check_migrations.sh PATH_TO_veltaro_access_cases_sql
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cases_tool="${1:?usage: check_migrations.sh PATH_TO_veltaro_access_cases_sql}"
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$pgbin" ]; then
  echo "check_migrations: PostgreSQL is not installed (scripts/install-deps)" >&2
  exit 1
fi

work="$(mktemp -d /tmp/veltaro-pg.XXXXXX)"
as_db_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work"
  as_db_owner=(runuser -u postgres --)
fi
cleanup() {
  "${as_db_owner[@]}" "$pgbin/pg_ctl" -D "$work/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"${as_db_owner[@]}" "$pgbin/initdb" -D "$work/data" -A trust -U postgres --no-sync >/dev/null
# Unix socket in the temp folder only; no TCP port is opened.
"${as_db_owner[@]}" "$pgbin/pg_ctl" -D "$work/data" -w -l "$work/server.log" \
  -o "-k $work -c listen_addresses='' -F" start >/dev/null

# The database user may not read the checkout (a home folder, say): SQL goes in on
# standard input, opened by this script, and commands run from the temp folder.
cd "$work"
psql() { PGOPTIONS="-c client_min_messages=warning" "${as_db_owner[@]}" "$pgbin/psql" -h "$work" -U postgres -d postgres -X -q -v ON_ERROR_STOP=1 "$@"; }

psql -f - < "$root/tests/schema/hosted_standin.sql"
for migration in "$root"/supabase/migrations/*.sql; do
  echo "applying $(basename "$migration")"
  psql --single-transaction -f - < "$migration"
done

# The sign-up trigger makes a profiles row, always as worker whatever the sign-up sent.
psql -c "insert into auth.users (email, raw_user_meta_data) values ('new@veltaro.test', '{\"display_name\":\"신규\",\"role\":\"admin\"}')"
role="$(psql -At -c "select role || '/' || display_name from public.profiles where email = 'new@veltaro.test'")"
if [ "$role" != "worker/신규" ]; then
  echo "check_migrations: sign-up made profile '$role', expected 'worker/신규'" >&2
  exit 1
fi
# A deleted account's sign-in identity is banned, whoever deletes it; restoring lifts the ban.
ban() {  # statement, expected banned_until
  local got
  got="$(psql -At -c "$1" -c "select coalesce(banned_until::text, 'none') from auth.users where email = 'new@veltaro.test'")"
  if [ "$got" != "$2" ]; then
    echo "check_migrations: after '$1' the identity's banned_until is '$got', expected '$2'" >&2
    exit 1
  fi
}
ban "update public.profiles set deleted_at = now() where email = 'new@veltaro.test'" "infinity"
ban "update public.profiles set display_name = '삭제됨' where email = 'new@veltaro.test'" "infinity"
ban "update public.profiles set deleted_at = null where email = 'new@veltaro.test'" "none"
buckets="$(psql -At -c "select string_agg(id || ':' || public::text, ',' order by id) from storage.buckets")"
if [ "$buckets" != "doc-files:true,documents:true,edu-photos:true,env-photos:true,env-proofs:true,heat-index:true,notice-files:false,photo-sheets:true,ppe-photos:true,qr-files:true,ra-initial-files:true,shc-photos:true,shc-proofs:true,site-files:false,site-routes:true,tbm-pdfs:true,work-plan:true,worker-docs:true" ]; then
  echo "check_migrations: unexpected buckets '$buckets'" >&2
  exit 1
fi
psql -f - < "$root/tests/schema/ra_library_rules.sql"
psql -f - < "$root/tests/schema/links_and_text_bounds.sql"

# Every declared rule, as each role: the same cases the embedded project plays.
"$cases_tool" "$root/supabase/migrations" > "$work/access_cases.sql"
psql -o /dev/null -f - < "$work/access_cases.sql"
# The archive and its calendar view as a site manager (JWT subject set) and as the
# administrator: the manager reaches only the own site's rows, through the view too.
psql -o /dev/null <<'SQL'
insert into public.sites (id, name) values
  ('a0000000-0000-4000-8000-00000000000a', '현장A'), ('b0000000-0000-4000-8000-00000000000b', '현장B');
insert into auth.users (id, email) values
  ('c0000000-0000-4000-8000-00000000000c', 'archive-manager@veltaro.test'),
  ('d0000000-0000-4000-8000-00000000000d', 'archive-admin@veltaro.test');
update public.profiles set role = 'site_manager', site_id = 'a0000000-0000-4000-8000-00000000000a'
  where id = 'c0000000-0000-4000-8000-00000000000c';
update public.profiles set role = 'admin' where id = 'd0000000-0000-4000-8000-00000000000d';
insert into public.document_archive (site_id, doc_type, title, work_date, source_doc_id, pdf_url) values
  ('a0000000-0000-4000-8000-00000000000a', 'TBM 일지', 'A', '2025-03-07', 'calendar-a', 'http://x/a.pdf'),
  ('b0000000-0000-4000-8000-00000000000b', 'TBM 일지', 'B', '2025-03-07', 'calendar-b', 'http://x/b.pdf');
SQL
archive_case() {  # user id, statement, expected text
  local got
  got="$(psql -At <<SQL | tail -n 1
select set_config('request.jwt.claims', '{"sub":"$1","role":"authenticated"}', false);
set role authenticated;
$2
SQL
)"
  if [ "$got" != "$3" ]; then
    echo "check_migrations: as $1, '$2' gave '$got', expected '$3'" >&2
    exit 1
  fi
}
manager=c0000000-0000-4000-8000-00000000000c
admin=d0000000-0000-4000-8000-00000000000d
archive_case $manager "select string_agg(title, ',' order by title) from public.document_calendar where doc_date >= '2025-03-01' and doc_date < '2025-04-01';" "A"
archive_case $manager "select doc_type || '/' || doc_label from public.document_calendar;" "tbm/TBM 일지"
archive_case $manager "select count(*) from public.document_archive where source_doc_id = 'calendar-b';" "0"
archive_case $manager "with gone as (delete from public.document_archive where source_doc_id = 'calendar-b' returning 1) select count(*) from gone;" "0"
archive_case $admin "select string_agg(title, ',' order by title) from public.document_calendar;" "A,B"
archive_case $admin "with gone as (delete from public.document_archive where source_doc_id = 'calendar-b' returning 1) select count(*) from gone;" "1"
# A child replace is one transaction run as the caller: the site's manager replaces the
# lines of the own site's log; another site's manager changes nothing; a failure after the
# insert (a delete refused by a trigger) keeps the old lines and only them.
psql -o /dev/null <<'SQL'
insert into public.tbm_logs (id, site_id) values ('e0000000-0000-4000-8000-00000000000e', 'a0000000-0000-4000-8000-00000000000a');
insert into public.tbm_pairs (tbm_log_id, cause, sort_order) values
  ('e0000000-0000-4000-8000-00000000000e', '옛1', 0), ('e0000000-0000-4000-8000-00000000000e', '옛2', 1);
insert into auth.users (id, email) values ('f0000000-0000-4000-8000-00000000000f', 'other-manager@veltaro.test');
update public.profiles set role = 'site_manager', site_id = 'b0000000-0000-4000-8000-00000000000b'
  where id = 'f0000000-0000-4000-8000-00000000000f';
SQL
other=f0000000-0000-4000-8000-00000000000f
pairs="select string_agg(cause || '@' || sort_order, ',' order by sort_order, cause) from public.tbm_pairs where tbm_log_id = 'e0000000-0000-4000-8000-00000000000e';"
replace="select jsonb_array_length(public.replace_children('tbm_pairs', '{\"tbm_log_id\": \"e0000000-0000-4000-8000-00000000000e\"}', '[{\"cause\": \"새1\", \"sort_order\": 0}, {\"id\": \"e0000000-0000-4000-8000-0000000000ff\", \"cause\": \"새2\", \"sort_order\": 1}, {\"cause\": \"새3\", \"sort_order\": 2}]'));"
replace_case() {  # user id, expected answer or "refused", expected lines afterwards
  local got
  got="$(psql -At 2>&1 <<SQL | tail -n 1
select set_config('request.jwt.claims', '{"sub":"$1","role":"authenticated"}', false);
set role authenticated;
$replace
SQL
)" || got=refused
  case "$got" in *ERROR*) got=refused ;; esac
  if [ "$got" != "$2" ]; then
    echo "check_migrations: replace_children as $1 answered '$got', expected '$2'" >&2
    exit 1
  fi
  archive_case "$admin" "$pairs" "$3"
}
replace_case $other refused "옛1@0,옛2@1"
psql -o /dev/null <<'SQL'
create function public.refuse_pair_delete() returns trigger language plpgsql as $$
begin raise exception 'killed halfway'; end $$;
create trigger refuse_pair_delete before delete on public.tbm_pairs for each row execute function public.refuse_pair_delete();
SQL
replace_case $manager refused "옛1@0,옛2@1"
psql -o /dev/null -c "drop trigger refuse_pair_delete on public.tbm_pairs"
replace_case $manager 3 "새1@0,새2@1,새3@2"
if [ "$(psql -At -c "select count(*) from public.tbm_pairs where id = 'e0000000-0000-4000-8000-0000000000ff'")" != 0 ]; then
  echo "check_migrations: replace_children kept an id the caller sent" >&2
  exit 1
fi
# A document save is one transaction run as the caller: the log's row and its lists go in
# together; a failure at any write (a child delete refused by a trigger, another site's
# manager, an update that reaches no row) keeps the whole old document.
log=e0000000-0000-4000-8000-00000000000e
doc="select coalesce(work_name, '-') || ':' || coalesce((select string_agg(cause, ',' order by sort_order) from public.tbm_pairs where tbm_log_id = '$log'), '') from public.tbm_logs where id = '$log';"
save_ops() {  # work name, extra op (or empty)
  echo "select jsonb_array_length(public.save_document('[{\"op\": \"put\", \"table\": \"tbm_logs\", \"id\": \"$log\", \"values\": {\"work_name\": \"$1\"}}, {\"op\": \"replace\", \"table\": \"tbm_pairs\", \"parent\": {\"tbm_log_id\": \"$log\"}, \"rows\": [{\"cause\": \"$1-1\", \"sort_order\": 0}]}${2:-}]'));"
}
save_case() {  # user id, statement, expected answer or "refused: sqlstate"
  local got
  local out
  out="$(psql -At -v VERBOSITY=verbose 2>&1 <<SQL
select set_config('request.jwt.claims', '{"sub":"$1","role":"authenticated"}', false);
set role authenticated;
$2
SQL
)" || true
  got="$(echo "$out" | grep -m 1 'ERROR:' || true)"
  if [ -n "$got" ]; then
    got="refused: $(echo "$got" | sed -E 's/.*ERROR: +([0-9A-Z]{5}).*/\1/')"
  else
    got="$(echo "$out" | tail -n 1)"
  fi
  if [ "$got" != "$3" ]; then
    echo "check_migrations: save_document as $1 answered '$got', expected '$3'" >&2
    exit 1
  fi
}
save_case $other "$(save_ops 남)" "refused: 42501"
archive_case $admin "$doc" "-:새1,새2,새3"
psql -o /dev/null <<'SQL'
create trigger refuse_pair_delete before delete on public.tbm_pairs for each row execute function public.refuse_pair_delete();
SQL
save_case $manager "$(save_ops 반)" "refused: P0001"
psql -o /dev/null -c "drop trigger refuse_pair_delete on public.tbm_pairs"
archive_case $admin "$doc" "-:새1,새2,새3"
save_case $manager "$(save_ops 끝 ", {\"op\": \"update\", \"table\": \"tbm_logs\", \"id\": \"f0000000-0000-4000-8000-0000000000ee\", \"values\": {\"work_name\": \"x\"}}")" "refused: P0002"
archive_case $admin "$doc" "-:새1,새2,새3"
save_case $manager "$(save_ops 온)" "2"
archive_case $admin "$doc" "온:온-1"
# A first save inserts the row with the id the program made; the same save again updates it.
new=e1000000-0000-4000-8000-0000000000e1
first="select public.save_document('[{\"op\": \"put\", \"table\": \"tbm_logs\", \"id\": \"$new\", \"values\": {\"work_name\": \"첫\"}, \"row\": {\"site_id\": \"a0000000-0000-4000-8000-00000000000a\", \"work_name\": \"첫\"}}]') -> 0 ->> 'id';"
save_case $manager "$first" "$new"
save_case $manager "$first" "$new"
archive_case $admin "select count(*) || ':' || min(site_id::text) from public.tbm_logs where id = '$new';" "1:a0000000-0000-4000-8000-00000000000a"
# Rows a save writes pass the same checks as a plain write: a QR submission past its bound.
big="$(python3 -c 'import json; print(json.dumps([{"no": i} for i in range(501)]))')"
save_case $manager "select public.save_document(jsonb_build_array(jsonb_build_object('op', 'put', 'table', 'qr_submissions', 'id', 'e2000000-0000-4000-8000-0000000000e2', 'values', jsonb_build_object('site_id', 'a0000000-0000-4000-8000-00000000000a', 'payload', jsonb_build_object('answers', '$big'::jsonb)))));" "refused: 23514"
# One request writes at most 20,000 rows and a save holds at most 5,000 writes (0310): past a
# bound the call is refused whole (54000), a save and a child replace before any write; at
# the bound it goes through.
lines() {  # count: that many tbm_pairs rows as a jsonb array
  echo "(select jsonb_agg(jsonb_build_object('cause', 'bound-' || i)) from generate_series(1, $1) i)"
}
save_case $manager "select public.save_document((select jsonb_agg(jsonb_build_object('op', 'update', 'table', 'tbm_logs', 'id', '$log', 'values', jsonb_build_object('work_name', 'n' || i))) from generate_series(1, 5001) i));" "refused: 54000"
save_case $manager "select public.save_document(jsonb_build_array(jsonb_build_object('op', 'put', 'table', 'tbm_logs', 'id', '$log', 'values', jsonb_build_object('work_name', '넘침')), jsonb_build_object('op', 'replace', 'table', 'tbm_pairs', 'parent', jsonb_build_object('tbm_log_id', '$log'), 'rows', $(lines 20000))));" "refused: 54000"
save_case $manager "select public.replace_children('tbm_pairs', jsonb_build_object('tbm_log_id', '$log'), $(lines 20001));" "refused: 54000"
save_case $manager "insert into public.tbm_pairs (tbm_log_id, cause) select '$log', 'bound-' || i from generate_series(1, 20001) i;" "refused: 54000"
archive_case $admin "$doc" "온:온-1"
save_case $manager "with ins as (insert into public.tbm_pairs (tbm_log_id, cause) select '$log', 'bound-' || i from generate_series(1, 20000) i returning 1) select count(*) from ins;" "20000"
save_case $manager "update public.tbm_pairs set measure = '바뀜' where tbm_log_id = '$log';" "refused: 54000"
save_case $manager "with up as (update public.tbm_pairs set measure = '바뀜' where cause like 'bound-%' returning 1) select count(*) from up;" "20000"
psql -o /dev/null -c "delete from public.tbm_pairs where cause like 'bound-%'"
archive_case $admin "$doc" "온:온-1"
unbounded="$(psql -At -c "select coalesce(string_agg(r.target, ', '), 'none') from access.rules r join pg_class c on c.relname = r.target and c.relnamespace = 'public'::regnamespace and c.relkind = 'r' where (select count(*) from pg_trigger t where t.tgrelid = c.oid and t.tgname in ('access_rows_inserted', 'access_rows_updated')) <> 2")"
if [ "$unbounded" != none ]; then
  echo "check_migrations: tables without the bound of rows per write: $unbounded" >&2
  exit 1
fi
# One live site of one name (0240), whoever writes, with the words the desktop shows; a pair
# stored before the trigger stays editable, and a restore onto a live name is refused.
site_case() {  # user id, statement, expected "ok" or "sqlstate: words"
  local got
  got="$(psql -At -v VERBOSITY=verbose 2>&1 <<SQL | grep -m 1 'ERROR:' || true
select set_config('request.jwt.claims', '{"sub":"$1","role":"authenticated"}', false);
set role authenticated;
$2
SQL
)"
  got="${got#*ERROR:  }"
  if [ "${got:-ok}" != "$3" ]; then
    echo "check_migrations: as $1, '$2' gave '${got:-ok}', expected '$3'" >&2
    exit 1
  fi
}
taken="23505: 같은 이름의 현장이 이미 있습니다"
site_case $admin "insert into public.sites (name) values (' 현장A ');" "$taken"
site_case $manager "update public.sites set name = '현장B' where id = 'a0000000-0000-4000-8000-00000000000a';" "$taken"
site_case $manager "update public.sites set name = ' 현장A', address = '서울' where id = 'a0000000-0000-4000-8000-00000000000a';" ok
psql -o /dev/null <<'SQL'
alter table public.sites disable trigger sites_one_live_name;
insert into public.sites (id, name) values ('a1000000-0000-4000-8000-0000000000a1', '현장A');
alter table public.sites enable trigger sites_one_live_name;
SQL
site_case $admin "update public.sites set address = '세종' where id = 'a1000000-0000-4000-8000-0000000000a1';" ok
site_case $admin "update public.sites set deleted_at = now() where id = 'a1000000-0000-4000-8000-0000000000a1';" ok
site_case $admin "update public.sites set deleted_at = null where id = 'a1000000-0000-4000-8000-0000000000a1';" "$taken"
site_case $admin "insert into public.sites (name) values ('현장C');" ok
# Held on the server whoever writes (0250): a deletion stands for the site's manager; text
# people type is bounded; a public bucket takes only what the program stores.
psql -o /dev/null <<'SQL'
insert into auth.users (id, email) values ('a2000000-0000-4000-8000-0000000000a2', 'held-worker@veltaro.test');
update public.profiles set site_id = 'a0000000-0000-4000-8000-00000000000a' where id = 'a2000000-0000-4000-8000-0000000000a2';
SQL
worker=a2000000-0000-4000-8000-0000000000a2
refused_row='42501: new row violates row-level security policy for table "profiles"'
site_case $admin "update public.profiles set deleted_at = now() where id = '$worker';" ok
site_case $manager "update public.profiles set deleted_at = null where id = '$worker';" "$refused_row"
site_case $manager "update public.profiles set deleted_at = now() - interval '1 day' where id = '$worker';" "$refused_row"
held="$(psql -At -c "select (deleted_at is not null)::text || '/' || coalesce(u.banned_until::text, 'none') from public.profiles p join auth.users u using (id) where p.id = '$worker'")"
if [ "$held" != "true/infinity" ]; then
  echo "check_migrations: after the site manager's tries the worker's deletion and ban read '$held'" >&2
  exit 1
fi
site_case $admin "update public.profiles set deleted_at = null where id = '$worker';" ok
site_case $manager "update public.profiles set deleted_at = now() where id = '$worker';" ok
site_case $admin "update public.profiles set deleted_at = null where id = '$worker';" ok
site_case $worker "insert into public.qr_submissions (site_id, payload) values ('a0000000-0000-4000-8000-00000000000a', jsonb_build_object('content', repeat('가', 10000)));" ok
site_case $worker "insert into public.qr_submissions (site_id, payload) values ('a0000000-0000-4000-8000-00000000000a', jsonb_build_object('answers', jsonb_build_array(jsonb_build_object('note', repeat('가', 10001)))));" \
  '23514: new row for relation "qr_submissions" violates check constraint "qr_submissions_payload_text"'
site_case $worker "insert into public.qr_submissions (site_id, writer_name) values ('a0000000-0000-4000-8000-00000000000a', repeat('가', 10001));" \
  '23514: new row for relation "qr_submissions" violates check constraint "qr_submissions_writer_name_text"'
site_case $worker "insert into public.hazards (site_id, content) values ('a0000000-0000-4000-8000-00000000000a', repeat('x', 10001));" \
  '23514: new row for relation "hazards" violates check constraint "hazards_content_text"'
site_case $worker "update public.profiles set display_name = repeat('가', 10001) where id = '$worker';" \
  '23514: new row for relation "profiles" violates check constraint "profiles_display_name_text"'
site_case $worker "update public.profiles set display_name = repeat('가', 10000) where id = '$worker';" ok
# A row stored before the bound is still marked deleted; writing its long value again is not.
psql -o /dev/null <<'SQL'
alter table public.qr_submissions disable trigger access_text_bound;
insert into public.qr_submissions (id, site_id, writer_name) values
  ('a3000000-0000-4000-8000-0000000000a3', 'a0000000-0000-4000-8000-00000000000a', repeat('가', 50000));
alter table public.qr_submissions enable trigger access_text_bound;
SQL
site_case $manager "update public.qr_submissions set deleted_at = now() where id = 'a3000000-0000-4000-8000-0000000000a3';" ok
site_case $manager "update public.qr_submissions set writer_name = repeat('가', 10001) where id = 'a3000000-0000-4000-8000-0000000000a3';" \
  '23514: new row for relation "qr_submissions" violates check constraint "qr_submissions_writer_name_text"'
not_stored="22023: mime type not supported"
for type in 'application/rss+xml' 'application/vnd.x+xml' 'text/xsl' 'multipart/x-mixed-replace; boundary=x' 'image/svg+xml' 'video/mp4'; do
  site_case $manager "insert into storage.objects (bucket_id, name, metadata) values ('qr-files', 'doc/held.bin', jsonb_build_object('mimetype', '$type'));" "$not_stored"
done
for type in 'image/png' 'application/pdf' 'application/x-hwp' 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'; do
  site_case $manager "insert into storage.objects (bucket_id, name, metadata) values ('qr-files', 'doc/held-' || md5('$type') || '.bin', jsonb_build_object('mimetype', '$type'));" ok
done
site_case $admin "insert into storage.objects (bucket_id, name, metadata) values ('notice-files', 'n/held.mp4', jsonb_build_object('mimetype', 'video/mp4'));" ok
# A heat-index day read whole (0280) answers the log as a REST read of it does, its rounds and
# photos in order, with the caller's rights: another site's manager or worker reads no day.
psql -o /dev/null <<'SQL'
insert into auth.users (id, email) values ('a4000000-0000-4000-8000-0000000000a4', 'other-worker@veltaro.test');
update public.profiles set site_id = 'b0000000-0000-4000-8000-00000000000b' where id = 'a4000000-0000-4000-8000-0000000000a4';
insert into public.heat_index_logs (id, site_id, log_date, measurer) values
  ('a5000000-0000-4000-8000-0000000000a5', 'a0000000-0000-4000-8000-00000000000a', '2025-07-01', '김'),
  ('a6000000-0000-4000-8000-0000000000a6', 'a0000000-0000-4000-8000-00000000000a', '2025-07-02', null);
insert into public.heat_index_measurements (log_id, location, sort_order) values
  ('a5000000-0000-4000-8000-0000000000a5', 'B', 2), ('a5000000-0000-4000-8000-0000000000a5', 'A', 0),
  ('a5000000-0000-4000-8000-0000000000a5', 'C', 1);
insert into public.photo_sheet_items (owner_type, owner_id, file_url, sort_order) values
  ('heat_index', 'a5000000-0000-4000-8000-0000000000a5', 'p1', 1),
  ('heat_index', 'a5000000-0000-4000-8000-0000000000a5', 'p0', 0),
  ('tbm', 'a5000000-0000-4000-8000-0000000000a5', 'other owner', 0),
  ('heat_index', 'a6000000-0000-4000-8000-0000000000a6', 'other day', 0);
SQL
other_worker=a4000000-0000-4000-8000-0000000000a4
day_of() {  # day
  echo "select coalesce((d ->> 'measurer') || ':' || (select string_agg(m ->> 'location', ',' order by n) from jsonb_array_elements(d -> 'heat_index_measurements') with ordinality e(m, n)) || ':' || (select string_agg(p ->> 'file_url', ',' order by n) from jsonb_array_elements(d -> 'photos') with ordinality f(p, n)), coalesce(d::text, 'null')) from public.heat_index_day('a0000000-0000-4000-8000-00000000000a', '$1') d;"
}
archive_case $manager "$(day_of 2025-07-01)" "김:A,C,B:p0,p1"
archive_case $worker "$(day_of 2025-07-01)" "김:A,C,B:p0,p1"
archive_case $other "$(day_of 2025-07-01)" "null"
archive_case $other_worker "$(day_of 2025-07-01)" "null"
archive_case $manager "$(day_of 2025-07-03)" "null"
archive_case $manager "select jsonb_array_length(d -> 'heat_index_measurements') || '/' || jsonb_array_length(d -> 'photos') from public.heat_index_day('a0000000-0000-4000-8000-00000000000a', '2025-07-02') d;" "0/1"
archive_case $manager "select (d - 'heat_index_measurements' - 'photos') = (select to_jsonb(l) from public.heat_index_logs l where l.id = 'a5000000-0000-4000-8000-0000000000a5') and d -> 'photos' -> 0 = (select to_jsonb(p) from public.photo_sheet_items p where p.file_url = 'p0') from public.heat_index_day('a0000000-0000-4000-8000-00000000000a', '2025-07-01') d;" "t"
anon_day="$(psql -At -v VERBOSITY=verbose -c "set role anon" -c "$(day_of 2025-07-01)" 2>&1 | grep -m 1 'ERROR:' || true)"
case "$anon_day" in *42501*) ;; *)
  echo "check_migrations: heat_index_day as anon answered '$anon_day', expected permission denied" >&2
  exit 1 ;;
esac
echo "check_migrations: every migration applied, every access case held"
