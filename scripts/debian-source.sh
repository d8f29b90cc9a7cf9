#!/usr/bin/env bash
# Builds Orvex as a distribution does: `scripts/debian-source.sh [--tag] [--tarball] [bookworm|trixie]...` (no
# release: both) makes the upstream tarball from git (git archive of the tag v<version> when it holds the
# current commit's upstream files, else of the current commit; --tag first makes that annotated tag at the
# current commit, which is never pushed; --tarball stops there), then for each release, in a fresh copy of its
# minimal Debian root (mmdebstrap, variant minbase: nothing but the base system, whatever another check installed
# into its own copy; scripts/lib/debian-root.sh), as root:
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
# changelog, is the same in every build. One verdict line per stage with its duration; exit code 1 when one
# failed. The packages and logs stay in build-debian/<release>/ (ORVEX_DEBIAN_OUT=DIR puts them elsewhere); the
# .debs the roots download are kept in build-roots/apt-archives/<release>/ as the next root's apt cache, shared
# with scripts/fresh-machine.sh. ORVEX_FRESH_MIRROR and ORVEX_FRESH_SECURITY_MIRROR choose the Debian mirrors and
# ORVEX_BASE_ROOTS=DIR keeps the base roots, as for scripts/fresh-machine.sh. Needs root (or sudo).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
readonly SETUP_LIMIT=1200 BUILD_LIMIT=2400 LINTIAN_LIMIT=900 AUTOPKGTEST_LIMIT=1200  # seconds a stage may take
# shellcheck source=lib/debian-root.sh
source "$repo/scripts/lib/debian-root.sh"
root_init debian-source "$repo"

usage() {
  sed -n '2,22p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# --- Inside the private mount namespace: the root's file systems, then the stages. -------------------------
if [ "${1:-}" = "--inside" ]; then
  root_mount "$3" "$5" "$2" "$4" VERSION="$6" RELEASE="$2" JOBS="$7"
  target=$3

  # The source tree of the package as dpkg-source would unpack it: the upstream tarball, debian/ over it, and
  # for bookworm its own changelog entry; in the folder $1, with the tarball beside it.
  # shellcheck disable=SC2016  # the root's shell expands it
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

  # shellcheck disable=SC2016  # the root's shell expands it
  root_stage setup "$SETUP_LIMIT" "$unpack"'
    apt-get update -q
    apt-get install -y -q --no-install-recommends build-essential dpkg-dev xz-utils
    unpack /build/first
    apt-get build-dep -y -q --no-install-recommends /build/first/orvex-$VERSION
    apt-get install -y -q --no-install-recommends lintian autopkgtest
    dpkg-query -W dpkg debhelper cmake g++ lintian autopkgtest' || exit 1

  # Both builds with the same options (the second only does not run the tests), in folders of other names and
  # depths; SOURCE_DATE_EPOCH comes from the changelog (dpkg-buildpackage sets it).
  # shellcheck disable=SC2016  # the root's shell expands it
  root_stage build "$BUILD_LIMIT" '
    cd /build/first/orvex-$VERSION
    DEB_BUILD_OPTIONS="parallel=$JOBS" dpkg-buildpackage -us -uc
    ls -l /build/first' || exit 1
  # shellcheck disable=SC2016  # the root's shell expands it
  root_stage again "$BUILD_LIMIT" "$unpack"'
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
  # shellcheck disable=SC2016  # the root's shell expands it
  root_stage lintian "$LINTIAN_LIMIT" '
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

  # Every binary package but the debug symbols, since each has tests of its own.
  # shellcheck disable=SC2016  # the root's shell expands it
  root_stage autopkgtest "$AUTOPKGTEST_LIMIT" '
    cd /build/first
    set -- orvex_*.dsc
    for deb in *.deb; do
      case $deb in *-dbgsym_*) ;; *) set -- "$@" "$deb" ;; esac
    done
    autopkgtest --output-dir /build/autopkgtest -B "$@" -- null' || true
  cp -r "$target/build/autopkgtest" "$logs/autopkgtest" 2>/dev/null || true

  mkdir -p "$logs/packages"
  find "$target/build/first" -maxdepth 1 -type f -exec cp {} "$logs/packages/" \;
  root_done
fi

# --- On the host: the upstream tarball, then one brand-new root per release. --------------------------------
make_tag='' tarball_only=''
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
if [ -z "$tarball_only" ]; then
  root_become_root "$@"
  root_need_tools mmdebstrap:mmdebstrap xz:xz-utils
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

status=0
for release in "${releases[@]}"; do
  logs=$out_top/$release
  rm -rf "$logs"
  mkdir -p "$logs"
  start=$(date +%s)
  root_new "$release" "$logs/root.log" || { status=1; continue; }
  mkdir -p "$target/build"
  cp "$orig" "$out_top/debian.tar" "$target/build/"
  root_enter "$release" "$target" "$logs" "$(root_archives "$release")" "$version" "$jobs" || status=1
  root_remove
  echo "debian-source $release: $(($(date +%s) - start)) s in all; packages and logs in $logs"
done
exit $status
