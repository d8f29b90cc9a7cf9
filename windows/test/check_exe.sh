#!/usr/bin/env bash
# Checks what Windows reads from rudo.exe before it runs it: check_exe.sh EXE
# Its icon at 16, 24, 32, 48 and 256 px, its version information (the version of CMakeLists.txt's project, the
# company and copyright of packaging/copyright), its application manifest, and that it imports only Windows's own
# DLLs. Needs icoutils (wrestool, icotool), binutils-mingw-w64 (objdump), binutils (strings) and python3.
set -u
exe=$(realpath -e "$1") || exit 1
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
bad() {
  echo "FAIL (exe): $1"
  failed=$((failed + 1))
}
good() {
  echo "ok (exe): $1"
  passed=$((passed + 1))
}

# The icon group Explorer and the taskbar show: exactly these sizes, each 32-bit.
if wrestool -x -t 14 "$exe" >"$work/icon.ico" 2>"$work/wrestool.err" && [ -s "$work/icon.ico" ]; then
  sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32 .*/\1x\2/p' |
    sort -n | tr '\n' ' ')
  if [ "$sizes" = "16x16 24x24 32x32 48x48 256x256 " ]; then
    good "icon at 16, 24, 32, 48 and 256 px, 32-bit"
  else
    bad "the icon's 32-bit sizes are '$sizes', not 16, 24, 32, 48 and 256 px"
  fi
else
  bad "no icon group in the exe: $(cat "$work/wrestool.err")"
fi

# The version information: each string field with its value, and the fixed file version's numbers.
version=$(sed -n 's/^project(Orvex VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
patch=${patch:-0}
company=$(sed -n 's/^Upstream-Contact: \([^<]*[^ <]\).*/\1/p' "$root/packaging/copyright")
copyright=$(sed -n '/^Files: \*$/{n;s/^Copyright: //p}' "$root/packaging/copyright")
if [ -z "$major" ] || [ -z "$minor" ] || [ -z "$company" ] || [ -z "$copyright" ]; then
  echo "check_exe.sh: no version in $root/CMakeLists.txt or no company or copyright in packaging/copyright" >&2
  exit 1
fi
wrestool -x --raw -t 16 "$exe" >"$work/version.bin" 2>/dev/null
strings -el "$work/version.bin" >"$work/version.txt"
for field in "CompanyName=$company" "FileDescription=Orvex, a landing game" "FileVersion=$major.$minor.$patch" \
  "ProductName=Orvex" "ProductVersion=$major.$minor.$patch" "LegalCopyright=Copyright $copyright" \
  "OriginalFilename=rudo.exe"; do
  name=${field%%=*} want=${field#*=}
  got=$(sed -n "/^$name\$/{n;p}" "$work/version.txt")
  if [ "$got" = "$want" ]; then
    good "version field $name is '$want'"
  else
    bad "version field $name is '$got', not '$want'"
  fi
done
# VS_FIXEDFILEINFO follows its signature 0xFEEF04BD: the file version's high and low words, then the product's.
fixed=$(od -An -v -tx1 "$work/version.bin" | tr -d ' \n' | sed -n 's/.*bd04effe00000100\(.\{32\}\).*/\1/p')
le32() { echo "$((16#${1:6:2}${1:4:2}${1:2:2}${1:0:2}))"; }
want_ms=$(((major << 16) | minor)) want_ls=$((patch << 16))
if [ -n "$fixed" ] && [ "$(le32 "${fixed:0:8}")" = "$want_ms" ] && [ "$(le32 "${fixed:8:8}")" = "$want_ls" ] &&
  [ "$(le32 "${fixed:16:8}")" = "$want_ms" ] && [ "$(le32 "${fixed:24:8}")" = "$want_ls" ]; then
  good "fixed file and product version $major.$minor.$patch.0"
else
  bad "the fixed version numbers are not $major.$minor.$patch.0 (read: '${fixed:-no VS_FIXEDFILEINFO}')"
fi

# The manifest, resource 1 of type 24: read as XML, each entry in its own namespace.
if wrestool -x --raw -t 24 -n 1 "$exe" >"$work/manifest.xml" 2>/dev/null && [ -s "$work/manifest.xml" ]; then
  if /usr/bin/python3 - "$work/manifest.xml" >"$work/manifest.out" 2>&1 <<'PY'; then
import sys
import xml.etree.ElementTree as ET

v1 = "{urn:schemas-microsoft-com:asm.v1}"
v3 = "{urn:schemas-microsoft-com:asm.v3}"
compat = "{urn:schemas-microsoft-com:compatibility.v1}"
ws2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
ws2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
root = ET.parse(sys.argv[1]).getroot()
bad = []
if root.tag != v1 + "assembly":
    bad.append("the root is " + root.tag)
settings = root.find(f"{v3}application/{v3}windowsSettings")
def setting(tag):
    node = settings.find(tag) if settings is not None else None
    return node.text.strip() if node is not None and node.text else None
if setting(ws2016 + "dpiAwareness") != "PerMonitorV2":
    bad.append("dpiAwareness is not PerMonitorV2")
if setting(ws2019 + "activeCodePage") != "UTF-8":
    bad.append("activeCodePage is not UTF-8")
oses = {n.get("Id") for n in root.iterfind(f"{compat}compatibility/{compat}application/{compat}supportedOS")}
if oses != {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}:
    bad.append("supportedOS is not Windows 10 and 11 alone: " + str(sorted(oses)))
controls = [n for n in root.iterfind(f"{v1}dependency/{v1}dependentAssembly/{v1}assemblyIdentity")
            if n.get("name") == "Microsoft.Windows.Common-Controls"]
if not controls or controls[0].get("version") != "6.0.0.0" or controls[0].get("publicKeyToken") != "6595b64144ccf1df":
    bad.append("no dependency on the common controls 6.0.0.0")
level = root.find(f"{v3}trustInfo/{v3}security/{v3}requestedPrivileges/{v3}requestedExecutionLevel")
if level is None or level.get("level") != "asInvoker" or level.get("uiAccess") != "false":
    bad.append("requestedExecutionLevel is not asInvoker without uiAccess")
print("; ".join(bad))
sys.exit(1 if bad else 0)
PY
    good "manifest: per-monitor DPI v2, Windows 10 and 11, UTF-8 code page, common controls 6, asInvoker"
  else
    bad "manifest: $(cat "$work/manifest.out")"
  fi
else
  bad "no manifest (resource 1 of type 24) in the exe"
fi

# Imports: only DLLs every Windows 10 and 11 has in System32, nothing that would have to be shipped beside it.
system_dlls=" advapi32 bcrypt cfgmgr32 comctl32 comdlg32 dinput8 dwmapi gdi32 hid imm32 kernel32 msvcrt ole32 oleaut32
  setupapi shcore shell32 shlwapi user32 uxtheme version winmm ws2_32 xinput1_4 "
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: \(.*\)\.dll$/\1/Ip' |
  tr '[:upper:]' '[:lower:]' | sort -u)
others=
for dll in $imports; do
  case "$system_dlls" in
    *" $dll "* | *" $dll"$'\n'*) ;;
    *) others="$others $dll.dll" ;;
  esac
done
if [ -z "$imports" ]; then
  bad "objdump found no imports in the exe"
elif [ -n "$others" ]; then
  bad "imports DLLs that are not Windows's own:$others"
else
  good "imports only Windows's own DLLs ($(echo "$imports" | wc -l) of them)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
