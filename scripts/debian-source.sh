#!/usr/bin/env bash
# Builds Orvex as a distribution does: `scripts/debian-source.sh [--tag] [--tarball] [bookworm|trixie]...` (no
# release: both) makes the upstream tarball from git (git archive of the tag v<version> when it holds the
# current commit's upstream files, else of the current commit; --tag first makes that annotated tag at the
# current commit, which is never pushed; --tarball stops there), then for each release, in a brand-new minimal
# Debian root (mmdebstrap, variant minbase), as root:
#
#   setup      the build dependencies of debian/control (apt-get build-dep), lintian and autopkgtest
#   build      dpkg-buildpackage of the source and binary packages, with the tests dh_auto_test runs
#   again      the same build in another folder, the tests not run: every package byte for byte the same
#   lintian    lintian --pedantic --info on the .changes (the .dsc, the .deb, the debug symbols): no error and
#              no warning (what remains: packaging/lintian.md)
#   autopkgtest  debian/tests against the built package (autopkgtest ... -- null, inside the root)
#
# debian/changelog is trixie's; for bookworm an entry 1.4-1~deb12u1 (below trixie's 1.4-1) is added at build
# time, dated one second after the entry below it, so that SOURCE_DATE_EPOCH, which dpkg takes from the
# changelog, is the same in every build. One verdict line per stage with its duration; exit code 1 when one failed. The packages and logs
# stay in build-debian/<release>/ (ORVEX_DEBIAN_OUT=DIR puts them elsewhere); the .debs the roots download are
# kept in build-debian/apt-archives/<release>/ as the next root's apt cache. ORVEX_FRESH_MIRROR and
# ORVEX_FRESH_SECURITY_MIRROR choose the Debian mirrors, as for scripts/fresh-machine.sh. Needs root (or sudo).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=${ORVEX_FRESH_MIRROR:-http://deb.debian.org/debian}
security_mirror=${ORVEX_FRESH_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
readonly SETUP_LIMIT=1200 BUILD_LIMIT=2400 LINTIAN_LIMIT=900 AUTOPKGTEST_LIMIT=1200  # seconds a stage may take
readonly PATH_IN_ROOT=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

usage() { sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

# --- Inside the private mount namespace: the root's file systems, then the stages. -------------------------
if [ "${1:-}" = "--inside" ]; then
  release=$2 target=$3 logs=$4 archives=$5 version=$6 jobs=$7
  mount --make-rprivate /
  unmount_all() {
    # the processes left in the root (an X server a failed test did not stop) go first, then its file systems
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
  stage() {  # name, time limit, shell command run in the root as its root user with a clean environment:
             # prints the verdict line and keeps the output in the logs
    local name=$1 limit=$2 command=$3 start verdict=PASS
    start=$(date +%s)
    timeout --kill-after=30 "$limit" chroot "$target" /usr/bin/env -i PATH="$PATH_IN_ROOT" HOME=/root \
      LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive VERSION="$version" RELEASE="$release" JOBS="$jobs" \
      /bin/bash -euo pipefail -c "$command" >"$logs/$name.log" 2>&1 </dev/null &
    stage_pid=$!
    wait "$stage_pid" || verdict=FAIL
    stage_pid=
    [ "$verdict" = PASS ] || status=1
    echo "debian-source $release: $name $verdict ($(($(date +%s) - start)) s)"
    [ "$verdict" = PASS ]
  }

  # The source tree of the package as dpkg-source would unpack it: the upstream tarball, debian/ over it, and
  # for bookworm its own changelog entry; in the folder $1, with the tarball beside it.
  unpack='unpack() {
      local top=$1 date
      mkdir -p "$top"
      cp /build/orvex_$VERSION.orig.tar.xz "$top/"
      tar -C "$top" -xf "$top/orvex_$VERSION.orig.tar.xz"
      tar -C "$top/orvex-$VERSION" -xf /build/debian.tar
      if [ "$RELEASE" = bookworm ]; then
        cd "$top/orvex-$VERSION"
        # one second after the entry below it: a later date, as lintian wants, and the same in every build
        date=$(date -u -R -d "@$(($(dpkg-parsechangelog -S Timestamp) + 1))")
        { printf "orvex (%s~deb12u1) bookworm; urgency=medium\n\n" "$(dpkg-parsechangelog -S Version)"
          printf "  * Built for Debian 12 (bookworm), against its libraries.\n\n"
          printf " -- %s  %s\n\n" "$(dpkg-parsechangelog -S Maintainer)" "$date"
          cat debian/changelog; } >debian/changelog.new
        mv debian/changelog.new debian/changelog
        # the policy version that Debian 12'"'"'s tools know
        sed -i "s/^Standards-Version: .*/Standards-Version: 4.6.2/" debian/control
        cd - >/dev/null
      fi
    }'

  stage setup "$SETUP_LIMIT" "$unpack"'
    apt-get update -q
    apt-get install -y -q --no-install-recommends build-essential dpkg-dev xz-utils
    unpack /build/first
    apt-get build-dep -y -q --no-install-recommends /build/first/orvex-$VERSION
    apt-get install -y -q --no-install-recommends lintian autopkgtest
    dpkg-query -W dpkg debhelper cmake g++ lintian autopkgtest' || exit 1

  # Both builds with the same options (the second only does not run the tests), in folders of other names and
  # depths; SOURCE_DATE_EPOCH comes from the changelog (dpkg-buildpackage sets it).
  stage build "$BUILD_LIMIT" '
    cd /build/first/orvex-$VERSION
    DEB_BUILD_OPTIONS="parallel=$JOBS" dpkg-buildpackage -us -uc
    ls -l /build/first' || exit 1
  stage again "$BUILD_LIMIT" "$unpack"'
    unpack /build/a/second/build-in-another-folder
    cd /build/a/second/build-in-another-folder/orvex-$VERSION
    DEB_BUILD_OPTIONS="nocheck parallel=$JOBS" dpkg-buildpackage -us -uc
    cd /build/first
    compared=0 differing=0
    for f in *.dsc *.debian.tar.* *.deb; do
      [ -e "$f" ] || continue
      compared=$((compared + 1))
      if cmp -s "$f" "/build/a/second/build-in-another-folder/$f"; then
        echo "same: $f $(sha256sum <"$f" | cut -c1-16)"
      else
        other=/build/a/second/build-in-another-folder/$f
        echo "DIFFERENT: $f ($(stat -c %s "$f") and $(stat -c %s "$other" 2>/dev/null || echo no) bytes, $( { cmp -l "$f" "$other" 2>/dev/null || true; } | wc -l) of them differ)"
        differing=$((differing + 1))
      fi
    done
    echo "$compared files compared, $differing differ"
    [ "$compared" -ge 3 ] && [ "$differing" -eq 0 ]' || true

  # lintian refuses nothing as root but says so; its own complaint is no finding.
  stage lintian "$LINTIAN_LIMIT" '
    cd /build/first
    lintian --version
    code=0
    lintian --fail-on error,warning --pedantic --info --display-info --show-overrides orvex_*.changes >lintian.tags 2>lintian.err ||
      code=$?
    grep -v "^running with root privileges" lintian.err >&2 || true
    cat lintian.tags
    echo "the tags, without their explanations:"
    grep -E "^[A-Z]: " lintian.tags || echo "(none)"
    [ "$code" -eq 0 ] && ! grep -Eq "^[EW]: " lintian.tags' || true
  cp "$target/build/first/lintian.tags" "$logs/lintian.tags" 2>/dev/null || true

  stage autopkgtest "$AUTOPKGTEST_LIMIT" '
    cd /build/first
    autopkgtest --output-dir /build/autopkgtest -B orvex_*.dsc orvex_*.deb -- null' || true
  cp -r "$target/build/autopkgtest" "$logs/autopkgtest" 2>/dev/null || true

  mkdir -p "$logs/packages"
  find "$target/build/first" -maxdepth 1 -type f -exec cp {} "$logs/packages/" \;
  exit $status
fi

# --- On the host: the upstream tarball, then one brand-new root per release. --------------------------------
make_tag= tarball_only=
releases=()
for argument in "$@"; do
  case $argument in
    --tag) make_tag=yes ;;
    --tarball) tarball_only=yes ;;
    bookworm | trixie) releases+=("$argument") ;;
    *) usage ;;
  esac
