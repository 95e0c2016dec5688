#!/usr/bin/env bash
# Rows a second of zvalue-table on one core, for random pairs of every branch read from a file
# and written to /dev/null, next to awk '{ print $1 * $2 }' on the same file; and the peak memory
# (GNU time) for that file and one four times as long, which stays the same when nothing grows
# with the input. The program is build/zvalue-table (make builds it) unless given.
#
#   bench/table_throughput.sh [PROGRAM] [ROWS]
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/zvalue-table}
rows=${2:-2000000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# A third of the pairs with betta equal to c, a third greater, a third smaller.
awk -v rows="$rows" 'BEGIN {
  srand(1)
  for (i = 0; i < rows; i++) {
    b = sprintf("%.3f", rand() * 800 - 400)
    r = i % 3
    c = r == 0 ? b : sprintf("%.3f", r == 1 ? b - 50 : b + 50)
    print b, c
  }
}' > "$out/pairs"
for _ in 1 2 3 4; do cat "$out/pairs"; done > "$out/pairs4"

# The best of five runs, in seconds, pinned to one core.
best() {
  local best=
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s.%N)
    taskset -c 0 "$@" > /dev/null
    end=$(date +%s.%N)
    best=$(awk -v a="$start" -v b="$end" -v best="$best" \
      'BEGIN { t = b - a; print (best == "" || t < best) ? t : best }')
  done
  echo "$best"
}

table=$(best "$program" "$out/pairs")
yardstick=$(best awk '{ print $1 * $2 }' "$out/pairs")
awk -v n="$rows" -v t="$table" -v y="$yardstick" -v awk="$(readlink -f "$(command -v awk)")" 'BEGIN {
  printf "%-32s %8.3f s %12.0f rows/s\n", "zvalue-table", t, n / t
  printf "%-32s %8.3f s %12.0f rows/s\n", "awk { print $1 * $2 } (" awk ")", y, n / y
}'
if [ -x /usr/bin/time ]; then
  for file in pairs pairs4; do
    lines=$(wc -l < "$out/$file")
    peak=$(/usr/bin/time -f %M "$program" "$out/$file" 2>&1 > /dev/null)
    printf 'peak RSS for %9d rows: %6d KiB\n' "$lines" "$peak"
  done
fi
