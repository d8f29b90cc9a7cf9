# Private sound servers for the tests: PipeWire (with wireplumber and pipewire-pulse) or PulseAudio, each in a
# runtime folder of its own with a null sink named orvex, no system service touched; and what the tests around
# them share.
#
# Exports: start_server KIND (pipewire or pulseaudio), stop_server, kill_server (the server's processes gone
#   at once, as in a crash), and the variables the server's clients need, set by start_server: XDG_RUNTIME_DIR,
#   HOME, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER; server_pids (the server's processes) and monitor (the null
#   sink's monitor source). sink_format, where set, gives the null sink's module arguments beyond its name
#   (channels=8 rate=192000).
# For the tests: cleanup, the EXIT trap it sets (the recorder, the event watcher and the player ended, the
#   server stopped); fail MESSAGE (said after $what, with the server's events and the player's output, then
#   exit 1); need TOOL...; record NAME [SOURCE] and stop_recording (a monitor into NAME.raw), heard NAME CUES
#   and heard_soon NAME CUES (the cues found in NAME.raw are those, in order); start_player, step STEP (or its
#   halves send STEP and step_done) and end_player (the player taking its steps from a pipe); until_printed
#   PATTERN COUNT MESSAGE (waits for the player's output).
# Needs: work, a folder of the test's own (the runtime folder and the logs go below it); what, the test's name
#   in its messages; player, assets and finder for the player's and the recordings' parts.
# shellcheck shell=bash

work=${work-} what=${what-} player=${player-} assets=${assets-} finder=${finder-}

server_pids=()
export monitor=orvex.monitor
bus_pid=

# Polls until the server answers and its default sink is the null sink; 1 after a minute without.
server_ready() {
  local i
  for ((i = 0; i < 600; i++)); do
    if pactl info 2>/dev/null | grep -q '^Default Sink: orvex$'; then return 0; fi
    sleep 0.1
  done
  return 1
}

start_server() {
  local kind=$1
  export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.state
  unset PIPEWIRE_RUNTIME_DIR PIPEWIRE_REMOTE
  export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
  mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  server_pids=()
  local tool
  for tool in $kind ${kind/pipewire/wireplumber pipewire-pulse dbus-daemon}; do
    command -v "$tool" >/dev/null || { echo "$tool is missing; run scripts/install-deps.sh --sound-servers" >&2; return 1; }
  done
  case $kind in
    pulseaudio)
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/no-bus
      pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
        -L "module-null-sink sink_name=orvex${sink_format:+ $sink_format}" -L module-native-protocol-unix >>"$work/pulseaudio.log" 2>&1 &
      server_pids+=($!)
      ;;
    pipewire)
      # wireplumber needs a session bus: a private one, beside the server.
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
      if [ -z "$bus_pid" ]; then
        dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile >>"$work/bus.log" 2>&1 &
        bus_pid=$!
      fi
      # wireplumber's Bluetooth part watches logind's seats (/run/systemd/seats), and where systemd does not run
      # (a fresh root, a container) wireplumber ends at once without them; a null sink needs no Bluetooth.
      # The first file is wireplumber 0.4's (Debian 12), the second 0.5's (Debian 13).
      mkdir -p "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d" "$XDG_CONFIG_HOME/wireplumber/wireplumber.conf.d"
      : >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/90-enable-all.lua"
      printf 'wireplumber.profiles = {\n  main = {\n    monitor.bluez = disabled\n  }\n}\n' \
        >"$XDG_CONFIG_HOME/wireplumber/wireplumber.conf.d/90-no-bluetooth.conf"
      rm -f "$XDG_RUNTIME_DIR/pipewire-0"  # a killed server's socket
      pipewire >>"$work/pipewire.log" 2>&1 &
      server_pids+=($!)
      # wireplumber and pipewire-pulse end when they find no server to connect to
      local i
      for ((i = 0; i < 600; i++)); do
        [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break
        sleep 0.1
      done
      wireplumber >>"$work/wireplumber.log" 2>&1 &
      server_pids+=($!)
      pipewire-pulse >>"$work/pipewire-pulse.log" 2>&1 &
      server_pids+=($!)
      for ((i = 0; i < 600; i++)); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
      done
      # shellcheck disable=SC2086 # the format's words, each an argument
      pactl load-module module-null-sink sink_name=orvex ${sink_format-} >/dev/null || { server_logs; return 1; }
      ;;
    *) echo "no such server: $kind" >&2; return 2 ;;
  esac
  server_ready || { echo "the $kind server did not come up" >&2; server_logs; return 1; }
}

# The end of each log the server's processes wrote, on stderr.
server_logs() {
  local log
  for log in "$work"/*.log; do
    [ -s "$log" ] || continue
    echo "--- ${log##*/}:" >&2
    tail -n 5 "$log" >&2
  done
}

