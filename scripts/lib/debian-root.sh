# Throwaway Debian roots for scripts/fresh-machine.sh and scripts/debian-source.sh: one minimal base root per
# release (mmdebstrap --variant=minbase: nothing but the base system), made once, and for each check a fresh
# copy of it, whose file systems are mounted in a private mount namespace and whose stages run as its root user.
# A copy starts from the bare base whatever another check installed into its own copy.
#
# Exports, for the host side:
#   root_init CHECK REPO       names the check (its lines start with it) and the checkout; call it first
#   root_become_root ARGS...   runs the calling script ("$0" ARGS...) again through sudo when not root
#   root_need_tools COMMAND:PACKAGE...  installs each PACKAGE whose COMMAND is missing (mmdebstrap:mmdebstrap)
#   root_archives RELEASE      prints the folder of RELEASE's downloaded .debs, lent to each root as its apt cache
#   root_new RELEASE LOG       sets `target` to a new copy of RELEASE's base root (made first when missing, what
#                              mmdebstrap said in LOG); prints "root PASS/FAIL" and returns 1 when it failed
#   root_enter ARGS...         runs "$0" --inside ARGS... in a private mount namespace and waits for it
#   root_remove                removes `target` (also on exit, and when the script is asked to stop)
# and for the side inside the namespace:
#   root_mount TARGET ARCHIVES RELEASE LOGS [NAME=VALUE...]  mounts /proc, /dev, /sys, /tmp and the apt cache
#                              ARCHIVES into the root TARGET of RELEASE, whose stages keep their output in LOGS
#                              and see the variables given; unmounts on exit
#   root_stage NAME LIMIT COMMAND [PATTERN]  runs the shell COMMAND in the root as its root user with a clean
#                              environment (and the variables given to root_mount), stopped after LIMIT
#                              seconds; keeps its output in LOGS/NAME.log (with PATTERN: stderr apart in
#                              LOGS/NAME.stderr.log, which must contain PATTERN), prints the verdict line, sets
#                              `root_status` to 1 when it failed, and returns 1 then
#   root_done                  exits with 1 when a stage failed, else 0
# Needs: bash, mmdebstrap, unshare, flock, findmnt, timeout and chroot (util-linux
# and coreutils), and root. Settings: ORVEX_FRESH_MIRROR and ORVEX_FRESH_SECURITY_MIRROR (the Debian mirrors), ORVEX_BASE_ROOTS
# (a folder that keeps the base roots, <release>.tar, for the next check to reuse; without it they last as long
# as the script), ORVEX_APT_ARCHIVES (the .debs; default build-roots/apt-archives/ of the checkout).

# shellcheck shell=bash

root_init() {
  check=$1 repo=$2
}

readonly ROOT_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

root_become_root() {
  [ "$(id -u)" -ne 0 ] || return 0
  command -v sudo >/dev/null || {
    echo "$check needs root (it makes a root file system and mounts)" >&2
    exit 1
  }
  exec sudo -E "$0" "$@"
}

