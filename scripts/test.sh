#!/usr/bin/env bash
# Installs what the tests need, builds the program for every PC and runs
# every test: the simulated PC, the built programs on Linux, on the x87,
# under AddressSanitizer and UndefinedBehaviorSanitizer, in DOSBox and under
# Wine; then the release files, and the Debian package installed and removed.
# Runs as any user: packages are installed only when some are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake g++ make python3
    libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev
    tmux ncurses-bin perl dash zsh mksh fish g++-multilib dosbox g++-mingw-w64-x86-64 wine wine64
    dpkg-dev man-db groff-base lintian speedtest-cli
    nodejs chromium chromium-driver python3-selenium python3-pil
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
command -v npm >/dev/null || missing+=(npm) # Debian's nodejs comes without it

cannot_install() {
    echo "scripts/test.sh: cannot install the missing packages: ${missing[*]}" >&2
    echo "Install them as root, then run scripts/test.sh again:" >&2
    echo "    apt-get update && apt-get install ${missing[*]}" >&2
    exit 1
}

if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || cannot_install
        as_root=(sudo)
    fi
    echo "=== installing ${missing[*]}"
    "${as_root[@]}" apt-get update || cannot_install
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}" || cannot_install
fi

# The emulators package of the web page: the dos preset runs SPEEDTST.COM
# in its DOSBox-X too, on a PC without a coprocessor.
npm ci --prefix web --no-audit --no-fund --loglevel=error

jobs=$(nproc)
for preset in tests sanitize x87 dos windows; do
    echo "=== $preset"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset"
done

echo "=== release files and the Debian package"
scripts/release.sh build/release
(cd build/release && sha256sum --check SHA256SUMS)
tests/package/package_test.sh build/release/speedtst_*.deb

echo "=== the web page in headless Chromium"
web/build.sh
cmake -S tests/web -B build/web-tests
ctest --test-dir build/web-tests --output-on-failure -j "$jobs"
