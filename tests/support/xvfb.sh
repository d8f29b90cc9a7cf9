# Starts a private Xvfb on a display it picks itself (sourced by the scripts that need a real X window).
#
#   start_xvfb FOLDER [SCREEN]    sets xvfb_pid and display (":N"), or returns 1 with Xvfb's log on stderr
#
# Xvfb takes the first display number whose socket it can bind, so a display already served is skipped even
# when its lock file cannot be seen (another /tmp, another mount namespace, abstract sockets shared with the
# host); the number it writes to -displayfd is then known to be its own. -noreset: an X server resets when its
# last client leaves and refuses connections meanwhile, so a program started right after a readiness probe
# could find no display. The caller stops the server with kill "$xvfb_pid".
# shellcheck shell=bash
start_xvfb() {
  local folder=$1 screen=${2:-1024x768x24} number=
  : >"$folder/xvfb.display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$folder/xvfb.display" >"$folder/xvfb.log" 2>&1 &
  xvfb_pid=$!
  # Xvfb writes the number once it takes connections; the limit is for a machine under heavy load.
  local end=$(($(date +%s) + 60))
  while [ "$(date +%s)" -lt "$end" ]; do
    number=$(sed -n '1{/^[0-9][0-9]*$/p;}' "$folder/xvfb.display")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    echo "Xvfb did not start; it said:" >&2
    sed 's/^/  /' "$folder/xvfb.log" >&2
    return 1
  fi
  # shellcheck disable=SC2034 # the caller's
  display=:$number
}
