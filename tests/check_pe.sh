#!/bin/sh
# Checks a built tovira.dll as a host's loader sees it: a PE32 (i386) DLL whose export table holds
# exactly the fourteen exports at ordinals 1 to 14, that imports from Windows system DLLs only, and
# that carries the product's version: a VERSIONINFO resource with the version strings and the image
# version of the PE header.
# Usage: check_pe.sh OBJDUMP DLL VERSION (VERSION as major.minor.patch)
set -eu
objdump=$1
dll=$2
version=$3
strings=${objdump%objdump}strings

dump=$("$objdump" -p "$dll")
fail=0

echo "$dump" | grep -q 'file format pei-i386' || { echo "not a PE32 i386 image"; fail=1; }

# "[   0] +base[   1] 14b0 Export RVA" rows give ordinals; "[Ordinal/Name Pointer] Table" rows names.
expected="1 LoadAddress
2 InItConfig
3 PrintData
4 Print2dData
5 Unloaddll
6 Initconfigini
7 Add
8 PrintDataLine
9 PrintBarCode
10 PrintQRCode
11 FreeLine
12 TSCWinPrintln
13 TSCWinPrintPage
14 TSCInit"
actual=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
         sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' |
         while read -r index name; do echo "$((index + 1)) $name"; done | sort -n)
if [ "$actual" != "$expected" ]; then
  echo "export table differs:"; echo "$actual"; fail=1
fi
count=$(echo "$dump" | grep -c 'Export RVA' || true)
[ "$count" -eq 14 ] || { echo "$count exported addresses, expected 14"; fail=1; }

for dll_name in $(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
  case $(echo "$dll_name" | tr 'A-Z' 'a-z') in
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ws2_32.dll|ntdll.dll) ;;
    *) echo "imports from $dll_name, not a system DLL"; fail=1 ;;
  esac
done
# The resource directory holds a type 0x10 (RT_VERSION) entry; its strings are UTF-16.
echo "$dump" | sed -n '/Resource Directory section/,/Resources start/p' | grep -q 'Entry: ID: 0x000010,' ||
  { echo "no version resource"; fail=1; }
resource_strings=$("$strings" -el "$dll" | tr '\n' '|')
for pair in "FileVersion|$version" "ProductVersion|$version" "ProductName|tovira" \
            "OriginalFilename|tovira.dll"; do
  case "$resource_strings" in
    *"|$pair|"*) ;;
    *) echo "version resource lacks ${pair%%|*} ${pair#*|}"; fail=1 ;;
  esac
done
major=${version%%.*}
minor=${version#*.}; minor=${minor%%.*}
echo "$dump" | grep -q "^MajorImageVersion[[:space:]]*$major\$" &&
  echo "$dump" | grep -q "^MinorImageVersion[[:space:]]*$minor\$" ||
  { echo "image version is not $major.$minor"; fail=1; }

[ "$fail" -eq 0 ] && echo "tovira.dll: PE32, fourteen exports at ordinals 1-14, system imports only, version $version"
exit "$fail"
