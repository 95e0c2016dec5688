#!/usr/bin/env bash
# make help lists each .PHONY target of the Makefile once, with a text, and no other target.
#
#   tests/build/make_help_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
database=$(make -s -p -n help 2> /dev/null)
phony=$(sed -n 's/^\.PHONY: //p' <<< "$database" | tr ' ' '\n' | sed '/^$/d' | sort)
help=$(make -s help)
listed=$(sed -n 's/^  \([a-z][a-z-]*\)  *[^ ].*/\1/p' <<< "$(sed '/^$/q' <<< "$help")" | sort)
[ -n "$phony" ] || { echo "no .PHONY targets found" >&2; exit 1; }
if [ "$phony" != "$listed" ]; then
  echo "make help lists other targets than .PHONY names:" >&2
  diff <(echo "$phony") <(echo "$listed") >&2 || true
  exit 1
fi
duplicates=$(uniq -d <<< "$listed")
[ -z "$duplicates" ] || { echo "make help lists twice: $duplicates" >&2; exit 1; }
echo "make help lists every .PHONY target once"
