#!/usr/bin/env bash
# Writes RUN_FOLDER/index.html, the preview page of a demo run: every receipt and label picture the
# simulated printers left in the folder, in the order they were printed (print-order.txt), each at
# its real size in CSS millimetres (8 dots a millimetre); beside them, when the run printed through
# the open drivers too (its subfolder open-drivers/), the pictures the printer emulator drew from
# their bytes; and the programs' standard output, the day's log files and the journal of calls,
# converted from GBK to UTF-8.
#
#   scripts/preview.sh RUN_FOLDER
set -euo pipefail
run="$1"
page="$run/index.html"

# Text made safe for HTML.
escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }

# A GBK file as escaped UTF-8 (bytes that are not GBK are left out).
gbk_text() { iconv -c -f GBK -t UTF-8 "$1" | escape || true; }

# The width and height of a PNG file in pixels, from its IHDR chunk.
png_size() {
  od -A n -t u1 -j 16 -N 8 "$1" |
    awk '{ printf "%d %d\n", (($1 * 256 + $2) * 256 + $3) * 256 + $4, (($5 * 256 + $6) * 256 + $7) * 256 + $8 }'
}

# The pictures of a folder in print order: the names its printers recorded that are pictures of
# that folder (a long receipt's further pictures receipt-<n>-2.png, ... among them), then any
# picture they did not record (a run of an older simulator), receipts before labels, each
# receipt's pictures in their order. One name a line.
pictures_of() {
  local folder="$1" name
  declare -A listed=()
  if [ -f "$folder/print-order.txt" ]; then
    while IFS= read -r name; do
      if [[ "$name" =~ ^(receipt-[0-9]+(-[0-9]+)?|label-[0-9]+)\.png$ ]] && [ -f "$folder/$name" ] && [ -z "${listed[$name]:-}" ]; then
        echo "$name"
        listed[$name]=1
      fi
    done <"$folder/print-order.txt"
  fi
  while IFS= read -r name; do
    [ -n "${listed[$name]:-}" ] || echo "$name"
  done < <(cd "$folder" && ls -1 receipt-*.png label-*.png 2>/dev/null | sort -t- -k1,1r -k2,2n -k3,3n || true)
}

# A column of figures: the pictures of folder (relative to the page: prefix), each at its size.
figures() {
  local folder="$1" prefix="$2" name width height mm_width mm_height
  local -a names=()
  mapfile -t names < <(pictures_of "$folder")
  if ((${#names[@]} == 0)); then echo '<p>Nothing was printed.</p>'; fi
  for name in "${names[@]}"; do
    read -r width height < <(png_size "$folder/$name")
    mm_width="$(awk -v d="$width" 'BEGIN { printf "%g", d / 8 }')"
    mm_height="$(awk -v d="$height" 'BEGIN { printf "%g", d / 8 }')"
    echo '<figure>'
    echo "<img src=\"$prefix$name\" alt=\"$prefix$name\" style=\"width: ${mm_width}mm; height: ${mm_height}mm\">"
    echo "<figcaption>$prefix$name: $mm_width × $mm_height mm ($width × $height dots)</figcaption>"
    echo '</figure>'
  done
}

# The texts of folder's programs (their standard output and exit code, the emulator's standard
# error) and its log files, headed with their names (behind prefix).
outputs() {
  local folder="$1" prefix="$2" out program code log
  for out in "$folder"/stdout-*.txt "$folder"/stderr-*.txt; do
    [ -f "$out" ] || continue
    program="$(basename "$out" .txt)"
    program="${program#std*-}"
    code="$(cat "$folder/exit-$program.txt" 2>/dev/null || echo '?')"
    case "$out" in
      */stderr-*) echo "<h2>Standard error of $prefix$(echo "$program" | escape)</h2>" ;;
      *) echo "<h2>Standard output of $prefix$(echo "$program" | escape) (exit code $(echo "$code" | escape))</h2>" ;;
    esac
    echo "<pre>$(gbk_text "$out")</pre>"
  done
  for log in "$folder"/*.log; do
    [ -f "$log" ] || continue
    echo "<h2>Log file $prefix$(basename "$log" | escape)</h2>"
    echo "<pre>$(gbk_text "$log")</pre>"
  done
}

# A run's second part (scripts/demo-run.sh): sampleorder through the open drivers to the printer
# emulator, in the subfolder open-drivers/.
open="$run/open-drivers"

{
  cat <<'HEAD'
<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>tovira demo run</title>
<style>
  body { font-family: sans-serif; margin: 1em; background: #ddd; }
  main { display: flex; gap: 2em; align-items: flex-start; }
  .prints { flex: none; display: flex; flex-direction: column; gap: 1.5em; }
  figure { margin: 0; }
  figure img { display: block; background: #fff; box-shadow: 0 1px 4px #0006; }
  figcaption { font-size: 0.85em; margin-top: 0.3em; }
  .texts { flex: 1; min-width: 0; }
  pre { background: #fff; padding: 0.5em; overflow-x: auto; font-size: 0.8em; }
</style>
</head>
<body>
HEAD
  echo "<h1>tovira demo run $(basename "$run" | escape)</h1>"
  echo '<main>'
  echo '<section class="prints">'
  echo '<h2>Simulated printers</h2>'
  figures "$run" ""
  echo '</section>'
  if [ -d "$open" ]; then
    echo '<section class="prints">'
    echo '<h2>Open drivers to tovira-printer</h2>'
    figures "$open" "open-drivers/"
    echo '</section>'
  fi
  echo '<section class="texts">'
  outputs "$run" ""
  echo '<h2>Calls into the libraries (journal.txt)</h2>'
  if [ -f "$run/journal.txt" ]; then
    echo "<pre>$(gbk_text "$run/journal.txt")</pre>"
  else
    echo '<p>No journal.</p>'
  fi
  [ ! -d "$open" ] || outputs "$open" "open-drivers/"
  echo '</section>'
  echo '</main>'
  echo '</body>'
  echo '</html>'
} >"$page"
