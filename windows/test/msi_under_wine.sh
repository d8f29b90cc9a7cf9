#!/usr/bin/env bash
# Installs, upgrades and removes the Windows installer under Wine with msiexec, as a player's Windows would:
#   msi_under_wine.sh MSI NEXT_MSI ZIP ORVEX_SCREEN DIR
# MSI is the game's installer, NEXT_MSI the same game as the next version (the same UpgradeCode, a version one
# higher), ZIP the zip whose folder the installer must put in place, ORVEX_SCREEN the checker of the desktop
# build (tests/screen/orvex_screen), which plays a script in the installed game's window. DIR keeps Wine's
# prefix and the logs.
#
# The cases, in turn: what the installer's tables declare (per user, no administrator, the shortcut, the upgrade
# rules); a silent install (the zip's files under %LOCALAPPDATA%\Programs\Orvex, the Start menu shortcut, the
# uninstall entry with name, version, publisher and icon); the game started from the Start menu's shortcut on a
# private Xvfb (its title screen, title.replay, and Esc); the same installer run a second time; the upgrade to
# NEXT_MSI, which replaces it; the older one refused over it; the removal, after which no file, folder or
# registry key of the game is left in the prefix.
set -u
msi=$(realpath -e "$1") || exit 1
next_msi=$(realpath -e "$2") || exit 1
zip=$(realpath -e "$3") || exit 1
checker=$(realpath -e "$4") || exit 1
dir=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$dir"
dir=$(realpath "$dir")
readonly UPGRADE_CODE='{78AD1A10-4CEE-4CBD-B0E9-D715510C5E5D}'

# winemenubuilder off: Wine would copy the Start menu's shortcuts into this machine's own menus.
export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY
passed=0
case_name=setup

fail() {
  echo "FAIL ($case_name): $1"
  echo "$passed passed, 1 failed"
  exit 1
}
ok() {
  passed=$((passed + 1))
  echo "ok ($case_name): $1"
}
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
# Limits, not waits: Wine on two busy cores needs many seconds where a quiet machine needs one.
readonly WAIT=60 EXIT_WAIT=30

for tool in wine wineserver msiinfo unzip wrestool icotool Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh --wine installs it"
done

