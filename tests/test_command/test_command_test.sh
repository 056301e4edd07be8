#!/usr/bin/env bash
# scripts/test.sh in a copy of its own, with apt-get, dpkg-query, cmake,
# ctest and npm standing in: what it installs and which suites it runs for
# the suites named, and how it answers a wrong command.
# Usage: test_command_test.sh case path/to/scripts/test.sh
set -u
case_name=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../expect.sh"

checkout=$work/checkout
mkdir -p "$checkout/scripts" "$work/bin"
cp "$script" "$checkout/scripts/test.sh"
calls=$work/calls
: >"$calls"

# A package is installed unless it is in $work/missing, or in the state
# $work/states gives it ("NAME ABBREV VERSION CONFIG-VERSION", as
# dpkg-query's ${db:Status-Abbrev} ${Version} ${Config-Version} print it);
# apt-get install installs it, apt-get install -s would remove nothing, and
# apt-get update fails as often as $work/update-fails has lines, each what it
# says. The user is the uid in $work/uid; sudo does what $work/sudo says.
stub() { # name body
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
stub dpkg-query "
package=\${@: -1}
grep -qx -- \"\$package\" '$work/missing' && exit 1
state=\$(awk -v p=\"\$package\" '\$1 == p {\$1 = \"\"; print substr(\$0, 2)}' '$work/states')
printf '%s\\n' \"\${state:-ii  1.0 }\""
stub apt-get "
command=
for argument in \"\$@\"; do
    case \$argument in -*) ;; *) [ -n \"\$command\" ] || [ \"\$previous\" = -o ] || command=\$argument ;; esac
    previous=\$argument
done
case \" \$* \" in *' -s '*) exit 0 ;; esac
echo \"apt-get \$*\" >>'$calls'
if [ \"\$command\" = update ]; then
    [ -s '$work/update-fails' ] || exit 0
    head -n 1 '$work/update-fails' >&2 && sed -i 1d '$work/update-fails' && exit 100
fi
for package in \"\$@\"; do sed -i \"/^\$package\\\$/d\" '$work/missing'; done"
stub sudo "echo \"sudo \$*\" >>'$calls'; . '$work/sudo'"
stub id "cat '$work/uid'"
stub cmake "echo \"cmake \$* TMPDIR=\$TMPDIR\" >>'$calls'"
stub ctest "echo \"ctest \$*\" >>'$calls'"
stub npm "echo \"npm \$*\" >>'$calls'; exit 1"
: >"$work/missing"
: >"$work/states"
: >"$work/update-fails"
echo 1000 >"$work/uid"
echo 'exec "$@"' >"$work/sudo"
export PATH=$work/bin:$PATH

lock="-o DPkg::Lock::Timeout=600"
run() { # arguments...: the script's status, stdout in $work/out, stderr in $work/err
    "$checkout/scripts/test.sh" "$@" >"$work/out" 2>"$work/err" </dev/null
}

case $case_name in
named_suites)
    # Only x87 and cpus run, in their order, the three CPUs one by one;
    # only their missing packages are installed.
    printf '%s\n' g++-multilib libc6-dev-armhf-cross mksh dosbox >"$work/missing"
    mkdir -p "$checkout/build/run/tmp" && touch "$checkout/build/run/tmp/last-run"
    run cpus x87
    expect "the exit status" 0 $?
    expect "the packages installed" \
        "apt-get $lock install -y --no-install-recommends --no-remove g++-multilib libc6-dev-armhf-cross" \
        "$(grep '^apt-get.* install' "$calls")"
    expect "the presets run" "x87 x87 x87 s390x s390x s390x armhf armhf armhf aarch64 aarch64 aarch64" \
        "$(grep -E '^c(make|test)' "$calls" | grep -o -- '--preset [^ ]*' | cut -d' ' -f2 | paste -sd' ')"
    expect "the suites named at the end" "=== scripts/test.sh: all 2 suites passed" "$(tail -n 1 "$work/out")"
    expect "the run's temporary folder" "TMPDIR=$checkout/build/run/tmp" \
        "$(grep -m 1 -o 'TMPDIR=.*' "$calls")"
    expect "the last run's files gone" no "$([ -e "$checkout/build/run/tmp/last-run" ] && echo yes || echo no)"
    ;;
needed_suite)
    # web needs emulators, which runs first and fails here: web is not run.
    printf '%s\n' firefox-esr nodejs tmux >"$work/missing"
    run web
    expect "the exit status" 1 $?
    expect "the suite it needs, said" "=== web needs emulators: it runs too" "$(head -n 1 "$work/out")"
    expect "the packages installed" "apt-get $lock install -y --no-install-recommends --no-remove firefox-esr nodejs" \
        "$(grep '^apt-get.* install' "$calls")"
    expect "what ran" "npm ci --prefix web --no-audit --no-fund --loglevel=error" \
        "$(grep -v -e '^apt-get' -e '^sudo' "$calls")"
    expect "web left out" "    web: not run, it needs the emulators suite" "$(tail -n 1 "$work/out")"
    ;;
