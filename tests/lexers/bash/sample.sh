#!/usr/bin/env bash
# Release helper: builds, tests and packages the project.
set -euo pipefail

readonly VERSION="1.4.2"
BUILD_DIR=${BUILD_DIR:-"$PWD/build"}
declare -A TARGETS=([linux]=x86_64 [arm]=aarch64)
jobs=$(nproc 2>/dev/null || echo 4)
count=0

log() {
  local level=$1; shift
  printf '[%s] %s\n' "$level" "$*" >&2
}

function die {
  log ERROR "$@"
  exit 1
}

usage() {
  cat <<EOF
Usage: ${0##*/} [-h] [-j JOBS] COMMAND
Commands: build, test, package
Version $VERSION
EOF
}

# Indented terminator with <<- and a quoted marker (no expansion)
show_notes() {
	cat <<-'NOTES'
	$HOME is not expanded here
	neither is $(date)
	NOTES
}

while getopts ":hj:" opt; do
  case $opt in
    h) usage; exit 0 ;;
    j) jobs=$OPTARG ;;
    \?) die "unknown option -$OPTARG" ;;
  esac
done
shift $((OPTIND - 1))

build() {
  mkdir -p "$BUILD_DIR"
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
  ninja -C "$BUILD_DIR" -j "$jobs" || die "build failed"
}

run_tests() {
  local failed=0 t
  for t in "$BUILD_DIR"/tests/*_tests; do
    [[ -x $t ]] || continue
    [[ -f $t.in ]] && head -n 5 "$t.in" > /dev/fd/2
    if ! "$t" --gtest_brief=1 > "/tmp/${t##*/}.log" 2>&1; then
      failed=$((failed + 1))
      log WARN "test $t failed (see /tmp/${t##*/}.log)"
    fi
    (( count++ ))
  done
  echo "ran $count suites, $failed failed"
  return $(( failed > 0 ))
}

package() {
  local name="demo-${VERSION}" arch
  for arch in "${!TARGETS[@]}"; do
    tar czf "${name}-${TARGETS[$arch]}.tgz" -C "$BUILD_DIR" bin \
      --transform "s,^,${name}/,"
  done
  echo 'single quotes keep $literal and "double" quotes'
  echo $'ANSI-C: tab\there, quote \' inside'
  sum=`expr 3 + 4`
  echo "backquoted sum: $sum, hex: $((0x1F)), octal: $((017))"
}

url="http://example.org/a#fragment"   # the # inside a word is not a comment
echo "$url" | sed -e 's/#.*$//' | grep -q example && echo found
echo a#b c# d

case "${1:-build}" in
  build) build ;;
  test)
    build
    run_tests
    ;;
  package|pkg) build && package ;;
  notes) show_notes ;;
  *) usage; exit 2 ;;
esac

until [ "$count" -ge 3 ]; do
  count=$((count + 1))
done

if [ -f /etc/os-release ]; then
  . /etc/os-release
elif [ -n "${ZSH_VERSION-}" ]; then
  echo zsh
else
  echo unknown
fi

select choice in yes no; do break; done
trap 'rm -f "$tmp"' EXIT
tmp=$(mktemp) && echo "$tmp" >> "$tmp" 2>&1
exit 0
