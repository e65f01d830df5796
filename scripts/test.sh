#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# With Ninja, moc only notices the sources it scanned before; a file added since (with
# its "x.moc") would be missed. Its step is incremental, so running it again is cheap.
find build -path '*_autogen/timestamp' -delete
echo "Building everything with its tests (a first build takes several minutes)..."
cmake --build build
ctest --test-dir build --output-on-failure -j "$(nproc)"
