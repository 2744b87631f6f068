#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo: a scratch application directory with
# file cameras and the board simulator on an automatic moulding cycle. In a window when there
# is a display, otherwise under Xvfb with a screenshot every few seconds in demo/shots/.
# Ctrl-C ends all of it.
set -euo pipefail
cd "$(dirname "$0")"
HERE=$(pwd)

./deps.sh
command -v convert >/dev/null 2>&1 && convert -version 2>/dev/null | grep -q ImageMagick || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends imagemagick >/dev/null || true
}

BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

DEMO="$HERE/demo"
rm -rf "$DEMO/bin-RUV"
cmake --install "$BUILD" --prefix "$DEMO" >/dev/null
APP="$DEMO/bin-RUV"
rm -rf "$DEMO/shots" && mkdir -p "$DEMO/shots"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pkill -f "tail -n0 -F $DEMO/boardsim.log" 2>/dev/null || true
  pkill -f "relay_agent $APP/vez_net/config.json" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# File cameras with sample frames of a product and of the empty mould; templates and ROIs for
# them in the application directory, so defective frames are found.
if [ -x "$BUILD/mkdemoframes" ]; then
  "$BUILD/mkdemoframes" "$DEMO/cameras" "$APP"
  export MOULDMON_FILECAM_DIR="$DEMO/cameras"
fi

# Board simulator on an automatic cycle; the monitor talks to its pseudo-terminal.
if [ -x "$BUILD/boardsim" ]; then
  # exec: the coprocess is the simulator itself, so that the clean-up ends it (a background
  # process of a script ignores Ctrl-C).
  coproc SIM { exec "$BUILD/boardsim" --auto 4000 --log "$DEMO/boardsim.log"; }
  pids+=("$SIM_PID")
  read -r TTY <&"${SIM[0]}"
  export MOULDMON_TTY="$TTY"
  echo "board simulator on $TTY"

  # The cameras follow the machine: when the mould opens they see the product (every third
  # cycle a short shot); 0.6 s later, between the product check and the mould check one
  # second after the opening, the empty cavity (every fifth cycle with a part left in it).
  if [ -n "${MOULDMON_FILECAM_DIR:-}" ]; then
    show() { # show <picture name>
      for cam in "$MOULDMON_FILECAM_DIR"/*/; do
        cp -f "$cam$1" "$cam.next.png" && mv -f "$cam.next.png" "${cam}frame.png"
      done
    }
    (
      n=0
      tail -n0 -F "$DEMO/boardsim.log" 2>/dev/null | while read -r _ kind word _; do
        [ "$kind" = inputs ] && [ $((word & 1)) -eq 1 ] || continue
        n=$((n + 1))
        if [ $((n % 3)) -eq 0 ]; then show 05_product_short_shot.png; else show 01_product.png; fi
        sleep 0.6
        if [ $((n % 5)) -eq 0 ]; then show 06_cavity_leftover.png; else show 02_cavity.png; fi
      done
    ) &
    pids+=("$!")
  fi
fi

# The monitoring link live: the program starts its relay (vez_net/relay_agent/relay_agent, which
# logs every report it takes to relay_agent.log beside it) and shares the screen in shared memory.
/usr/bin/python3 - "$APP" <<'PY'
import json, sys
app = sys.argv[1]
path = app + "/vez_net/config.json"
config = json.load(open(path))
config.update(device_worknetfunc=True, device_workvideo=True)
json.dump(config, open(path, "w"), indent=4)
json.dump({"cntserver": True, "register": True, "needokimg": False, "needvideo": True},
          open(app + "/vez_net/relay_agent/relay_agent.json", "w"), indent=4)
PY

export MOULDMON_COMMAND_LOG="$DEMO/commands.log"
# The panel's display environment counts as prepared: no network-card script, no camera wait.
export QT_QPA_PLATFORM_PLUGIN_PATH=/opt/Qt5.15.7/plugins/platforms

if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:77
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=("$!")
  sleep 1
  (
    n=0
    while sleep 5; do
      n=$((n + 1))
      xwd -root -silent -display "$DISPLAY" | convert xwd:- "$DEMO/shots/shot-$(printf %04d $n).png" 2>/dev/null \
        && cp -f "$DEMO/shots/shot-$(printf %04d $n).png" "$DEMO/shots/latest.png"
    done
  ) &
  pids+=("$!")
  echo "no display: running under Xvfb, screenshots in $DEMO/shots/"
fi

cd "$APP"
./mouldmon &
pids+=("$!")
echo "monitor running in $APP (Ctrl-C ends the demo)"
wait "${pids[-1]}"
