#!/usr/bin/env bash
# Builds the 32-bit Windows deliverable and runs printdemo under Wine in a fresh folder, with
# tovira.dll, Log.dll and the stand-in printer libraries beside it, as in a shop. Then shows what
# the demo wrote, the day's log file, every call into the libraries, and what the printers did:
# the label pictures and receipt texts the stand-ins leave beside the program.
#
# Everything the system writes is GBK; it is converted to UTF-8 for the terminal. The run never
# waits for input: standard input is /dev/null, so the demo's closing "pause" returns at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh
cmake --preset win32
cmake --build --preset win32

bin="$root/build/win32/bin"
run="$root/build/demo-run/$(date +%Y%m%d-%H%M%S)"
while [ -e "$run" ]; do run="$run-1"; done
mkdir -p "$run"
for file in printdemo.exe tovira.dll Log.dll POSDLL.dll tsclib.dll bpladll.dll; do
  cp "$bin/$file" "$run/"
done

export TOVIRA_JOURNAL="$run/journal.txt"
unset TOVIRA_STANDIN_SCRIPT  # the stand-ins answer with their success values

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

echo
echo "=== printdemo in $run"
set +e
(cd "$run" && timeout 300 "$root/scripts/wine-run" "$run/printdemo.exe" </dev/null >"$run/stdout.txt")
status=$?
set -e

echo
echo "=== standard output of printdemo (exit code $status)"
show_gbk "$run/stdout.txt"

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
echo "=== calls into the libraries ($TOVIRA_JOURNAL)"
if [ -f "$TOVIRA_JOURNAL" ]; then show_gbk "$TOVIRA_JOURNAL"; else echo "(none)"; fi

echo
echo "=== what the printers did"
labels=("$run"/label-*.png)
receipts=("$run"/receipt-*.txt)
for picture in "${labels[@]}"; do
  if command -v file >/dev/null; then file "$picture"; else echo "label picture: $picture"; fi
done
for receipt in "${receipts[@]}"; do
  echo "--- receipt $receipt"
  show_text "$receipt"
done
if ((${#labels[@]} + ${#receipts[@]} == 0)); then
  echo "(no label picture and no receipt text in $run)"
fi

if [ "$status" -eq 124 ]; then echo "printdemo did not end within 300 seconds" >&2; fi
exit "$status"
