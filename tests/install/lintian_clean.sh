#!/usr/bin/env bash
# Builds the Debian package with cpack and runs lintian on it: no error and no warning. Every tag is printed;
# the infos and pedantic hints that remain are explained in packaging/lintian.md.
set -u
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/orvex_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "no .deb was made"
# lintian refuses nothing as root but says so; its own complaint is no finding.
lintian --fail-on error,warning --info --display-info --pedantic "$deb" >"$scratch/tags" 2>"$scratch/lintian.err"
code=$?
grep -v "^running with root privileges" "$scratch/lintian.err" >&2
cat "$scratch/tags"
if [ "$code" -ne 0 ] || grep -Eq "^[EW]: " "$scratch/tags"; then
  fail "lintian reports errors or warnings on $(basename "$deb") (exit code $code)"
fi
echo "lintian: no error and no warning on $(basename "$deb")"
