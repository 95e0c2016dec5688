#!/usr/bin/env bash
# The cost of one whole run (start, two typed lines, the result, a key) of zvalue next to
# zvalue_reference_run, the least C program doing the same terminal work, both from build-bench/
# (make bench builds them): instructions (callgrind), system calls (strace) and peak memory (GNU
# time). Needs tmux, valgrind, strace.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-bench}
out=$(mktemp -d)
# KEEP=1 keeps the callgrind, strace and time outputs in that folder.
trap 'tmux kill-server -L zvalue-cost 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$out"' EXIT

# Runs "$@" on a fresh terminal, types 30, 10 and a key, and waits for the end.
drive() {
  rm -f "$out/done"
  tmux -L zvalue-cost new-session -d -x 80 -y 25 -e LANG=C.UTF-8 "$* ; touch $out/done"
  for keys in 30 Enter 10 Enter x; do
    sleep 0.3
    tmux -L zvalue-cost send-keys "$keys"
  done
  for _ in $(seq 600); do
    [ -e "$out/done" ] && return
    sleep 0.1
  done
  echo "no end of run: $*" >&2
  return 1
}

[ -n "${KEEP:-}" ] && echo "outputs in $out"
printf '%-24s %14s %10s %14s\n' program instructions syscalls "peak RSS (KiB)"
for program in zvalue zvalue_reference_run; do
  binary=$build/$program
  drive valgrind --tool=callgrind --callgrind-out-file="$out/$program.cg" "$binary"
  instructions=$(grep -m1 '^summary:' "$out/$program.cg" | awk '{print $2}')
  drive strace -f -c -o "$out/$program.strace" "$binary"
  syscalls=$(awk '/^100.00/ {print $4}' "$out/$program.strace")
  drive /usr/bin/time -f %M -o "$out/$program.time" "$binary"
  printf '%-24s %14s %10s %14s\n' "$program" "$instructions" "$syscalls" "$(tail -1 "$out/$program.time")"
done
