#!/bin/sh
# Rewrites tests/lexers/<language>/expected.txt from the current lexers.
#   tools/regen_golden.sh [-b BUILD_DIR] [LANGUAGE...]
# Without languages every folder is rewritten. Review the diff before
# committing: the golden files define the lexers by example.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
if [ "${1:-}" = "-b" ]; then
  build=$(cd "$2" && pwd)
  shift 2
fi
zn_edit="$build/editor/zn_edit"
[ -x "$zn_edit" ] || { echo "regen_golden: $zn_edit not built" >&2; exit 1; }
ninja -C "$build" LexLib >/dev/null
if [ $# -eq 0 ]; then
  set -- $(cd "$root/tests/lexers" && for d in */; do printf '%s ' "${d%/}"; done)
fi
for language in "$@"; do
  dir="$root/tests/lexers/$language"
  sample=$(ls "$dir"/sample.* 2>/dev/null | head -n 1)
  [ -n "$sample" ] || { echo "regen_golden: no sample in $dir" >&2; exit 1; }
  "$zn_edit" --dump-tokens "$sample" > "$dir/expected.txt.new"
  mv "$dir/expected.txt.new" "$dir/expected.txt"
  echo "$dir/expected.txt: $(wc -l < "$dir/expected.txt") lines"
done
