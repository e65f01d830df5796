#!/usr/bin/env bash
# Sets up the machine, builds Nocturo and starts it on the simulated Mac.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target Nocturo
exec build/stage/bin/Nocturo "$@"
