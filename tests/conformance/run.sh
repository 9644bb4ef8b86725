#!/usr/bin/env bash
# Runs the conformance suite (official JavaScript client) against `veltaro-admin serve`
# on a free loopback port with a fresh data folder. Usage: run.sh PATH_TO_VELTARO_ADMIN
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
admin="$1"
if [ ! -d "$here/node_modules/@supabase/supabase-js" ]; then
  echo "conformance: node_modules missing; run scripts/install-test-deps" >&2
  exit 1
fi

data="$(mktemp -d /tmp/veltaro-conformance.XXXXXX)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$data"
}
trap cleanup EXIT

export VELTARO_ADMIN_EMAIL="admin@conformance.test"
export VELTARO_ADMIN_PASSWORD="conformance-admin-pw"
printf '%s\n' "$VELTARO_ADMIN_PASSWORD" | "$admin" create-user --data "$data/project" \
  --email "$VELTARO_ADMIN_EMAIL" --name "관리자" --role admin >/dev/null

"$admin" serve --data "$data/project" --port 0 >"$data/serve.out" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
  grep -q '^ANON_KEY: ' "$data/serve.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$data/serve.out" >&2; exit 1; }
  sleep 0.1
done
VELTARO_URL="$(sed -n 's/^URL: //p' "$data/serve.out")"
VELTARO_ANON_KEY="$(sed -n 's/^ANON_KEY: //p' "$data/serve.out")"
export VELTARO_URL VELTARO_ANON_KEY
if [ -z "$VELTARO_URL" ] || [ -z "$VELTARO_ANON_KEY" ]; then
  echo "conformance: veltaro-admin serve did not start" >&2
  cat "$data/serve.out" >&2
  exit 1
fi

cd "$here"
node --test --test-concurrency=1 conformance.test.mjs