root_need_tools() {
  local wanted=() pair
  for pair in "$@"; do
    command -v "${pair%%:*}" >/dev/null || wanted+=("${pair#*:}")
  done
  [ ${#wanted[@]} -gt 0 ] || return 0
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
    "${wanted[@]}"
}

root_archives() {
  local dir=${ORVEX_APT_ARCHIVES:-$repo/build-roots/apt-archives}/$1
  mkdir -p "$dir/partial"
  echo "$dir"
}

root_bases=
target=
inside_pid=

root_remove() {
  [ -n "$target" ] || return 0
  # the root's own mounts died with its namespace; remove it only when nothing is mounted below it here
  if findmnt -rn -o TARGET | grep -q "^$target/"; then
    echo "$check: $target still has file systems mounted; it is left in place" >&2
  else
    rm -rf --one-file-system "$target"
  fi
  target=
}

root_on_exit() {
  root_remove
  [ -z "$root_bases" ] || [ -n "${ORVEX_BASE_ROOTS:-}" ] || rm -rf "$root_bases"
}
trap root_on_exit EXIT
# asked to stop: the stages are stopped and the root unmounted, then removed on the way out
trap 'if [ -n "$inside_pid" ]; then kill -TERM "$inside_pid" 2>/dev/null; wait "$inside_pid" || true; fi
  echo "$check: stopped" >&2; exit 130' INT TERM

# The base root of a release as a tar file, made once (one maker at a time: another check may share the folder).
root_base() {
  local release=$1 log=$2 mirror=${ORVEX_FRESH_MIRROR:-http://deb.debian.org/debian}
  local security_mirror=${ORVEX_FRESH_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
  if [ -z "$root_bases" ]; then
    root_bases=${ORVEX_BASE_ROOTS:-$(mktemp -d "${TMPDIR:-/var/tmp}/orvex-base-roots.XXXXXX")}
    mkdir -p "$root_bases"
  fi
  local base=$root_bases/$release.tar new=$root_bases/$release.new.tar  # mmdebstrap writes a tar for a .tar name
  (
    flock 8
    [ -s "$base" ] && exit 0
    mmdebstrap --variant=minbase --mode=root "$release" "$new" \
      "deb $mirror $release main" "deb $mirror $release-updates main" \
      "deb $security_mirror $release-security main" >"$log" 2>&1 && mv "$new" "$base"
  ) 8>"$root_bases/$release.lock" || {
    rm -rf "$new"
    return 1
  }
  echo "$base"
}

root_new() {
  local release=$1 log=$2 start base
  start=$(date +%s)
  target=$(mktemp -d "${TMPDIR:-/var/tmp}/orvex-$check-$release.XXXXXX")
  if ! base=$(root_base "$release" "$log") || ! tar -C "$target" --numeric-owner -xpf "$base" 2>>"$log"; then
    echo "$check $release: root FAIL ($(($(date +%s) - start)) s); see $log"
    root_remove
    return 1
  fi
  echo "$check $release: root PASS ($(($(date +%s) - start)) s)"
}

root_enter() {
  unshare --mount --propagation private "$0" --inside "$@" &
  inside_pid=$!
  local code=0
  wait "$inside_pid" || code=$?
  inside_pid=
  return $code
}

# --- Inside the private mount namespace. ---------------------------------------------------------------------

root_mount() {
  root_target=$1 release=$3 logs=$4
  mount --make-rprivate /
  trap root_unmount EXIT
  # asked to stop: the running stage is stopped (timeout passes the signal on to all it started), then the exit
  # above unmounts
  stage_pid=
  trap 'if [ -n "$stage_pid" ]; then kill -TERM "$stage_pid" 2>/dev/null; wait "$stage_pid" || true; fi; exit 130' INT TERM
  mount -t proc proc "$root_target/proc"
  mount --bind /dev "$root_target/dev"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root_target/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root_target/dev/shm"
  mount --rbind /sys "$root_target/sys"
  mount --make-rslave "$root_target/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$root_target/tmp"
  mount --bind "$2" "$root_target/var/cache/apt/archives"
  cp /etc/resolv.conf "$root_target/etc/resolv.conf"
  root_status=0
  stage_env=("${@:5}")
}

# The processes left in the root (a server a failed stage did not stop) go first, then its file systems.
root_unmount() {
  local p m
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root_target" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  for m in var/cache/apt/archives tmp sys dev/shm dev/pts dev proc; do
    if mountpoint -q "$root_target/$m"; then
      umount -R "$root_target/$m" 2>/dev/null || umount -l "$root_target/$m"
    fi
  done
  return 0
}

# The shell COMMAND in the root as its root user, with a clean environment, stopped after LIMIT seconds.
root_run() {
  timeout --kill-after=30 "$1" chroot "$root_target" /usr/bin/env -i PATH="$ROOT_PATH" HOME=/root \
    LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive "${stage_env[@]}" /bin/bash -euo pipefail -c "$2"
}

root_stage() {
  local name=$1 limit=$2 command=$3 pattern=${4:-} start verdict=PASS
  start=$(date +%s)
  if [ -n "$pattern" ]; then
    root_run "$limit" "$command" >"$logs/$name.log" 2>"$logs/$name.stderr.log" </dev/null &
  else
    root_run "$limit" "$command" >"$logs/$name.log" 2>&1 </dev/null &
  fi
  stage_pid=$!
  wait "$stage_pid" || verdict=FAIL
  stage_pid=
  if [ "$verdict" = PASS ] && [ -n "$pattern" ] && ! grep -q "$pattern" "$logs/$name.stderr.log"; then
    verdict=FAIL
  fi
  [ "$verdict" = PASS ] || root_status=1
  echo "$check $release: $name $verdict ($(($(date +%s) - start)) s)"
  [ "$verdict" = PASS ]
}

root_done() {
  exit "$root_status"
}
