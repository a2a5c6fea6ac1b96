#!/usr/bin/env bash
# An install from source into a prefix of its own, as the README tells: the capture file type
# and the desktop entry are known there at once, the list of what was installed is exactly what
# is there, a staged install (as cpack makes the package) neither touches that list nor runs
# the databases, and removing the listed files uninstalls it without a trace. Then the window's
# X11 class is the one the desktop entry names, so that docks tie the window to its launcher.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/korvex-install.XXXXXX")
manifest=$build/install_manifest.txt
# The test installs too; whoever installed from this build before keeps their list.
if [[ -f $manifest ]]; then cp -p "$manifest" "$scratch/kept-manifest"; fi
restore() {
  if [[ -f $scratch/kept-manifest ]]; then cp -p "$scratch/kept-manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$scratch"
}
trap restore EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prefix=$scratch/prefix
env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; exit 1; }
share=$prefix/share

# The file type, as update-mime-database compiled it under the prefix.
type_file=$share/mime/application/x-korvex-capture.xml
[[ -f $type_file ]] || fail "no $type_file"
grep -q '<icon name="org.korvex.Korvex"/>' "$type_file" 2>/dev/null || fail "the file type has no icon"
grep -qx 'application/x-korvex-capture:\*\.kvx' "$share/mime/globs" 2>/dev/null ||
  fail "*.kvx is not in $share/mime/globs"
grep -qa 'x-korvex-capture' "$share/mime/mime.cache" 2>/dev/null || fail "no type in mime.cache"
# The desktop entry, as update-desktop-database listed it for the type.
grep -qx 'application/x-korvex-capture=org.korvex.Korvex.desktop;' \
  "$share/applications/mimeinfo.cache" 2>/dev/null || fail "the entry is not in mimeinfo.cache"

# The list names exactly the files installed, and only under the prefix.
sort "$manifest" >"$scratch/listed"
find "$prefix" -type f | grep -v -e '/share/mime/[^p]' -e '/share/mime/packages/$' \
  -e '/share/applications/mimeinfo.cache$' | sort >"$scratch/present"
diff -u "$scratch/listed" "$scratch/present" >&2 || fail "install_manifest.txt is not what was installed"
cp "$manifest" "$scratch/source-manifest"

# The udev rule for a Korvex Pico, in the folder udev reads under /usr and /usr/local; under
# this prefix udev reads none, and the install says where the rule must go.
[[ -f $prefix/lib/udev/rules.d/70-korvex-pico.rules ]] || fail "no udev rule in $prefix/lib/udev/rules.d"
grep -q "udev reads no rules under $prefix: .* copy lib/udev/rules.d/70-korvex-pico.rules" \
  "$scratch/install.log" || fail "the install does not say where the udev rule must go"

# The installed korvex-cli finds the modules it draws pictures and writes sigrok sessions with.
capture=$(dirname "$0")/../../fuzz/corpus/sound-1024-zero.kvx
for format in png sr; do
  "$prefix/bin/korvex-cli" export "$capture" -f "$format" -o "$scratch/exported.$format" \
    >"$scratch/export.log" 2>&1 || fail "the installed korvex-cli cannot export $format: $(cat "$scratch/export.log")"
done

# A staged install, as cpack and Debian's tools make: databases are the package's triggers',
# and the source install's list stays.
stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$scratch/stage.log" 2>&1 ||
  { cat "$scratch/stage.log" >&2; exit 1; }
[[ -f $stage/usr/share/mime/packages/korvex.xml ]] || fail "the staged install lacks the type"
[[ ! -e $stage/usr/share/mime/mime.cache ]] || fail "the staged install ran update-mime-database"
[[ ! -e $stage/usr/share/applications/mimeinfo.cache ]] || fail "the staged install ran update-desktop-database"
cmp -s "$manifest" "$scratch/source-manifest" || fail "the staged install rewrote install_manifest.txt"
[[ -f $stage/usr/lib/udev/rules.d/70-korvex-pico.rules ]] || fail "the staged install lacks the udev rule"
! grep -q "udev reads no rules" "$scratch/stage.log" || fail "the staged install speaks of the udev rule's place"

# The README's uninstall: remove the listed files and the folders of Korvex's own, then let the
# databases forget them.
xargs -d '\n' rm -f <"$manifest"
rm -rf "$prefix/lib/korvex" "$share/korvex" "$share/doc/korvex"
update-mime-database "$share/mime" >/dev/null 2>&1
update-desktop-database "$share/applications"
left=$(find "$prefix" -type f | xargs -r grep -l -i korvex 2>/dev/null || true)
[[ -z $left ]] || fail "after the uninstall these still speak of korvex: $left"
left=$(find "$prefix" -mindepth 1 -iname '*korvex*')
[[ -z $left ]] || fail "after the uninstall these folders of Korvex's are left: $left"
for shared in icons/hicolor applications mime; do
  [[ -d $share/$shared ]] || fail "the uninstall removed the shared folder share/$shared"
done

# The X11 class of the window against the desktop entry's StartupWMClass.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../resources/org.korvex.Korvex.desktop")
if command -v Xvfb >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null; then
  display=:$((RANDOM % 400 + 100))
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=$display "$build/bin/korvex" >/dev/null 2>&1 &
  korvex=$!
  classes=
  for _ in $(seq 50); do
    classes=$(for window in $(DISPLAY=$display xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      DISPLAY=$display xprop -id "$window" WM_CLASS 2>/dev/null; done | grep '^WM_CLASS(STRING)' | sort -u || true)
    [[ -n $classes ]] && break
    sleep 0.2
  done
  kill "$korvex" "$xvfb" 2>/dev/null || true
  wait "$korvex" "$xvfb" 2>/dev/null || true
  [[ $classes == *", \"$wm_class\""* ]] ||
    fail "the window's class is not '$wm_class' (StartupWMClass): ${classes:-no window}"
else
  echo "install_test: no Xvfb, xprop or xwininfo; the window's X11 class is not checked" >&2
fi

if ((failures)); then exit 1; fi
echo "install_test: passed"
