#!/usr/bin/env bash
# Type-checks the account functions (supabase/functions), runs their test against a
# stand-in project (create_user_rollback_test.ts), then runs them under Deno against
# `veltaro-admin serve` and plays the callers table (account_functions.test.mjs) against
# them and against serve's own functions; then, when given, the desktop's user page test program against the same project.
# Usage: run.sh PATH_TO_VELTARO_ADMIN [PATH_TO_USER_PAGE_TEST]
# Exit 77 (skipped) when the runtime cannot be installed, except in CI (CI=true), where
# that fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
admin="$(realpath "$1")"
page_test="${2:+$(realpath "$2")}"

missing_runtime() {
  echo "functions: $1" >&2
  if [ "${CI:-}" = "true" ]; then exit 1; fi
  exit 77
}
"$here/install.sh" || missing_runtime "the runtime could not be installed (npm ci in tests/functions)"
deno="$here/node_modules/.bin/deno"
"$deno" --version >/dev/null 2>&1 || missing_runtime "the deno package does not run on this machine"

data="$(mktemp -d /tmp/veltaro-functions.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$data"
}
trap cleanup EXIT

# Waits for "KEY: value" in a started process's output and prints the value.
value_of() {
  local key="$1" file="$2" pid="$3"
  for _ in $(seq 1 300); do
    if grep -q "^$key: " "$file" 2>/dev/null; then
      sed -n "s/^$key: //p" "$file" | head -n 1
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "functions: no $key from $(basename "$file")" >&2
  cat "$file" >&2
  return 1
}

export VELTARO_ADMIN_EMAIL="admin@functions.test"
export VELTARO_ADMIN_PASSWORD="functions-admin-pw"
printf '%s\n' "$VELTARO_ADMIN_PASSWORD" | "$admin" create-user --data "$data/project" \
  --email "$VELTARO_ADMIN_EMAIL" --name "관리자" --role admin >/dev/null

"$admin" serve --data "$data/project" --port 0 --service-role-key >"$data/serve.out" 2>&1 &
pids+=($!)
project_url="$(value_of URL "$data/serve.out" "${pids[-1]}")"
anon_key="$(value_of ANON_KEY "$data/serve.out" "${pids[-1]}")"
service_key="$(value_of SERVICE_ROLE_KEY "$data/serve.out" "${pids[-1]}")"

# A fresh cache and --cached-only: the functions' imports resolve from node_modules here,
# nothing is fetched at run time, and the only network the runtime may use is loopback.
export DENO_DIR="$data/deno-cache" DENO_NO_UPDATE_CHECK=1 NO_COLOR=1
cd "$here"
"$deno" check --cached-only --quiet --config deno.json \
  "$root/supabase/functions/create-user/index.ts" "$root/supabase/functions/reset-password/index.ts" gateway.ts
"$deno" test --cached-only --quiet --config deno.json --allow-env create_user_rollback_test.ts
SUPABASE_URL="$project_url" SUPABASE_ANON_KEY="$anon_key" SUPABASE_SERVICE_ROLE_KEY="$service_key" \
UPSTREAM_URL="$project_url" \
  "$deno" run --cached-only --config deno.json --allow-net=127.0.0.1 --allow-read="$root/supabase/functions,$here" \
  --allow-env=SUPABASE_URL,SUPABASE_ANON_KEY,SUPABASE_SERVICE_ROLE_KEY,UPSTREAM_URL \
  gateway.ts >"$data/gateway.out" 2>&1 &
pids+=($!)
gateway_url="$(value_of URL "$data/gateway.out" "${pids[-1]}")"

export VELTARO_URL="$gateway_url" VELTARO_ANON_KEY="$anon_key"
status=0
VELTARO_FUNCTIONS_URL="$gateway_url" VELTARO_LABEL=deno \
  node --test --test-concurrency=1 account_functions.test.mjs || status=$?
VELTARO_FUNCTIONS_URL="$project_url" VELTARO_LABEL=embedded \
  node --test --test-concurrency=1 account_functions.test.mjs || status=$?
if [ -n "$page_test" ]; then
  "$page_test" || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "--- gateway output" >&2
  cat "$data/gateway.out" >&2
fi
exit "$status"
