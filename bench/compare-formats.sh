#!/usr/bin/env bash
# Times the dump over the table formats of the dBase/FoxPro family on one million records.
#
#   bench/compare-formats.sh [BUILD_DIR] [BASELINE_BUILD_DIR]     (defaults: build, none)
#
# Makes, with tests/support/make_million, the dBase III benchmark table (million.dbf) and a
# Visual FoxPro table of the binary types (million_vfp.dbf: I, C, Y, T and a C that may hold
# null, every tenth record null), reads them once to warm the page cache, and times with
# hyperfine (VANTORIX_BENCH_RUNS runs each, default 10):
#   vantorix-dump --format csv million.dbf           this build, and the baseline's when given
#   vantorix-dump --format csv million_vfp.dbf       integers, exact currency, ISO datetimes, nulls
#   vantorix-dump --format json million_vfp.dbf
# and prints the record-order time of this build against the baseline's: the target is at most
# 5 % slower.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
baseline=${2:-}
runs=${VANTORIX_BENCH_RUNS:-10}
dump=$build/tools/vantorix-dump
maker=$build/tests/support/make_million
for program in "$dump" "$maker"; do
  [ -x "$program" ] || { echo "compare-formats: $program is missing; build first" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "compare-formats: hyperfine is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$maker" "$work" >/dev/null
"$maker" --visual-foxpro "$work" >/dev/null
cat "$work/million.dbf" "$work/million_vfp.dbf" >/dev/null

commands=()
names=()
if [ -n "$baseline" ]; then
  commands+=("$baseline/tools/vantorix-dump --format csv $work/million.dbf")
  names+=("baseline csv, record order")
fi
commands+=("$dump --format csv $work/million.dbf" "$dump --format csv $work/million_vfp.dbf"
           "$dump --format json $work/million_vfp.dbf")
names+=("csv, record order" "Visual FoxPro csv" "Visual FoxPro json")
args=()
for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/times.json" "${args[@]}" >&2
/usr/bin/python3 - "$work/times.json" "$baseline" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
for name, r in results.items():
    print(f"{name:32s} median {r['median']:.3f} s  (min {r['min']:.3f} s)")
if sys.argv[2]:
    ratio = results["csv, record order"]["median"] / results["baseline csv, record order"]["median"]
    print(f"record order against the baseline: {ratio:.3f} (target at most 1.05)")
PY
