#!/usr/bin/env bash
# Installs what the tests need, builds the program for every PC and runs
# every test, suite by suite: the simulated PC and the built programs on
# Linux, under AddressSanitizer and UndefinedBehaviorSanitizer, built by
# clang and with link-time optimisation; on the x87 (g++ and clang), on
# s390x, armhf and aarch64 under qemu-user, in DOSBox and under Wine; the
# release files, built again under other umasks, a locale and Ninja and
# compared, and the Debian package installed
# and removed; the web page in Chromium and Firefox. Suites named on the
# command line run alone (scripts/test.sh --help).
# A suite that fails, or cannot run for want of a package or of another
# suite, is named at the end and the others still run; the exit code is then 1.
# Runs as any user: packages are installed only when some are missing, and
# never so that apt removes one. Every file a run makes stays in build/.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# --- The suites, in the order they run ---------------------------------------
# Each is one block: `suite NAME PACKAGE...` names the Debian packages it
# needs; `run_NAME` runs it (by default the CMake preset NAME: configure,
# build, ctest), each command a `step`; `after[NAME]=OTHER` runs it only once
# OTHER has passed. Within a suite the first step that fails ends it.
suites=()
declare -A packages_of after
suite() { suites+=("$1"); packages_of[$1]="${*:2}"; }

step() { printf '%s\n' "$*" >"$failed_step"; "$@"; }

preset() {
    step cmake --preset "$1"
    step cmake --build --preset "$1" -j "$jobs"
    step ctest --preset "$1"
}

native=(cmake g++ make python3 libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev
        tmux ncurses-bin perl man-db groff-base dash zsh mksh fish busybox strace bcc clang)

# The emulators package of the web page, from the npm registry: the dos
# suite runs SPEEDTST.COM in its DOSBox-X too (that test is skipped without
# it), and the web suite serves it.
suite emulators nodejs npm
run_emulators() {
    step npm ci --prefix web --no-audit --no-fund --loglevel=error ||
        { echo "(so the dos suite skips its DOSBox-X run)" >>"$failed_step" && return 1; }
}

suite tests "${native[@]}"
suite sanitize "${native[@]}"
suite clang "${native[@]}" clang
suite lto "${native[@]}"
suite x87 cmake make g++ g++-multilib googletest
suite x87-clang cmake make clang g++-multilib googletest
# Big-endian s390x, and 32-bit and 64-bit ARM, each with its alignment and float rules.
suite cpus cmake make clang googletest qemu-user-static \
    binutils-s390x-linux-gnu libc6-dev-s390x-cross libgcc-12-dev-s390x-cross libstdc++-12-dev-s390x-cross \
    binutils-arm-linux-gnueabihf libc6-dev-armhf-cross libgcc-12-dev-armhf-cross libstdc++-12-dev-armhf-cross \
    binutils-aarch64-linux-gnu libc6-dev-arm64-cross libgcc-12-dev-arm64-cross libstdc++-12-dev-arm64-cross
run_cpus() {
    local cpu
    for cpu in s390x armhf aarch64; do preset "$cpu"; done
}
suite dos cmake make g++ bcc bin86 python3 dosbox ninja-build
suite windows cmake make g++-mingw-w64-x86-64 wine wine64 tmux python3

# The release files, checked and the Debian package tested; then built
# again under other umasks, locale, generator, clone and caller's settings,
# two at once: the same bytes each time (tests/release/rebuilds.sh).
suite release cmake g++ bcc bin86 make libncurses-dev dpkg-dev g++-mingw-w64-x86-64 nodejs npm \
    python3 man-db groff-base lintian speedtest-cli dpkg-repack devscripts locales ninja-build git
after[release]=emulators
run_release() {
    rm -rf build/release build/release-again
    step scripts/release.sh build/release
    (cd build/release && step sha256sum --check SHA256SUMS)
    step tests/release/release_files.py build/release
    step tests/release/release_texts_test.py
    step tests/release/folder_test.sh
    step tests/release/deb_flags_test.sh
    step tests/package/package_test.sh build/release/speedtst_*.deb
    step tests/release/rebuilds.sh build/release
}

