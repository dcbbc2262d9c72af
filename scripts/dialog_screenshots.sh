#!/usr/bin/env bash
# Screenshots of every window of the options dialog (the six tabs, the keyboard, the first-start presets window)
# under a virtual display, for looking at the layout. Usage: scripts/dialog_screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
out=$(mkdir -p "${2:?output folder}" && cd "$2" && pwd)
preview="$build/tests/settings/options_dialog_preview"
cat > "$out/shoot.sh" <<'SHOOT'
set -euo pipefail
preview=$1; out=$2
for page in general controls graphics audio colors credits keyboard presets; do
  "$preview" "$page" > "$out/$page.log" 2>&1 & pid=$!
  for _ in $(seq 1 100); do grep -q shown "$out/$page.log" && break; sleep 0.1; done
  case $page in keyboard) name="select key for" ;; presets) name="first startup:" ;; *) name="^Options$" ;; esac
  win=$(timeout 20 xdotool search --sync --onlyvisible --name "$name" | head -1)
  sleep 0.5
  import -window "$win" "$out/$page.png"
  kill "$pid"; wait "$pid" 2> /dev/null || true
done
SHOOT
xvfb-run -a -s '-screen 0 1280x720x24 -nolisten tcp -noreset' bash "$out/shoot.sh" "$preview" "$out"
ls "$out"/*.png
