#!/usr/bin/env bash
# The manual page as installed (gzip-compressed): man renders it without a warning, as lintian checks it, groff
# finds nothing to warn about, and it covers what a player looks it up for.
set -u
page=$1
fail() { echo "FAIL: $*"; exit 1; }

[ "$(gzip -l "$page" >/dev/null 2>&1; echo $?)" -eq 0 ] || fail "$page is not gzip-compressed"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns: $warnings"
warnings=$(zcat "$page" | groff -man -z -ww 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1 | col -b)
for want in "RUDO(6)" NAME SYNOPSIS DESCRIPTION OPTIONS KEYS MOUSE ENVIRONMENT "EXIT STATUS" FILES \
            "-h, --help" "--version" "--records" "--replay FILE|last|best" "Page Up" Esc F11 F2 Alt+Enter "<S>ound" GAMEPAD "south button" Start Back \
            shoulder ORVEX_DATA_DIR ORVEX_SCALE ORVEX_RANDOM_SEED ORVEX_EXIT_AFTER_FIRST_FRAME SDL_VIDEODRIVER \
            SDL_AUDIODRIVER SDL_WAVE_TRUNCATION \
            /usr/games/rudo /usr/share/games/orvex/ "/.local/share/orvex/" XDG_DATA_HOME .damaged; do
  case $text in *"$want"*) ;; *) fail "the rendered page does not say \"$want\"" ;; esac
done
echo "the manual page renders without a warning ($(printf '%s\n' "$text" | wc -l) lines)"
