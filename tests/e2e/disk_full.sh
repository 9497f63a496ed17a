#!/usr/bin/env bash
# Runs the full-disk test against a 2 MiB file system of its own; skipped (77) where nothing can
# be mounted (not root, no tmpfs).
set -u
exe=$1
dir=$(dirname "$exe")/disk-full-mount
mkdir -p "$dir"
if ! mount -t tmpfs -o size=2m tmpfs "$dir" 2>/dev/null; then
  echo "cannot mount a tmpfs here: skipped"
  exit 77
fi
trap 'umount "$dir"' EXIT
wine_dir="Z:$(echo "$dir" | tr / '\\')"
# The remaining arguments: the emulator's command, then the test program's own options.
args=("${@:2}")
SFX_E2E_FULL_DISK="$wine_dir" "${args[@]:0:${#args[@]}-1}" "$exe" "${args[-1]}"
