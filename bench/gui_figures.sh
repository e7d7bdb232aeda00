#!/usr/bin/env bash
# The GUI figures of the panel under Xvfb, each beside its reference, with the ratios:
#   - CPU of qel-panel's main process over N seconds (from /proc: whole clock ticks, and
#     the threads' run times beside them), idle on unchanged sheets and with the
#     simulator ticking each second;
#   - first frame of the picture against a plain empty Qt Widgets window, median of R
#     starts: the panel makes no OpenGL context (its web engine runs in another program), so the
#     plain window is its reference; the empty window with OpenGL context sharing, which
#     was the reference while the panel made one, is shown beside it;
#   - peak memory (VmHWM) of the main process against the same two windows.
# The chart's web engine runs in the chart view program, a process of its own that the
# panel starts: its CPU and peak memory are shown beside the panel's (the web engine's
# own helper processes are counted in neither, as before).
#
#   bench/gui_figures.sh [-n SECONDS] [-r STARTS] [-b BUILD_DIR] [-p PROJECT] [-e]
#     -n  seconds of each CPU measurement (default 60)
#     -r  starts for each first-frame median (default 7)
#     -b  build folder (default build)
#     -p  project (default the demo project; it is copied, never written)
#     -e  the efficiency picture instead of the standard picture
set -euo pipefail

seconds=60
starts=7
build=build
here=$(cd "$(dirname "$0")/.." && pwd)
project="$here/examples/demo-project"
picture=0
while getopts "n:r:b:p:e" opt; do
  case $opt in
    n) seconds=$OPTARG ;;
    r) starts=$OPTARG ;;
    b) build=$OPTARG ;;
    p) project=$OPTARG ;;
    e) picture=1 ;;
    *) sed -n '2,15p' "$0"; exit 2 ;;
  esac
