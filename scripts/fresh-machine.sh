#!/usr/bin/env bash
# Tries the README on brand-new machines: `scripts/fresh-machine.sh [bookworm|trixie]` (no argument: both)
# makes a minimal Debian root (mmdebstrap, variant minbase: nothing installed), clones the current commit into
# it, adds git and a display server (xvfb) as a player's desktop has one, and there runs, as root:
#
#   play    scripts/play.sh on the Xvfb display with ORVEX_EXIT_AFTER_FIRST_FRAME=1, until the game's first frame
#   test    scripts/test.sh
#   bench   scripts/bench.sh --quick
#
# With both releases, their title screens (kept by the window test) are compared last: the check fails when a
# text stands on other rows on one of them (scripts/text-rows.sh).
# One verdict line per stage with its duration; the exit code is 1 when any stage failed. The root lives in a
# private mount namespace (its /proc, /dev, /sys and /tmp vanish with it) and is removed at the end; the logs
# stay in build-fresh/<release>/ (ORVEX_FRESH_LOGS=DIR puts them elsewhere). The .debs the roots download
# are kept in build-fresh/apt-archives/<release>/ and lent to the next root of that release as its apt
# cache, which saves the download and nothing else. Needs root (or sudo), and mmdebstrap, which it installs.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=${ORVEX_FRESH_MIRROR:-http://deb.debian.org/debian}
security_mirror=${ORVEX_FRESH_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
readonly PLAY_LIMIT=1800 TEST_LIMIT=3600 BENCH_LIMIT=1200  # seconds a stage may take before it is stopped
readonly PATH_IN_ROOT=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

usage() { sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# --- Inside the private mount namespace: the root's file systems, then the stages. -------------------------
if [ "${1:-}" = "--inside" ]; then
  release=$2 target=$3 logs=$4 archives=$5
  mount --make-rprivate /
  unmount_all() {
    # the processes left in the root (a server a failed stage did not stop) go first, then its file systems
    local p
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/root" 2>/dev/null)" = "$target" ] && kill -KILL "${p#/proc/}" 2>/dev/null
    done
    for m in var/cache/apt/archives tmp sys dev/shm dev/pts dev proc; do
      mountpoint -q "$target/$m" && { umount -R "$target/$m" 2>/dev/null || umount -l "$target/$m"; }
    done
    return 0
  }
  trap unmount_all EXIT
  # asked to stop: the running stage is stopped (timeout passes the signal on to all it started), then the exit
  # above unmounts
  stage_pid=
  trap 'if [ -n "$stage_pid" ]; then kill -TERM "$stage_pid" 2>/dev/null; wait "$stage_pid" || true; fi; exit 130' INT TERM
  mount -t proc proc "$target/proc"
  mount --bind /dev "$target/dev"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$target/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$target/dev/shm"
  mount --rbind /sys "$target/sys"
  mount --make-rslave "$target/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$target/tmp"
  mount --bind "$archives" "$target/var/cache/apt/archives"
  cp /etc/resolv.conf "$target/etc/resolv.conf"

  status=0
  stage() {  # name, time limit, shell command run in the root as its root user with a clean environment, and
             # what its stderr must say: prints the verdict line and keeps the output in the logs
    local name=$1 limit=$2 command=$3 start verdict=PASS
    start=$(date +%s)
    timeout --kill-after=30 "$limit" chroot "$target" /usr/bin/env -i PATH="$PATH_IN_ROOT" HOME=/root \
      LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$command" \
      >"$logs/$name.log" 2>"$logs/$name.stderr.log" </dev/null &
    stage_pid=$!
    wait "$stage_pid" || verdict=FAIL
    stage_pid=
    if [ "$verdict" = PASS ] && [ -n "${4:-}" ] && ! grep -q "$4" "$logs/$name.stderr.log"; then verdict=FAIL; fi
    [ "$verdict" = PASS ] || status=1
    echo "fresh-machine $release: $name $verdict ($(($(date +%s) - start)) s)"
    [ "$verdict" = PASS ]
  }

  # git to clone and the display server are added by hand; everything else comes from the README's commands
  stage setup 900 'apt-get update -q && apt-get install -y -q --no-install-recommends git xvfb &&
    git clone -q /root/orvex.bundle /root/orvex && rm /root/orvex.bundle && git -C /root/orvex log --oneline -1' ||
    exit 1
  # the play command until the game's first frame is on the display (the game says so on stderr)
  stage play "$PLAY_LIMIT" 'cd /root/orvex && source tests/support/xvfb.sh && start_xvfb /tmp &&
    trap "kill \$xvfb_pid" EXIT && DISPLAY=$display ORVEX_EXIT_AFTER_FIRST_FRAME=1 scripts/play.sh' \
    ': first frame presented' || true
  # the window test keeps its picture of the title screen, which the two releases' runs compare at the end
  stage test "$TEST_LIMIT" 'cd /root/orvex && ORVEX_TITLE_SCREENSHOT=/root/title-screen.png scripts/test.sh' || true
  cp "$target/root/title-screen.png" "$logs/title-screen.png" 2>/dev/null || true
  stage bench "$BENCH_LIMIT" 'cd /root/orvex && scripts/bench.sh --quick' || true
  exit $status
fi

# --- On the host: one brand-new root per release. -----------------------------------------------------------
releases=("$@")
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)
for release in "${releases[@]}"; do
  case $release in bookworm | trixie) ;; *) usage ;; esac