wrong_commands)
    : >"$work/missing"
    run --help
    expect "--help: exit 0, the usage, nothing on stderr" "0 Usage: scripts/test.sh [SUITE]... " \
        "$? $(head -n 1 "$work/out") $(cat "$work/err")"
    run --list
    expect "--list: exit 0, nothing on stderr" "0 " "$? $(cat "$work/err")"
    expect "--list: the suites" "emulators tests sanitize clang lto x87 x87-clang cpus dos windows release web" \
        "$(cut -d' ' -f1 "$work/out" | paste -sd' ')"
    expect "--list: cpus' packages" yes \
        "$(grep '^cpus ' "$work/out" | grep -q 'libstdc++-12-dev-arm64-cross' && echo yes)"
    # the arguments, split at | ("" for an empty one): the complaint
    while IFS=: read -r arguments complaint; do
        IFS='|' read -ra words <<<"$arguments"
        words=("${words[@]/#\"\"/}")
        run "${words[@]}"
        expect "$arguments: exit 2, the complaint" \
            "2 scripts/test.sh: $complaint|Try 'scripts/test.sh --help' for more information." \
            "$? $(paste -sd'|' "$work/err")"
    done <<'EOF'
--helpme:unrecognized option '--helpme'
tests|--bogus:unrecognized option '--bogus'
bogus:no suite named 'bogus'
tests|"":no suite named ''
EOF
    expect "nothing installed or run" "" "$(cat "$calls")"
    ;;
busy_dpkg)
    # While another apt runs, a package is installed in each state dpkg
    # calls installed; unpacked, mid-upgrade or only its files left, it is not.
    cat >"$work/states" <<'EOF'
man-db it  2.11 2.11
tmux iW  3.3 3.3
zsh iF  5.9 5.9
strace hi  6.1
fish iF  3.6 3.5
mksh iU  59
dash rc  0.5
busybox un
EOF
    run tests
    expect "the packages installed" "apt-get $lock install -y --no-install-recommends --no-remove busybox dash fish mksh" \
        "$(grep '^apt-get.* install' "$calls")"
    ;;
busy_apt)
    # apt-get update is run again while the lock of its lists stops it; the
    # install waits for dpkg's lock itself. Any other failure is not retried.
    echo dosbox >"$work/missing"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >"$work/update-fails"
    run dos
    expect "the updates, then the install" "update update install" \
        "$(grep -o '^apt-get [^ ]* [^ ]* [^ ]*' "$calls" | cut -d' ' -f4 | paste -sd' ')"
    expect "the wait, said" "=== another apt holds the lock of its lists: apt-get update again in 5 s (waited 0 s of 600)" \
        "$(grep 'holds the lock' "$work/out")"
    expect "the install waits for the lock" yes \
        "$(grep -q "^apt-get $lock install -y .* dosbox$" "$calls" && echo yes)"
    echo dosbox >"$work/missing"
    : >"$calls"
    echo "E: Failed to fetch the lists" >"$work/update-fails"
    run dos
    expect "another failure: one update, said" "1 === apt-get update failed: installing from the lists there are" \
        "$(grep -c '^apt-get .* update$' "$calls") $(grep 'update failed' "$work/out")"
    ;;
sudo_fails)
    # sudo, asked once, cannot ask for a password: nothing tried after it,
    # its reason told once, the packages named for an install by hand.
    printf '%s\n' dosbox ninja-build >"$work/missing"
    cat >"$work/sudo" <<'EOF'
echo "sudo: a terminal is required to read the password" >&2
echo "sudo: a password is required" >&2
exit 1
EOF
    run dos
    expect "the exit status" 1 $?
    expect "sudo asked once, nothing else run" "sudo true" "$(cat "$calls")"
    expect "why, and what to install by hand" \
        "=== cannot install dosbox ninja-build: sudo failed: sudo: a terminal is required to read the password sudo: a password is required|=== as root, install them by hand: apt-get install --no-install-recommends dosbox ninja-build" \
        "$(grep '^=== \(cannot\|as root\)' "$work/out" | paste -sd'|')"
    expect "the suite not run" "    dos: not run, missing dosbox ninja-build (apt-get install dosbox ninja-build)" \
        "$(tail -n 1 "$work/out")"
    expect "sudo's reason told once" 1 "$(grep -c 'sudo failed' "$work/out")"
    ;;
root_without_sudo)
    # As root, apt-get runs itself: sudo, even absent, is never called.
    echo 0 >"$work/uid"
    echo 'echo "sudo: command not found" >&2; exit 127' >"$work/sudo"
    echo dosbox >"$work/missing"
    run dos
    expect "the exit status" 0 $?
    expect "apt-get itself, no sudo" "apt-get $lock update|apt-get $lock install -y --no-install-recommends --no-remove dosbox" \
        "$(grep -e '^apt-get' -e '^sudo' "$calls" | paste -sd'|')"
    ;;
*)
    echo "no case $case_name" >&2
    exit 2
    ;;
esac
exit $((failures > 0))
