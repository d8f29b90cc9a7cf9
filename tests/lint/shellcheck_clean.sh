#!/usr/bin/env bash
# Every shell script of the tree passes shellcheck without a finding: each *.sh, each file whose first line is a
# sh or bash shebang, the launcher's template packaging/rudo.in and .ci/run. The scripts are those of git's list
# (tracked, and new ones not ignored) when SOURCE is a git checkout, else every file below SOURCE but build
# folders (a source package has no .git).
#
#   tests/lint/shellcheck_clean.sh SOURCE
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: shellcheck_clean.sh SOURCE" >&2; exit 2; }
source=$(cd "$1" && pwd -P)
fail() { echo "FAIL: $*"; exit 1; }

command -v shellcheck >/dev/null ||
  fail "shellcheck is not installed; run scripts/install-deps.sh --test, which installs it"

# The tree's files, relative to SOURCE, one per line.
tree_files() {
  if [ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ]; then
    git -C "$source" ls-files -z --cached --others --exclude-standard | tr '\0' '\n'
  else
    # A folder with a CMakeCache.txt is a build, and debian/'s own folders are the package build's.
    (cd "$source" && find . \( -name .git -o -exec test -e '{}/CMakeCache.txt' \; \
      -o -path ./debian/build -o -path ./debian/tmp -o -path ./debian/.debhelper -o -path ./debian/orvex \
      -o -path ./debian/python3-orvex \) -prune \
      -o -type f -print | sed 's|^\./||')
  fi
}

is_script() {
  local first=
  case $1 in *.sh | packaging/rudo.in | .ci/run) return 0 ;; esac
  IFS= read -r -n 200 first <"$source/$1" || true
  # "#!/bin/sh", "#!/bin/bash -e", "#!/usr/bin/env bash"
  [[ $first =~ ^#!.*[/[:space:]](ba)?sh([[:space:]]|$) ]]
}

scripts=()
while IFS= read -r file; do
  # A file git still lists but that was deleted is no script.
  [ -f "$source/$file" ] || continue
  if is_script "$file"; then scripts+=("$file"); fi
done < <(tree_files | LC_ALL=C sort)
# The test command is a script of every tree: without it, the scripts were not found.
[[ " ${scripts[*]} " == *" scripts/test.sh "* ]] || fail "the scripts were not found below $source"

# The options of the tree's .shellcheckrc, given here: no rc file, the tree's included, can turn a check off.
cd "$source"
code=0
report=$(shellcheck --norc --external-sources --source-path=SCRIPTDIR --color=never "${scripts[@]}" 2>&1) || code=$?
if [ "$code" -ne 0 ]; then
  echo "$report"
  with_findings=$(sed -n 's/^In \(.*\) line [0-9]*:$/\1/p' <<<"$report" | sort -u | paste -sd ' ')
  fail "shellcheck (exit code $code) has findings in: ${with_findings:-(see above)}"
fi
echo "shellcheck: no finding in ${#scripts[@]} scripts"
