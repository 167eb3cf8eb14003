#!/usr/bin/env bash
# The layer check passes a tiny tree whose includes all run down or across the
# core, and refuses each upward include planted in a copy of it, naming the
# file and line.
set -uo pipefail
check=${1:?path to scripts/check-layers}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One file per layer folder; each includes its own layer and those below.
clean="$work/clean/src"
put() { mkdir -p "$(dirname "$clean/$1")"; printf '%s\n' "${@:2}" >"$clean/$1"; }
put host/window.h      '#pragma once' '#include <cstdint>'
put host/window.cpp    '#include "host/window.h"' '#include <SDL2/SDL.h>'
put platform/files.cpp '#include "platform/files.h"' '#include "host/window.h"'
put platform/files.h   '#pragma once'
put media/sound.cpp    '#include "media/sound.h"' '#include "platform/files.h"' '#include "host/window.h"'
put media/sound.h      '#pragma once'
put sim/step.cpp       '#include "sim/step.h"' '#include "ai/orders.h"' '#include "render3d/batch.h"' '#include "media/sound.h"'
put sim/step.h         '#pragma once'
put ai/orders.h        '#pragma once' '#include "sim/step.h"' '#include "map/paths.h"'
put map/paths.h        '#pragma once' '#include "script/triggers.h"'
put script/triggers.h  '#pragma once' '#include "ui/hud.h"'
put ui/hud.h           '#pragma once' '#include "net/session.h"'
put net/session.h      '#pragma once' '#include "platform/files.h"'
put render3d/batch.h   '#pragma once' '#include "sim/step.h"'
put shell/loop.cpp     '#include "shell/loop.h"' '#include "ui/hud.h"' '#include "media/sound.h"'
put shell/loop.h       '#pragma once' '// the editor is not #include "tools/editor.h"d here'
put tools/editor.cpp   '#include "tools/editor.h"' '#include "shell/loop.h"' '#include "net/session.h"'
put tools/editor.h     '#pragma once' '// #include "app/main.h" stays a comment'
put app/main.cpp       '#include "tools/editor.h"' '#include "shell/loop.h"' '#include "host/window.h"'

out=$("$check" "$clean" 2>&1)
[ $? -eq 0 ] || fail "the clean tree is refused: $out"
[ -z "$out" ] || fail "the clean tree prints: $out"

# file | the include planted as its second line | what the offence must name
cases=(
  'host/window.cpp|#include "platform/files.h"|host includes nothing of the game'
  'platform/files.cpp|#include "media/sound.h"|platform may not include media'
  'platform/files.cpp|#include "shell/loop.h"|platform may not include shell'
  'media/sound.cpp|#include "render3d/batch.h"|media may not include render3d'
  'media/sound.cpp|#include "sim/step.h"|media may not include sim'
  'sim/step.h|#include "shell/loop.h"|sim may not include shell'
  'render3d/batch.h|  #  include "tools/editor.h"|render3d may not include tools'
  'net/session.h|#include <shell/loop.h>|net may not include shell'
  'shell/loop.cpp|#include "tools/editor.h"|shell may not include tools'
  'tools/editor.cpp|#include "app/main.h"|tools may not include app'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file include rule <<<"$c"
  tree="$work/planted"
  rm -rf "$tree" && cp -r "$work/clean" "$tree"
  sed -i "1a\\$include" "$tree/src/$file"
  out=$("$check" "$tree/src" 2>/dev/null)
  rc=$?
  [ $rc -ne 0 ] || fail "$file: '$include' passes"
  [ "$(printf '%s\n' "$out" | grep -c .)" -eq 1 ] || fail "$file: '$include' should give one line, got: $out"
  [[ $out == "src/$file:2: "*"$rule"* ]] || fail "$file: '$include' reported as: $out"
done

# Offences in several files are all listed, and the count goes to stderr.
tree="$work/planted"
rm -rf "$tree" && cp -r "$work/clean" "$tree"
sed -i '1a#include "sim/step.h"' "$tree/src/media/sound.h"
sed -i '1a#include "shell/loop.h"' "$tree/src/map/paths.h"
err=$("$check" "$tree/src" 2>&1 >/dev/null)
out=$("$check" "$tree/src" 2>/dev/null)
[ "$(printf '%s\n' "$out" | grep -c .)" -eq 2 ] || fail "two offences give: $out"
[[ $err == *"2 upward include"* ]] || fail "the count reads: $err"

"$check" "$work/no-such-folder" >/dev/null 2>&1 && fail "a missing folder passes"

[ $failures -eq 0 ] && echo "check-layers: all cases pass"
exit $((failures > 0))
