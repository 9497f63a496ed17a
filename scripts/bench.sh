#!/usr/bin/env bash
# Extraction speed against a native cp of the same files on the same file system, and the
# stub's peak working set for a small and a large payload. Prints ratios; asserts nothing.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"
work=build/bench
rm -rf "$work" && mkdir -p "$work/in" "$work/temp" "$work/cp"

wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop; rm -rf "$work"' EXIT
wineserver_start

# About 1 GiB in a few entries, and a 1 MiB payload.
for i in 1 2 3 4; do head -c $((256 << 20)) /dev/urandom > "$work/in/part$i.dat"; done
head -c $((1 << 20)) /dev/urandom > "$work/small.dat"
build/linux/sfxpack create -o "$work/large.exe" --stub build/win64/sfx.exe --title Bench "$work"/in/*.dat >/dev/null
build/linux/sfxpack create -o "$work/small.exe" --stub build/win64/sfx.exe --title Bench "$work/small.dat" >/dev/null

# The stub's temporary folder on the same file system as the reference copy.
wine_temp="Z:$(realpath "$work/temp" | tr / '\\')"
run() { TEMP="$wine_temp" TMP="$wine_temp" $WINE build/win64/bench/benchrun.exe "Z:$(realpath "$1" | tr / '\\')" | tr -d '\r'; }
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p"; }
calc() { awk "BEGIN { print $* }"; }

sync
start=$(date +%s.%N)
cp "$work"/in/*.dat "$work/cp/" && rm -rf "$work/cp"/*
cp_seconds=$(calc "$(date +%s.%N) - $start")

large=$(run "$work/large.exe")
small=$(run "$work/small.exe")
stub_seconds=$(echo "$large" | field seconds)
printf 'extraction of 1 GiB in 4 entries: stub %.2f s, cp %.2f s, ratio %.2f (stub / cp; includes start-up and cleanup)\n' \
  "$stub_seconds" "$cp_seconds" "$(calc "$stub_seconds / $cp_seconds")"

# What proving each extracted file unchanged once it is locked costs: a second read of the
# entry from the package and of the file, both from the page cache, against the copy itself.
mkdir -p "$work/verify"
verify=$($WINE build/win64/bench/verifycost.exe "Z:$(realpath "$work/large.exe" | tr / '\\')" \
  "Z:$(realpath "$work/verify" | tr / '\\')" | tr -d '\r')
copy_seconds=$(echo "$verify" | field copy_seconds)
check_seconds=$(echo "$verify" | field verify_seconds)
printf 'read-back check of 1 GiB after the copy: copy %.2f s, check %.2f s, ratio %.2f (check / copy)\n' \
  "$copy_seconds" "$check_seconds" "$(calc "$check_seconds / $copy_seconds")"
rm -rf "$work/verify"

small_ws=$(echo "$small" | field peak_working_set)
large_ws=$(echo "$large" | field peak_working_set)
printf 'peak working set: 1 MiB payload %.1f MiB, 1 GiB payload %.1f MiB, ratio %.2f\n' \
  "$(calc "$small_ws / 1048576")" "$(calc "$large_ws / 1048576")" "$(calc "$large_ws / $small_ws")"
