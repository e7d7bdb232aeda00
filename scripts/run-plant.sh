#!/usr/bin/env bash
# The plant demo on this computer's loopback: a mosquitto broker with the example plant's
# configuration (examples/plant: accounts and ACL) on a free port, three simulated machines
# that each write a sheet folder of their own and put it on the broker with their own
# qel-sheet-publish, and one panel that reads the broker and whose machine key (F9) switches
# between the three. Everything lives in a temporary folder and everything started here is
# stopped when the panel closes or on Ctrl-C. Without a display each machine is rendered
# headless once and the pictures' paths are printed.
#   scripts/run-plant.sh [BUILD] [DEMO] [qel-panel options...]
set -euo pipefail
build=${1:-build}
source_demo=${2:-examples/demo-project}
here=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/bin"
for program in qel-panel qel-sheet-publish qel-demo-machine; do
  if [ ! -x "$bin/$program" ]; then
    echo "$program is not built yet ($bin/$program missing)." >&2
    exit 1
  fi
done
mosquitto=$(command -v mosquitto || echo /usr/sbin/mosquitto)
if [ ! -x "$mosquitto" ]; then
  echo "mosquitto is missing (scripts/install-deps.sh installs it)." >&2
  exit 1
fi

prefix=acme/hamburg/hall2/line4  # the example ACL's plant
machines=(1 2 3)
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-plant.XXXXXX")
pids=()

