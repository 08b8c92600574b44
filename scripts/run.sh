#!/usr/bin/env bash
# Installs what is missing, builds the suite (Release) and starts it on a default that needs
# no hardware.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

echo "Built into $build/bin:"
ls "$build/bin"
exec "$build/bin/Vantorel"
