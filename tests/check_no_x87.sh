#!/bin/sh
# Checks that the library's own code does no x87 floating-point work: every double of the label
# layout is computed in SSE2 registers, so no result depends on the calling thread's x87 precision.
# Arguments: the toolchain's objdump, then the object files and archives of the library's code.
set -eu
objdump=$1
shift

# Instructions whose mnemonic starts with "f" are the x87 unit's (fld, fmul, fildll, fstp, ...).
found=$("$objdump" -d --no-show-raw-insn "$@" |
        awk '/file format/ { object = $1 }
             /^[0-9a-f]+ <.*>:$/ { function_name = $2 }
             /^ +[0-9a-f]+:\t/ { split($0, field, "\t"); split(field[2], word, " ");
                                 if (word[1] ~ /^f/) print object, function_name, word[1] }' | sort -u)
if [ -n "$found" ]; then
  echo "x87 instructions in the library's code:"
  echo "$found"
  exit 1
fi
echo "no x87 instructions in the library's code"
