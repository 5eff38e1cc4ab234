#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A private CUPS server for the tests that print: its own folder, port and
# socket, queues that write PDF files. It never touches the machine's own
# CUPS configuration or queues.
#
#   cups-test-server.sh start DIR [no-history]
#                                   starts it and prints the CUPS_SERVER value;
#                                   "no-history": the server forgets each job
#                                   as soon as it ends, as some servers are set
#   cups-test-server.sh stop DIR    stops it
#
# Queues made at start:
#   quillon-a, quillon-b  generic PDF driver, output in DIR/out/<queue>.pdf
#   quillon-fit           the same, set to fit every page to the paper
#   quillon-epson         Epson ESC/P-R ink-tank driver (borderless A4 as TA4)
#   quillon-hp            HP hpcups Photosmart (borderless A4.FB, larger than A4)
#   quillon-canon         Canon PostScript office printer (no borderless)
#   quillon-foto          DNP DS40 dye-sublimation photo printer (gutenprint): no
#                         A4, 10 x 15 cm on a larger page that prints past the paper
#   quillon-postal        Canon SELPHY CP910 dye-sublimation postcard printer
#                         (gutenprint): only "Postcard 100x148mm" (a 105.7 x 158.5 mm
#                         page printed past the paper), 89 x 119 and 54 x 86 mm
# The vendors' queues print to /dev/null; every submitted document stays in
# DIR/spool/d<job>-001 (PreserveJobFiles), to read back what a queue received.
# DIR/filters/sem-papel is a filter for a queue of a test's own: it says the
# printer is out of paper ("Sem papel na bandeja 1") and keeps the job
# printing until DIR/out/sem-papel.go exists (at most a minute), then
# passes the job on.
set -euo pipefail

cmd=${1:?start or stop}
dir=${2:?folder}
history=Yes
[ "${3:-}" = no-history ] && history=No

stop() {
    if [ -f "$dir/cupsd.pid" ]; then
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        rm -f "$dir/cupsd.pid"
    fi
}

if [ "$cmd" = stop ]; then stop; exit 0; fi
[ "$cmd" = start ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

command -v cupsd >/dev/null || PATH=$PATH:/usr/sbin
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -f "$ppd" ] || { echo "missing $ppd (package cups-filters)" >&2; exit 1; }

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
# The backends run as user lp: every folder on the way to the output files
# must be reachable by it, or jobs vanish without an error.
chmod 755 "$dir"
mkdir -p "$dir"/{spool,cache,state,log,out,tmp}
chmod 777 "$dir/out" "$dir/tmp"
chmod 755 "$dir/spool" "$dir/cache" "$dir/state" "$dir/log"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# LogLevel debug: the log shows the options each job's filters were given,
# the driver's PageSize among them.
cat > "$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $dir/sock
Browsing Off
WebInterface No
LogLevel debug
MaxLogSize 0
MaxJobs 0
PreserveJobHistory $history
PreserveJobFiles $history
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat > "$dir/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
Sandboxing relaxed
CONF

mkdir -p "$dir/filters"
cat > "$dir/filters/sem-papel" <<'FILTER'
#!/bin/sh
echo "STATE: +media-empty-error" >&2
echo "INFO: Sem papel na bandeja 1" >&2
go="$(dirname "$0")/../out/sem-papel.go"
i=0
while [ ! -e "$go" ] && [ "$i" -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
echo "STATE: -media-empty-error" >&2
if [ -n "${6:-}" ]; then cat "$6"; else cat; fi
FILTER
chmod 755 "$dir/filters" "$dir/filters/sem-papel"

cupsd -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" -f </dev/null >"$dir/log/cupsd.out" 2>&1 &
pid=$!
echo $pid > "$dir/cupsd.pid"
export CUPS_SERVER="$dir/sock"
# lpstat -r exits 0 whether or not the server runs: its words tell.
answers() { LC_ALL=C lpstat -r 2>/dev/null | grep -q '^scheduler is running'; }
# Until it answers, for as long as it is starting: a loaded machine may take
# a while, and a server that exits will never answer. Bounded all the same.
for _ in $(seq 1200); do
    answers && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
answers || { echo "private cupsd did not start; see $dir/log/error_log" >&2; stop; exit 1; }

for q in quillon-a quillon-b; do
    # lpadmin warns that drivers are deprecated; keep its other words
    lpadmin -p "$q" -E -v "file:$dir/out/$q.pdf" -P "$ppd" 2>&1 | grep -v deprecated >&2 || true
    lpstat -p "$q" >/dev/null 2>&1 || { echo "could not make queue $q" >&2; stop; exit 1; }
done
lpadmin -p quillon-fit -E -v "file:$dir/out/quillon-fit.pdf" -P "$ppd" \
    -o fit-to-page-default=true -o print-scaling-default=fit 2>&1 | grep -v deprecated >&2 || true
# Real vendors' drivers from Debian's packages (printer-driver-escpr,
# printer-driver-hpcups, openprinting-ppds, printer-driver-gutenprint), by
# their model names.
vendor_queue() {
    lpadmin -p "$1" -E -v file:/dev/null -m "$2" 2>&1 | grep -v deprecated >&2 || true
    lpstat -p "$1" >/dev/null 2>&1 || { echo "could not make queue $1 with $2" >&2; stop; exit 1; }
}
vendor_queue quillon-epson \
    "escpr:0/cups/model/epson-inkjet-printer-escpr/Epson-ET-2750_Series-epson-escpr-en.ppd"
vendor_queue quillon-hp "drv:///hpcups.drv/hp-photosmart_7520_series.ppd"
vendor_queue quillon-canon "openprinting-ppds:0/ppd/openprinting/Canon/cnadvc5030x1g.ppd"
vendor_queue quillon-foto "gutenprint.5.3://dnp-ds40/expert"
vendor_queue quillon-postal "gutenprint.5.3://canon-cp910/expert"
lpadmin -d quillon-a 2>&1 | grep -v deprecated >&2 || true
echo "$dir/sock"
