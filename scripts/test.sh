#!/usr/bin/env bash
# Builds Vireon and runs every test: installs what is missing, starts the Firebird server on
# 127.0.0.1 for the tests that cross workstations.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/start-firebird.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
