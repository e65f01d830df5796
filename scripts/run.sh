#!/usr/bin/env bash
# Sets up the machine, builds Nocturo and starts it on the simulated Mac.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# With Ninja, moc only notices the sources it scanned before; a file added since (with
# its "x.moc") would be missed. Its step is incremental, so running it again is cheap.
find build -path '*_autogen/timestamp' -delete
echo "Building Nocturo, Wakegate and the simulated Mac (a first build takes a few minutes)..."
cmake --build build --target nocturo_run
exec build/stage/bin/Nocturo "$@"
