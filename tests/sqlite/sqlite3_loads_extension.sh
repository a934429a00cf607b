#!/usr/bin/env bash
# The sqlite3 program loads the extension with .load and queries a table through it:
#   sqlite3_loads_extension.sh SQLITE3 MODULE FIXTURES_DIR
set -euo pipefail
sqlite3=$1 module=$2 fixtures=$3
cd "$fixtures"
module=${module%.so}
out=$("$sqlite3" :memory: ".load $module" \
  "CREATE VIRTUAL TABLE big USING dbf('big.dbf', index='bname.ntx')" \
  "SELECT count(*) FROM big WHERE NAME >= 'Ng' AND NAME < 'Nh'" \
  "EXPLAIN QUERY PLAN SELECT * FROM big WHERE NAME >= 'Ng' AND NAME < 'Nh'" \
  "SELECT count(*) FROM big WHERE +NAME >= 'Ng' AND +NAME < 'Nh'" \
  "SELECT count(*) FROM dbf('test.dbf')")
echo "$out"
lines=()
while IFS= read -r line; do lines+=("$line"); done <<<"$out"
[ "${lines[0]}" = "${lines[3]}" ] || { echo "the index gave ${lines[0]} records, a scan ${lines[3]}"; exit 1; }
[ "${lines[0]}" -gt 0 ] || { echo "no record found"; exit 1; }
grep -q 'VIRTUAL TABLE INDEX 2:0+' <<<"$out" || { echo "the plan does not walk the index"; exit 1; }
[ "${lines[4]}" = 500 ] || { echo "dbf('test.dbf') did not give its 500 records"; exit 1; }
# A write fails, and says why.
if err=$("$sqlite3" :memory: ".load $module" "CREATE VIRTUAL TABLE t USING dbf('test.dbf')" \
    "DELETE FROM t" 2>&1); then
  echo "DELETE ran: $err"; exit 1
fi
grep -q 'read only' <<<"$err" || { echo "the refusal does not say why: $err"; exit 1; }
