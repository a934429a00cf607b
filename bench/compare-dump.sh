#!/usr/bin/env bash
# Times vantorix-dump against dbview on a table of one million records.
#
#   bench/compare-dump.sh [BUILD_DIR]      (default: build)
#
# Makes the table and its indexes with tests/support/make_million in a temporary directory, reads them
# once to warm the page cache, then times each of these in rounds (VANTORIX_BENCH_ROUNDS, default
# 7; each round runs them all one after the other, so that a slow spell of a shared machine hits
# them alike) and keeps the best run of each:
#   vantorix-dump --format csv million.dbf                     (record order)
#   vantorix-dump --format csv -i million.ntx million.dbf      (index order: NAME, random keys)
#   vantorix-dump --format csv -i million_id.ntx million.dbf   (index order: ID, keys in record order)
#   vantorix-dump --format csv -w 'CITY EQ Graz' million.dbf   (a condition, record order)
#   vantorix-dump --format csv --filter '"SMI" $ UPPER(NAME) .AND. YEAR(DUE) < 1995' million.dbf
#                                  (an expression, record order; the filtered export's target)
#   vantorix-dump --check --no-group -i million.ntx million.dbf   (the check with the NAME index)
#   vantorix-dump --format csv -i million.ntx -k KEY --exact -n 1 million.dbf, with the default
#     threads and with --threads 1                             (a one-record seek; each time the
#                                  mean of 20 runs, as one run takes a few milliseconds)
#   dbview -b -t million.dbf                                   (Debian's dbview, one line a record)
#   cat million.dbf                                            (the disk, or the page cache)
# and prints the times and the ratios against the targets: record order at least twice as fast
# as dbview and at most 1.5 times cat, index order at most 1.3 times the record-order time, the
# filtered export at most 1.3 times and the check at most 2 times the record-order time, and the
# one-record seek within 10 % of one thread's. The index target is checked on the NAME index,
# whose order visits the records in no particular order of the file; the ID index shows what the
# walk of the tree itself costs when the records come in file order. It also gives the largest
# private (anonymous) memory of a dump in NAME order.
#
# How the files lie in the page cache moves some of these figures. Just written, as by default,
# they are held in the small pieces the maker wrote them in, which the scattered reads of an
# index order pay for in address translation. With VANTORIX_BENCH_PAGE_CACHE=read their pages are
# dropped and read once, as a table a user opens is read from the disk: the kernel's read-ahead
# holds them in larger pieces, index order gains about a tenth at 10M and cat more than twice.
#
# VANTORIX_BENCH_RECORDS sets the table's size (default 1000000). With VANTORIX_BENCH_GROWTH_RECORDS
# (say 10000000) the same is measured on a table of that size too, with the ratios above against
# their targets, and the growth of each time and of the memory is printed against the growth of
# the table: the times may grow at most as the records do (the check at most 1.05 times as
# much), the memory not at all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dump=$build/tools/vantorix-dump
maker=$build/tests/support/make_million
records=${VANTORIX_BENCH_RECORDS:-1000000}
growth_records=${VANTORIX_BENCH_GROWTH_RECORDS:-}
rounds=${VANTORIX_BENCH_ROUNDS:-7}
page_cache=${VANTORIX_BENCH_PAGE_CACHE:-written}
for program in "$dump" "$maker"; do
  [ -x "$program" ] || { echo "compare-dump: $program is missing; build first" >&2; exit 2; }
