# Debian's source packages of the libraries a cross build compiles itself, fetched with apt's own source client,
# for scripts/web.sh and scripts/windows.sh. Exports `fetch_sources`, `source_dir PACKAGE` (the folder of an
# unpacked package) and `ensure_libraries` (the libraries in the cache, built when it is missing or stale). The
# caller sets `cache` (the folder they go into) and `prefix` (where the libraries are installed), and defines
# `die MESSAGE`, `say MESSAGE`, `seconds_since START` and `stamp_text` (what the cache was built with: a
# different text builds it anew); `SOURCES` (the source package names) and `build_libraries` come from
# scripts/lib/cross-libraries.sh. Needs apt-get, flock and sha256sum.

# shellcheck shell=bash
: "${cache:?}" "${prefix:?}"

# apt's own source client on a private list of deb-src entries for the archive the machine already uses, with
# its own state: the machine's apt sources and package lists stay as they are, and no root is needed. The
# packages are unpacked into $cache/src; what apt said is in $cache/logs/apt-source.log.
fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  # shellcheck disable=SC2016  # apt's own fields, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' 'Origin: Debian' |
    sort -u | while read -r uri release component; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $release $component"
  done >"$apt/sources.list"
  [ -s "$apt/sources.list" ] || die "the machine's apt sources name no Debian archive to get the sources from"
  local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=-
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  [ "$(id -u)" -eq 0 ] && options+=(-o APT::Sandbox::User=root)
  apt-get "${options[@]}" update -qq
  rm -rf "$cache/src"
  mkdir -p "$cache/src" "$cache/logs"
  (cd "$cache/src" && apt-get "${options[@]}" source -q --only-source "${SOURCES[@]}") \
    >"$cache/logs/apt-source.log" 2>&1 ||
    { tail -n 20 "$cache/logs/apt-source.log" >&2; die "apt-get source failed"; }
  grep -E '^(Get|Fetched)' "$cache/logs/apt-source.log" || true
}

# The folder apt-get source unpacked a package into.
source_dir() {
  local dir
  dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  [ -n "$dir" ] || die "apt-get source gave no folder for $1"
  echo "$dir"
}

# The libraries in the cache: built from the fetched sources unless the cache was built with the same stamp.
ensure_libraries() {
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  flock 9  # one build of the cache at a time (CI and a developer may share one)
  if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$(stamp_text)" ]; then
    say "libraries from the cache $cache"
    exec 9>&-
    return 0
  fi
  local started
  started=$(date +%s)
  say "building SDL2, SDL2_ttf, SDL2_mixer, FreeType and HarfBuzz from Debian's sources into $cache"
  fetch_sources
  build_libraries
  stamp_text >"$prefix/.built"
  rm -rf "$cache/src" "$cache/apt"  # only the libraries and their copyright files are kept
  say "libraries built in $(seconds_since "$started")"
  exec 9>&-
}