done
[[ $build = /* ]] || build="$here/$build"
panel="$build/bin/qel-panel"
probe="$build/bin/bench_panel_window"
empty="$build/bin/bench_empty_window"
for b in "$panel" "$probe" "$empty"; do
  [ -x "$b" ] || { echo "missing $b: build first (make build)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }

work=$(mktemp -d /tmp/qel-gui-figures.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# The project copied, the picture chosen, the sheets written once by the simulator.
cp -r "$project" "$work/project"
ini="$work/project/Parameter/Program.ini"
sed -i "s/^QELMainPictureStatus=.*/QELMainPictureStatus=$picture/" "$ini"
"$panel" --project "$work/project" --simulate --dump "$work/dump.json" >/dev/null

tck=$(getconf CLK_TCK)
# utime + stime of a process in clock ticks.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
hwm() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# Nanoseconds each thread of a process ran so far, a line "tid ns" each: finer than the
# ticks, but a thread that ends takes its time with it.
thread_ns() { for f in /proc/"$1"/task/*/schedstat; do t=${f%/schedstat}; echo "${t##*/} $(cut -d' ' -f1 "$f")"; done 2>/dev/null; }

# CPU of qel-panel over the given seconds after it has settled: sets cpu, cpu_exact
# (percent) and cpu_peak (KiB), and the same of its chart view program (view_*).
cpu_run() {
  "$panel" --project "$work/project" "$@" >"$work/panel.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 5
  local view
  view=$(pgrep -P "$pid" -x qel-chart-view | head -n 1 || true)
  [ -n "$view" ] || { echo "the panel started no chart view program" >&2; exit 1; }
  local t0 t1 n0 n1 v0 v1 m0 m1
  t0=$(ticks "$pid") v0=$(ticks "$view")
  n0=$(thread_ns "$pid") m0=$(thread_ns "$view")
  sleep "$seconds"
  t1=$(ticks "$pid") v1=$(ticks "$view")
  n1=$(thread_ns "$pid") m1=$(thread_ns "$view")
  cpu_peak=$(hwm "$pid") view_peak=$(hwm "$view")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  percent() { awk -v d="$1" -v tck="$tck" -v s="$seconds" 'BEGIN { printf "%.3f", 100 * d / tck / s }'; }
  # The same from the threads' run times (threads alive at the end; new ones from zero).
  exact() {
    awk -v s="$seconds" 'NR == FNR { before[$1] = $2; next } { d += $2 - before[$1] }
      END { printf "%.3f", 100 * d / 1e9 / s }' <(echo "$1") <(echo "$2")
  }
  cpu=$(percent $((t1 - t0))) view_cpu=$(percent $((v1 - v0)))
  cpu_exact=$(exact "$n0" "$n1") view_cpu_exact=$(exact "$m0" "$m1")
}

# Median first frame (ms) and the largest peak (KiB) of a program over the starts.
frames() {
  local out ms=() peak=0
  for _ in $(seq "$starts"); do
    out=$("$@" --since "$(date +%s%N)" --linger 1 2>>"$work/probe.log")
    ms+=("$(awk '/^first_frame_ms/ { print $2 }' <<<"$out")")
    local p
    p=$(awk '/^final_peak_kib/ { print $2 }' <<<"$out")
    [ "${p:-0}" -gt "$peak" ] && peak=$p
  done
  printf '%s\n' "${ms[@]}" | sort -n | awk -v peak="$peak" '{ a[NR] = $1 } END { printf "%s %d\n", a[int((NR + 1) / 2)], peak }'
}

echo "CPU over $seconds s each, first frame median of $starts starts, display :$display"
cpu_run --no-simulate
idle=$cpu idle_exact=$cpu_exact idle_peak=$cpu_peak
view_idle=$view_cpu view_idle_exact=$view_cpu_exact view_idle_peak=$view_peak
cpu_run --simulate
ticking=$cpu ticking_exact=$cpu_exact ticking_peak=$cpu_peak
view_ticking=$view_cpu view_ticking_exact=$view_cpu_exact view_ticking_peak=$view_peak
read -r panel_ms panel_peak < <(frames "$probe" --project "$work/project")
read -r empty_ms empty_peak < <(frames "$empty")
read -r plain_ms plain_peak < <(frames "$empty" --plain)
peak=$((idle_peak > ticking_peak ? idle_peak : ticking_peak))
view_peak=$((view_idle_peak > view_ticking_peak ? view_idle_peak : view_ticking_peak))

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
printf '%-62s %-24s %s\n' "row" "now" "goal"
printf '%-62s %-24s %s\n' "GUI idle CPU, no data change, ${seconds} s" "$idle %" "<= 0.05 %"
printf '%-62s %-24s %s\n' "  the same from the threads' run times" "$idle_exact %" ""
printf '%-62s %-24s %s\n' "  the chart view program beside it (ticks / run times)" "$view_idle / $view_idle_exact %" ""
printf '%-62s %-24s %s\n' "GUI CPU with the simulator ticking each second" "$ticking %" "<= 0.5 %"
printf '%-62s %-24s %s\n' "  the same from the threads' run times" "$ticking_exact %" ""
printf '%-62s %-24s %s\n' "  the chart view program beside it (ticks / run times)" "$view_ticking / $view_ticking_exact %" ""
printf '%-62s %-24s %s\n' "first frame / plain empty window" \
  "$(ratio "$panel_ms" "$plain_ms") x ($panel_ms / $plain_ms ms)" "<= 1.15 x"
printf '%-62s %-24s %s\n' "first frame / empty window with OpenGL context sharing" \
  "$(ratio "$panel_ms" "$empty_ms") x ($panel_ms / $empty_ms ms)" "(reference while the panel made one)"
printf '%-62s %-24s %s\n' "GUI peak memory (main process) / plain empty window" \
  "$(ratio "$peak" "$plain_peak") x ($((peak / 1024)) / $((plain_peak / 1024)) MiB)" "<= 1.5 x"
printf '%-62s %-24s %s\n' "GUI peak memory (main process) / window with context sharing" \
  "$(ratio "$peak" "$empty_peak") x ($((peak / 1024)) / $((empty_peak / 1024)) MiB)" "(reference while the panel made one)"
printf '%-62s %-24s %s\n' "  the chart view program beside it" "$((view_peak / 1024)) MiB" ""
