#!/usr/bin/env bash
# One short fuzz run for the test command: a fixed number of inputs after the committed corpus, starting from an
# empty folder for what it finds, so that every run tries the same inputs. Further arguments go to the fuzzer.
set -euo pipefail
target=$1 work=$2 corpus=$3 runs=$4
shift 4
rm -rf "$work/new"
mkdir -p "$work/new"
cd "$work"
exec "$target" -runs="$runs" -seed=1 -artifact_prefix="$work/" -print_final_stats=1 "$@" "$work/new" "$corpus"
