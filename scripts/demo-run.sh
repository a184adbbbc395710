#!/usr/bin/env bash
# One demo run: printdemo, then sampleorder, in a fresh folder with tovira.dll, Log.dll and the
# simulated printer libraries beside them, as in a shop; then the preview page index.html of what
# they printed (scripts/preview.sh).
#
#   scripts/demo-run.sh BIN_DIR RUN_FOLDER [EMULATOR]
#
# BIN_DIR is a build's bin/ folder (win32: the programs end in .exe and run through EMULATOR,
# scripts/wine-run). RUN_FOLDER must not exist yet. Each program's standard output is kept as
# stdout-<program>.txt, every call into the libraries in journal.txt; standard input is /dev/null,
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

"$here/preview.sh" "$run"
exit "$status"
