#!/usr/bin/env bash
# Tries the README on brand-new machines: `scripts/fresh-machine.sh [bookworm|trixie]` (no argument: both)
# takes a fresh copy of the release's minimal Debian root (mmdebstrap, variant minbase: nothing installed but the
# base system; scripts/lib/debian-root.sh), clones the current commit into it, adds git and a display server
# (xvfb) as a player's desktop has one, and there runs, as root:
#
#   play    scripts/play.sh on the Xvfb display with ORVEX_EXIT_AFTER_FIRST_FRAME=1, until the game's first frame
#   test    scripts/install-deps.sh --sound-servers (a player's desktop has a sound server), then scripts/test.sh
#   bench   scripts/bench.sh --brief: the benchmarks built and each run once, briefly
#
# With both releases, their title screens (kept by the window test) are compared last: the check fails when a
# text stands on other rows on one of them (scripts/text-rows.sh).
# One verdict line per stage with its duration; the exit code is 1 when any stage failed. The root lives in a
# private mount namespace (its /proc, /dev, /sys and /tmp vanish with it) and is removed at the end; the logs
# stay in build-fresh/<release>/ (ORVEX_FRESH_LOGS=DIR puts them elsewhere). The .debs the roots download
# are kept in build-roots/apt-archives/<release>/ and lent to the next root of that release (this check's or
# scripts/debian-source.sh's) as its apt cache, which saves the download and nothing else. ORVEX_BASE_ROOTS=DIR
# keeps the base roots for the next check to copy. Needs root (or sudo), and mmdebstrap, which it installs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
readonly PLAY_LIMIT=1800 TEST_LIMIT=3600 BENCH_LIMIT=1200  # seconds a stage may take before it is stopped
# shellcheck source=lib/debian-root.sh
source "$repo/scripts/lib/debian-root.sh"
root_init fresh-machine "$repo"

usage() {
  sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# --- Inside the private mount namespace: the root's file systems, then the stages. -------------------------
if [ "${1:-}" = "--inside" ]; then
  root_mount "$3" "$5" "$2" "$4"
  target=$3

  # git to clone and the display server are added by hand; everything else comes from the README's commands
  root_stage setup 900 'apt-get update -q && apt-get install -y -q --no-install-recommends git xvfb &&
    git clone -q /root/orvex.bundle /root/orvex && rm /root/orvex.bundle && git -C /root/orvex log --oneline -1' ||
    exit 1
  # the play command until the game's first frame is on the display (the game says so on stderr)
  # shellcheck disable=SC2016  # the root's shell expands it
  root_stage play "$PLAY_LIMIT" 'cd /root/orvex && source tests/support/xvfb.sh && start_xvfb /tmp &&
    trap "kill \$xvfb_pid" EXIT && DISPLAY=$display ORVEX_EXIT_AFTER_FIRST_FRAME=1 scripts/play.sh' \
    ': first frame presented' || true
  # the window test keeps its picture of the title screen, which the two releases' runs compare at the end
  root_stage test "$TEST_LIMIT" 'cd /root/orvex && scripts/install-deps.sh --sound-servers &&
    ORVEX_TITLE_SCREENSHOT=/root/title-screen.png scripts/test.sh' || true
  cp "$target/root/title-screen.png" "$logs/title-screen.png" 2>/dev/null || true
  root_stage bench "$BENCH_LIMIT" 'cd /root/orvex && scripts/bench.sh --brief' || true
  root_done
fi

# --- On the host: one brand-new root per release. -----------------------------------------------------------
releases=("$@")
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)
for release in "${releases[@]}"; do
  case $release in bookworm | trixie) ;; *) usage ;; esac
done
root_become_root "$@"
root_need_tools mmdebstrap:mmdebstrap
git -C "$repo" diff --quiet HEAD 2>/dev/null ||
  echo "fresh-machine: the working tree has changes that are not committed; the check tries the commit $(git -C "$repo" rev-parse --short HEAD) only"
logs_top=${ORVEX_FRESH_LOGS:-$repo/build-fresh}

status=0
for release in "${releases[@]}"; do
  logs=$logs_top/$release
  rm -rf "$logs"
  mkdir -p "$logs"
  root_new "$release" "$logs/root.log" || { status=1; continue; }
  git -C "$repo" bundle create "$target/root/orvex.bundle" HEAD >/dev/null 2>&1
  root_enter "$release" "$target" "$logs" "$(root_archives "$release")" || status=1
  root_remove
  echo "fresh-machine $release: logs in $logs"
done

# The same text rows on both releases: a font file or library of one of them that moves a text fails here.
if [ ${#releases[@]} -eq 2 ] && [ "${releases[0]}" != "${releases[1]}" ]; then
  first=$logs_top/${releases[0]}/title-screen.png second=$logs_top/${releases[1]}/title-screen.png
  if [ -s "$first" ] && [ -s "$second" ] &&
      "$repo/scripts/text-rows.sh" "$first" "$second" >"$logs_top/text-rows.log" 2>&1; then
    echo "fresh-machine: text rows of ${releases[0]} and ${releases[1]} PASS"
  else
    echo "fresh-machine: text rows of ${releases[0]} and ${releases[1]} FAIL"
    [ -s "$logs_top/text-rows.log" ] && sed 's/^/  /' "$logs_top/text-rows.log"
    [ -s "$first" ] && [ -s "$second" ] || echo "  a title screen is missing: $first, $second"
    status=1
  fi
fi
exit $status
