#!/usr/bin/env bash
# Fails when the headless game library can reach a platform library: a forbidden #include in a headless module,
# or a forbidden shared library in the dependencies of a headless program.
# Usage: headless_check.sh SOURCE_DIR BINARY_LIST_FILE
set -u
src="$1"; list="$2"; status=0
# Headless modules; files whose names end in _fltk or _curl are the platform halves kept next to their module.
dirs=(s src/tile src/rules src/fx src/input src/settings src/res src/score tools/sim)
pattern='#[[:space:]]*include[[:space:]]*[<"](SDL|GL/|AL/|FL/|curl/|vorbis/)'
for d in "${dirs[@]}"; do
  [ -d "$src/$d" ] || continue
  hits=$(grep -rEn "$pattern" "$src/$d" --include='*.h' --include='*.cpp' | grep -Ev '_(fltk|curl)\.(h|cpp):' || true)
  if [ -n "$hits" ]; then echo "platform header in headless code:"; echo "$hits"; status=1; fi
done
libs='libSDL|libGL|libGLU|libGLEW|libOpenGL|libopenal|libfltk|libcurl|libvorbis|libX11'
count=0
while IFS= read -r bin; do
  [ -n "$bin" ] || continue
  count=$((count + 1))
  if [ ! -x "$bin" ]; then echo "missing headless program: $bin"; status=1; continue; fi
  bad=$(ldd "$bin" | grep -E "$libs" || true)
  if [ -n "$bad" ]; then echo "$bin links platform libraries:"; echo "$bad"; status=1; fi
  echo "checked $(basename "$bin"): $(ldd "$bin" | awk '{print $1}' | tr '\n' ' ')"
done < "$list"
[ "$count" -gt 0 ] || { echo "no headless program to check"; status=1; }
exit $status
