#!/usr/bin/env bash
# Shared set-up for ./run and ./test: Debian packages, the build, the local
# Firebird server and its SYSDBA credentials. Safe to source again and again.

KALVETOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KALVETOR_BUILD=${KALVETOR_BUILD:-$KALVETOR_ROOT/build}

kv_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kv_packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev googletest
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  fonts-liberation fonts-wine fonts-dejavu-core
  xvfb xauth xdotool x11-utils imagemagick
  python3
)

kv_install_packages() {
  local missing=()
  for p in "${kv_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  kv_as_root apt-get update -q
  kv_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

kv_build() {
  cmake -S "$KALVETOR_ROOT" -B "$KALVETOR_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$KALVETOR_BUILD" -j"$(nproc)"
}

# The host name must reach the local server: the tool addresses the Services
# Manager as "<host name>:service_mgr".
kv_check_host_name() {
  local h; h=$(hostname)
  if ! getent hosts "$h" >/dev/null; then
    echo "Adding $h to /etc/hosts so that $h:service_mgr reaches this machine."
    echo "127.0.1.1 $h" | kv_as_root tee -a /etc/hosts >/dev/null
  fi
}

kv_server_listening() {
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null
}

kv_start_server() {
  kv_check_host_name
  if kv_server_listening; then return 0; fi
  kv_as_root mkdir -p /run/firebird3.0
  kv_as_root chown firebird:firebird /run/firebird3.0
  kv_as_root su -s /bin/sh firebird -c "/usr/sbin/fbguard -daemon -forever"
  for _ in $(seq 1 150); do
    kv_server_listening && return 0
    sleep 0.2
  done
  echo "The Firebird server did not start listening on port 3050." >&2
  return 1
}

# The SYSDBA credentials go to the program through the environment only.
kv_load_credentials() {
  if [ -z "${ISC_PASSWORD:-}" ]; then
    local line
    line=$(kv_as_root cat /etc/firebird/3.0/SYSDBA.password | grep '^ISC_PASSWORD=')
    ISC_PASSWORD=${line#ISC_PASSWORD=}
    ISC_PASSWORD=${ISC_PASSWORD#\"}
    ISC_PASSWORD=${ISC_PASSWORD%\"}
  fi
  export ISC_USER=${ISC_USER:-sysdba}
  export ISC_PASSWORD
}

kv_setup() {
  kv_install_packages
  kv_build
  kv_start_server
  kv_load_credentials
}