done
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)
if [ -z "$tarball_only" ] && [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "debian-source.sh needs root (it makes a root file system and mounts)" >&2; exit 1; }
  exec sudo -E "$0" "$@"
fi
if [ -z "$tarball_only" ] && { ! command -v mmdebstrap >/dev/null || ! command -v xz >/dev/null; }; then
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends \
    mmdebstrap xz-utils
fi
git -C "$repo" diff --quiet HEAD 2>/dev/null ||
  echo "debian-source: the working tree has changes that are not committed; only the commit $(git -C "$repo" rev-parse --short HEAD) is built"

version=$(git -C "$repo" show HEAD:CMakeLists.txt | sed -n 's/^project(Orvex VERSION \([0-9.]*\) .*/\1/p')
[ -n "$version" ] || { echo "debian-source: no version in CMakeLists.txt's project()" >&2; exit 1; }
changelog_version=$(git -C "$repo" show HEAD:debian/changelog | sed -n '1s/^orvex (\([^)]*\)).*/\1/p')
[ "${changelog_version%-*}" = "$version" ] || {
  echo "debian-source: debian/changelog's version $changelog_version is not of the project's version $version" >&2
  exit 1
}
tag=v$version
if [ -n "$make_tag" ] && ! git -C "$repo" rev-parse -q --verify "refs/tags/$tag" >/dev/null; then
  git -C "$repo" tag -a "$tag" -m "Orvex $version" HEAD
  echo "debian-source: made the annotated tag $tag at $(git -C "$repo" rev-parse --short HEAD) (not pushed)"