# The value of a property of the installer $1 (its Property table).
property() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}
# The GUID {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE} as Windows Installer packs it in registry keys: the first three
# groups reversed, then each byte of the rest with its two digits swapped.
packed() {
  local hex=${1//[\{\}-]/} out='' i
  for ((i = 7; i >= 0; i--)); do out+=${hex:i:1}; done
  for ((i = 11; i >= 8; i--)); do out+=${hex:i:1}; done
  for ((i = 15; i >= 12; i--)); do out+=${hex:i:1}; done
  for ((i = 16; i < 32; i += 2)); do out+=${hex:i+1:1}${hex:i:1}; done
  echo "$out"
}
# The data of the value $2 of the registry key $1, or nothing when there is none.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name && $2 ~ /^REG_/ { sub(/^ *[^ ]+ +REG_[A-Z_]+ */, ""); print; exit }'
}
# The uninstall entry of the product $1: the key under HKCU or HKLM that Apps and features reads.
uninstall_key() {
  local hive
  for hive in HKCU HKLM; do
    if wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" >/dev/null 2>&1; then
      echo "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1"
      return 0
    fi
  done
  return 1
}
# The prefix as files and folders, and the registry's keys, once Wine has written them out (wineserver -w
# waits until the server has ended, which saves the registry).
snapshot() {
  wineserver -w
  (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$1.files"
  grep -h '^\[' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" | sed 's/\] [0-9]*$/]/' | LC_ALL=C sort >"$1.keys"
}
# msiexec ARGS...: its exit code, its log in $dir/msiexec.log.
# The checks after it read what the install wrote: msiexec may return while Windows Installer's own processes
# still write the registry (an entry read once as other than its version, right at the next read, after the
# same installer run a second time), so every process of the prefix is waited for first.
msiexec() {
  local code=0
  wine msiexec "$@" /qn /l*v 'Z:'"${dir//\//\\}"'\msiexec.log' >"$dir/msiexec.out" 2>&1 || code=$?
  wineserver -w
  return "$code"
}

# The same version and company as the exe's: the version of CMakeLists.txt's project, 1.4 read as 1.4.0, and
# the company of packaging/copyright.
version=$(sed -n 's/^project(Orvex VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
version=$major.$minor.${patch:-0}
company=$(sed -n 's/^Upstream-Contact: \([^<]*[^ <]\).*/\1/p' "$root/packaging/copyright")
if [ -z "$major" ] || [ -z "$minor" ] || [ -z "$company" ]; then
  fail "no version in CMakeLists.txt or company in packaging/copyright"
fi

case_name=tables
code=$(property "$msi" ProductCode)
next_code=$(property "$next_msi" ProductCode)
next_version=$(property "$next_msi" ProductVersion)
for want in "ProductName=Orvex" "ProductVersion=$version" "Manufacturer=$company" "UpgradeCode=$UPGRADE_CODE" \
  "ARPPRODUCTICON=rudo.ico"; do
  got=$(property "$msi" "${want%%=*}")
  [ "$got" = "${want#*=}" ] || fail "${want%%=*} is '$got', not '${want#*=}'"
done
ok "ProductName Orvex, ProductVersion $version, Manufacturer $company, the UpgradeCode, the icon of the entry"
[ "$(property "$next_msi" UpgradeCode)" = "$UPGRADE_CODE" ] || fail "the next version has another UpgradeCode"
if [ -z "$code" ] || [ -z "$next_code" ] || [ "$code" = "$next_code" ]; then
  fail "the two versions' ProductCodes are '$code' and '$next_code', not two different ones"
fi
if [ "$next_version" = "$version" ] ||
  [ "$(printf '%s\n' "$version" "$next_version" | sort -V | tail -n 1)" != "$next_version" ]; then
  fail "the next version is $next_version, not after $version"
fi
ok "the next version $next_version keeps the UpgradeCode with a ProductCode of its own"
# Per user: no ALLUSERS, and the summary's word count says no administrator is needed (bit 8, 0x8).
[ -z "$(property "$msi" ALLUSERS)" ] || fail "ALLUSERS is set: '$(property "$msi" ALLUSERS)'"
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\) .*/\1/p')
if [ -z "$words" ] || [ $((words & 8)) -ne 8 ]; then
  fail "the summary's word count is '$words', without 8 (no elevation)"
fi
ok "per user: no ALLUSERS, word count $words (no administrator asked for)"
shortcut=$(msiinfo export "$msi" Shortcut | tr -d '\r' | awk -F '\t' 'NR > 3 { print $2 "|" $3 "|" $5 "|" $9 "|" $12 }')
[ "$shortcut" = "ProgramMenuFolder|Orvex|[INSTALLDIR]rudo.exe|rudo.ico|INSTALLDIR" ] ||
  fail "the shortcut is '$shortcut', not Orvex in the Start menu to rudo.exe with its icon, started in its folder"
ok "one shortcut, Orvex in the Start menu, to rudo.exe with the game's icon, working folder the game's"

case_name=install
rm -rf "$dir/prefix" "$dir/unpacked"
unzip -q "$zip" -d "$dir/unpacked" || fail "the zip does not unpack"
wine wineboot -i >"$dir/wineboot.log" 2>&1 || { cat "$dir/wineboot.log"; fail "wineboot could not make the prefix"; }
# No sound device, before the prefix is noted: the game started from the shortcut would have Wine note this
# machine's audio devices in the registry, which the removal's check would take for the game's.
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d '' /f >"$dir/reg.log" 2>&1 || fail "wine reg add failed"
snapshot "$dir/before"
local_appdata=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -path '*/AppData/Local' ! -path '*/Public/*' | head -n 1)
[ -d "$local_appdata" ] || fail "the prefix has no AppData/Local"
installed=$local_appdata/Programs/Orvex
start_menu=$(dirname "$local_appdata")/Roaming/Microsoft/Windows/Start\ Menu/Programs

