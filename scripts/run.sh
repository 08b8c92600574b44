#!/usr/bin/env bash
# Installs what is missing, builds the programs and tools (Release; the test programs are the
# test command's) and starts the builder on the bundled sample scan, which needs no hardware.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

echo "Built into $build/bin:"
ls "$build/bin"
# The bundled sample scan, so the builder opens with a model on screen.
exec "$build/bin/Vantorel" "$build/bin/Pelmora3DScanner/scan/sample.rsd"
