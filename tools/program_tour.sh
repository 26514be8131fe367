#!/bin/bash
# A scripted walk through the program under a virtual X server, with a
# screenshot after each step: open a C++ file, open a second file through
# a second start, switch to MDI windows and back, fold a block, edit, save,
# quit, and start again with the settings of the first run.
#   tools/program_tour.sh [BUILD_DIR] [OUT_DIR]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs/tour}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$build" "$out"
fi

mkdir -p "$out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
# A program folder of its own, so the tour starts from no settings and
# leaves the build's settings alone.
mkdir "$work/prog" "$work/docs"
cp "$build/editor/zn_edit" "$build/editor/LexLib.LXL" "$work/prog/"
cp "$here/Sources/editor/znSyntMemoFolding.cpp" "$work/docs/folding.cpp"
cp "$here/tools/lexer_agreement.py" "$work/docs/agreement.py"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 700 "$XDG_RUNTIME_DIR"

shot() { sleep 1; import -window root "$out/$1.png"; echo "$out/$1.png"; }
window() { xdotool search --sync --onlyvisible --class zn_edit | head -1; }
keys() { xdotool windowfocus --sync "$(window)" key --delay 80 "$@"; }
file_menu_from_bottom() { # opens File and picks the item N from the bottom
  keys alt+f
  for _ in $(seq "$1"); do keys Up; done
  keys Return
}

"$work/prog/zn_edit" "$work/docs/agreement.py" &
window > /dev/null
shot 1-open-first-file
# A second start hands its file to the running program and ends.
"$work/prog/zn_edit" "$work/docs/folding.cpp"
shot 2-second-file-cpp
file_menu_from_bottom 2 # MDI Interface
shot 3-mdi
file_menu_from_bottom 2
shot 4-tabs-again
keys ctrl+Home
for _ in $(seq 14); do keys Down; done
keys ctrl+equal
shot 5-folded
keys End Return
xdotool type --delay 60 "// tour"
shot 6-modified
keys ctrl+s
shot 7-saved
file_menu_from_bottom 1 # Exit
sleep 1
"$work/prog/zn_edit" &
window > /dev/null
shot 8-started-again
