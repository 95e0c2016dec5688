#!/usr/bin/env bash
# The check of declared uses against includes (cmake/check_uses.cmake), on a small tree of its
# own: a target that declares just what it includes passes; one that includes a library it does
# not declare, or declares one it never includes, fails and names it.
#
#   tests/build/check_uses_test.sh SOURCE_DIR
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/top" "$scratch/base"
printf '#include "top/top.h"\n#include "base/base.h"\n#include <vector>\n' > "$scratch/top/top.cpp"
printf '#pragma once\n  #  include "made_version.h"\n' > "$scratch/top/top.h"
: > "$scratch/base/base.h"

# Each case: the uses the target declares, then the fault the check must name ("" for none).
cases=(
  "lib_base;lib_version|"
  "lib_base|includes made_version.h of lib_version, a use it does not declare"
  "lib_version|includes base/base.h of lib_base, a use it does not declare"
  "lib_base;lib_version;lib_other|declares it uses lib_other, but includes none of its headers"
)
for case in "${cases[@]}"; do
  uses=${case%%|*}
  fault=${case#*|}
  cat > "$scratch/uses.cmake" <<MANIFEST
set(SOURCE_DIR "$scratch")
set(layers "lib_top;lib_base;lib_version;lib_other")
set(form_lib_top "top/")
set(form_lib_base "base/")
set(form_lib_version "made_version.h")
set(form_lib_other "other/")
list(APPEND targets lib_top)
set(own_lib_top "top/")
set(uses_lib_top "$uses")
set(files_lib_top "$scratch/top/top.cpp;$scratch/top/top.h")
MANIFEST
  status=0
  output=$(cmake -DMANIFEST="$scratch/uses.cmake" -P "$1/cmake/check_uses.cmake" 2>&1) || status=$?
  output=$(tr -s ' \n' ' ' <<< "$output")
  if [ -z "$fault" ]; then
    [ "$status" = 0 ] || { echo "uses $uses: failed, but must pass: $output" >&2; exit 1; }
  else
    [ "$status" != 0 ] || { echo "uses $uses: passed, but must fail: $fault" >&2; exit 1; }
    [[ $output == *"lib_top: "*"$fault"* ]] ||
      { echo "uses $uses: failed, but without '$fault': $output" >&2; exit 1; }
  fi
  echo "uses $uses: ${fault:-passes}"
done
