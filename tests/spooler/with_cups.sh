#!/bin/sh
# Runs the CUPS queue tests under Wine against a private cupsd of their own: its own folder, its
# own socket and port on 127.0.0.1, and two raw queues (receipt, label) whose backend `tofile`
# writes each job whole to a file of the queue's folder. Wine lists the queues as printers of a
# fresh Wine process, so the tests run in a copy of the project's prefix with a wineserver of its
# own and never touch the prefix other tests share. cupsd and that wineserver end with the script
# whatever happens. Exit code 77 (skipped) when cupsd is not installed.
#   with_cups.sh WORK_FOLDER PYTHON WINE_RUN PROGRAM [ARGUMENTS...]
set -eu
work=$1
python=$2
wine_run=$3
shift 3
cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
if [ ! -x "$cupsd" ] || ! command -v lpadmin >/dev/null; then
  echo "cupsd or lpadmin is not installed (scripts/setup.sh installs cups-daemon and cups-client): skipped"
  exit 77
fi
source_prefix=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tovira-wine}
prefix="$work/prefix"
cupsd_pid=""
cleanup() {
  status=$?
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  if [ -d "$prefix" ]; then
    # The copy's wineserver writes the registry out as it ends: gone before the copy is removed.
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" timeout 10 wineserver -w 2>/dev/null || true
    rm -rf "$prefix"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
rm -rf "$work"
mkdir -p "$work/conf" "$work/bin/backend" "$work/spool/tmp" "$work/cache" "$work/state" "$work/logs" \
         "$work/receipt-jobs" "$work/label-jobs"
work=$(cd "$work" && pwd)
prefix="$work/prefix"

# The backend: with no argument it names its scheme to cupsd; with a job it writes the job's bytes
# to a hidden file of the queue's folder, then renames it, so a test sees each job whole.
cat > "$work/bin/backend/tofile" <<'BACKEND'
#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct tofile "Unknown" "Each job into a file of a folder"'
  exit 0
fi
folder=${DEVICE_URI#tofile:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$folder/.job-$1" || exit 1
mv "$folder/.job-$1" "$folder/job-$1.bin"
BACKEND
chmod 0700 "$work/bin/backend/tofile"  # mode 0700: cupsd runs it as root, so it may write here
ln -s /usr/lib/cups/daemon "$work/bin/daemon"
ln -s /usr/lib/cups/notifier "$work/bin/notifier"
cat > "$work/conf/cups-files.conf" <<CONF
FileDevice Yes
ServerBin $work/bin
DataDir /usr/share/cups
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/logs/error_log
AccessLog $work/logs/access_log
PageLog $work/logs/page_log
CONF

# A free port of 127.0.0.1, asked of the system; another program may take it before cupsd binds
# it, so a start that fails is tried again on another port.
free_port() {
  "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
socket="$work/cups.sock"
started=no
for attempt in 1 2 3; do
  port=$(free_port)
  cat > "$work/conf/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $socket
LogLevel info
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow from 127.0.0.1
  Allow from @LOCAL
</Location>
CONF
  "$cupsd" -f -c "$work/conf/cupsd.conf" -s "$work/conf/cups-files.conf" &
  cupsd_pid=$!
  tries=0
  while [ "$tries" -lt 100 ] && kill -0 "$cupsd_pid" 2>/dev/null; do
    if lpstat -h "$socket" -r >/dev/null 2>&1; then
      started=yes
      break
    fi
    tries=$((tries + 1))
    sleep 0.05
  done
  [ "$started" = yes ] && break
  kill "$cupsd_pid" 2>/dev/null || true
  wait "$cupsd_pid" 2>/dev/null || true
  cupsd_pid=""
done
if [ "$started" != yes ]; then
  echo "the private cupsd did not start; its log:" >&2
  cat "$work/logs/error_log" >&2 2>/dev/null || true
  exit 1
fi
# Raw queues (no PPD, so no filter): the deprecation warning lpadmin prints for them is dropped.
for kind in receipt label; do
  timeout 20 lpadmin -h "$socket" -p "tovira-cups-$kind" -v "tofile:$work/$kind-jobs" -E -m raw 2>"$work/logs/lpadmin-$kind" ||
    { cat "$work/logs/lpadmin-$kind" >&2; exit 1; }
done
echo "cupsd on 127.0.0.1:$port and $socket with queues tovira-cups-receipt and tovira-cups-label"

start=$(date +%s%N)
cp -a "$source_prefix" "$prefix"
echo "Wine prefix copied in $((($(date +%s%N) - start) / 1000000)) ms"

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
WINEPREFIX="$prefix"
CUPS_SERVER="$socket"
TOVIRA_TEST_CUPS_RECEIPT_QUEUE=tovira-cups-receipt
TOVIRA_TEST_CUPS_RECEIPT_JOBS=$(windows_path "$work/receipt-jobs")
TOVIRA_TEST_CUPS_LABEL_QUEUE=tovira-cups-label
TOVIRA_TEST_CUPS_LABEL_JOBS=$(windows_path "$work/label-jobs")
export WINEPREFIX CUPS_SERVER TOVIRA_TEST_CUPS_RECEIPT_QUEUE TOVIRA_TEST_CUPS_RECEIPT_JOBS \
       TOVIRA_TEST_CUPS_LABEL_QUEUE TOVIRA_TEST_CUPS_LABEL_JOBS
# Bounded: the tests wait 10 s at most for a job; a hung Wine or cupsd ends here.
timeout 150 "$wine_run" "$@"
