#!/usr/bin/env bash
# The installed game: cmake --install into a temporary prefix, the launcher entry and the AppStream file pass their
# validators, the installed program is the built file byte for byte, and run from the prefix by an unprivileged
# user under Xvfb it keeps its options in the XDG folder of that user, writes its launcher entry there, quits
# cleanly with the options saved, verifies its own integrity and changes nothing under the prefix.
# Usage: install_check.sh BUILD_DIR GAME SIMULATOR SEED_SCRIPT
# Exits 77 (skipped) when a tool is missing.
set -uo pipefail
BUILD=$1
GAME=$2
SIM=$3
SEED=$4
for tool in xvfb-run xdotool desktop-file-validate appstreamcli python3; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

T=$(mktemp -d /tmp/cubelune-install.XXXXXX)
chmod 755 "$T"
cleanup() { rm -rf "$T"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; for f in "$T"/work/out.txt "$T"/work/err.txt; do [ -f "$f" ] && { echo "--- $f"; tail -c 1500 "$f"; }; done; exit 1; }

PREFIX="$T/prefix with space"
cmake --install "$BUILD" --prefix "$PREFIX" > "$T/install.log" 2>&1 || { cat "$T/install.log"; fail "cmake --install"; }
entry="$PREFIX/share/applications/cubelune.desktop"
for f in "$PREFIX/bin/cubelune" "$entry" "$PREFIX/share/icons/hicolor/scalable/apps/cubelune.svg" \
         "$PREFIX/share/icons/hicolor/256x256/apps/cubelune.png" "$PREFIX/share/metainfo/org.cubelune.cubelune.metainfo.xml"; do
  [ -f "$f" ] || fail "not installed: $f"
done
desktop-file-validate "$entry" || fail "desktop-file-validate on the installed entry"
appstreamcli validate --no-net "$PREFIX/share/metainfo/org.cubelune.cubelune.metainfo.xml" || fail "appstreamcli validate"
grep -qF "Exec=\"$PREFIX/bin/cubelune\"" "$entry" || fail "the entry does not start the installed program"
cmp -s "$GAME" "$PREFIX/bin/cubelune" || fail "the installed program differs from the built one"
[ -x "$PREFIX/bin/cubelune" ] || fail "the installed program is not executable"

snapshot() { (cd "$PREFIX" && find . -printf '%p %y %s %m %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
snapshot > "$T/before.txt"

HOMEDIR="$T/home"
mkdir -p "$HOMEDIR"
# The player's options already exist (no first-start dialog); the XDG variables are unset, so the defaults under
# HOME apply.
python3 "$SEED" "$SIM" "$HOMEDIR/.config/cubelune/cubelune.dat" || fail "could not seed the options"
mkdir -p "$T/work"
AS_USER=()
if [ "$(id -u)" -eq 0 ]; then
  # Root writes anywhere: the game runs as nobody, who may not write the prefix.
  chown -R 65534:65534 "$HOMEDIR" "$T/work"
  AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod -R a-w "$PREFIX"
fi
before_options=$(sha256sum < "$HOMEDIR/.config/cubelune/cubelune.dat")

cat > "$T/drive.sh" <<'DRIVE'
set -uo pipefail
cd "$1"
"$2" > "$3/out.txt" 2> "$3/err.txt" &
pid=$!
W=$(timeout 60 xdotool search --sync --pid "$pid" | head -1)
[ -n "$W" ] || { echo "no window"; kill -TERM "$pid"; exit 1; }
for _ in $(seq 1 600); do grep -q "loading bigfont" "$3/out.txt" && break; sleep 0.1; done
sleep 2
kill -TERM "$pid"
wait "$pid"
echo "exit code $?" > "$3/rc.txt"
DRIVE

env -i PATH="$PATH" HOME="$HOMEDIR" ALSOFT_DRIVERS=null ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
  "${AS_USER[@]}" xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' \
  bash "$T/drive.sh" "$T/work" "$PREFIX/bin/cubelune" "$T/work" || fail "the run under Xvfb"
[ "$(cat "$T/work/rc.txt" 2> /dev/null)" = "exit code 0" ] || fail "$(cat "$T/work/rc.txt" 2> /dev/null || echo 'no exit code')"

options="$HOMEDIR/.config/cubelune/cubelune.dat"
grep -qF "the program's folder is not writable: the options are kept in $options, the highscores in $HOMEDIR/.local/share/cubelune" "$T/work/out.txt" ||
  fail "no line saying where the files are kept"
grep -qF "options loaded from $options" "$T/work/out.txt" || fail "the options were not read from the XDG folder"
grep -qF "options saved to $options" "$T/work/out.txt" || fail "the options were not saved to the XDG folder"
[ "$(stat -c %s "$options")" -eq 7284 ] || fail "the saved options file has the wrong size"
[ -d "$HOMEDIR/.local/share/cubelune" ] || fail "no data folder"
grep -qF "$PREFIX/bin/cubelune verified. now continuing execution." "$T/work/out.txt" || fail "the installed program did not verify"
grep -qi "integrity\|crc-check" "$T/work/err.txt" && fail "an integrity warning"
user_entry="$HOMEDIR/.local/share/applications/cubelune.desktop"
[ -f "$user_entry" ] || fail "no launcher entry in the user's folder"
desktop-file-validate "$user_entry" || fail "desktop-file-validate on the user's entry"
grep -qF "Icon=$PREFIX/share/icons/hicolor/scalable/apps/cubelune.svg" "$user_entry" || fail "the user's entry lacks the installed icon"

[ "$(id -u)" -eq 0 ] || chmod -R u+w "$PREFIX"
snapshot > "$T/after.txt"
diff "$T/before.txt" "$T/after.txt" || fail "the prefix changed"
echo "PASS: installed, validated, run as $(
  [ ${#AS_USER[@]} -gt 0 ] && echo nobody || id -un
): options in $options (seeded $before_options), prefix unchanged"