done
command -v dbview >/dev/null || { echo "compare-dump: dbview is not installed (apt-get install dbview)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/timing.sh

# The largest anonymous memory of one run in kB, read from /proc while it runs.
private_kb_of() {
  "$@" >/dev/null &
  local pid=$! most=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/^Anonymous:/ { s += $2 } END { print s + 0 }' "/proc/$pid/smaps_rollup" 2>/dev/null) || now=0
    [ "${now:-0}" -gt "$most" ] 2>/dev/null && most=$now
    sleep 0.002
  done
  wait "$pid"
  echo "$most"
}

# Measures a table of $1 records; sets record_order, index_order, id_order, filtered, check_time,
# seek_time, seek_one, dbview_time, cat_time and private_kb.
measure() {
  local count=$1 dir="$work/$1"
  mkdir -p "$dir"
  "$maker" "$dir" "$count"
  local table=$dir/million.dbf index=$dir/million.ntx id_index=$dir/million_id.ntx
  if [ "$page_cache" = read ]; then
    sync "$table" "$index" "$id_index"
    for file in "$table" "$index" "$id_index"; do dd if="$file" iflag=nocache count=0 status=none; done
  fi
  cat "$table" "$index" "$id_index" >/dev/null

  # The outputs must hold one line per record (plus the header for csv) before anything is timed.
  local lines_dump lines_index
  lines_dump=$("$dump" --format csv "$table" | wc -l)
  lines_index=$("$dump" --format csv -i "$index" "$table" | wc -l)
  [ "$lines_dump" -eq $((count + 1)) ] && [ "$lines_index" -eq $((count + 1)) ] || {
    echo "compare-dump: vantorix-dump wrote $lines_dump and $lines_index lines for $count records" >&2
    exit 1
  }

  # The check must find the table sound, and the seek its key, before they are timed.
  "$dump" --check --no-group -i "$index" "$table" >/dev/null || {
    echo "compare-dump: the check did not find the table sound" >&2
    exit 1
  }
  local key
  key=$("$dump" --format csv --fields NAME -n 1 "$table" | sed -n 2p | tr -d '"\r')
  [ "$("$dump" --format csv -i "$index" -k "$key" --exact -n 1 "$table" | wc -l)" -eq 2 ] || {
    echo "compare-dump: the seek of '$key' did not find one record" >&2
    exit 1
  }

  record_order="" index_order="" id_order="" filtered="" check_time="" seek_time="" seek_one=""
  dbview_time="" cat_time=""
  filtered_expr=""
  for round in $(seq "$rounds"); do
    cat_time=$(best "$cat_time" "$(seconds_of cat "$table")")
    record_order=$(best "$record_order" "$(seconds_of "$dump" --format csv "$table")")
    index_order=$(best "$index_order" "$(seconds_of "$dump" --format csv -i "$index" "$table")")
    id_order=$(best "$id_order" "$(seconds_of "$dump" --format csv -i "$id_index" "$table")")
    filtered=$(best "$filtered" "$(seconds_of "$dump" --format csv -w 'CITY EQ Graz' "$table")")
    filtered_expr=$(best "$filtered_expr" \
      "$(seconds_of "$dump" --format csv --filter '"SMI" $ UPPER(NAME) .AND. YEAR(DUE) < 1995' "$table")")
    check_time=$(best "$check_time" "$(seconds_of "$dump" --check --no-group -i "$index" "$table")")
    # The two seeks take turns at coming first, right after the check's heavy run.
    for threads in $([ $((round % 2)) -eq 0 ] && echo "default 1" || echo "1 default"); do
      if [ "$threads" = default ]; then
        seek_time=$(best "$seek_time" \
          "$(seconds_of_each 20 "$dump" --format csv -i "$index" -k "$key" --exact -n 1 "$table")")
      else
        seek_one=$(best "$seek_one" \
          "$(seconds_of_each 20 "$dump" --format csv --threads 1 -i "$index" -k "$key" --exact -n 1 "$table")")
      fi
    done
    dbview_time=$(best "$dbview_time" "$(seconds_of dbview -b -t "$table")")
  done
  private_kb=$(private_kb_of "$dump" --format csv -i "$index" "$table")
  rm -rf "$dir"
}

# Prints the times and ratios of one size against their targets; fails when one is not met.
report() {
  awk -v r="$record_order" -v i="$index_order" -v s="$id_order" -v d="$dbview_time" -v c="$cat_time" \
    -v fx="$filtered_expr" \
    -v f="$filtered" -v k="$check_time" -v q="$seek_time" -v q1="$seek_one" -v m="$private_kb" -v n="$1" 'BEGIN {
    printf "records                              %d\n", n
    printf "vantorix-dump, record order          %.3f s\n", r
    printf "vantorix-dump, index order (NAME)    %.3f s\n", i
    printf "vantorix-dump, index order (ID)      %.3f s\n", s
    printf "vantorix-dump, filtered (CITY EQ)    %.3f s\n", f
    printf "vantorix-dump, --filter expression   %.3f s\n", fx
    printf "vantorix-dump --check (NAME index)   %.3f s\n", k
    printf "one-record seek, default threads     %.4f s\n", q
    printf "one-record seek, --threads 1         %.4f s\n", q1
    printf "dbview -b -t                         %.3f s\n", d
    printf "cat                                  %.3f s\n", c
    printf "private memory, index order (NAME)   %.1f MB\n", m / 1024
    printf "dbview / record order                %.2f   (target: at least 2)\n", d / r
    printf "record order / cat                   %.2f   (target: at most 1.5)\n", r / c
    printf "index order (NAME) / record order    %.2f   (target: at most 1.3)\n", i / r
    printf "index order (ID) / record order      %.2f\n", s / r
    printf "filtered / record order              %.2f   (target: at most 1.3)\n", f / r
    printf "--filter expression / record order   %.2f   (target: at most 1.3)\n", fx / r
    printf "check / record order                 %.2f   (target: at most 2)\n", k / r
    printf "seek, default / --threads 1          %.2f   (target: at most 1.1)\n", q / q1
    if (n == 1000000) printf "record order                         %.3f s (target: at most 0.05 s for a million)\n", r
    ok = (d / r >= 2) && (r / c <= 1.5) && (i / r <= 1.3) && (f / r <= 1.3) && (k / r <= 2) && (q / q1 <= 1.1)
    ok = ok && (fx / r <= 1.3)
    exit ok ? 0 : 1
  }'
}

measure "$records"
report "$records" && ok=1 || ok=0

if [ -n "$growth_records" ]; then
  small_record=$record_order small_index=$index_order small_id=$id_order small_kb=$private_kb
  small_check=$check_time
  measure "$growth_records"
  report "$growth_records" || ok=0
  awk -v n="$records" -v g="$growth_records" -v r0="$small_record" -v i0="$small_index" -v s0="$small_id" \
    -v m0="$small_kb" -v k0="$small_check" -v r="$record_order" -v i="$index_order" -v s="$id_order" \
    -v k="$check_time" -v m="$private_kb" 'BEGIN {
    limit = g / n
    printf "growth from %d to %d records (%.0f times as many)\n", n, g, limit
    printf "vantorix-dump, record order          %.1f times   (target: at most %.0f)\n", r / r0, limit
    printf "vantorix-dump, index order (NAME)    %.1f times   (target: at most %.0f)\n", i / i0, limit
    printf "vantorix-dump, index order (ID)      %.1f times\n", s / s0
    printf "vantorix-dump --check (NAME index)   %.1f times   (target: at most %.1f)\n", k / k0, limit * 1.05
    printf "private memory, index order (NAME)   %.2f times   (target: the same)\n", m / m0
    exit (r / r0 <= limit && i / i0 <= limit && k / k0 <= limit * 1.05 && m <= m0 * 1.1) ? 0 : 1
  }' || ok=0
fi
if [ "$ok" = 1 ]; then echo "targets met"; else echo "targets NOT met"; fi
[ "$ok" = 1 ]
