# The timing helpers the comparison scripts share; sourced, never run.

# Wall-clock seconds of one run; output goes to /dev/null.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}
# Wall-clock seconds of one run, as the mean of `count` runs back to back: for a run of a few
# milliseconds, where one start of `date` weighs as much as the difference looked for.
seconds_of_each() {
  local count=$1 start end
  shift
  start=$(date +%s.%N)
  for _ in $(seq "$count"); do "$@" >/dev/null; done
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN { printf "%.6f", (e - s) / n }'
}
# The smaller of a best time so far (empty at first) and a new time.
best() { awk -v b="$1" -v t="$2" 'BEGIN { printf "%.6f", (b == "" || t < b) ? t : b }'; }
