#!/usr/bin/env bash
# The codes check passes a tiny tree whose codes live in their homes, and
# refuses each private copy planted in a copy of it, naming file and line.
set -uo pipefail
check=${1:?path to scripts/check-codes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

clean="$work/clean"
put() { mkdir -p "$(dirname "$clean/$1")"; printf '%s\n' "${@:2}" >"$clean/$1"; }
put src/sim/armour_classes.h '#pragma once' 'constexpr i32 ARMOR_SILO = 33;'
put src/sim/object_flags.h   '#pragma once' 'constexpr u32 OBJF_SEEN = 0x1;' 'constexpr u32 STATEF_HOLD = 0x4;'
put src/sim/command_lists.h  '#pragma once' 'constexpr i32 CMD_LIST_COUNT = 128;'
put src/sim/step.cpp         'bool silo(const ResourceDef* d) { return d->armor_class == ARMOR_SILO; }' \
                             'bool built(const ResourceDef* d) { return d->type >= 0; }'
put tests/sim/step_test.cpp  'TEST(Step, Silo) { d.armor_class = 33; EXPECT_TRUE(silo(&d)); }'

out=$("$check" "$clean" 2>&1)
[ $? -eq 0 ] || fail "the clean tree is refused: $out"
[ -z "$out" ] || fail "the clean tree prints: $out"

# file | the line planted | what the report must say
cases=(
  'src/ai/orders.cpp|constexpr i32 ARMOR_CARRIES_VEHICLES = 4;|defined outside their home'
  'src/ui/draw.cpp|constexpr u32 OBJF_REVEALED = 0x4000;|defined outside their home'
  'tests/ai/orders_test.cpp|static constexpr i32 CMD_BUILDER = 11;|defined outside their home'
  'src/map/res.cpp|#define ORDER_MOVE 3|defined outside their home'
  'src/ui/dots.cpp|constexpr i32 NO_DOT_ARMOR[] = {16, 18};|spelled as numbers'
  'src/map/query.cpp|    if (d->armor_class == 70) return false;|against bare numbers'
  'src/sim/move.cpp|    if (p.kind < 2) bounds(row);|against bare numbers'
  'src/sim/spawn.cpp|    o.flags = 20 == o.primary_command;|against bare numbers'
  'src/map/passable.cpp|    const bool recon = o.state_flags & 0x2;|against bare numbers'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line what <<<"$c"
  tree="$work/planted"
  rm -rf "$tree" && cp -r "$clean" "$tree"
  mkdir -p "$(dirname "$tree/$file")"
  printf '// first line\n%s\n' "$line" >>"$tree/$file"
  err=$("$check" "$tree" 2>&1 >/dev/null)
  [ $? -ne 0 ] || fail "$file: '$line' passes"
  [[ $err == *"$what"* ]] || fail "$file: '$line' reported as: $err"
  [[ $err == *"$file:"* ]] || fail "$file: '$line' is not named: $err"
done

"$check" "$work/no-such-folder" >/dev/null 2>&1 && fail "a missing folder passes"

[ $failures -eq 0 ] && echo "check-codes: all cases pass"
exit $((failures > 0))
