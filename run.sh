#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests) and starts Tavrello
# with the config folder beside it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD_DIR" --target tavrello -j"$(nproc)"
ARGS=()
if [ $# -gt 0 ]; then ARGS+=("$(realpath "$1")"); fi
exec "$BUILD_DIR/tavrello" "${ARGS[@]}"
