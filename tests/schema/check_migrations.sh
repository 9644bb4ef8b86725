#!/usr/bin/env bash
# Applies every migration in supabase/migrations to a throwaway PostgreSQL cluster
# (a stand-in for the hosted auth and storage schemas first) and fails on any error.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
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
buckets="$(psql -At -c "select string_agg(id || ':' || public::text, ',' order by id) from storage.buckets")"
if [ "$buckets" != "documents:true,notice-files:false,photo-sheets:true,ra-initial-files:true,site-routes:true,worker-docs:true" ]; then
  echo "check_migrations: unexpected buckets '$buckets'" >&2
  exit 1
fi
# Notices: everybody signed in reads, only the administrator writes, as the author.
psql -c "insert into auth.users (id, email) values ('00000000-0000-4000-8000-0000000000a1', 'admin@veltaro.test'), ('00000000-0000-4000-8000-0000000000b1', 'manager@veltaro.test')"
psql -c "update public.profiles set role = 'admin', is_active = true where email = 'admin@veltaro.test'"
psql -c "update public.profiles set role = 'site_manager', is_active = true where email = 'manager@veltaro.test'"
as_user() {
  psql -At -c "set role authenticated; set request.jwt.claim.sub = '$1'; $2" 2>&1 || true
}
admin='00000000-0000-4000-8000-0000000000a1'
manager='00000000-0000-4000-8000-0000000000b1'
expect() {
  case "$2" in
    *"$3"*) ;;
    *) echo "check_migrations: $1: expected '$3', got '$2'" >&2; exit 1 ;;
  esac
}
expect "a site manager's notice" "$(as_user "$manager" "insert into public.notices (title, created_by) values ('x', '$manager')")" "row-level security"
expect "a notice in another's name" "$(as_user "$admin" "insert into public.notices (title, created_by) values ('x', '$manager')")" "row-level security"
expect "the administrator's notice" "$(as_user "$admin" "insert into public.notices (title, created_by) values ('공지', '$admin') returning title")" "공지"
expect "a site manager reads" "$(as_user "$manager" "select count(*) from public.notices")" "1"
expect "a site manager's update" "$(as_user "$manager" "with changed as (update public.notices set title = 'y' returning id) select 'changed ' || count(*) from changed")" "changed 0"
psql -c "grant usage on schema storage to authenticated; grant select, insert, update, delete on storage.objects to authenticated"
expect "a site manager's notice file" "$(as_user "$manager" "insert into storage.objects (bucket_id, name) values ('notice-files', 'n/1_2s.pdf')")" "row-level security"
expect "the administrator's notice file" "$(as_user "$admin" "insert into storage.objects (bucket_id, name) values ('notice-files', 'n/1_2s.pdf') returning name")" "n/1_2s.pdf"

echo "check_migrations: every migration applied"