fi
# The upstream files: the tag's when it has the current commit's, else the current commit's
source_ref=HEAD
if git -C "$repo" rev-parse -q --verify "refs/tags/$tag" >/dev/null; then
  if git -C "$repo" diff --quiet "$tag" HEAD -- . ':(exclude)debian'; then
    source_ref=$tag
  else
    echo "debian-source: the tag $tag holds other upstream files than the current commit; the tarball is made from the current commit"
  fi
else
  echo "debian-source: no tag $tag yet (scripts/debian-source.sh --tag makes it); the tarball is made from the current commit"
fi

out_top=${ORVEX_DEBIAN_OUT:-$repo/build-debian}
mkdir -p "$out_top"
orig=$out_top/orvex_$version.orig.tar.xz
git -C "$repo" archive --format=tar --prefix="orvex-$version/" "$source_ref" -- . ':(exclude)debian' |
  xz -6 -T1 -c >"$orig.new"
mv "$orig.new" "$orig"
git -C "$repo" archive --format=tar HEAD debian >"$out_top/debian.tar"
echo "debian-source: $(basename "$orig") from $source_ref ($(git -C "$repo" rev-parse --short "$source_ref^{commit}")), $(stat -c %s "$orig") bytes, sha256 $(sha256sum <"$orig" | cut -c1-16)"
[ -z "$tarball_only" ] || exit 0
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6

target=
cleanup() {
  [ -n "$target" ] || return 0
  if findmnt -rn -o TARGET | grep -q "^$target/"; then
    echo "debian-source: $target still has file systems mounted; it is left in place" >&2
  else
    rm -rf --one-file-system "$target"
  fi
  target=
}
trap cleanup EXIT
inside_pid=
trap 'if [ -n "$inside_pid" ]; then kill -TERM "$inside_pid" 2>/dev/null; wait "$inside_pid" || true; fi
  echo "debian-source: stopped" >&2; exit 130' INT TERM

status=0
for release in "${releases[@]}"; do
  logs=$out_top/$release
  archives=$out_top/apt-archives/$release
  rm -rf "$logs"
  mkdir -p "$logs" "$archives/partial"
  target=$(mktemp -d "${TMPDIR:-/var/tmp}/orvex-debian-$release.XXXXXX")
  start=$(date +%s)
  if ! mmdebstrap --variant=minbase --mode=root "$release" "$target" \
      "deb $mirror $release main" "deb $mirror $release-updates main" \
      "deb $security_mirror $release-security main" >"$logs/root.log" 2>&1; then
    echo "debian-source $release: root FAIL ($(($(date +%s) - start)) s); see $logs/root.log"
    status=1
    cleanup
    continue
  fi
  echo "debian-source $release: root PASS ($(($(date +%s) - start)) s)"
  mkdir -p "$target/build"
  cp "$orig" "$out_top/debian.tar" "$target/build/"
  unshare --mount --propagation private "$0" --inside "$release" "$target" "$logs" "$archives" "$version" "$jobs" &
  inside_pid=$!
  wait "$inside_pid" || status=1
  inside_pid=
  cleanup
  echo "debian-source $release: $(($(date +%s) - start)) s in all; packages and logs in $logs"
done
exit $status
