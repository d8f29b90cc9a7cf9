#!/usr/bin/env bash
# The files that describe the package agree with each other and with the project: the AppStream description
# validates without a warning and has a release entry for the project's version, dated as the changelog's
# entry for it; the changelog parses; the menu entry validates and names the window class; the copyright file
# is machine-readable, carries the licence of LICENSE and covers the AppStream description's own licence, and
# debian/copyright is the same with a stanza for debian/*; the AppStream description lists every way to play;
# debian/changelog is of the project's version; every screenshot it names is in docs/screenshots/.
set -u
source=$1
version=$2
packaging=$source/packaging
metainfo=$packaging/studio.moonworks.Orvex.metainfo.xml
desktop=$packaging/studio.moonworks.Orvex.desktop
fail() { echo "FAIL: $*"; exit 1; }

report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
echo "$report"
if grep -Eq "^[EW]: " <<<"$report"; then fail "appstreamcli reports errors or warnings"; fi

newest=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -1)
[ "$newest" = "<release version=\"$version\" date=\"${newest##*date=\"}" ] ||
  fail "the newest release in the AppStream description is not $version: $newest"
release_date=${newest##*date=\"}
release_date=${release_date%\"}
{ grep -q '<release version="'"$version"'" date="[^"]*">' "$metainfo" &&
  grep -A3 '<release version="'"$version"'"' "$metainfo" | grep -q "<description>"; } ||
  fail "the release $version has no description"

changelog_version=$(dpkg-parsechangelog -l "$packaging/changelog" -S Version) || fail "dpkg-parsechangelog"
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, not $version"
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$packaging/changelog" -S Date)" +%F)
[ "$changelog_date" = "$release_date" ] ||
  fail "the changelog dates $version $changelog_date, the AppStream description $release_date"
[ "$(dpkg-parsechangelog -l "$packaging/changelog" -S Source)" = orvex ] || fail "the changelog is not orvex's"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx "StartupWMClass=$(basename "$desktop" .desktop)" "$desktop" ||
  fail "StartupWMClass is not the menu entry's name"

copyright=$packaging/copyright
head -1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
  fail "the copyright file is not machine-readable"
grep -qx "License: Expat" "$copyright" || fail "the copyright file does not name the Expat (MIT) licence"
# The licence text of both, without the title, the copyright line and the layout.
words() { tr -s ' \n.' '\n' | grep -v '^$'; }
from_license=$(sed '1,/^Copyright/d' "$source/LICENSE" | words)
from_copyright=$(awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$copyright" | words)
{ [ -n "$from_license" ] && [ "$from_license" = "$from_copyright" ]; } ||
  fail "the licence text in packaging/copyright is not that of LICENSE"

# The AppStream description's own licence: a Files stanza that names it, and the licence's paragraph
metadata_license=$(sed -n 's|.*<metadata_license>\(.*\)</metadata_license>.*|\1|p' "$metainfo")
[ -n "$metadata_license" ] || fail "the AppStream description has no metadata_license"
covering=$(awk -v RS= -v file="packaging/$(basename "$metainfo")" '
  /^Files:/ { split($0, lines, "\n"); for (i in lines) if (lines[i] ~ /^Files:/ && index(lines[i], file)) {
    for (j in lines) if (lines[j] ~ /^License:/) { sub(/^License: */, "", lines[j]); print lines[j] } } }' "$copyright")
[ "$covering" = "$metadata_license" ] ||
  fail "packaging/copyright gives the AppStream description the licence \"$covering\", it declares $metadata_license"
grep -qx "License: $metadata_license" "$copyright" || fail "packaging/copyright has no paragraph for $metadata_license"
# debian/copyright: the same, with the packaging's own files
if [ -f "$source/debian/copyright" ]; then
  without_debian=$(awk -v RS= -v ORS='\n\n' '!/^Files: debian\/\*\n/' "$source/debian/copyright")
  [ "$without_debian" = "$(awk -v RS= -v ORS='\n\n' 1 "$copyright")" ] ||
    fail "debian/copyright is not packaging/copyright with a stanza for debian/*"
  grep -qx "Files: debian/\*" "$source/debian/copyright" || fail "debian/copyright has no stanza for debian/*"
  debian_version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version) || fail "dpkg-parsechangelog debian/changelog"
  [ "${debian_version%-*}" = "$version" ] || fail "debian/changelog's newest entry $debian_version is not of $version"
fi

# Every way to play is listed: the keyboard is required (Esc and the speed keys have no other way), the mouse
# and the gamepad are supported
for control in "supports>pointing" "supports>gamepad" "requires>keyboard"; do
  relation=${control%>*} kind=${control#*>}
  sed -n "/<$relation>/,/<\/$relation>/p" "$metainfo" | grep -q "<control>$kind</control>" ||
    fail "the AppStream description's <$relation> has no <control>$kind</control>"
done
for word in F11 Alt+Enter Gamepad Mouse Esc ORVEX_SCALE ORVEX_RANDOM_SEED ORVEX_DATA_DIR; do
  sed -n '/<description>/,/<\/description>/{p;/<\/description>/q;}' "$metainfo" | grep -q -- "$word" ||
    fail "the AppStream description does not tell $word"
done

screenshots=$(grep -o 'https://moonworks.studio/orvex/screenshots/[^<]*' "$metainfo" || true)
[ -n "$screenshots" ] || fail "the metainfo names no screenshot"
for url in $screenshots; do
  [ -f "$source/docs/screenshots/${url##*/}" ] || fail "the screenshot ${url##*/} is not in docs/screenshots/"
done
echo "package metadata agree: version $version of $release_date"
