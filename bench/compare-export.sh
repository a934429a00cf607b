#!/usr/bin/env bash
# Times the exports into databases against Debian's pgdbf on a table of one million records.
#
#   bench/compare-export.sh [BUILD_DIR]      (default: build)
#
# Makes million.dbf with tests/support/make_million in a temporary directory, reads it once to
# warm the page cache, then times in rounds (VANTORIX_BENCH_ROUNDS, default 7; each round runs
# them all one after the other, so that a slow spell of a shared machine hits them alike) and
# keeps the best run of each:
#   pgdbf million.dbf > /dev/null                                 (Debian's pgdbf, a psql script)
#   vantorix-dump --format postgres million.dbf > /dev/null       (the same, typed, in COPY form)
#   vantorix-dump --format sqlite --output DIR/million.db million.dbf   (a database on the same disk)
# and prints the times, the peak memory of each export (its largest resident set), and the ratios
# against the targets: the PostgreSQL script at least 10 times faster than pgdbf, the SQLite
# database written in at most 2 seconds. Fails when a target is not met.
#
# VANTORIX_BENCH_RECORDS sets the table's size (default 1000000). With
# VANTORIX_BENCH_GROWTH_RECORDS (say 10000000) the same is measured on a table of that size too,
# and the growth of each time and of the memory is printed against the growth of the table: the
# times may grow as the records do, the memory not at all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dump=$build/tools/vantorix-dump
maker=$build/tests/support/make_million
records=${VANTORIX_BENCH_RECORDS:-1000000}
growth_records=${VANTORIX_BENCH_GROWTH_RECORDS:-}
rounds=${VANTORIX_BENCH_ROUNDS:-7}
for program in "$dump" "$maker"; do
  [ -x "$program" ] || { echo "compare-export: $program is missing; build first" >&2; exit 2; }
done
command -v pgdbf >/dev/null || { echo "compare-export: pgdbf is not installed (apt-get install pgdbf)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/timing.sh
# The largest resident set of one run, in kB.
peak_kb_of() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null | tail -1; }

sqlite_export() {
  rm -f "$1"
  "$dump" --format sqlite --quiet --output "$1" "$2"
}

# Measures a table of $1 records; sets pgdbf_time, postgres_time, sqlite_time and the peaks.
measure() {
  local count=$1 dir="$work/$1"
  mkdir -p "$dir"
  "$maker" "$dir" "$count" >/dev/null
  rm -f "$dir"/*.ntx
  local table=$dir/million.dbf db=$dir/million.db
  cat "$table" >/dev/null

  # Each output must hold every record not deleted before anything is timed.
  local copied kept
  kept=$("$dump" --format csv --deleted --fields ID "$table" | awk -F, 'NR > 1 && $1 != "*"' | wc -l)
  copied=$("$dump" --format postgres "$table" | awk '/^COPY/ { on = 1; next } /^\\\.$/ { on = 0 } on' | wc -l)
  sqlite_export "$db" "$table"
  [ "$copied" -eq "$kept" ] && [ "$(sqlite3 "$db" 'SELECT count(*) FROM million')" -eq "$kept" ] || {
    echo "compare-export: the exports hold $copied and $(sqlite3 "$db" 'SELECT count(*) FROM million') rows of $kept" >&2
    exit 1
  }

  pgdbf_time="" postgres_time="" sqlite_time=""
  for _ in $(seq "$rounds"); do
    pgdbf_time=$(best "$pgdbf_time" "$(seconds_of pgdbf "$table")")
    postgres_time=$(best "$postgres_time" "$(seconds_of "$dump" --format postgres "$table")")
    sqlite_time=$(best "$sqlite_time" "$(seconds_of sqlite_export "$db" "$table")")
  done
  pgdbf_kb=$(peak_kb_of pgdbf "$table")
  postgres_kb=$(peak_kb_of "$dump" --format postgres "$table")
  rm -f "$db"
  sqlite_kb=$(peak_kb_of "$dump" --format sqlite --quiet --output "$db" "$table")
  rm -rf "$dir"
}

report() {
  local count=$1
  echo "$count records:"
  printf '  pgdbf script             %8.3f s  %7d kB peak\n' "$pgdbf_time" "$pgdbf_kb"
  printf '  --format postgres        %8.3f s  %7d kB peak\n' "$postgres_time" "$postgres_kb"
  printf '  --format sqlite          %8.3f s  %7d kB peak\n' "$sqlite_time" "$sqlite_kb"
  awk -v p="$pgdbf_time" -v v="$postgres_time" -v s="$sqlite_time" -v n="$count" 'BEGIN {
    ratio = p / v
    printf "  postgres script: %.1f times faster than pgdbf (target: at least 10) %s\n", ratio, (ratio >= 10) ? "met" : "NOT MET"
    limit = 2 * n / 1000000
    printf "  sqlite: %.3f s for %d records (target: at most %.1f s) %s\n", s, n, limit, (s <= limit) ? "met" : "NOT MET"
    exit (ratio >= 10 && s <= limit) ? 0 : 1
  }' || met=no
}

met=yes
measure "$records"
report "$records"
if [ -n "$growth_records" ]; then
  small_postgres=$postgres_time small_sqlite=$sqlite_time small_pgdbf=$pgdbf_time
  small_postgres_kb=$postgres_kb small_sqlite_kb=$sqlite_kb
  measure "$growth_records"
  report "$growth_records"
  awk -v r="$(awk -v a="$growth_records" -v b="$records" 'BEGIN { print a / b }')" \
    -v p1="$small_postgres" -v p2="$postgres_time" -v s1="$small_sqlite" -v s2="$sqlite_time" \
    -v g1="$small_pgdbf" -v g2="$pgdbf_time" -v m1="$small_postgres_kb" -v m2="$postgres_kb" \
    -v q1="$small_sqlite_kb" -v q2="$sqlite_kb" 'BEGIN {
    printf "growth for %.0f times the records: pgdbf %.2f, postgres %.2f, sqlite %.2f times the time;\n", r, g2 / g1, p2 / p1, s2 / s1
    printf "  peak memory: postgres %.2f, sqlite %.2f times\n", m2 / m1, q2 / q1
  }'
fi
[ "$met" = yes ]
