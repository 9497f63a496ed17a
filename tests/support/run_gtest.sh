#!/usr/bin/env bash
# run_gtest.sh PROGRAM [ARGS...]: runs a GoogleTest program under wine64, in the prefix and with
# the settings the environment gives.
# Once in a while, on a busy machine, Wine ends a process before the program's own code has run:
# a failure within a few hundredths of a second, and not a byte written. A GoogleTest program
# always writes before its first test starts, so a run that fails without writing a byte has
# tested nothing: it is made once more, and the output says so (a program that crashes before
# its first line crashes again, and fails). A run that wrote anything stands as it is.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  /usr/lib/wine/wine64 "$@" | tee "$out"
  status=${PIPESTATUS[0]}
  if [ "$status" = 0 ] || [ -s "$out" ] || [ "$attempt" = 2 ]; then break; fi
  echo "run_gtest.sh: Wine ended $1 with status $status before it wrote anything; running it again" >&2
done
exit "$status"
