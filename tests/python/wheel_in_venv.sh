#!/usr/bin/env bash
# Builds the wheel of orvex with Debian's python3-build (no isolation, nothing downloaded), installs it into a
# venv made with --system-site-packages (numpy from Debian), and plays the installed episodes there and on the
# build's package: the same recordings. Usage: wheel_in_venv.sh SOURCE_DIR BUILD_PYTHON_DIR
set -u
source_dir=$1
build_python=$2
python=/usr/bin/python3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

export ORVEX_WHEEL_BUILD=$scratch/intermediate
find "$source_dir/env/python" | sort >"$scratch/files-before"
(cd "$source_dir/env/python" && "$python" -m build --wheel --no-isolation --outdir "$scratch/dist" .) \
  >"$scratch/build.log" 2>&1 || { tail -40 "$scratch/build.log"; fail "python3 -m build --wheel"; }
wheels=("$scratch"/dist/orvex-*.whl)
if [ ! -f "${wheels[0]}" ] || [ ${#wheels[@]} -ne 1 ]; then fail "not one wheel was made: ${wheels[*]}"; fi
echo "built $(basename "${wheels[0]}")"
find "$source_dir/env/python" | sort >"$scratch/files-after"
diff "$scratch/files-before" "$scratch/files-after" || fail "the wheel's build left files in the source tree"

"$python" -m venv --system-site-packages "$scratch/venv" || fail "python3 -m venv"
"$scratch/venv/bin/python" -m pip install --no-index --disable-pip-version-check -q "${wheels[0]}" \
  >"$scratch/pip.log" 2>&1 || { cat "$scratch/pip.log"; fail "pip install of the wheel"; }

# From a folder of its own, with no PYTHONPATH: the package the venv has, and no other.
mkdir "$scratch/elsewhere"
episode=$source_dir/tests/python/installed_episode.py
(cd "$scratch/elsewhere" && env -u PYTHONPATH "$scratch/venv/bin/python" "$episode" "$source_dir/tests/replay/games" \
  --from "$scratch/venv") >"$scratch/wheel.txt" || fail "the wheel's episodes"
(cd "$scratch/elsewhere" && PYTHONPATH=$build_python "$python" "$episode" "$source_dir/tests/replay/games" \
  --from "$build_python") >"$scratch/build.txt" || fail "the build's episodes"
diff "$scratch/build.txt" "$scratch/wheel.txt" >"$scratch/diff" ||
  { head -20 "$scratch/diff"; fail "the wheel's episodes differ from the build's"; }
episodes=$(grep -c '^expect Picture' "$scratch/wheel.txt")
echo "the wheel's package plays the build's episodes to the same ends and pictures ($episodes episodes)"