suite web cmake make g++ bcc bin86 chromium chromium-driver python3-selenium python3-pil firefox-esr python3-websocket nodejs
after[web]=emulators
run_web() {
    step web/build.sh
    step cmake -S tests/web -B build/web-tests
    step ctest --test-dir build/web-tests --output-on-failure -j "$jobs"
    # The page as released, unpacked from its zip as onto a web server.
    local zip
    zip=$(compgen -G "build/release/speedtst-*-web.zip") ||
        { echo "=== web: no page zip in build/release (the release suite makes it): not tested"; return 0; }
    rm -rf build/web-released
    step python3 -m zipfile -e "$zip" build/web-released
    step cmake -S tests/web -B build/web-released-tests -DSITE="$PWD/build/web-released"
    step ctest --test-dir build/web-released-tests --output-on-failure -j "$jobs"
}

# --- The command line --------------------------------------------------------
usage() {
    cat <<EOF
Usage: scripts/test.sh [SUITE]...
Install what the named test suites need, then run them, in the order of
--list; with no SUITE, install for and run every suite, as CI does. A suite
that a named one needs runs too, before it (web needs emulators).

  --list   name every suite and the Debian packages it needs, then exit
  --help   show this help, then exit

Exit status: 0 if every suite passed, 1 if one did not, 2 for a wrong command.
EOF
}

list_suites() {
    local name
    for name in "${suites[@]}"; do
        printf '%-10s %s%s\n' "$name" "${packages_of[$name]}" "${after[$name]:+ (after ${after[$name]})}"
    done
}

wrong_command() {
    printf 'scripts/test.sh: %s\n' "$1" >&2
    echo "Try 'scripts/test.sh --help' for more information." >&2
    exit 2
}

declare -A named
for argument in "$@"; do
    case $argument in
        --help) usage; exit 0 ;;
        --list) list_suites; exit 0 ;;
        -*) wrong_command "unrecognized option '$argument'" ;;
        *) [ -n "$argument" ] && [ -n "${packages_of[$argument]+known}" ] ||
               wrong_command "no suite named '$argument'"
           named[$argument]=yes ;;
    esac
done

