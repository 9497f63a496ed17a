#!/usr/bin/env bash
# Extraction (1 GiB in three entries; 2,000 small files) and start-up of the stub (the x86_64
# twin) against references built by the project, run alternately under the same Wine: the least
# copy any extractor must do (refcopy: the same byte ranges of the same package, 1 MiB
# ReadFile/WriteFile loop, then deleted) and the least program with a window (barewindow).
# Prints medians and ratios; the least any program that shows its window before it copies could
# take, against the reference copy; the stub's peak working set for a small and a large payload;
# and what the layout calculation costs at 1,000 and 10,000 items. Asserts nothing. BENCH_RUNS
# sets the number of runs (5); the start-up pairs, a quarter of a second each, run five times as
# often.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"
work=build/bench
runs=${BENCH_RUNS:-5}
start_runs=$((runs * 5))
rm -rf "$work" && mkdir -p "$work/in"
# Wine gives its programs the TEMP of the prefix's user whatever the environment says, so the
# reference copy writes there too: the same file system as the stub's extraction folder.
ref_dir="$WINEPREFIX/drive_c/users/$(id -un)/Temp/refcopy"

wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop; rm -rf "$work" "$ref_dir"' EXIT
wineserver_start
rm -rf "$ref_dir" && mkdir -p "$ref_dir"

# The layout calculation at 1,000 and 10,000 items: times and the ratio of the two sizes.
$WINE build/win64/bench/layoutcost.exe | tr -d '\r'

# About 1 GiB in three entries; one tiny file with nothing to start.
for i in 1 2 3; do head -c $((341 << 20)) /dev/urandom > "$work/in/part$i.dat"; done
head -c 16 /dev/urandom > "$work/tiny.dat"
head -c $((1 << 20)) /dev/urandom > "$work/small.dat"
# Many small files, as an application's own installation often has: 2,000 of 4 KiB.
mkdir -p "$work/many"
for i in $(seq 2000); do head -c 4096 /dev/urandom > "$work/many/file$i.dat"; done
# Nothing to start is the point of these packages: sfxpack's warning about it is left out.
pack() {
  build/linux/sfxpack create -o "$1" --stub build/win64/sfx.exe --title Bench "${@:2}" 2>&1 >/dev/null |
    { grep -v "names no Setup" >&2 || true; }
}
pack "$work/large.exe" "$work"/in/*.dat
pack "$work/small.exe" "$work/small.dat"
pack "$work/tiny.exe" "$work/tiny.dat"
pack "$work/many.exe" "$work"/many/*.dat

winpath() { echo "Z:$(realpath "$1" | tr / '\\')"; }
run() { $WINE build/win64/bench/benchrun.exe "$@" | tr -d '\r'; }
# The value of one field (a whole name: "seconds" is not "copy_seconds").
field() { sed -n "s/\(^\|.* \)$1=\([0-9.]*\).*/\2/p"; }
calc() { awk "BEGIN { print $* }"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each pair runs in turn, the order swapped every round, so that neither side always follows
# the other's 1 GiB deletion (the file system discards freed blocks in the background). The
# start-up pairs run apart from the copies, once the disk has settled.
stub_run() { run "$(winpath "$work/large.exe")" | field seconds >> "$work/stub.txt"; }
ref_run() {
  run "$(winpath build/win64/bench/refcopy.exe)" "$(winpath "$work/large.exe")" "$(winpath "$ref_dir")" |
    field seconds >> "$work/ref.txt"
}
start_run() { run "$(winpath "$work/tiny.exe")" | field seconds >> "$work/start.txt"; }
bare_run() { run "$(winpath build/win64/bench/barewindow.exe)" | field seconds >> "$work/bare.txt"; }
many_run() { run "$(winpath "$work/many.exe")" | field seconds >> "$work/many.txt"; }
many_ref_run() {
  run "$(winpath build/win64/bench/refcopy.exe)" "$(winpath "$work/many.exe")" "$(winpath "$ref_dir")" |
    field seconds >> "$work/many_ref.txt"
}
# The reference copy of the tiny package: what a program without a window costs to start and end.
console_run() {
  run "$(winpath build/win64/bench/refcopy.exe)" "$(winpath "$work/tiny.exe")" "$(winpath "$ref_dir")" |
    field seconds >> "$work/console.txt"
}
: > "$work/stub.txt"; : > "$work/ref.txt"; : > "$work/start.txt"; : > "$work/bare.txt"; : > "$work/console.txt"
: > "$work/many.txt"; : > "$work/many_ref.txt"
for round in $(seq "$runs"); do
  if [ $((round % 2)) = 1 ]; then pair=(stub_run ref_run); else pair=(ref_run stub_run); fi
  for step in "${pair[@]}"; do sync; "$step"; done
done
sync
for round in $(seq "$start_runs"); do
  if [ $((round % 2)) = 1 ]; then start_run; bare_run; else bare_run; start_run; fi
  console_run
done
for round in $(seq "$runs"); do
  if [ $((round % 2)) = 1 ]; then many_run; many_ref_run; else many_ref_run; many_run; fi
done
stub=$(median < "$work/stub.txt"); ref=$(median < "$work/ref.txt")
start=$(median < "$work/start.txt"); bare=$(median < "$work/bare.txt"); console=$(median < "$work/console.txt")
printf 'extraction of 1 GiB in 3 entries, median of %d: stub %.2f s, reference copy %.2f s, ratio %.2f\n' \
  "$runs" "$stub" "$ref" "$(calc "$stub / $ref")"
printf 'start-up to exit, one tiny file and nothing to start, median of %d: stub %.3f s, bare window %.3f s, ratio %.2f\n' \
  "$start_runs" "$start" "$bare" "$(calc "$start / $bare")"
many=$(median < "$work/many.txt"); many_ref=$(median < "$work/many_ref.txt")
printf 'extraction of 2,000 files of 4 KiB, median of %d: stub %.2f s, reference copy %.2f s, ratio %.2f\n' \
  "$runs" "$many" "$many_ref" "$(calc "$many / $many_ref")"
# The stub shows its window before it copies: a program that did no more than that and the
# reference copy would take the copy plus what a window costs over a program without one.
printf 'least extraction with a window: bare window %.3f s - program without a window %.3f s + reference copy %.2f s, ratio %.2f\n' \
  "$bare" "$console" "$ref" "$(calc "($bare - $console + $ref) / $ref")"

# What proving each extracted file unchanged once it is locked costs: a second read of the
# entry from the package and of the file, both from the page cache, against the copy itself.
mkdir -p "$work/verify"
verify=$($WINE build/win64/bench/verifycost.exe "$(winpath "$work/large.exe")" "$(winpath "$work/verify")" | tr -d '\r')
copy_seconds=$(echo "$verify" | field copy_seconds)
check_seconds=$(echo "$verify" | field verify_seconds)
printf 'read-back check of 1 GiB after the copy: copy %.2f s, check %.2f s, ratio %.2f (check / copy)\n' \
  "$copy_seconds" "$check_seconds" "$(calc "$check_seconds / $copy_seconds")"
rm -rf "$work/verify"

small_ws=$(run "$(winpath "$work/small.exe")" | field peak_working_set)
large_ws=$(run "$(winpath "$work/large.exe")" | field peak_working_set)
printf 'peak working set: 1 MiB payload %.1f MiB, 1 GiB payload %.1f MiB, ratio %.2f\n' \
  "$(calc "$small_ws / 1048576")" "$(calc "$large_ws / 1048576")" "$(calc "$large_ws / $small_ws")"
