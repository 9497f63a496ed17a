# Sourced by the scripts that run Windows programs: a private Wine prefix under build/, made
# once from scratch and kept as the template the tests use, and a virtual X display.
SFX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$SFX_ROOT/build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64

wine_prefix_ready() {
  # A prefix made while 32-bit programs could not run has no 32-bit part (an empty syswow64),
  # and the tests of the i686 build need one: make it anew once they can run.
  if [ -f "$WINEPREFIX/.sfx-ready" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] &&
     "$SFX_ROOT/scripts/i386-emulation.sh" check >/dev/null; then
    rm -f "$WINEPREFIX/.sfx-ready"
  fi
  [ -f "$WINEPREFIX/.sfx-ready" ] && return 0
  echo "Creating the Wine prefix $WINEPREFIX (once)"
  rm -rf "$WINEPREFIX"
  $WINE wineboot -i </dev/null >/dev/null 2>&1
  # A crash must end the process, not open a dialog that waits for ever.
  $WINE reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  # Wine draws its own frames: no window manager needed, fast exits.
  $WINE reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.sfx-ready"
}

# xvfb_start [WxH]: starts Xvfb (1280 x 1024 unless given) on a free display and exports
# DISPLAY; xvfb_stop ends it.
xvfb_start() {
  local n=90
  while [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 "${1:-1280x1024}x24" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && return 0; sleep 0.1; done
  echo "Xvfb did not start" >&2
  return 1
}

xvfb_stop() { [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null || true; }

# A persistent, warmed-up wine server: the first process of a server leaves services behind
# that inherit its output, and CTest would wait for that pipe.
wineserver_start() {
  /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1 || true  # fails when one already runs: fine
  $WINE cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wineserver_stop() { /usr/lib/wine/wineserver -k 2>/dev/null || true; }
