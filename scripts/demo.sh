#!/usr/bin/env bash
# Builds the 32-bit Windows deliverable and runs the demo under Wine in a fresh folder, with
# tovira.dll, Log.dll and the simulated printer libraries beside the programs, as in a shop:
# printdemo (the sample label), then sampleorder (a whole order: a receipt and two cup labels);
# then sampleorder once more, through the open drivers over loopback TCP to the printer emulator
# tovira-printer (in the run's subfolder open-drivers/). Then shows what the programs wrote, the day's log file, every call into the libraries, and what
# the printers did: the receipt and label pictures the simulated printers leave beside the programs. Ends
# with the path of the run's preview page, index.html, which shows them all at their real size.
#
# Everything the system writes is GBK; it is converted to UTF-8 for the terminal. The run never
# waits for input: standard input is /dev/null, so printdemo's closing "pause" returns at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
cmake --preset win32
cmake --build --preset win32

bin="$root/build/win32/bin"
run="$root/build/demo-run/$(date +%Y%m%d-%H%M%S)"
while [ -e "$run" ]; do run="$run-1"; done
mkdir -p "$(dirname "$run")"

echo
echo "=== printdemo and sampleorder in $run"
set +e
scripts/demo-run.sh "$bin" "$run" "$root/scripts/wine-run"
status=$?
set -e
journal="$run/journal.txt"

# GBK text to the terminal; a missing final line end is added.
show_gbk() {
  iconv -c -f GBK -t UTF-8 "$1" || true  # -c: an invalid byte is left out, the rest shown
  [ -z "$(tail -c 1 "$1")" ] || echo
}

# A text in UTF-8 already is shown as it is, anything else is read as GBK.
show_text() {
  if iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then
    cat "$1"
    [ -z "$(tail -c 1 "$1")" ] || echo
  else
    show_gbk "$1"
  fi
}

for program in printdemo sampleorder; do
  echo
  echo "=== standard output of $program (exit code $(cat "$run/exit-$program.txt"))"
  show_gbk "$run/stdout-$program.txt"
done

echo
shopt -s nullglob
logs=("$run"/*.log)
if ((${#logs[@]})); then
  for log in "${logs[@]}"; do
    echo "=== log file $(basename "$log")"
    show_gbk "$log"
  done
else
  echo "=== no log file was written"
fi

echo
echo "=== calls into the libraries ($journal)"
if [ -f "$journal" ]; then show_gbk "$journal"; else echo "(none)"; fi

echo
echo "=== what the printers did, in print order"
pictures=()
[ ! -f "$run/print-order.txt" ] || mapfile -t pictures <"$run/print-order.txt"
for name in "${pictures[@]}"; do
  if command -v file >/dev/null; then file "$run/$name"; else echo "picture: $run/$name"; fi
  if [[ "$name" == receipt-*.png ]] && [ -f "$run/${name%.png}.txt" ]; then
    echo "--- its text, ${name%.png}.txt"
    show_text "$run/${name%.png}.txt"
  fi
done
if ((${#pictures[@]} == 0)); then echo "(nothing was printed in $run)"; fi

open="$run/open-drivers"
if [ -d "$open" ]; then
  echo
  echo "=== sampleorder through the open drivers to tovira-printer ($open)"
  echo "--- standard output of sampleorder (exit code $(cat "$open/exit-sampleorder.txt" 2>/dev/null || echo '?'))"
  [ ! -f "$open/stdout-sampleorder.txt" ] || show_gbk "$open/stdout-sampleorder.txt"
  echo "--- tovira-printer (exit code $(cat "$open/exit-tovira-printer.txt" 2>/dev/null || echo '?'))"
  cat "$open/stdout-tovira-printer.txt" "$open/stderr-tovira-printer.txt" 2>/dev/null || true
  echo "--- what it drew, in print order"
  emulated=()
  [ ! -f "$open/print-order.txt" ] || mapfile -t emulated <"$open/print-order.txt"
  for name in "${emulated[@]}"; do
    if command -v file >/dev/null; then file "$open/$name"; else echo "picture: $open/$name"; fi
  done
  if ((${#emulated[@]} == 0)); then echo "(nothing was drawn in $open)"; fi
fi

echo
echo "=== the preview page"
echo "$run/index.html"
exit "$status"
