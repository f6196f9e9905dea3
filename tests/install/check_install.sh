#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program (offscreen) against the
# installed demo portal until the login screen shows. Nothing of the build tree may be needed.
set -euo pipefail
BUILD="$1"
PREFIX=$(mktemp -d /tmp/zefamo-install-XXXXXX)
WORK=$(mktemp -d /tmp/zefamo-installed-run-XXXXXX)
cleanup() {
    [[ -n "${CLIENT:-}" ]] && kill "$CLIENT" 2>/dev/null || true
    [[ -n "${PORTAL:-}" ]] && kill "$PORTAL" 2>/dev/null || true
    rm -rf "$PREFIX" "$WORK"
}
trap cleanup EXIT

cmake --install "$BUILD" --prefix "$PREFIX" --component client > "$WORK/install.log"
for f in bin/zefamo bin/zefamo-devportal share/applications/ir.zefa.student.desktop \
         share/icons/hicolor/256x256/apps/ir.zefa.student.png \
         share/doc/Zefamo/licenses/Qt-LGPL-3.0.txt share/doc/Zefamo/licenses/QCoro-MIT.txt \
         share/doc/Zefamo/licenses/nlohmann-json-MIT.txt share/doc/Zefamo/licenses/QtKeychain-BSD-2-Clause.txt \
         share/doc/Zefamo/licenses/Vazirmatn-OFL.txt share/doc/Zefamo/licenses/MaterialIcons-LICENSE.txt; do
    [[ -e "$PREFIX/$f" ]] || { echo "not installed: $f"; exit 1; }
done
# The audio module, which the client loads the first time audio is used, from the folder (relative
# to its own) that the build gave it.
AUDIO_DIR=$(sed -nE 's/^#define ZEFAMO_AUDIO_MODULE_DIR "(.*)"$/\1/p' "$BUILD/src/base/generated/BuildConfig.h")
[[ -n "$AUDIO_DIR" && -f "$PREFIX/bin/$AUDIO_DIR/zefamo-audio.so" ]] ||
    { echo "not installed where the client looks for it: the audio module (bin/$AUDIO_DIR)"; exit 1; }
# No program or module looks for libraries in the folder it is started from: an empty or relative
# entry in a library search path (RPATH, RUNPATH) is taken from the current folder.
for elf in "$BUILD/bin/zefamo" "$BUILD/bin/zefamo-devportal" "$BUILD/bin/$AUDIO_DIR/zefamo-audio.so" \
           "$PREFIX/bin/zefamo" "$PREFIX/bin/zefamo-devportal" "$PREFIX/bin/$AUDIO_DIR/zefamo-audio.so"; do
    paths=$(readelf -d "$elf" | sed -nE 's/.*\((RPATH|RUNPATH)\).*\[(.*)\]$/\2/p')
    if [[ -n "$paths" ]] &&
        awk -F: '{ for (i = 1; i <= NF; i++) if ($i !~ /^(\/|\$ORIGIN)/) bad = 1 } END { exit !bad }' <<< "$paths"; then
        echo "$elf would look for libraries in the folder it is started from (search path [$paths])"
        exit 1
    fi
done
echo "installed into $PREFIX:"
(cd "$PREFIX" && find . -type f | sort)

# The build tree is out of reach of the installed program: it runs from elsewhere, with the
# build directory hidden behind an empty mount namespace when we may make one.
PORT=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cd "$WORK"
"$PREFIX/bin/zefamo-devportal" --port "$PORT" > "$WORK/portal.log" 2>&1 &
PORTAL=$!
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
    sleep 0.1
done
run_client() {
    QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="zefamo.app.debug=true" XDG_CONFIG_HOME="$WORK/config" \
        "$PREFIX/bin/zefamo" --api-base-url "http://127.0.0.1:$PORT" > "$WORK/client.log" 2>&1
}
# The build tree is hidden from the installed client (an empty tmpfs over it), so that it can only
# use what was installed. Without that, the check proves nothing: it fails.
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "the build tree cannot be hidden (unshare of a user and mount namespace is not allowed here)"
    exit 1
fi
export -f run_client
export PREFIX PORT WORK BUILD
unshare --user --map-root-user --mount bash -c 'mount -t tmpfs none "$BUILD" && run_client' &
CLIENT=$!
for _ in $(seq 300); do
    grep -q "showing LoginScreen" "$WORK/client.log" 2>/dev/null && break
    kill -0 "$CLIENT" 2>/dev/null || break
    sleep 0.1
done
sleep 1
if ! grep -q "showing LoginScreen" "$WORK/client.log"; then
    echo "the installed client did not reach the login screen:"; cat "$WORK/client.log"; exit 1
fi
if ! kill -0 "$CLIENT" 2>/dev/null; then
    echo "the installed client exited:"; cat "$WORK/client.log"; exit 1
fi
if grep -E "qrc:|\.qml|QML |ReferenceError|TypeError" "$WORK/client.log"; then
    echo "the installed client printed QML problems"; exit 1
fi
echo "the installed client shows the login screen"