# Waits for each of the server's processes to end.
reap_server() {
  local pid
  for pid in "${server_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  server_pids=()
}

kill_server() {
  [ ${#server_pids[@]} -gt 0 ] && kill -KILL "${server_pids[@]}" 2>/dev/null
  reap_server
}

stop_server() {
  [ ${#server_pids[@]} -gt 0 ] && kill -TERM "${server_pids[@]}" 2>/dev/null
  reap_server
  if [ -n "$bus_pid" ]; then
    kill -TERM "$bus_pid" 2>/dev/null
    wait "$bus_pid" 2>/dev/null || true
    bus_pid=
  fi
}

recorder='' watcher='' player_pid=''
cleanup() {
  [ -z "$recorder" ] || kill -TERM "$recorder" 2>/dev/null
  [ -z "$watcher" ] || kill -TERM "$watcher" 2>/dev/null
  [ -z "$player_pid" ] || kill -TERM "$player_pid" 2>/dev/null
  stop_server
}
trap cleanup EXIT

fail() {
  echo "$what: $*" >&2
  [ ! -s "$work/events" ] || sed 's/^/  server: /' "$work/events" >&2
  [ ! -s "$work/player.out" ] || sed 's/^/  player: /' "$work/player.out" >&2
  [ ! -s "$work/player.err" ] || sed 's/^/  player stderr: /' "$work/player.err" >&2
  exit 1
}

need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/install-deps.sh --sound-servers"
  done
}

# The monitors are recorded at the cues' own format, so that each is found sample for sample.
rate=22050
# Records SOURCE (the null sink's monitor unless given) into NAME.raw, once it gives samples (silent ones
# too), so that a cue played next is recorded whole.
record() {
  parec -d "${2:-$monitor}" --format=s16le --rate=$rate --channels=1 --latency-msec=20 >"$work/$1.raw" &
  recorder=$!
  local until=$((SECONDS + 30))
  while [ ! -s "$work/$1.raw" ]; do
    [ $SECONDS -lt $until ] || fail "the monitor gives no samples"
    sleep 0.05
  done
}
stop_recording() {
  kill -TERM "$recorder" 2>/dev/null || true
  wait "$recorder" 2>/dev/null || true
  recorder=
}
# The cues found in NAME.raw, in order, on one line; NAME.found has them with their times and correlations.
found_in() {
  /usr/bin/python3 "$finder" "$work/$1.raw" $rate "$assets"/rudo0[0-2].wav | tee "$work/$1.found" |
    awk '{print $2}' | paste -sd' '
}
# Checks that the cues found in NAME.raw are those given, in order.
heard() {
  local found
  found=$(found_in "$1")
  [ "$found" = "$2" ] || fail "the sink heard ${found:-nothing} in $1; expected ${2:-nothing}"
}
# Waits until the cues found in NAME.raw are those given, in order: the server's buffer reaches the monitor some
# time after the game has played it.
heard_soon() {
  local until=$((SECONDS + 30))
  until [ "$(found_in "$1")" = "$2" ]; do
    [ $SECONDS -lt $until ] || heard "$@"
    sleep 0.1
  done
}

# The player takes its steps from a pipe, written through descriptor 4, which no other program may hold: the
# player ends when it is closed (start_server and record are called with 4>&- meanwhile). step waits until it
# has done one, and fails when it ended. ALSA is given an empty configuration, as on a machine without a sound
# card: where SDL falls back to it for want of a server, it must not play on this machine's own card instead of
# waiting for the test's server.
done_steps=0 sent=''
start_player() {
  mkfifo "$work/steps"
  : >"$work/no-card.conf"
  ALSA_CONFIG_PATH=$work/no-card.conf SDL_VIDEODRIVER=dummy "$player" "$assets" - <"$work/steps" \
    >"$work/player.out" 2>"$work/player.err" &
  player_pid=$!
  exec 4>"$work/steps"
}
step() {
  send "$1"
  step_done
}
# The two halves of step: the step given, and the wait until it is done.
send() {
  echo "$1" >&4
  done_steps=$((done_steps + 1))
  sent=$1
}
step_done() {
  until_printed '^done ' $done_steps "the step $sent did not end"
}
# Waits until the player's output has COUNT lines matching PATTERN; fails with MESSAGE after a minute, or when
# the player has ended.
until_printed() {
  local until=$((SECONDS + 60))
  while [ "$(grep -c "$1" "$work/player.out" || true)" -lt "$2" ]; do
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended: $3"
    [ $SECONDS -lt $until ] || fail "$3"
    sleep 0.05
  done
}
# Closes the steps' pipe and waits for the player; fails when it ended with an error or reported one.
end_player() {
  exec 4>&-
  local code=0
  wait "$player_pid" || code=$?
  player_pid=
  [ $code -eq 0 ] || fail "the player ended with exit code $code"
  ! grep -q '^reported' "$work/player.err" || fail "the game reported an error"
}
