#!/usr/bin/env bash
# The figures of what the panel costs where a user meets it, under Xvfb, each row beside
# its reference and its goal. Every figure is of the whole process tree of a run: the
# panel, its chart view program and the web engine's helpers, found by a mark in their
# environment (QEL_FIGURES_RUN=<run>), which every process a run starts inherits.
#   - memory: the proportional share (Pss of /proc/PID/smaps_rollup) summed over the tree,
#     a few seconds after the start;
#   - CPU: the run times of every thread of the tree (schedstat), over N seconds;
#   - first frame and chart: seen on the X server by bench_screen_watch, outside the
#     measured programs: the first change of the screen, and the first pixel of the chart's
#     line colour;
#   - each program and its reference run by turns, R times; medians (of the CPU looks too).
# The archive rows use a copy of the project with 1,000 (and 5) archived shifts and
# bench_panel_window, which presses the archive key itself; the chart re-read row comes
# from bench_chart_page (the page in the real web engine).
# Needs: Xvfb (Debian package xvfb), the benchmarks built (cmake --build build).
#
#   bench/gui_figures.sh [-n SECONDS] [-r RUNS] [-b BUILD_DIR] [-p PROJECT]
#     -n  seconds of each CPU measurement (default 60)
#     -r  runs of each program and of its reference (default 5)
#     -b  build folder (default build)
#     -p  project (default the demo project; it is copied, never written)
set -euo pipefail

seconds=60
runs=5
build=build
here=$(cd "$(dirname "$0")/.." && pwd)
project="$here/examples/demo-project"
while getopts "n:r:b:p:" opt; do
  case $opt in
    n) seconds=$OPTARG ;;
    r) runs=$OPTARG ;;
    b) build=$OPTARG ;;
    p) project=$OPTARG ;;
    *) sed -n '2,22p' "$0"; exit 2 ;;
  esac