# The panel first, then the publishers (they say "offline"), the machines, the broker last.
stop() {
  local pid i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The broker: the example's files, its own accounts, this user, a port nobody uses.
broker="$work/broker"
mkdir -p "$broker"
cp "$here/examples/plant/acl" "$here/examples/plant/make-passwords.sh" "$broker/"
"$broker/make-passwords.sh" >/dev/null
port=
for _ in 1 2 3 4 5; do
  candidate=$((20000 + RANDOM % 40000))
  answers "$candidate" && continue
  sed -e "s/^listener 1883 127.0.0.1$/listener $candidate 127.0.0.1/" "$here/examples/plant/mosquitto.conf" \
    > "$broker/mosquitto.conf"
  printf 'user %s\n' "$(id -un)" >> "$broker/mosquitto.conf"
  (cd "$broker" && exec "$mosquitto" -c mosquitto.conf) 2> "$broker/log" &
  pid=$!
  for _ in $(seq 50); do answers "$candidate" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if answers "$candidate" && kill -0 "$pid" 2>/dev/null; then
    pids+=("$pid")
    port=$candidate
    break
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
if [ -z "$port" ]; then
  echo "mosquitto did not start:" >&2
  cat "$broker/log" >&2
  exit 1
fi
url="mqtt://127.0.0.1:$port"

# The panel's project: the demo with three machines, reading the broker.
project="$work/project"
cp -R "$source_demo" "$project"
chart='[26982, 25964, 20794, 19525, 20575, 28530, 30052, 29795, 28521, 17262, 24936, 29810, 25391, 24936, 29810, 26670, 28020, 16236, 12621, 22333, 11585, 13360, 14129, 19771, 15666, 16983, 12333, 12596, 15160, 13133, 22333, 11587, 13360, 14641, 19771, 15696, 15153, 26966, 30565, 25661, 31073, 0]'
# file:QEL_ProductionChart/chart.html?M1=WA-0417;M2=WB-0418;M3=WC-0419;MP=1;View=day
sed -i -e "/^\[DataCollection\]/a Source=broker\nBroker=$url\nPrefix=$prefix\nCredentials=$broker/credentials/panel" \
  -e 's/^parameter<\.maschinenanzahl>=1$/parameter<.maschinenanzahl>=3/' \
  -e '/^parameter<\.maschinenbez_1>=/a parameter<.maschinenbez_2>="Wrapper B"\nparameter<.maschinenbez_3>="Wrapper C"' \
  -e "s/^tr1<\.chartstring>=.*/tr1<.chartstring>=$chart/" "$project/Runtime.ini"
printf '\n[M02]\nTopic=MAC02\nTypeAppendix=_\nSerialNo=WB-0418\n\n[M03]\nTopic=MAC03\nTypeAppendix=_\nSerialNo=WC-0419\n' \
  >> "$project/C/WexolQEL/WQel.ini"
# Every machine has the footer keys of machine 1 and the machine key.
settings="$project/QEL_MainPictureExt/QEL_MainPictureExt.ini"
sed -i '/^\[Machine1\]/,/^\[/ s/^F9=false/F9=true/' "$settings"
keys=$(sed -n '/^\[Machine1\]/,/^$/ { /^F[0-9]*=/p }' "$settings")
for n in 2 3; do
  printf '\n[Machine%s]\n%s\n' "$n" "$keys" >> "$settings"
  printf '\n[Machine%s]\nQELMainPictureStatus=1\n' "$n" >> "$project/Parameter/Program.ini"
done
# The other wrappers look like Wrapper A and name their counters, rejects and alarms alike.
for picture in "$project"/Standard/"Machinesymbol_Wrapper A_"*.gif; do
  for name in B C; do cp "$picture" "${picture/Wrapper A/Wrapper $name}"; done
done
for texts in "$project"/Texts/*.txt; do
  for name in B C; do sed -n "s/^\([^=]*\)\.Wrapper A\./\1.Wrapper $name./p" "$texts"; done > "$work/texts"
  cat "$work/texts" >> "$texts"
done
# The panel opens on the shift that runs now (06-14, 14-22, 22-06), so its figures move.
hour=$((10#$(date +%H)))
shift_now=$((hour >= 6 && hour < 14 ? 1 : hour >= 14 && hour < 22 ? 2 : 3))
sed -i "s/^Ch-1\.intern<\.angewaehlteschicht>=.*/Ch-1.intern<.angewaehlteschicht>=$shift_now/" "$project/Runtime.ini"

# The machines: each simulated into its own folders, each with its publisher.
for n in "${machines[@]}"; do
  machine="$work/machine$n"
  mkdir -p "$machine"
  "$bin/qel-demo-machine" --project "$project" --machine "$n" --sheets "$machine/sheets" \
    --archive "$machine/archive" 2> "$machine/log" &
  pids+=("$!")
done
for n in "${machines[@]}"; do
  machine="$work/machine$n"
  for _ in $(seq 50); do [ -f "$machine/sheets/MAC0${n}_1d.csv" ] && break; sleep 0.1; done
  "$bin/qel-sheet-publish" --broker "$url" --prefix "$prefix" --machine "MAC0$n" --sheets "$machine/sheets" \
    --archive "$machine/archive" --credentials "$broker/credentials/MAC0$n" 2> "$machine/publish.log" &
  pids+=("$!")
done
sleep 1  # their first sheets reach the broker
for pid in "${pids[@]}"; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "The plant did not start; its logs:" >&2
    tail -n 5 "$broker/log" "$work"/machine*/*log >&2
    exit 1
  fi
done
echo "Plant broker $url ($prefix), machines MAC01 MAC02 MAC03; F9 switches the panel between them."

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin/qel-panel" --project "$project" --no-simulate "${@:3}" &
  pids+=("$!")
  wait "$!" || true
  exit 0
fi
echo "No display found: rendering each machine headless."
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
for n in "${machines[@]}"; do
  printf 'var Ch-1.intern<.aktuelle_maschine> = %s\nstart\nsync\n' "$n" > "$work/machine$n.txt"
  out="$build/qel-plant-machine$n.png"
  QT_QPA_PLATFORM=offscreen "$bin/qel-panel" --project "$project" --headless --no-simulate \
    --script "$work/machine$n.txt" --snapshot "$out"
  echo "$out"
done