done
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "fresh-machine.sh needs root (it makes a root file system and mounts)" >&2; exit 1; }
  exec sudo -E "$0" "$@"
fi
if ! command -v mmdebstrap >/dev/null; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends mmdebstrap
fi
git -C "$repo" diff --quiet HEAD 2>/dev/null ||
  echo "fresh-machine: the working tree has changes that are not committed; the check tries the commit $(git -C "$repo" rev-parse --short HEAD) only"
logs_top=${ORVEX_FRESH_LOGS:-$repo/build-fresh}

target=
cleanup() {
  [ -n "$target" ] || return 0
  # the root's own mounts died with its namespace; remove it only when nothing is mounted below it here
  if findmnt -rn -o TARGET | grep -q "^$target/"; then
    echo "fresh-machine: $target still has file systems mounted; it is left in place" >&2
  else
    rm -rf --one-file-system "$target"
  fi
  target=
}
trap cleanup EXIT
# asked to stop: the stages are stopped and the root unmounted, then removed on the way out
inside_pid=
trap 'if [ -n "$inside_pid" ]; then kill -TERM "$inside_pid" 2>/dev/null; wait "$inside_pid" || true; fi
  echo "fresh-machine: stopped" >&2; exit 130' INT TERM

status=0
for release in "${releases[@]}"; do
  logs=$logs_top/$release
  archives=$logs_top/apt-archives/$release
  rm -rf "$logs"
  mkdir -p "$logs" "$archives/partial"
  target=$(mktemp -d "${TMPDIR:-/var/tmp}/orvex-fresh-$release.XXXXXX")
  start=$(date +%s)
  if ! mmdebstrap --variant=minbase --mode=root "$release" "$target" \
      "deb $mirror $release main" "deb $mirror $release-updates main" \
      "deb $security_mirror $release-security main" >"$logs/root.log" 2>&1; then
    echo "fresh-machine $release: root FAIL ($(($(date +%s) - start)) s); see $logs/root.log"
    status=1
    cleanup
    continue
  fi
  echo "fresh-machine $release: root PASS ($(($(date +%s) - start)) s)"
  git -C "$repo" bundle create "$target/root/orvex.bundle" HEAD >/dev/null 2>&1
  unshare --mount --propagation private "$0" --inside "$release" "$target" "$logs" "$archives" &
  inside_pid=$!
  wait "$inside_pid" || status=1
  inside_pid=
  cleanup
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
