# Private sound servers for the tests: PipeWire (with wireplumber and pipewire-pulse) or PulseAudio, each in a
# runtime folder of its own with a null sink named orvex, no system service touched.
#
# Exports: start_server KIND (pipewire or pulseaudio), stop_server, kill_server (the server's processes gone
#   at once, as in a crash), and the variables the server's clients need, set by start_server: XDG_RUNTIME_DIR,
#   HOME, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER; server_pids (the server's processes) and monitor (the null
#   sink's monitor source).
# Needs: work, a folder of the test's own (the runtime folder and the logs go below it).
# shellcheck shell=bash

work=${work-}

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
    command -v "$tool" >/dev/null || { echo "$tool is missing; run scripts/install-deps.sh --test" >&2; return 1; }
  done
  case $kind in
    pulseaudio)
      export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/no-bus
      pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
        -L "module-null-sink sink_name=orvex" -L module-native-protocol-unix >>"$work/pulseaudio.log" 2>&1 &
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
      pactl load-module module-null-sink sink_name=orvex >/dev/null || { server_logs; return 1; }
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
