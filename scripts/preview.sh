#!/usr/bin/env bash
# Writes RUN_FOLDER/index.html, the preview page of a demo run: every receipt and label picture the
# simulated printers left in the folder, in the order they were printed (print-order.txt), each at
# its real size in CSS millimetres (8 dots a millimetre), and beside them the programs' standard
# output, the day's log files and the journal of calls, converted from GBK to UTF-8.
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

# The pictures in print order: the names the printers recorded that are pictures of this folder
# (a long receipt's further pictures receipt-<n>-2.png, ... among them), then any picture they did
# not record (a run of an older simulator), receipts before labels, each receipt's pictures in
# their order.
pictures=()
declare -A listed=()
if [ -f "$run/print-order.txt" ]; then
  while IFS= read -r name; do
    if [[ "$name" =~ ^(receipt-[0-9]+(-[0-9]+)?|label-[0-9]+)\.png$ ]] && [ -f "$run/$name" ] && [ -z "${listed[$name]:-}" ]; then
      pictures+=("$name")
      listed[$name]=1
    fi
  done <"$run/print-order.txt"
fi
while IFS= read -r name; do
  [ -n "${listed[$name]:-}" ] || pictures+=("$name")
done < <(cd "$run" && ls -1 receipt-*.png label-*.png 2>/dev/null | sort -t- -k1,1r -k2,2n -k3,3n || true)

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
  if ((${#pictures[@]} == 0)); then echo '<p>Nothing was printed.</p>'; fi
  for name in "${pictures[@]}"; do
    read -r width height < <(png_size "$run/$name")
    mm_width="$(awk -v d="$width" 'BEGIN { printf "%g", d / 8 }')"
    mm_height="$(awk -v d="$height" 'BEGIN { printf "%g", d / 8 }')"
    echo '<figure>'
    echo "<img src=\"$name\" alt=\"$name\" style=\"width: ${mm_width}mm; height: ${mm_height}mm\">"
    echo "<figcaption>$name: $mm_width × $mm_height mm ($width × $height dots)</figcaption>"
    echo '</figure>'
  done
  echo '</section>'
  echo '<section class="texts">'
  for out in "$run"/stdout-*.txt; do
    [ -f "$out" ] || continue
    program="$(basename "$out" .txt)"
    program="${program#stdout-}"
    code="$(cat "$run/exit-$program.txt" 2>/dev/null || echo '?')"
    echo "<h2>Standard output of $(echo "$program" | escape) (exit code $(echo "$code" | escape))</h2>"
    echo "<pre>$(gbk_text "$out")</pre>"
  done
  for log in "$run"/*.log; do
    [ -f "$log" ] || continue
    echo "<h2>Log file $(basename "$log" | escape)</h2>"
    echo "<pre>$(gbk_text "$log")</pre>"
  done
  echo '<h2>Calls into the libraries (journal.txt)</h2>'
  if [ -f "$run/journal.txt" ]; then
    echo "<pre>$(gbk_text "$run/journal.txt")</pre>"
  else
    echo '<p>No journal.</p>'
  fi
  echo '</section>'
  echo '</main>'
  echo '</body>'
  echo '</html>'
} >"$page"
