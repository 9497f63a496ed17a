#!/usr/bin/env bash
# i386-emulation.sh install|register|check
# The product is a 32-bit (i686) program. Where the kernel runs no 32-bit x86 code, Debian's
# 32-bit Wine still runs once every 32-bit ELF (Wine's loader and the processes it starts) goes
# through QEMU's user-mode emulator, registered with binfmt_misc. Debian 12's qemu-user 7.2 is
# not good enough for Wine (tools/i386-emulation/qemu-wine32.patch says why), so the emulator is
# built from Debian's qemu source with that patch.
#   install   (root) 32-bit Wine, and the emulator when the kernel cannot run 32-bit code itself;
#             about 3 minutes and 900 MB the first time, nothing afterwards
#   register  (root) routes 32-bit ELFs through the emulator; lost at every boot, so the test
#             run does it again when it is missing
#   check     exit 0 when 32-bit Windows programs can run here, else prints why and exits 1
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
EMULATOR=${SFX_I386_EMULATOR:-/usr/local/bin/qemu-i386-wine}
WORK=${SFX_I386_WORK:-/var/tmp/sfx-qemu-i386}
LOADER32=/usr/lib/wine/wine
BINFMT=/proc/sys/fs/binfmt_misc

# True when the 32-bit Wine loader starts, whichever way the kernel gets it running.
loader_runs() { [ -x "$LOADER32" ] && timeout 60 "$LOADER32" --version >/dev/null 2>&1; }

registered() { [ -f "$BINFMT/qemu-i386" ] && head -1 "$BINFMT/qemu-i386" | grep -q enabled; }

install_wine32() {
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  dpkg -s wine32:i386 >/dev/null 2>&1 && return 0
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # The X libraries are only recommended by wine32; without them no window shows.
  apt-get install -y -qq --no-install-recommends wine32:i386 libxrender1:i386 libxcursor1:i386 libxi6:i386 \
    libxrandr2:i386 libxinerama1:i386 libxcomposite1:i386 libxfixes3:i386 libxxf86vm1:i386 \
    libgnutls30:i386 >/dev/null
}

# Debian's qemu source through a private source list made from the system's Debian entries, so
# the system's own sources stay as they are.
fetch_qemu_source() {
  local apt=$WORK/apt
  rm -rf "$apt" "$WORK/src" "$WORK/qemu"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$WORK/src"
  : > "$apt/sources.list"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -qi debian "$f" && sed 's/^Types: deb$/Types: deb-src/' "$f" > "$apt/parts/$(basename "$f")"
  done
  [ -f /etc/apt/sources.list ] && sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${options[@]}" update -qq
  (cd "$WORK/src" && apt-get "${options[@]}" source --download-only qemu >/dev/null)
  dpkg-source -x "$(ls "$WORK"/src/qemu_7.2*.dsc | tail -1)" "$WORK/qemu" >/dev/null
  patch -d "$WORK/qemu" -p1 < "$ROOT/tools/i386-emulation/qemu-wine32.patch" >/dev/null
}

# The i386 user-mode emulator alone, linked statically (binfmt's F flag opens it once, at
# registration, so it must need no libraries at run time).
build_emulator() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends meson ninja-build pkg-config libglib2.0-dev gcc make python3 \
    dpkg-dev patch xz-utils >/dev/null
  fetch_qemu_source
  mkdir -p "$WORK/qemu/b"
  (cd "$WORK/qemu/b" &&
   ../configure --static --disable-system --disable-xen --disable-docs --disable-tools --disable-werror \
     --disable-capstone --target-list=i386-linux-user >/dev/null &&
   ninja qemu-i386 >/dev/null)
  command install -D -m 755 "$WORK/qemu/b/qemu-i386" "$EMULATOR"
  rm -rf "$WORK"
}

do_register() {
  registered && return 0
  [ -x "$EMULATOR" ] || { echo "no emulator at $EMULATOR: run '$0 install' first" >&2; return 1; }
  mountpoint -q "$BINFMT" || mount -t binfmt_misc binfmt_misc "$BINFMT"
  [ -e "$BINFMT/qemu-i386" ] && echo -1 > "$BINFMT/qemu-i386"
  # Any i386 ELF executable (ET_EXEC or ET_DYN); F: the emulator is opened now, so it also
  # serves processes in other mount namespaces.
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$EMULATOR"':F' \
    > "$BINFMT/register"
}

do_install() {
  install_wine32
  if [ ! -f "$BINFMT/qemu-i386" ] && loader_runs; then
    return 0  # the kernel runs 32-bit code itself
  fi
  if [ ! -x "$EMULATOR" ]; then
    local start=$SECONDS
    echo "Building the i386 emulator for 32-bit Wine (once)"
    build_emulator
    echo "i386 emulator built in $((SECONDS - start)) s"
  fi
  do_register
}

do_check() {
  if [ ! -x "$LOADER32" ]; then
    echo "32-bit Wine is not installed (scripts/i386-emulation.sh install)"
  elif loader_runs; then
    return 0
  elif [ ! -x "$EMULATOR" ]; then
    echo "this kernel runs no 32-bit code and the i386 emulator is not built (scripts/i386-emulation.sh install)"
  elif ! registered; then
    echo "the i386 emulator is not registered with binfmt_misc (scripts/i386-emulation.sh register, as root)"
  else
    echo "the 32-bit Wine loader does not start under the i386 emulator"
  fi
  return 1
}

case "${1:-}" in
  install) do_install ;;
  register) do_register ;;
  check) do_check ;;
  *) echo "usage: $0 install|register|check" >&2; exit 2 ;;
esac
