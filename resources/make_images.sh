#!/bin/sh
# Regenerates res/icon.png, res/icon.ico and res/author.jpg with make_images.cpp.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++17 -fPIC -o "$tmp/make_images" "$here/make_images.cpp" $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$tmp/make_images" "$here/res"