done
[[ $build = /* ]] || build="$here/$build"
bin="$build/bin"
panel="$bin/qel-panel"
for b in qel-panel qel-chart-view bench_panel_window bench_empty_window bench_web_page bench_screen_watch \
  bench_chart_page; do
  [ -x "$bin/$b" ] || { echo "missing $bin/$b: build first (cmake --build build)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }

work=$(mktemp -d /tmp/qel-gui-figures.XXXXXX)
xvfb=
run_no=0
# Every process that carries the mark of run $1.
tree() { grep -lzx "QEL_FIGURES_RUN=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true; }
end_run() {
  local p
  for p in $(tree "$1"); do kill "$p" 2>/dev/null || true; done
  for _ in $(seq 50); do [ -z "$(tree "$1")" ] && return; sleep 0.1; done
  for p in $(tree "$1"); do kill -9 "$p" 2>/dev/null || true; done
}
cleanup() {
  local r
  for r in $(seq "$run_no"); do end_run "$$-$r"; done
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, black, so that any window's first frame changes it.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# The projects: the standard and the efficiency picture, the sheets written once by the
# simulator; and the standard picture with 1,000 and with 5 archived shifts.
copy_project() { # name status
  cp -r "$project" "$work/$1"
  sed -i "s/^QELMainPictureStatus=.*/QELMainPictureStatus=$2/" "$work/$1/Parameter/Program.ini"
}
copy_project norm 0
copy_project effi 1
"$panel" --project "$work/norm" --simulate --dump "$work/norm.json" >/dev/null
"$panel" --project "$work/effi" --simulate --dump "$work/effi.json" >/dev/null
archive_project() { # name shifts
  copy_project "$1" 0
  rm -rf "$work/$1/QEL_ProductionChart/data"
  "$panel" --project "$work/$1" --simulate --dump /dev/null >/dev/null
  local folder="$work/$1/D/Archiv/QEL" k day
  rm -f "$folder"/*.csv
  for k in $(seq 0 $(($2 - 1))); do
    day=$(date -d "-$((k / 3 + 1)) days" +%y%m%d)
    : >"$folder/MAC01_F(dWrapper A_${day}_0$((k % 3 + 1))).csv"
  done
  sed -i "s/^ArchivMaxAgeInDays=.*/ArchivMaxAgeInDays=400/" "$work/$1/C/WexolQEL/WQel.ini"
}
archive_project many 1000
archive_project few 5
# The address the efficiency picture's chart shows, for the web engine's reference.
chart_query=$(grep -o '"Url": *"file:QEL_ProductionChart/chart.html[^"]*"' "$work/effi.json" | head -n 1 |
  sed 's/.*chart.html//; s/"$//')
[ -n "$chart_query" ] || { echo "the efficiency picture shows no chart page" >&2; exit 1; }
chart_url="file://$work/effi/QEL_ProductionChart/chart.html$chart_query"
chart_size=$(sed 's/.*Width=\([0-9]*\);Height=\([0-9]*\).*/\1x\2/' <<<"$chart_query")

# Starts a run: the program with the mark; sets run (its mark).
start_run() {
  run_no=$((run_no + 1))
  run="$$-$run_no"
  QEL_FIGURES_RUN="$run" "$@" >"$work/run-$run_no.log" 2>&1 &
}
pss() { # KiB, summed over the run's tree
  local p
  for p in $(tree "$1"); do awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null; done |
    awk '{ s += $1 } END { print s + 0 }'
}
processes() { tree "$1" | wc -l; }
thread_ns() { # "pid/tid ns" of every thread of the run's tree
  local p f
  for p in $(tree "$1"); do
    for f in /proc/"$p"/task/*/schedstat; do echo "${f%/schedstat} $(cut -d' ' -f1 "$f")"; done 2>/dev/null
  done
}

# Sets ms: milliseconds from the start of a program until bench_screen_watch (with its
# options) sees what it waits for ("-" when it does not); the run is left running (run).
seen_ms() { # watch-options... -- program...
  local watch=()
  while [ "$1" != -- ]; do watch+=("$1"); shift; done
  shift
  "$bin/bench_screen_watch" --watch "${watch[@]}" --timeout 30 >"$work/watch.out" &
  local w=$!
  for _ in $(seq 200); do grep -q ready "$work/watch.out" && break; sleep 0.01; done
  local t0
  t0=$(date +%s%N)
  start_run "$@"
  wait "$w" || true
  ms=$(awk -v t0="$t0" '/^seen_ns/ { printf "%.1f", ($2 - t0) / 1e6; found = 1 } END { if (!found) printf "-" }' \
    "$work/watch.out")
}
median() { sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "-" }'; }

# First frame, chart and memory, program and reference by turns.
: >"$work/frames"
for i in $(seq "$runs"); do
  seen_ms -- "$panel" --project "$work/norm" --no-simulate
  sleep 4
  echo "norm_frame $ms" >>"$work/frames"
  echo "norm_pss $(pss "$run") $(processes "$run")" >>"$work/frames"
  end_run "$run"
  seen_ms -- "$bin/bench_empty_window" --plain --linger 600
  sleep 4
  echo "plain_frame $ms" >>"$work/frames"
  echo "plain_pss $(pss "$run")" >>"$work/frames"
  end_run "$run"
  seen_ms --colour 00308F -- "$panel" --project "$work/effi" --no-simulate
  sleep 4
  echo "effi_chart $ms" >>"$work/frames"
  echo "effi_pss $(pss "$run") $(processes "$run")" >>"$work/frames"
  end_run "$run"
  seen_ms --colour 00308F -- "$bin/bench_web_page" --url "$chart_url" --size "$chart_size"
  sleep 4
  echo "web_chart $ms" >>"$work/frames"
  echo "web_pss $(pss "$run") $(processes "$run")" >>"$work/frames"
  end_run "$run"
done
col() { awk -v k="$1" -v c="${2:-2}" '$1 == k { print $c }' "$work/frames" | median; }

# Opening the archive list, 1,000 and 5 shifts by turns.
: >"$work/opening"
for i in $(seq "$runs"); do
  for which in many few; do
    start_run "$bin/bench_panel_window" --project "$work/$which" --open-archive --linger 600
    for _ in $(seq 100); do grep -q archive_open_ms "$work/run-$run_no.log" && break; sleep 0.1; done
    echo "$which $(awk '/^archive_open_ms/ { print $2 }' "$work/run-$run_no.log")" >>"$work/opening"
    end_run "$run"
  done
done
opening() { awk -v k="$1" '$1 == k && $2 != "" { print $2 }' "$work/opening" | median; }

# Sets percent: CPU of a run's tree over the seconds, after it has settled (of a core).
cpu() {
  start_run "$@"
  sleep 6
  local a b
  a=$(thread_ns "$run")
  sleep "$seconds"
  b=$(thread_ns "$run")
  end_run "$run"
  percent=$(awk -v s="$seconds" 'NR == FNR { before[$1] = $2; next } { d += $2 - before[$1] }
    END { printf "%.3f", 100 * d / 1e9 / s }' <(echo "$a") <(echo "$b"))
}
# One look at a few hundred microseconds a second moves by a third from run to run: the
# median of the runs, the four programs by turns.
: >"$work/cpu"
for i in $(seq "$runs"); do
  cpu "$panel" --project "$work/norm" --no-simulate
  echo "idle $percent" >>"$work/cpu"
  cpu "$panel" --project "$work/norm" --simulate
  echo "ticking $percent" >>"$work/cpu"
  cpu "$bin/bench_panel_window" --project "$work/many" --open-archive --linger 600
  echo "archive_open $percent" >>"$work/cpu"
  cpu "$bin/bench_panel_window" --project "$work/many" --linger 600
  echo "archive_closed $percent" >>"$work/cpu"
done
cpu_of() { awk -v k="$1" '$1 == k { print $2 }' "$work/cpu" | median; }
idle=$(cpu_of idle) ticking=$(cpu_of ticking)
archive_open=$(cpu_of archive_open) archive_closed=$(cpu_of archive_closed)

# The chart page's re-read of a whole shift, unchanged, in the real web engine.
reread=$(QT_QPA_PLATFORM=offscreen "$bin/bench_chart_page" --benchmark_filter='Unchanged|RoundTrips' \
  --benchmark_format=csv 2>/dev/null | awk -F, '/ChartRereadUnchanged/ { u = $3 } /HostRoundTrips/ { r = $3 }
  END { printf "%.2f %.2f", u, r }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
norm_pss=$(col norm_pss) plain_pss=$(col plain_pss) effi_pss=$(col effi_pss) web_pss=$(col web_pss)
norm_frame=$(col norm_frame) plain_frame=$(col plain_frame)
effi_chart=$(col effi_chart) web_chart=$(col web_chart)
many=$(opening many) few=$(opening few)
read -r reread_ms roundtrip_ms <<<"$reread"

echo "display :$display, $runs runs of each program by turns, CPU over $seconds s; $(uptime)"
row() { printf '%-58s | %-44s | %s\n' "$@"; }
row "figure (whole process tree)" "now (reference)" "goal"
row "memory, standard picture" \
  "$(mib "$norm_pss") MiB, $(col norm_pss 3) processes ($(ratio "$norm_pss" "$plain_pss") x plain window $(mib "$plain_pss") MiB)" \
  "<= 1.5 x"
row "memory, efficiency picture with its chart" \
  "$(mib "$effi_pss") MiB, $(col effi_pss 3) processes ($(ratio "$effi_pss" $((plain_pss + web_pss))) x plain window + web page $(mib $((plain_pss + web_pss))) MiB)" \
  "<= 1.1 x"
row "chart visible after start" "$effi_chart ms ($(ratio "$effi_chart" "$web_chart") x web page $web_chart ms)" "<= 1.1 x"
# The chart shows the running shift: in its first minutes its line lies on the axis, unseen.
[ "$web_chart" = - ] && echo "  (no chart line seen, not even on the web page: the shift shown may have begun minutes ago; run again later)"
row "idle CPU, archive list open, 1,000 archived shifts" "$archive_open % (closed: $archive_closed %)" "<= 0.05 %"
row "opening the archive list, 1,000 / 5 archived shifts" "$many / $few ms ($(ratio "$many" "$few") x)" "<= 1.3 x"
row "re-reading the chart's data, 8-hour shift at 1 s, unchanged" \
  "$reread_ms ms (the host's round trips alone: $roundtrip_ms ms)" "<= 2 ms"
row "idle / ticking CPU" "$idle % / $ticking %" "<= 0.05 % / <= 0.5 %"
row "first frame / plain empty Qt window" "$(ratio "$norm_frame" "$plain_frame") x ($norm_frame / $plain_frame ms)" "<= 1.5 x"
