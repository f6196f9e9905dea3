#!/usr/bin/env bash
# Debian 12 packages the client, its demo portal and its tests need. Sourced by the other scripts.
ZEFAMO_PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-httpserver-dev qt6-multimedia-dev qt6-qpa-plugins
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtquick-dialogs qml6-module-qttest qml6-module-qtmultimedia qml6-module-qt-labs-folderlistmodel
  qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev libgl-dev
  gnome-keyring dbus dbus-x11 xvfb xauth libbenchmark-dev openssl ccache
  xdotool xclip openbox trayer at-spi2-core python3 python3-pyatspi libglib2.0-bin
  pulseaudio pulseaudio-utils gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
  libqt6sql6-sqlite dpkg-dev file clang libclang-rt-14-dev g++-mingw-w64-x86-64 tzdata curl clang-format qt6-declarative-dev-tools
)

# Installs whatever of the list is missing (as root, or through sudo).
zefamo_install_packages() {
  local missing=()
  for p in "${ZEFAMO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds into $1 (a build folder) with the given extra CMake arguments.
zefamo_build() {
  local dir="$1"; shift
  # Object files are shared between clones of the project on one machine (CI builds a fresh clone).
  export CCACHE_BASEDIR="$ZEFAMO_ROOT" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
  cmake -S "$ZEFAMO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$(nproc)"
}

# Runs a command inside a private D-Bus session with an unlocked, throw-away gnome-keyring, so that
# the secure store works on a machine without a desktop session, and a private PulseAudio server
# whose microphone is a 440 Hz sine source and whose speakers are a null sink (real audio without
# sound hardware).
zefamo_with_keyring() {
  local data runtime
  data=$(mktemp -d) runtime=$(mktemp -d)
  chmod 700 "$runtime"
  local status=0
  XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" dbus-run-session -- bash -c '
    eval "$(printf %s zefamo-keyring | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
    export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
    if command -v pulseaudio >/dev/null; then
      pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-target=stderr --log-level=error \
        -L module-native-protocol-unix -L "module-null-sink sink_name=speakers" \
        -L "module-sine-source source_name=mic rate=16000 frequency=440" >/dev/null 2>&1 </dev/null &
      pulse=$!
      for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
      pactl set-default-source mic >/dev/null 2>&1
      pactl set-default-sink speakers >/dev/null 2>&1
    fi
    "$@"
    status=$?
    # The server was started with --disallow-exit (a client may not end it): end it here, so that
    # nothing outlives the session or holds the caller'"'"'s output open.
    if [[ -n "${pulse:-}" ]]; then kill "$pulse" 2>/dev/null; wait "$pulse" 2>/dev/null; fi
    exit $status' zefamo "$@" || status=$?
  # The throw-away keyring holds the tokens the tests stored: it goes with the session.
  rm -rf "$data" "$runtime"
  return $status
}

# Runs ctest (with the given arguments) inside zefamo_with_keyring, its output kept in $1. When a
# test fails, the lines that say where and why are repeated at the end, where a log cut short in the
# middle still shows them.
zefamo_ctest() {
  local log="$1"; shift
  # ctest's own status, whether or not the caller has set pipefail.
  ( status=0; zefamo_with_keyring ctest "$@" 2>&1 || status=$?; echo "$status" > "$log.status" ) | tee "$log" || true
  local status
  status=$(cat "$log.status" 2>/dev/null || echo 1)
  if [ "$status" -ne 0 ]; then
    echo "---- what failed, in short (the whole output: $log) ----"
    grep -E -A 6 "FAIL!|QFATAL|Sanitizer|Assertion|Traceback|\*\*\*Timeout|Segmentation|Subprocess aborted" "$log" \
      | grep -v -E "^(PASS|SKIP|QDEBUG|QINFO) " | head -n 120 || true
    echo "---- end ----"
  fi
  return "$status"
}