# The suites to run, in their order: every one, or the named ones and
# those they need (each needs only suites that come before it).
chosen=()
if [ $# -eq 0 ]; then
    chosen=("${suites[@]}")
else
    for ((i = ${#suites[@]} - 1; i >= 0; i--)); do
        name=${suites[i]} needed=${after[$name]:-}
        if [ -n "${named[$name]:-}" ] && [ -n "$needed" ] && [ -z "${named[$needed]:-}" ]; then
            echo "=== $name needs $needed: it runs too"
            named[$needed]=yes
        fi
    done
    for name in "${suites[@]}"; do
        [ -z "${named[$name]:-}" ] || chosen+=("$name")
    done
fi

# --- Packages ----------------------------------------------------------------
# Installed in every state dpkg calls installed: "ii", awaiting or with
# pending triggers ("iW", "it"), and half-configured once this version was
# configured ("iF"), as while another apt runs its triggers.
installed() {
    if [ "$1" = npm ]; then # Debian's nodejs comes without it; another nodejs may bring it
        command -v npm >/dev/null
        return
    fi
    local state version configured
    while read -r state version configured; do
        case ${state:1:1} in
            i | W | t) return 0 ;;
            F) [ "$configured" != "$version" ] || return 0 ;;
        esac
    done < <(dpkg-query -W -f='${db:Status-Abbrev} ${Version} ${Config-Version}\n' "$1" 2>/dev/null)
    return 1
}

missing_of() { # the packages of the suites named that are not installed
    local name package
    for name in "$@"; do
        for package in ${packages_of[$name]}; do installed "$package" || echo "$package"; done
    done | sort -u
}

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# Another apt or dpkg (an unattended upgrade) may hold the lock: apt-get
# install waits for it that long, and says so each second.
lock_wait=600 # seconds
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@"
}

# apt-get update does not wait for the lock of the lists: it is run again
# while that lock is what stopped it, as long as the install would wait.
update() {
    local waited=0 said=$run_files/apt-get-update
    while :; do
        apt_get update 2>&1 | tee "$said"
        [ "${PIPESTATUS[0]}" -ne 0 ] || return 0
        grep -q 'Could not get lock' "$said" && [ "$waited" -lt "$lock_wait" ] || return 1
        echo "=== another apt holds the lock of its lists: apt-get update again in 5 s" \
            "(waited $waited s of $lock_wait)"
        sleep 5
        waited=$((waited + 5))
    done
}

# Whether apt can be run as root; if not, why not, in $why. sudo is asked
# once, so that its own reason (no terminal to ask for a password, not in
# sudoers) is told once and nothing is tried through it after.
can_be_root() {
    [ ${#as_root[@]} -gt 0 ] || return 0
    if ! command -v sudo >/dev/null; then
        why="not root, and no sudo"
        return 1
    fi
    why=$(sudo true 2>&1 >/dev/null) && return 0
    why="sudo failed: $(paste -sd ' ' <<<"$why")"
    return 1
}

# Installs the packages, unless apt would remove any to do it (it resolves a
# conflict by removing the other side): then it stops, naming each package
# of the conflict and what it would remove.
install() {
    local package removed conflicts=()
    for package in "$@"; do
        removed=$(apt-get install -s --no-install-recommends "$package" 2>/dev/null |
                      awk '$1 == "Remv" {print $2}' | paste -sd ' ')
        [ -z "$removed" ] || conflicts+=("$package would remove: $removed")
    done
    if [ ${#conflicts[@]} -gt 0 ]; then
        echo "scripts/test.sh: installing what the tests need would remove packages;" >&2
        echo "nothing installed, nothing tested:" >&2
        printf '    %s\n' "${conflicts[@]}" >&2
        exit 1
    fi
    apt_get install -y --no-install-recommends --no-remove "$@"
}

install_missing() {
    local missing name
    mapfile -t missing < <(missing_of "${chosen[@]}")
    [ ${#missing[@]} -gt 0 ] || return 0
    local why
    if ! can_be_root; then
        echo "=== cannot install ${missing[*]}: $why"
        echo "=== as root, install them by hand: apt-get install --no-install-recommends ${missing[*]}"
        return 0
    fi
    echo "=== installing ${missing[*]}"
    update || echo "=== apt-get update failed: installing from the lists there are"
    install "${missing[@]}" && return 0
    # Some package out of reach: each suite gets what it can.
    for name in "${chosen[@]}"; do
        mapfile -t missing < <(missing_of "$name")
        [ ${#missing[@]} -eq 0 ] || install "${missing[@]}" || true
    done
}

# --- The run -----------------------------------------------------------------
# The files of the run and of every program it starts (temporary files,
# sockets, the browsers' caches and crash reports, npm's logs) in one folder
# of its own, made afresh.
run_files=$PWD/build/run
rm -rf "$run_files"
mkdir -p "$run_files"/{tmp,runtime,config,cache,data,state,npm-logs}
chmod 700 "$run_files/runtime"
export TMPDIR=$run_files/tmp XDG_RUNTIME_DIR=$run_files/runtime XDG_CONFIG_HOME=$run_files/config \
    XDG_CACHE_HOME=$run_files/cache XDG_DATA_HOME=$run_files/data XDG_STATE_HOME=$run_files/state \
    npm_config_logs_dir=$run_files/npm-logs
failed_step=$run_files/failed-step

install_missing
declare -A passed
failed=()
for name in "${chosen[@]}"; do
    echo "=== $name"
    mapfile -t missing < <(missing_of "$name")
    needed=${after[$name]:-}
    if [ ${#missing[@]} -gt 0 ]; then
        failed+=("$name: not run, missing ${missing[*]} (apt-get install ${missing[*]})")
        continue
    fi
    if [ -n "$needed" ] && [ -z "${passed[$needed]:-}" ]; then
        failed+=("$name: not run, it needs the $needed suite")
        continue
    fi
    : >"$failed_step"
    ( # on its own, not in a condition, so that its first failing step ends it
        set -e
        if declare -F "run_$name" >/dev/null; then "run_$name"; else preset "$name"; fi
    )
    status=$?
    if [ "$status" -eq 0 ]; then
        passed[$name]=yes
    else
        at=$(paste -sd ' ' "$failed_step")
        failed+=("$name: failed${at:+ at: $at}")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "=== scripts/test.sh: ${#failed[@]} of ${#chosen[@]} suites did not pass:"
    printf '    %s\n' "${failed[@]}"
    exit 1
fi
echo "=== scripts/test.sh: all ${#chosen[@]} suites passed"
