#!/usr/bin/env bash
# Times SQL over a DBF table through the extension's virtual table against the same SQL over
# SQLite's own table of the same records.
#
#   bench/compare-sql.sh [BUILD_DIR]      (default: build)
#
# Makes the table of tests/support/make_million (VANTORIX_BENCH_RECORDS records, default
# 1000000; with VANTORIX_BENCH_GROWTH_RECORDS, say 10000000, that size too) and its index on
# NAME; loads the same records into a SQLite database with the sqlite3 program's .import of
# vantorix-dump's CSV, with an index of its own on NAME; then times, in rounds
# (VANTORIX_BENCH_ROUNDS, default 5, the best run of each kept), each through sqlite3:
# (deleted records included on both sides: the CSV holds them all)
#   range, NTX      SELECT * FROM t WHERE NAME >= 'Smi' AND NAME < 'Smj'   (the index walked)
#   range, scan     the same with +NAME, so that every record is read
#   range, SQLite   the same over SQLite's table, through its index on NAME
#   group, DBF      SELECT COUNT(*), CITY FROM t GROUP BY CITY             (record order)
#   group, SQLite   the same over SQLite's table
# and prints the ratios against the goals: the range through the index within 2 times SQLite's
# indexed table, the scan within 2 times SQLite's table scan.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dump=$build/tools/vantorix-dump
maker=$build/tests/support/make_million
module=$build/tools/sqlite/vantorix_sqlite
rounds=${VANTORIX_BENCH_ROUNDS:-5}
for program in "$dump" "$maker" "$module.so"; do
  [ -e "$program" ] || { echo "compare-sql: $program is missing; build first" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "compare-sql: the sqlite3 program is not installed" >&2; exit 2; }
module=$(realpath "$module")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/timing.sh
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

range="NAME >= 'Smi' AND NAME < 'Smj'"
scan_range="+NAME >= 'Smi' AND +NAME < 'Smj'"
group="SELECT COUNT(*), CITY FROM t GROUP BY CITY"

measure() {
  local records=$1 dir=$work/$1
  mkdir -p "$dir"
  "$maker" "$dir" "$records"
  "$dump" --format csv "$dir/million.dbf" >"$dir/million.csv"
  sqlite3 "$dir/own.db" ".import --csv $dir/million.csv t" "CREATE INDEX t_name ON t(NAME)" "ANALYZE"
  rm "$dir/million.csv"
  local vtab="CREATE VIRTUAL TABLE t USING dbf('$dir/million.dbf', index='$dir/million.ntx', deleted=1)"
  local rows own_rows
  rows=$(sqlite3 :memory: ".load $module" "$vtab" "SELECT count(*) FROM t WHERE $range")
  own_rows=$(sqlite3 "$dir/own.db" "SELECT count(*) FROM t WHERE $range")
  [ "$rows" = "$own_rows" ] || { echo "compare-sql: $rows records in range, SQLite's table has $own_rows" >&2; exit 1; }
  cat "$dir/million.dbf" "$dir/million.ntx" "$dir/own.db" >/dev/null
  local t_ntx="" t_scan="" t_own="" t_group="" t_own_group=""
  for _ in $(seq "$rounds"); do
    t_ntx=$(best "$t_ntx" "$(seconds_of sqlite3 :memory: ".load $module" "$vtab" "SELECT * FROM t WHERE $range")")
    t_scan=$(best "$t_scan" "$(seconds_of sqlite3 :memory: ".load $module" "$vtab" "SELECT * FROM t WHERE $scan_range")")
    t_own=$(best "$t_own" "$(seconds_of sqlite3 "$dir/own.db" "SELECT * FROM t WHERE $range")")
    t_group=$(best "$t_group" "$(seconds_of sqlite3 :memory: ".load $module" "$vtab" "$group")")
    t_own_group=$(best "$t_own_group" "$(seconds_of sqlite3 "$dir/own.db" "$group")")
  done
  echo "== $records records, $rows in the range =="
  printf '  %-44s %8.3f s\n' "range through the NTX index" "$t_ntx" "range, every record read (+NAME)" "$t_scan" \
    "range, SQLite's table and its index" "$t_own" "GROUP BY CITY, DBF in record order" "$t_group" \
    "GROUP BY CITY, SQLite's table" "$t_own_group"
  echo "  index range / SQLite's indexed range: $(ratio "$t_ntx" "$t_own")   (goal: at most 2)"
  echo "  index range / full scan:              $(ratio "$t_ntx" "$t_scan")"
  echo "  scan GROUP BY / SQLite's scan:        $(ratio "$t_group" "$t_own_group")   (goal: at most 2)"
  rm -rf "$dir"
}

measure "${VANTORIX_BENCH_RECORDS:-1000000}"
[ -z "${VANTORIX_BENCH_GROWTH_RECORDS:-}" ] || measure "$VANTORIX_BENCH_GROWTH_RECORDS"
