#!/usr/bin/env bash
# Keeps the module layering: every module under src/ (and s/, tools/) may include only the modules its row below
# names, and the headless ones no SDL, GL, OpenAL, FLTK, curl or Vorbis header; every headless program and test
# links none of those libraries.
# Usage: headless_check.sh SOURCE_DIR BINARY_LIST_FILE
# Files whose names end in _fltk or _curl form their module's platform half: they may also include the platform
# modules, and platform headers.
set -u
src="$1"; list="$2"; status=0

# module folder | headless | the modules its files may include (besides its own files)
table='
s             yes  s
src/stored    yes  s stored
src/os        yes  s os
src/fx        yes  s fx
src/res       yes  s res
src/tile      yes  s fx stored tile
src/rules     yes  s fx stored tile rules
src/input     yes  s fx stored tile rules input
src/settings  yes  s stored settings
src/score     yes  s fx stored tile rules input settings score
src/desktop   yes  s os stored settings score desktop
src/platform  no   s stored settings platform
src/render    no   s fx stored tile rules res platform render
src/audio     no   s fx stored res platform audio
src/record    no   s record
src/menu      no   s fx stored tile rules score res platform render menu
src/app       no   s os fx stored res tile rules input settings score desktop platform render audio record menu app
tools/sim     yes  s os fx stored tile rules input settings
tools/pack    yes  s res
tools/gen     yes  s
tools/builtin_font yes s
tools/marching_cubes yes s
tools/render_fixture no s fx stored tile rules res platform render
'
platform_half_extra='platform render menu audio record'
platform_headers='^(SDL|GL/|AL/|FL/|curl/|vorbis/)'

declare -A allowed headless
while read -r dir hl mods; do
  [ -n "$dir" ] || continue
  allowed[$dir]=" $mods "
  headless[$dir]=$hl
done <<< "$table"

# The table itself must be layered: no two modules may include each other, directly or around a circle.
loops=$(while read -r dir hl mods; do
          [ -n "$dir" ] || continue
          for m in $mods; do [ "$m" = "${dir##*/}" ] || echo "$m ${dir##*/}"; done
        done <<< "$table" | tsort 2>&1 >/dev/null)
if [ -n "$loops" ]; then echo "the include table has a circle:"; echo "$loops"; status=1; fi

# Every module folder must have a row: a new folder states what it may include.
for d in "$src"/src/*/ "$src"/tools/*/; do
  rel=${d#"$src"/}; rel=${rel%/}
  if [ -z "${allowed[$rel]+x}" ]; then echo "module without a row in the include table: $rel"; status=1; fi
done

checked=0
for dir in "${!allowed[@]}"; do
  [ -d "$src/$dir" ] || continue
  while IFS= read -r file; do
    checked=$((checked + 1))
    name=$(basename "$file")
    mods=${allowed[$dir]}
    half=no
    case "$name" in *_fltk.h|*_fltk.cpp|*_curl.h|*_curl.cpp) half=yes; mods="$mods $platform_half_extra ";; esac
    while IFS=: read -r line inc; do
      kind=${inc:0:1}; path=${inc:1:-1}
      if [ "$kind" = "<" ]; then
        if [ "${headless[$dir]}" = yes ] && [ "$half" = no ] && [[ "$path" =~ $platform_headers ]]; then
          echo "platform header in headless code: ${file#"$src"/}:$line: $path"; status=1
        fi
        continue
      fi
      case "$path" in */*) module=${path%%/*};; *) continue;; esac  # a file of its own folder
      if [[ "$mods" != *" $module "* ]]; then
        echo "forbidden include: ${file#"$src"/}:$line: \"$path\" (${dir##*/} may include:${allowed[$dir]% })"
        status=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" |
             sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2/')
  done < <(find "$src/$dir" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \))
done
[ "$checked" -gt 0 ] || { echo "no source file checked"; status=1; }
echo "checked the includes of $checked files"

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
