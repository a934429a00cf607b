# The timing helpers the comparison scripts share; sourced, never run.

# Wall-clock seconds of one run; output goes to /dev/null.
seconds_of() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }'
}
# The smaller of a best time so far (empty at first) and a new time.
best() { awk -v b="$1" -v t="$2" 'BEGIN { printf "%.6f", (b == "" || t < b) ? t : b }'; }
