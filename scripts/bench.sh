#!/usr/bin/env bash
# Extraction (1 GiB in three entries; 2,000 small files) and start-up of the stub (the x86_64
# twin) against references built by the project, run alternately under the same Wine: the least
# copy any extractor must do (refcopy: the same byte ranges of the same package, 1 MiB
# ReadFile/WriteFile loop, then deleted) and the least program with a window (barewindow).
# Prints medians and ratios; the least any program that shows its window before it copies could
# take, against the reference copy; the stub's peak working set for a small and a large payload;
# and what the layout calculation costs at 1,000 and 10,000 items. Asserts nothing. BENCH_RUNS
# sets the number of runs (5); the start-up pairs, a quarter of a second each, and the 1 GiB
# pairs on a RAM file system, a second or two, run five times as often.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"
work=build/bench
runs=${BENCH_RUNS:-5}
start_runs=$((runs * 5))
rm -rf "$work" && mkdir -p "$work/in"
# Wine gives its programs the TEMP of the prefix's user whatever the environment says, so the
# reference copy writes there too: the same file system as the stub's extraction folder.
temp_dir="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
ref_dir="$temp_dir/refcopy"
# The large extractions run twice: with that folder on a RAM file system, where the figures are
# the programs' own, and on the disk, where the host's write-back decides much of each run (the
# same pair of programs has given ratios from 0.6 to 2.2 there on one machine).
ram_dir=/dev/shm/sfx-bench-temp
temp_on_ram() {
  [ "$(df --output=avail -k /dev/shm 2>/dev/null | tail -1)" -ge $((3 << 20)) ] 2>/dev/null || return 1
  mkdir -p "$ram_dir" && mv "$temp_dir" "$temp_dir.disk" && ln -s "$ram_dir" "$temp_dir" && mkdir -p "$ref_dir"
}
temp_on_disk() {
  if [ -L "$temp_dir" ] && [ -d "$temp_dir.disk" ]; then rm "$temp_dir" && mv "$temp_dir.disk" "$temp_dir"; fi
  rm -rf "$ram_dir"
  mkdir -p "$ref_dir"
}

wine_prefix_ready
temp_on_disk  # after a run that was killed
xvfb_start
trap 'temp_on_disk; wineserver_stop; xvfb_stop; rm -rf "$work" "$ref_dir"' EXIT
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
# start-up pairs run apart from the copies, once the disk has settled. Each kind of run adds its
# time to a file of its own; the argument, where there is one, names the file system.
stub_run() { run "$(winpath "$work/large.exe")" | field seconds >> "$work/stub_$1.txt"; }
ref_run() {
  run "$(winpath build/win64/bench/refcopy.exe)" "$(winpath "$work/large.exe")" "$(winpath "$ref_dir")" |
    field seconds >> "$work/ref_$1.txt"
}
start_run() { run "$(winpath "$work/tiny.exe")" | field seconds >> "$work/start.txt"; }
bare_run() { run "$(winpath build/win64/bench/barewindow.exe)" | field seconds >> "$work/bare.txt"; }
many_run() { run "$(winpath "$work/many.exe")" | field seconds >> "$work/many_$1.txt"; }
many_ref_run() {
  run "$(winpath build/win64/bench/refcopy.exe)" "$(winpath "$work/many.exe")" "$(winpath "$ref_dir")" |
    field seconds >> "$work/many_ref_$1.txt"
}
# The reference copy of the tiny package: what a program without a window costs to start and end.
console_run() {
  run "$(winpath build/win64/bench/refcopy.exe)" "$(winpath "$work/tiny.exe")" "$(winpath "$ref_dir")" |
    field seconds >> "$work/console.txt"
}
pairs() {  # FIRST SECOND FILE-SYSTEM ROUNDS
  for round in $(seq "$4"); do
    if [ $((round % 2)) = 1 ]; then pair=("$1" "$2"); else pair=("$2" "$1"); fi
    for step in "${pair[@]}"; do sync; "$step" "$3"; done
  done
}
extraction_line() {  # WHAT STUB-FILE REFERENCE-FILE
  local stub ref
  stub=$(median < "$work/$2.txt"); ref=$(median < "$work/$3.txt")
  printf 'extraction of %s, median of %d: stub %.2f s, reference copy %.2f s, ratio %.2f\n' \
    "$1" "$(wc -l < "$work/$2.txt")" "$stub" "$ref" "$(calc "$stub / $ref")"
}

# Without the disk a 1 GiB pair takes a second or two, and the host still makes some runs of
# either program two to four times as slow as the rest: those pairs run as often as the
# start-up pairs.
if temp_on_ram; then
  pairs stub_run ref_run ram "$start_runs"
  pairs many_run many_ref_run ram "$runs"
  temp_on_disk
  fs=ram
else
  echo "less than 3 GiB free on /dev/shm: every extraction writes to the disk"
  pairs many_run many_ref_run disk "$runs"
  fs=disk
fi
pairs stub_run ref_run disk "$runs"
sync
for round in $(seq "$start_runs"); do
  if [ $((round % 2)) = 1 ]; then start_run; bare_run; else bare_run; start_run; fi
  console_run
done

if [ "$fs" = ram ]; then
  extraction_line "1 GiB in 3 entries, temporary folder on a RAM file system" stub_ram ref_ram
  many_where="temporary folder on a RAM file system"
else
  many_where="temporary folder on the disk"
fi
extraction_line "1 GiB in 3 entries, temporary folder on the disk" stub_disk ref_disk
start=$(median < "$work/start.txt"); bare=$(median < "$work/bare.txt"); console=$(median < "$work/console.txt")
printf 'start-up to exit, one tiny file and nothing to start, median of %d: stub %.3f s, bare window %.3f s, ratio %.2f\n' \
  "$start_runs" "$start" "$bare" "$(calc "$start / $bare")"
extraction_line "2,000 files of 4 KiB, $many_where" "many_$fs" "many_ref_$fs"
# The stub shows its window before it copies: a program that did no more than that and the
# reference copy would take the copy plus what a window costs over a program without one.
ref=$(median < "$work/ref_$fs.txt")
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
