#!/usr/bin/env bash
# One demo run: printdemo, then sampleorder, in a fresh folder with tovira.dll, Log.dll and the
# simulated printer libraries beside them, as in a shop; then sampleorder once more in its
# subfolder open-drivers/, with the open POSDLL.dll, tsclib.dll and bpladll.dll, printing over
# loopback TCP to the printer emulator tovira-printer, which draws what it receives there; then the
# preview page index.html of what both printed (scripts/preview.sh).
#
#   scripts/demo-run.sh BIN_DIR RUN_FOLDER [EMULATOR]
#
# BIN_DIR is a build's bin/ folder (win32: the programs end in .exe and run through EMULATOR,
# scripts/wine-run); the open drivers lie in BIN_DIR/../drivers, as the build puts them.
# RUN_FOLDER must not exist yet. Each program's standard output is kept as stdout-<program>.txt,
# every call into the libraries in journal.txt; standard input is /dev/null,
# so printdemo's closing "pause" returns at once. Exits non-zero when a program failed or did not
# end within 300 seconds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$1"
run="$2"
emulator=("${@:3}")

exe=""
[ ! -f "$bin/printdemo.exe" ] || exe=".exe"
mkdir "$run"
for file in "printdemo$exe" "sampleorder$exe" tovira.dll Log.dll POSDLL.dll tsclib.dll bpladll.dll; do
  cp "$bin/$file" "$run/"
done

export TOVIRA_JOURNAL="$run/journal.txt"
unset TOVIRA_STANDIN_SCRIPT  # the simulated printers answer with their success values
status=0
for program in printdemo sampleorder; do
  set +e
  (cd "$run" && timeout 300 "${emulator[@]}" "$run/$program$exe" </dev/null >"$run/stdout-$program.txt")
  code=$?
  set -e
  echo "$code" >"$run/exit-$program.txt"
  if [ "$code" -eq 124 ]; then echo "$program did not end within 300 seconds" >&2; fi
  [ "$code" -eq 0 ] || status=1
done

# sampleorder through the open drivers to the emulator: its receipt printer on one loopback port,
# its label printer on another, both chosen by the system and read from the emulator's output.
open="$run/open-drivers"
mkdir "$open"
for file in "sampleorder$exe" tovira.dll Log.dll; do cp "$bin/$file" "$open/"; done
cp "$bin/../drivers/POSDLL.dll" "$bin/../drivers/tsclib.dll" "$bin/../drivers/bpladll.dll" "$open/"
export TOVIRA_JOURNAL="$open/journal.txt"
# The order's receipt is one connection, each of its two labels another: the emulator ends after
# the third (or after 300 seconds, whatever happened).
"${emulator[@]}" "$bin/tovira-printer$exe" --escpos 127.0.0.1:0 --tspl 127.0.0.1:0 --out "$open" \
  --exit-after-jobs 3 --timeout 300 </dev/null >"$open/stdout-tovira-printer.txt" 2>"$open/stderr-tovira-printer.txt" &
printer=$!
receipt_port="" label_port=""
for _ in $(seq 600); do
  receipt_port="$(sed -n 's/^escpos listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$open/stdout-tovira-printer.txt")"
  label_port="$(sed -n 's/^tspl listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$open/stdout-tovira-printer.txt")"
  [ -z "$receipt_port" ] || [ -z "$label_port" ] || break
  kill -0 "$printer" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$receipt_port" ] && [ -n "$label_port" ]; then
  set +e
  (cd "$open" && timeout 300 "${emulator[@]}" "$open/sampleorder$exe" "127.0.0.1:$receipt_port" \
    "127.0.0.1:$label_port" </dev/null >"$open/stdout-sampleorder.txt")
  code=$?
  set -e
  echo "$code" >"$open/exit-sampleorder.txt"
  [ "$code" -eq 0 ] || status=1
else
  echo "tovira-printer did not start listening (see $open/stderr-tovira-printer.txt)" >&2
  status=1
fi
# The emulator ends by itself after the third connection; it is stopped after 30 seconds more.
for _ in $(seq 300); do kill -0 "$printer" 2>/dev/null || break; sleep 0.1; done
kill "$printer" 2>/dev/null || true
set +e
wait "$printer"
echo "$?" >"$open/exit-tovira-printer.txt"
set -e

"$here/preview.sh" "$run"
exit "$status"