# The installed folder holds exactly the zip's files, the same bytes.
same_as_zip() {
  [ -d "$installed" ] || fail "no folder $installed"
  (cd "$installed" && find . -type f | LC_ALL=C sort) >"$dir/installed.list"
  (cd "$dir/unpacked/Rudo" && find . -type f | LC_ALL=C sort) >"$dir/zip.list"
  diff "$dir/zip.list" "$dir/installed.list" >"$dir/list.diff" ||
    fail "the installed files are not the zip's: $(tr '\n' ' ' <"$dir/list.diff")"
  while read -r file; do
    cmp -s "$dir/unpacked/Rudo/$file" "$installed/$file" || fail "$file installed is not the zip's"
  done <"$dir/zip.list"
}
# The uninstall entry of product $1 at version $2, with the name, publisher and icon.
entry_is() {
  local key icon packed_code
  key=$(uninstall_key "$1") || fail "no uninstall entry for $1"
  for want in "DisplayName=Orvex" "DisplayVersion=$2" "Publisher=$company"; do
    [ "$(reg_value "$key" "${want%%=*}")" = "${want#*=}" ] ||
      fail "the entry's ${want%%=*} is '$(reg_value "$key" "${want%%=*}")', not '${want#*=}'"
  done
  packed_code=$(packed "$1")
  icon=$(reg_value "HKCU\\Software\\Microsoft\\Installer\\Products\\$packed_code" ProductIcon)
  [ -n "$icon" ] || fail "the product has no ProductIcon"
  icon=$(wine winepath -u "$icon" 2>/dev/null | tr -d '\r')
  [ -f "$icon" ] || fail "the product's icon $icon is not there"
  same_pictures "$icon" || fail "the product's icon $icon does not hold the pictures of rudo.exe's icon"
}
# Whether the icon file $1 holds the same pictures as rudo.exe's own icon (each size taken out as PNG).
same_pictures() {
  rm -rf "$dir/icons"
  mkdir -p "$dir/icons/exe" "$dir/icons/other"
  wrestool -x -t 14 "$dir/unpacked/Rudo/rudo.exe" >"$dir/icons/exe/icon.ico" 2>/dev/null || return 1
  cp "$1" "$dir/icons/other/icon.ico"
  icotool -x -o "$dir/icons/exe" "$dir/icons/exe/icon.ico" && icotool -x -o "$dir/icons/other" "$dir/icons/other/icon.ico" &&
    [ -n "$(find "$dir/icons/exe" -name '*.png')" ] && diff -r "$dir/icons/exe" "$dir/icons/other" -x icon.ico >/dev/null
}

msiexec /i "$(wine winepath -w "$msi" 2>/dev/null | tr -d '\r')" || fail "msiexec /i /qn ended with exit code $?"
ok "msiexec /i /qn installed it without asking, exit code 0"
same_as_zip
ok "%LOCALAPPDATA%\\Programs\\Orvex holds exactly the zip's $(wc -l <"$dir/zip.list") files, the same bytes"
[ -f "$start_menu/Orvex.lnk" ] || fail "no Orvex.lnk in the Start menu's programs"
ok "the Start menu has the shortcut Orvex"
entry_is "$code" "$version"
ok "the uninstall entry says Orvex $version by $company, with the game's icon"

# The game started as a player starts it from the Start menu: Wine's start opens the shortcut, which starts
# rudo.exe in the folder it names, where the game finds its pictures; its title screen must be the off-screen
# game's (title.replay, whose seed goes to the game through Wine's environment).
case_name=shortcut
scripts=$root/tests/screen/scripts
# shellcheck source=SCRIPTDIR/../../tests/support/xvfb.sh
source "$root/tests/support/xvfb.sh"
display=
start_xvfb "$dir" 1024x768x24 || fail "no Xvfb could be started"
seed=$(cd "$scripts" && "$checker" seed title.replay) || fail "title.replay has no seed"
# Wine's start returns once the program is started (its /wait does not wait for a shortcut's program). The
# prefix's programs started by msiexec, without a display, have ended first: one left would open the game's
# window on no display.
wineserver -w
(cd / && DISPLAY=$display ORVEX_RANDOM_SEED=$seed wine start /unix "$start_menu/Orvex.lnk") >"$dir/shortcut.out" 2>&1 ||
  fail "wine start of the shortcut ended with exit code $?"
win=
orvex_window_exists() {
  win=$(DISPLAY=$display xdotool search --name '^Orvex$' 2>/dev/null | head -n 1)
  [ -n "$win" ]
}
end=$(($(date +%s) + WAIT))
until orvex_window_exists; do
  [ "$(date +%s)" -lt "$end" ] || fail "no window named Orvex appeared after the shortcut was started"
  sleep 0.1
done
(cd "$scripts" && DISPLAY=$display "$checker" play title.replay --window "$win" --timeout "$WAIT") \
  >"$dir/checker.out" 2>&1 || fail "the game from the shortcut does not show the title screen: $(tr '\n' ' ' <"$dir/checker.out")"
