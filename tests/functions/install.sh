#!/usr/bin/env bash
# Installs the function runtime (the npm package `deno`, which brings its Linux build) and
# the client the functions import, pinned by package-lock.json, into node_modules here.
# Runs again only when the lock file changed since the last install. Exit 1 when npm is
# missing or the install failed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
command -v npm >/dev/null 2>&1 || { echo "functions: npm is missing" >&2; exit 1; }
if [ -f "$here/node_modules/.package-lock.json" ] \
   && [ ! "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  exit 0
fi
# Two test runs may start at once: one installs, the other waits for it.
exec 9>"$here/.install.lock"
flock 9
if [ ! -f "$here/node_modules/.package-lock.json" ] \
   || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
