#!/usr/bin/env bash
# The simulated receipt printer's barcodes and QR codes scan: a host prints a table of codes through
# tovira.dll (module widths, heights, human-readable positions, QR sizes, levels, versions), then
# sampleorder prints its receipt, and ZBar's zbarimg decodes every code in the receipt pictures.
# The decoded data must be what the host printed (for CODE128, without the code-set selector that
# the library puts in front), each code once, and nothing else.
#
#   tests/scan_receipts.sh BUILD_DIR WORK_DIR [EMULATOR]
#
# The programs of BUILD_DIR run through EMULATOR (scripts/wine-run for the win32 build); zbarimg
# always runs on this machine.
set -uo pipefail
build="$1"
work="$2"
emulator=("${@:3}")
exe=""
[ ! -f "$build/bin/tovira.dll" ] || [ ! -f "$build/tests/scenario_host.exe" ] || exe=".exe"

if ! command -v zbarimg >/dev/null; then
  echo "zbarimg not found (Debian package zbar-tools; scripts/setup.sh installs it)" >&2
  exit 1
fi

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# A fresh folder with the libraries and one program of the build.
prepare() {
  rm -rf "$1"
  mkdir -p "$1"
  cp "$build/bin/tovira.dll" "$build/bin/Log.dll" "$build/bin/POSDLL.dll" "$build/bin/tsclib.dll" \
     "$build/bin/bpladll.dll" "$2" "$1/"
}

# Every code zbarimg finds in the pictures, one "TYPE:data" a line, sorted.
scan() {
  zbarimg --quiet -Sdisable -Scode128.enable -Sqrcode.enable "$@" 2>/dev/null | sort
}

# Compares what was scanned with what was expected (both sorted); shows the difference.
expect_scanned() {
  local what="$1" scanned="$2" expected="$3"
  if [ "$scanned" != "$expected" ]; then
    fail "$what"
    diff <(echo "$expected") <(echo "$scanned") | sed 's/^/  /' >&2
  else
    echo "ok: $what ($(echo "$scanned" | wc -l) codes)"
  fi
}

# 1. A table of codes through the scenario host, on 80 mm paper, then on 58 mm paper.
#    PrintBarCode text type originX hriFont moduleWidth height hriPosition
#    PrintQRCode text version moduleSize level (as the simulated printer reads them)
codes=(
  'PrintBarCode "A12345" 73 20 0 2 60 2|CODE-128:A12345'
  'PrintBarCode "20250601-0042" 73 40 1 1 40 0|CODE-128:20250601-0042'
  'PrintBarCode "ORD 77" 73 30 0 3 100 1|CODE-128:ORD 77'
  'PrintBarCode "9" 73 100 1 4 30 3|CODE-128:9'
  'PrintBarCode "mixed-42" 73 20 0 2 50 2|CODE-128:mixed-42'
  'PrintQRCode "https://example.com/o/1" 0 4 1|QR-Code:https://example.com/o/1'
  'PrintQRCode "L:level low" 0 3 0|QR-Code:L:level low'
  'PrintQRCode "H:level high" 0 3 3|QR-Code:H:level high'
  'PrintQRCode "Q:version 10" 10 2 2|QR-Code:Q:version 10'
  'PrintQRCode "1234567890123456789012345678901234567890" 1 5 77|QR-Code:1234567890123456789012345678901234567890'
  "PrintQRCode \"$(printf 'x%.0s' {1..300})\" 0 2 76|QR-Code:$(printf 'x%.0s' {1..300})"
)
for paper in 80 58; do
  folder="$work/table-$paper"
  prepare "$folder" "$build/tests/scenario_host$exe"
  {
    echo 'LoadAddress'
    echo "Initconfigini \"Driver|1|$paper|ALL|LPT1|4|USB-0|127.0.0.1|LP|10|40|30|3|1|0|LPT1|USB-0|1|4|\""
    echo 'InItConfig'
    for row in "${codes[@]}"; do echo "${row%%|*}"; done
    echo 'Unloaddll'
  } >"$folder/calls.txt"
  (cd "$folder" && TOVIRA_RECEIPT_PAPER_MM=$paper TOVIRA_JOURNAL="$folder/journal.txt" \
     timeout 120 "${emulator[@]}" "$folder/scenario_host$exe" "$folder/calls.txt" >"$folder/output.txt" 2>&1) ||
    fail "the host printing the table of codes on $paper mm paper did not end well"
  if [ ! -f "$folder/receipt-1.png" ] || [ -e "$folder/receipt-2.png" ]; then
    fail "the table on $paper mm paper did not give exactly one receipt picture"
    continue
  fi
  expected="$(for row in "${codes[@]}"; do echo "${row#*|}"; done | sort)"
  expect_scanned "every code of the table on $paper mm paper scans as printed" \
                 "$(scan "$folder/receipt-1.png")" "$expected"
done

# 2. sampleorder's receipt: the order number and the order's web page.
folder="$work/sampleorder"
prepare "$folder" "$build/bin/sampleorder$exe"
(cd "$folder" && timeout 120 "${emulator[@]}" "$folder/sampleorder$exe" </dev/null >"$folder/output.txt" 2>&1) ||
  fail "sampleorder did not end well"
expect_scanned "sampleorder's receipt scans as printed" "$(scan "$folder"/receipt-*.png)" \
               "$(printf '%s\n' 'CODE-128:20250601-0042' 'QR-Code:https://example.com/o/20250601-0042' | sort)"

if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