ok "the Start menu's shortcut started the game in its folder: $(tail -n 1 "$dir/checker.out")"
DISPLAY=$display xdotool key --window "$win" Escape 2>/dev/null || true  # the window may be gone before the release
# The game's end: its window gone and every program of the prefix ended (wineserver -w returns then).
timeout "$EXIT_WAIT" wineserver -w || fail "the game or Wine was still running $EXIT_WAIT s after Esc"
orvex_window_exists && fail "the game's window is still there after Esc"
ok "Esc ended it: its window gone, no program of the prefix left running"
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=

case_name=again
msiexec /i "$(wine winepath -w "$msi" 2>/dev/null | tr -d '\r')" || fail "the second msiexec /i /qn ended with exit code $?"
same_as_zip
entry_is "$code" "$version"
ok "the same installer run a second time: exit code 0, the same files, one entry"

case_name=upgrade
msiexec /i "$(wine winepath -w "$next_msi" 2>/dev/null | tr -d '\r')" || fail "msiexec /i of the next version ended with exit code $?"
uninstall_key "$code" >/dev/null && fail "the entry of $version is still there after the upgrade"
entry_is "$next_code" "$next_version"
same_as_zip
[ -f "$start_menu/Orvex.lnk" ] || fail "no Orvex.lnk in the Start menu after the upgrade"
ok "the next version replaced it: one entry, Orvex $next_version, the files and the shortcut in place"

case_name=downgrade
refused=0
msiexec /i "$(wine winepath -w "$msi" 2>/dev/null | tr -d '\r')" || refused=$?
# Windows Installer's ERROR_INSTALL_FAILURE, 1603, of which a Unix exit code keeps the low byte.
[ "$refused" -eq $((1603 % 256)) ] || fail "msiexec ended with exit code $refused over $next_version, not 1603"
tr -d '\r' <"$dir/msiexec.log" | grep -qxF "Property(S): WIX_DOWNGRADE_DETECTED = $next_code" ||
  fail "msiexec's log does not say that it found the newer $next_version installed"
uninstall_key "$code" >/dev/null && fail "the refused $version left an entry"
entry_is "$next_code" "$next_version"
same_as_zip
ok "the older version refused over the newer (1603, the newer one found), nothing changed"

case_name=remove
msiexec /x "$next_code" || fail "msiexec /x /qn ended with exit code $?"
uninstall_key "$next_code" >/dev/null && fail "the uninstall entry is still there"
snapshot "$dir/after"
# Windows Installer's own folders, which every Windows has, may stay behind, empty: what is in them is listed.
grep -v -x -e './windows/Installer' -e './users/[^/]*/AppData/Roaming/Microsoft/Installer' "$dir/after.files" \
  >"$dir/after.game-files"
diff "$dir/before.files" "$dir/after.game-files" >"$dir/files.diff" ||
  fail "files or folders left or changed in the prefix: $(head -n 20 "$dir/files.diff" | tr '\n' ' ')"
ok "every file and folder the installer put in the prefix is gone, and nothing else of the prefix changed"
# Keys added since the prefix was new, but for Windows Installer's own lists, which every Windows has (their keys
# below them, the game's, would be listed).
LC_ALL=C comm -13 "$dir/before.keys" "$dir/after.keys" |
  grep -v -x -e '\[Software\\\\Microsoft\\\\Installer\\\\\(Features\|Products\|UpgradeCodes\)\]' \
    -e '\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\UpgradeCodes\]' \
    -e '\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\UserData\\\\[^\\]*\\\\\(Components\|Products\)\]' \
    >"$dir/keys-left.txt"
[ ! -s "$dir/keys-left.txt" ] || fail "registry keys left: $(head -n 20 "$dir/keys-left.txt" | tr '\n' ' ')"
for word in Orvex Moonworks "$code" "$next_code" "$UPGRADE_CODE" "$(packed "$code")" "$(packed "$next_code")" \
  "$(packed "$UPGRADE_CODE")"; do
  grep -n -i -F -- "${word//[\{\}]/}" "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" >"$dir/left.txt" &&
    fail "the registry still names $word: $(head -n 3 "$dir/left.txt" | tr '\n' ' ')"
done
ok "no registry key of the game is left, and no value names it, its ProductCodes or its UpgradeCode"

echo "$passed passed, 0 failed"
