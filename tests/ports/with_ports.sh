#!/bin/sh
# Runs the port tests with real counterparts made outside the test process: a pseudo-terminal pair
# from socat as two serial ports joined by a null-modem cable, and a file as a parallel port.
# Natively the tests get their paths; under Wine they are mapped as COM57, COM58 and LPT7 of the
# prefix (ports no other test uses), as a shop's ports would be.
#   with_ports.sh native|wine WORK_FOLDER PROGRAM [ARGUMENTS...]
set -eu
mode=$1
work=$2
shift 2
rm -rf "$work"
mkdir -p "$work"
socat pty,raw,echo=0,link="$work/serial-a" pty,raw,echo=0,link="$work/serial-b" &
socat_pid=$!
prefix=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tovira-wine}
cleanup() {
  kill "$socat_pid" 2>/dev/null || true
  if [ "$mode" = wine ]; then
    rm -f "$prefix/dosdevices/com57" "$prefix/dosdevices/com58" "$prefix/dosdevices/lpt7"
  fi
}
trap cleanup EXIT
tries=0
while [ ! -e "$work/serial-a" ] || [ ! -e "$work/serial-b" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "socat made no pseudo-terminal pair" >&2
    exit 1
  fi
  sleep 0.05
done
: > "$work/parallel.bin"
if [ "$mode" = wine ]; then
  ln -sf "$work/serial-a" "$prefix/dosdevices/com57"
  ln -sf "$work/serial-b" "$prefix/dosdevices/com58"
  ln -sfn "$work/parallel.bin" "$prefix/dosdevices/lpt7"
  TOVIRA_TEST_SERIAL=COM57
  TOVIRA_TEST_SERIAL_PEER=COM58
  TOVIRA_TEST_PARALLEL=LPT7
  TOVIRA_TEST_PARALLEL_FILE="Z:$(printf '%s' "$work/parallel.bin" | tr / '\\')"
else
  TOVIRA_TEST_SERIAL="$work/serial-a"
  TOVIRA_TEST_SERIAL_PEER="$work/serial-b"
  TOVIRA_TEST_PARALLEL="$work/parallel.bin"
  TOVIRA_TEST_PARALLEL_FILE="$work/parallel.bin"
fi
export TOVIRA_TEST_SERIAL TOVIRA_TEST_SERIAL_PEER TOVIRA_TEST_PARALLEL TOVIRA_TEST_PARALLEL_FILE
"$@"
