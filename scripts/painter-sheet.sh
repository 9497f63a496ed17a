#!/usr/bin/env bash
# Renders every painter in every button state, with a border and separators, into one PNG
# (default docs/painters.png) under wine64, in the build's prefix (visual styles on).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
cd "$SFX_ROOT"
output=$(realpath -m "${1:-docs/painters.png}")
mkdir -p "$(dirname "$output")"

wine_prefix_ready
xvfb_start
trap 'wineserver_stop; xvfb_stop' EXIT
wineserver_start

$WINE build/win64/tests/lookandfeel/painter_sheet.exe "Z:${output//\//\\}" </dev/null
echo "Wrote $output"
