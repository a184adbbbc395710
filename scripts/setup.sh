#!/usr/bin/env bash
# Installs, on Debian 12, everything the two builds and their tests need (the package test needs
# Python, llvm-dlltool, llvm-nm and lld-link; the binding tests Mono with its CJK encodings, Free
# Pascal and Python; the CUPS queue test cupsd, lpadmin and the 32-bit libcups Wine prints through),
# and prepares the Wine prefix. Quick when everything is there already; safe
# to run again.
set -euo pipefail

packages=(cmake ninja-build g++ googletest
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32:i386 libstb-dev fonts-wqy-zenhei locales
          python3 llvm lld
          mono-mcs mono-runtime libmono-i18n-cjk4.0-cil fp-compiler
          libzint-dev dpkg-dev zbar-tools chromium
          clang libclang-rt-14-dev
          socat nodejs fontconfig
          cups-daemon cups-client cups-bsd libcups2:i386)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm: Debian's package, unless the installed Node.js brings its own.
command -v npm >/dev/null || missing+=(npm)

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locales Wine takes its ANSI code page from in the tests: en_US (1252) and zh_CN (936).
for locale in en_US zh_CN; do
  if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\?8"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  fi
done

# Zint's source for the 32-bit Windows build of the simulated receipt printer (the native build
# links Debian's libzint): Debian's own source package of the installed libzint-dev, unpacked under
# build/third-party/ and built there by CMake. Source packages need deb-src entries: they are made
# from the machine's own deb entries, once.
root="$(cd "$(dirname "$0")/.." && pwd)"
zint_version="$(dpkg-query -W -f='${source:Version}' libzint-dev)"
zint_upstream="${zint_version%-*}"
third_party="$root/build/third-party"
if [ ! -f "$third_party/zint-$zint_upstream/backend/zint.h" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if ! apt-get source --print-uris -q "zint=$zint_version" >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types:.*$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
        $sudo tee /etc/apt/sources.list.d/tovira-deb-src.sources >/dev/null
    fi
    if [ -f /etc/apt/sources.list ]; then
      sed -n -e 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list |
        $sudo tee /etc/apt/sources.list.d/tovira-deb-src.list >/dev/null
    fi
    $sudo apt-get update -q
  fi
  mkdir -p "$third_party"
  (cd "$third_party" && apt-get source -q "zint=$zint_version")
fi

# A Wine prefix of the project's own, set up once so that parallel tests do not race to create it.
here="$(cd "$(dirname "$0")" && pwd)"
: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/tovira-wine}"
export WINEPREFIX
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$here/wine-run" wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true  # until the new prefix is written out
fi

# The other libraries whose printer bytes the open drivers' are compared with: the npm packages
# pinned by the package-lock.json of tests/oracle (ESC/POS) and tests/oracle/tspl (TSPL),
# installed beside it.
for oracle in "$root/tests/oracle" "$root/tests/oracle/tspl"; do
  if [ ! -f "$oracle/node_modules/.package-lock.json" ] ||
     ! cmp -s "$oracle/package-lock.json" "$oracle/node_modules/.package-lock.json.installed" 2>/dev/null; then
    (cd "$oracle" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$oracle/package-lock.json" "$oracle/node_modules/.package-lock.json.installed"
  fi
done
