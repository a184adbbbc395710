#!/usr/bin/env bash
# Builds the 32-bit Windows build and runs the benchmarks under Wine, printing the performance
# table of the README. Three folders in build/bench-run/: "noop" holds tovira.dll with the no-op
# printer libraries and a no-op Log.dll (the facade alone), "log" the same with our Log.dll writing
# its file, "simulator" tovira.dll with our Log.dll and the simulated printers drawing their
# pictures. Every figure is a ratio or a rate measured side by side in the same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup.sh >/dev/null
cmake --preset win32 >/dev/null
cmake --build --preset win32 >/dev/null

build="$root/build/win32"
run="$root/build/bench-run"
rm -rf "$run"
for folder in noop log; do
  mkdir -p "$run/$folder"
  cp "$build/bench/tovira_bench.exe" "$build/bin/tovira.dll" "$build/bench/noop/"*.dll "$run/$folder/"
done
cp "$build/bin/Log.dll" "$run/log/"
mkdir -p "$run/simulator"
cp "$build/bench/tovira_bench.exe" "$build/bin/tovira.dll" "$build/bin/Log.dll" "$build/bin/POSDLL.dll" \
   "$build/bin/tsclib.dll" "$build/bin/bpladll.dll" "$run/simulator/"
# The open receipt driver: tovira.dll over drivers/POSDLL.dll, the other libraries no-ops.
mkdir -p "$run/escpos"
cp "$build/bench/escpos_bench.exe" "$build/bin/tovira.dll" "$build/bench/noop/"*.dll "$run/escpos/"
cp "$build/drivers/POSDLL.dll" "$run/escpos/"
# "label": tovira.dll with the open tsclib.dll and bpladll.dll, the no-op POSDLL.dll and Log.dll.
mkdir -p "$run/label"
cp "$build/bench/label_bench.exe" "$build/bin/tovira.dll" "$build/bench/noop/"*.dll "$run/label/"
cp "$build/drivers/tsclib.dll" "$build/drivers/bpladll.dll" "$run/label/"

bench() {
  local folder="$1"
  shift
  local program=tovira_bench.exe
  [ "$folder" = escpos ] && program=escpos_bench.exe
  [ "$folder" = label ] && program=label_bench.exe
  # The rows come on standard error; the library's own standard output is left out.
  (cd "$run/$folder" && "$root/scripts/wine-run" "./$program" "$@" 2>&1 >/dev/null | tr -d '\r')
}

# The facade's figure is a few nanoseconds a call, and how busy the machine's other tenants keep
# the processor moves it by a tenth or more from one run to the next: it is measured in five runs,
# and the run with the median ratio is shown with the lowest and highest ratio of the five.
facade() {
  local rows
  rows="$(for _ in 1 2 3 4 5; do bench noop facade; done | sort -t '|' -k 3 -g)"
  local low high
  low="$(head -n 1 <<<"$rows" | cut -d '|' -f 3 | awk '{print $1}')"
  high="$(tail -n 1 <<<"$rows" | cut -d '|' -f 3 | awk '{print $1}')"
  sed -n 3p <<<"$rows" | sed "s/\(.*\)) |/\1; 5 runs: $low to $high) |/"
}

echo "| Benchmark | Measured | Target |"
echo "|---|---|---|"
facade
bench log log
bench log receipt
bench log label
bench log memory receipt
rm -f "$run/log/"*.log
bench log memory label
bench simulator paper
bench escpos wire
bench escpos order
bench label
rm -rf "$run"
