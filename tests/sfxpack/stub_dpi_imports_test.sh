#!/usr/bin/env bash
# stub_dpi_imports_test.sh BUILD_ROOT: neither stub may import a DPI function that Windows 7 SP1
# lacks (nor SHCore.dll at all): those are resolved at run time, and an import of one would
# keep the stub from starting there. Exit 77 (skipped) when no stub is built.
set -euo pipefail
root=$1
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
newer='GetDpiForWindow|GetDpiForSystem|GetDpiForMonitor|GetSystemMetricsForDpi|AdjustWindowRectExForDpi|SystemParametersInfoForDpi|SetProcessDpiAwareness|SetProcessDpiAwarenessContext|GetProcessDpiAwareness|GetThreadDpiAwarenessContext|SetThreadDpiAwarenessContext|AreDpiAwarenessContextsEqual|GetAwarenessFromDpiAwarenessContext|GetDpiFromDpiAwarenessContext|EnableNonClientDpiScaling|GetWindowDpiAwarenessContext|LogicalToPhysicalPointForPerMonitorDPI|PhysicalToLogicalPointForPerMonitorDPI|OpenThemeDataForDpi'
checked=0
status=0
for stub in "$root/win32/sfx.exe" "$root/win64/sfx.exe"; do
  [ -f "$stub" ] || continue
  checked=$((checked + 1))
  imports=$("$objdump" -p "$stub" | sed -n '/The Import Tables/,/The Export Tables\|Exception Handling\|PE File Base Relocations/p')
  [ -n "$imports" ] || { echo "$stub: no import table found"; status=1; continue; }
  if found=$(grep -E -i "DLL Name: shcore\.dll" <<<"$imports"); then
    echo "$stub imports $found"
    status=1
  fi
  if found=$(grep -E -w "$newer" <<<"$imports"); then
    echo "$stub imports functions newer than Windows 7:"
    echo "$found"
    status=1
  fi
done
[ "$checked" -gt 0 ] || exit 77
[ "$status" -eq 0 ] && echo "checked $checked stubs: no DPI function newer than Windows 7 is imported"
exit "$status"
