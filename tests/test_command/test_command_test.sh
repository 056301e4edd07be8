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

# A package is installed unless it is in $work/missing; apt-get install
# installs it, apt-get install -s would remove nothing.
stub() { # name body
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
stub dpkg-query "grep -qx -- \"\${@: -1}\" '$work/missing' || echo 'install ok installed'"
stub apt-get "
[ \"\$1\" = install ] || exit 0
case \" \$* \" in *' -s '*) exit 0 ;; esac
echo \"apt-get \$*\" >>'$calls'
for package in \"\$@\"; do sed -i \"/^\$package\\\$/d\" '$work/missing'; done"
stub sudo 'exec "$@"'
stub cmake "echo \"cmake \$* TMPDIR=\$TMPDIR\" >>'$calls'"
stub ctest "echo \"ctest \$*\" >>'$calls'"
stub npm "echo \"npm \$*\" >>'$calls'; exit 1"
export PATH=$work/bin:$PATH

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
        "apt-get install -y --no-install-recommends --no-remove g++-multilib libc6-dev-armhf-cross" \
        "$(grep '^apt-get' "$calls")"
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
    expect "the packages installed" "apt-get install -y --no-install-recommends --no-remove firefox-esr nodejs" \
        "$(grep '^apt-get' "$calls")"
    expect "what ran" "npm ci --prefix web --no-audit --no-fund --loglevel=error" "$(grep -v '^apt-get' "$calls")"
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
*)
    echo "no case $case_name" >&2
    exit 2
    ;;
esac
exit $((failures > 0))
