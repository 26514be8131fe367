#!/bin/bash
# Start-up time of the editor against a peer editor, both under one Xvfb
# server, on a 1 MB C++ file made from this repository's own sources.
#   bench/startup.sh [BUILD_DIR] [RUNS]
# zn_edit reports the milliseconds from its process start to the first
# paint of the document (--startup-time); the peer is timed from launch
# until its window is mapped (xdotool search --sync). Needs xvfb-run,
# xdotool and mousepad or gedit.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-9}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/big.cpp
while [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -lt 1048576 ]; do
  cat "$here"/Sources/*/*.cpp >> "$file"
done
truncate -s 1048576 "$file"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

ours=()
"$build/editor/zn_edit" --startup-time "$file" > /dev/null # warm the file cache
for _ in $(seq "$runs"); do
  ours+=("$("$build/editor/zn_edit" --startup-time "$file")")
done

peer=$(command -v mousepad || command -v gedit || true)
theirs=()
if [ -n "$peer" ]; then
  name=$(basename "$peer")
  for i in $(seq "$((runs + 1))"); do
    start=$(date +%s%N)
    "$peer" "$file" > /dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --pid "$pid" > /dev/null
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$i" -gt 1 ] && theirs+=("$(((end - start) / 1000000))")
  done
fi

ourMedian=$(printf '%s\n' "${ours[@]}" | median)
echo "zn_edit --startup-time (ms): ${ours[*]}  median $ourMedian"
if [ ${#theirs[@]} -gt 0 ]; then
  theirMedian=$(printf '%s\n' "${theirs[@]}" | median)
  echo "$name until mapped (ms):     ${theirs[*]}  median $theirMedian"
  awk -v a="$ourMedian" -v b="$theirMedian" 'BEGIN {printf "ratio zn_edit / peer: %.2f\n", a / b}'
fi
