#!/usr/bin/env bash
# The demo's preview page in a real browser: a demo run (scripts/demo-run.sh: printdemo, then
# sampleorder) writes index.html; headless Chromium opens a copy of it with a script that reports,
# for every picture, whether it loaded, its size in pixels and its size on the page in CSS pixels.
# The page must show the four pictures in print order (printdemo's label, then sampleorder's
# receipt and its two labels), and beside them the three that the printer emulator drew from the
# open drivers' bytes for sampleorder (its receipt and its two labels), each loaded and each as
# large as its dots at 8 a millimetre (96 CSS pixels to 25.4 mm), within a tenth of a pixel; the
# emulator's receipt is the simulator's, byte for byte. Then the same for the page of a receipt of
# 2,000 lines, printed by the scenario host, that goes on in three further pictures: all four in
# their order.
#
#   tests/preview_in_browser.sh BUILD_DIR WORK_DIR [EMULATOR]
#
# Exits 77 (skipped) when Chromium is not installed (Debian package chromium).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
work="$2"
emulator=("${@:3}")

browser="$(command -v chromium || command -v chromium-browser || true)"
if [ -z "$browser" ]; then
  echo "SKIPPED: Chromium is not installed here (Debian package chromium; scripts/setup.sh installs it)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work"
run="$work/run"
"$root/scripts/demo-run.sh" "$build/bin" "$run" "${emulator[@]}" ||
  { echo "FAILED: the demo run did not end well" >&2; exit 1; }
[ -f "$run/index.html" ] || { echo "FAILED: the demo run wrote no index.html" >&2; exit 1; }

profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
flags=(--headless --disable-gpu --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --user-data-dir="$profile")
[ "$(id -u)" -ne 0 ] || flags+=(--no-sandbox)
failures=0

# Opens RUN's index.html in Chromium and checks that it shows the pictures EXPECTED_ORDER (names
# separated by spaces), in that order, each loaded and at its size.
check_page() {
  local run="$1" expected_order="$2"
  # The page as it is, with a script at its end that writes what the browser made of each picture.
  sed -e 's|</body>|<script>\
window.addEventListener("load", () => {\
  const rows = [...document.images].map(img => {\
    const box = img.getBoundingClientRect();\
    const state = img.complete \&\& img.naturalWidth > 0 ? "loaded" : "broken";\
    return [img.getAttribute("src"), state, img.naturalWidth, img.naturalHeight,\
            box.width.toFixed(3), box.height.toFixed(3)].join(" ");\
  });\
  const out = document.createElement("pre");\
  out.id = "picture-check";\
  out.textContent = "BEGIN\\n" + rows.join("\\n") + "\\nEND";\
  document.body.appendChild(out);\
});\
</script>\
</body>|' "$run/index.html" >"$run/check.html"

  timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$run/check.html" >"$run/dom.html" 2>"$run/browser.log" ||
    { echo "FAILED: Chromium did not load $run/index.html (see $run/browser.log)" >&2; failures=$((failures + 1)); return; }
  local report
  report="$(sed -n '/id="picture-check">BEGIN$/,/^END/p' "$run/dom.html" | sed -e '1d' -e '$d')"
  [ -n "$report" ] ||
    { echo "FAILED: the page's check script wrote nothing (see $run/dom.html)" >&2; failures=$((failures + 1)); return; }

  local actual_order
  actual_order="$(echo "$report" | awk '{ printf "%s%s", (NR > 1 ? " " : ""), $1 }')"
  if [ "$actual_order" != "$expected_order" ]; then
    echo "FAILED: the pictures on the page are \"$actual_order\", expected \"$expected_order\"" >&2
    failures=$((failures + 1))
  fi
  local src state width height css_width css_height file_width file_height verdict
  while read -r src state width height css_width css_height; do
    read -r file_width file_height < <(od -A n -t u1 -j 16 -N 8 "$run/$src" |
      awk '{ printf "%d %d\n", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }')
    verdict="$(awk -v s="$state" -v w="$width" -v h="$height" -v fw="$file_width" -v fh="$file_height" \
                   -v cw="$css_width" -v ch="$css_height" 'BEGIN {
      ew = fw / 8 * 96 / 25.4; eh = fh / 8 * 96 / 25.4
      if (s != "loaded") { print "did not load"; exit }
      if (w != fw || h != fh) { printf "is %dx%d pixels, the file %dx%d\n", w, h, fw, fh; exit }
      if (cw - ew > 0.1 || ew - cw > 0.1 || ch - eh > 0.1 || eh - ch > 0.1) {
        printf "is %.3fx%.3f CSS pixels, expected %.3fx%.3f\n", cw, ch, ew, eh; exit
      }
      print "ok"
    }')"
    if [ "$verdict" = ok ]; then
      echo "ok: $src loaded, ${file_width}x$file_height dots shown as ${css_width}x$css_height CSS pixels"
    else
      echo "FAILED: $src $verdict" >&2
      failures=$((failures + 1))
    fi
  done <<<"$report"
}

check_page "$run" "label-1.png receipt-1.png label-2.png label-3.png open-drivers/receipt-1.png \
open-drivers/label-1.png open-drivers/label-2.png"
if ! cmp -s "$run/receipt-1.png" "$run/open-drivers/receipt-1.png"; then
  echo "FAILED: the emulator's receipt from the open driver is not the simulator's receipt-1.png" >&2
  failures=$((failures + 1))
fi

# A receipt of 2,000 lines: four pictures of one receipt.
long="$work/long-receipt"
mkdir -p "$long"
exe=""
[ ! -f "$build/tests/scenario_host.exe" ] || exe=".exe"
cp "$build/bin/tovira.dll" "$build/bin/Log.dll" "$build/bin/POSDLL.dll" "$build/bin/tsclib.dll" \
   "$build/bin/bpladll.dll" "$build/tests/scenario_host$exe" "$long/"
{
  echo 'LoadAddress'
  echo 'Initconfigini "Driver|1|80|ALL|LPT1|4|USB-0|127.0.0.1|LP|10|40|30|3|1|0|LPT1|USB-0|1|4|"'
  echo 'InItConfig'
  for i in $(seq 1 2000); do echo "PrintDataLine \"Line $i\" 0 0 1 1"; done
  echo 'Unloaddll'
} >"$long/calls.txt"
if (cd "$long" && timeout 120 "${emulator[@]}" "$long/scenario_host$exe" "$long/calls.txt" >"$long/output.txt" 2>&1); then
  "$root/scripts/preview.sh" "$long"
  check_page "$long" "receipt-1.png receipt-1-2.png receipt-1-3.png receipt-1-4.png"
else
  echo "FAILED: the host printing 2,000 lines did not end well (see $long/output.txt)" >&2
  failures=$((failures + 1))
fi

if ((failures)); then exit 1; fi
