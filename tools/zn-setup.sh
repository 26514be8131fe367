# Shared by ./run and ./test: makes sure the Debian packages the build needs
# are present, then configures the build folder. Sourced, not executed.
ZN_PACKAGES="cmake ninja-build ccache g++ qt6-base-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-liberation xvfb xauth poppler-utils"

zn_missing_packages() {
  local missing=""
  for p in $ZN_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}

zn_install_packages() {
  local missing
  missing=$(zn_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing; install them with:"
    echo "  sudo apt-get update && sudo apt-get install -y$missing"
    exit 1
  fi
  echo "Installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

zn_configure() {
  local dir=$1; shift
  cmake -S "$ZN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
