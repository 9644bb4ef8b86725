#!/usr/bin/env bash
# The program starts on the embedded project with a fresh data folder, keeps running,
# and says nothing about missing fonts or plugins.
set -u
program="$1"
data="$(mktemp -d)"
log="$data/stderr.log"
trap 'rm -rf "$data"' EXIT
export XDG_RUNTIME_DIR="$data/runtime" XDG_CONFIG_HOME="$data/config"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen timeout -s TERM 5 "$program" --data "$data/project" 2>"$log"
status=$?
if [ "$status" -ne 124 ]; then
  echo "the program ended by itself with status $status"; cat "$log"; exit 1
fi
if grep -Ei 'font|plugin|cannot load|could not load|QSqlDatabase' "$log"; then
  echo "start-up warnings above"; exit 1
fi
[ -f "$data/project/veltaro.sqlite3" ] || { echo "no embedded project was made"; exit 1; }
echo "started cleanly"
