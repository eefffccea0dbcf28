#!/bin/sh
# The header a student reads holds the contract's comment and nothing to
# compile but its guard and the include of the checks:
#   contract_header.sh CXX SOURCE
# The compiler's preprocessor reads linkage/scoreprobe.h as a Counter's file
# includes it; of what it passes on, only the guard's definition may come from
# scoreprobe.h itself, and scoreprobe_checks.h must be entered from there.
# Whatever else the short header held (a template, a concept, a constant, an
# include of its own) would come out under its name; a #pragma once in either
# header, in place of its guard, is refused too.
set -u
cxx=$1 source=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# Macros defined on the way are printed where they are defined (-dD), so a
# definition in the short header shows as one of its lines too.
(cd "$source/linkage" && $cxx -x c++ -std=c++20 -E -dD scoreprobe.h) >"$work/read" 2>"$work/err" || {
  printf 'contract_header: %s cannot preprocess scoreprobe.h: %s\n' "$cxx" "$(head -n 3 "$work/err")" >&2
  exit 1
}
# A line marker (# LINE "FILE" FLAGS) names the file that the lines after it
# come from; a flag 1 is a file entered by an include.
awk '
  /^# [0-9]+ "/ {
    name = $0
    sub(/^# [0-9]+ "/, "", name)
    flags = name
    sub(/".*$/, "", name)
    sub(/^[^"]*"/, "", flags)
    sub(/.*\//, "", name)
    if (name == "scoreprobe_checks.h" && current == "scoreprobe.h" && flags ~ /(^| )1( |$)/)
      entered = 1
    current = name
    next
  }
  current == "scoreprobe.h" && $0 !~ /^[ \t]*$/ { sub(/[ \t]+$/, ""); print "own: " $0 }
  END { if (!entered) print "scoreprobe_checks.h is not included from scoreprobe.h" }
' "$work/read" >"$work/found"
# The preprocessor keeps a #pragma once to itself: it is looked for in the text.
# A header under one is found again by its path, not as the same header, and a
# stale copy beside a Counter's file would then be read after the kit's.
for header in scoreprobe.h scoreprobe_checks.h; do
  ! grep -n '^[ 	]*#[ 	]*pragma[ 	][ 	]*once' "$source/linkage/$header" | sed "s/^/$header: /" >>"$work/found"
done
if [ "$(cat "$work/found")" != "own: #define SCOREPROBE_H_INCLUDED" ]; then
  echo "contract_header: scoreprobe.h is not the contract alone: more than its guard and the include of scoreprobe_checks.h, or a #pragma once:" >&2
  sed -e 's/^/  /' -e '20q' "$work/found" >&2
  [ "$(wc -l <"$work/found")" -le 20 ] || echo "  (and $(($(wc -l <"$work/found") - 20)) lines more)" >&2
  exit 1
fi
echo "contract_header: scoreprobe.h holds its guard and the include of scoreprobe_checks.h, and no code"
