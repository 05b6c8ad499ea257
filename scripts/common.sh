# Shared by the set-up scripts: installs what the build needs when it is missing (dpkg-dev, file
# and lintian make and judge the Debian package).
set -euo pipefail

quorlin_install_packages() {
  local missing=()
  for package in g++ cmake make libgtest-dev libbenchmark-dev groff-base dpkg-dev file lintian; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]} (run as root to install them)" >&2
    return 1
  fi
  echo "Installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null
}

# quorlin_build DIR [cmake options...]
quorlin_build() {
  local dir=$1
  shift
  cmake -S "$QUORLIN_ROOT" -B "$QUORLIN_ROOT/$dir" "$@" >/dev/null
  cmake --build "$QUORLIN_ROOT/$dir" -j"$(nproc)"
}
