#!/usr/bin/env bash
# Installs what the tests need, builds the program for every PC and runs
# every test: the simulated PC, the built programs on Linux, on the x87,
# under AddressSanitizer and UndefinedBehaviorSanitizer, in DOSBox and under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake g++ make python3
    libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev
    tmux ncurses-bin perl g++-multilib dosbox g++-mingw-w64-x86-64 wine wine64
)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"

jobs=$(nproc)
for preset in tests sanitize x87 dos windows; do
    echo "=== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset"
done
