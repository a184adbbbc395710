#!/usr/bin/env bash
# Installs, on Debian 12, everything the two builds and their tests need (the package test needs
# Python, llvm-dlltool, llvm-nm and lld-link; the binding tests Mono with its CJK encodings, Free
# Pascal and Python), and prepares the Wine prefix. Quick when everything is there already; safe
# to run again.
set -euo pipefail

packages=(cmake ninja-build g++ googletest
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32:i386 libstb-dev fonts-wqy-zenhei
          python3 llvm lld
          mono-mcs mono-runtime libmono-i18n-cjk4.0-cil fp-compiler
          clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A Wine prefix of the project's own, set up once so that parallel tests do not race to create it.
here="$(cd "$(dirname "$0")" && pwd)"
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/tovira-wine}"
export WINEPREFIX
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$here/wine-run" wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true  # until the new prefix is written out
fi
