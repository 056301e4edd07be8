#!/usr/bin/env bash
# Runs the built program with its standard handles redirected and checks
# the bytes it writes and its exit code.
# Usage: redirected_run.sh PROGRAM CASE
set -u
program=$1
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/../expect.sh"

bytes_of() { od -An -tx1 "$1" | tr -s ' \n' ' '; }

# A whole run lasts seven seconds or more of the clock, on any machine: from
# its first second's edge to the end of its fourth count.
microseconds() { echo "${EPOCHREALTIME//[!0-9]/}"; }
seven_seconds_since() { [ $(($(microseconds) - $1)) -ge 7000000 ] && echo yes || echo no; }

# Waits until the file holds a sample line.
until_a_sample_in() {
    local deadline=$((SECONDS + 20))
    until grep -q $'\r$' "$1" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
}

case $case_name in
ends-at-once)
    # The first key poll meets the end of input: nothing is written.
    : >"$work/empty"
    for input in /dev/null "$work/empty"; do
        "$program" <"$input" >"$work/out"
        expect "input $input: exit code" 0 $?
        expect "input $input: output" "" "$(bytes_of "$work/out")"
    done
    # One byte a poll: a few bytes, escapes and NUL among them, last a few
    # polls; should a second's edge come among them, one sample is counted first.
    printf 'a\0\033[A\r\n' | "$program" >"$work/out"
    expect "a pipe of bytes: exit code" 0 $?
    python3 -c 'import re, sys
sys.exit(not re.fullmatch(rb"( [1-9][0-9.E+]* \r\n)?", open(sys.argv[1], "rb").read()))' "$work/out"
    expect "a pipe of bytes: output, no more than one sample" 0 $?
    ;;
transcript)
    # /dev/zero never ends, so the run goes to its rating line.
    "$program" </dev/zero >"$work/out"
    expect "exit code" 0 $?
    python3 "$here/../transcript.py" "$work/out"
    expect "transcript" 0 $?
    ;;
full-disk)
    # A write the disk cannot take is let go: the run goes on to its end.
    start=$(microseconds)
    "$program" </dev/zero >/dev/full
    expect "exit code" 0 $?
    expect "ran its seven seconds or more" yes "$(seven_seconds_since "$start")"
    ;;
device-errors)
    # A directory as input: the first read fails.
    "$program" <"$work" >"$work/out"
    expect "directory input: exit code" 0 $?
    expect "directory input: output" "$(printf 'ERROR\r\n\a' >"$work/want"; bytes_of "$work/want")" \
        "$(bytes_of "$work/out")"
    # A closed standard input fails the same way.
    "$program" <&- >"$work/out"
    expect "closed input: exit code" 0 $?
    expect "closed input: output" "$(bytes_of "$work/want")" "$(bytes_of "$work/out")"
    ;;
dead-output)
    # A pipe whose reader is gone, and a closed standard output: the first
    # sample cannot be written, nor "ERROR"; the run ends there with 0.
    start=$(microseconds)
    "$program" </dev/zero | true
    expect "closed pipe: exit code" 0 "${PIPESTATUS[0]}"
    expect "closed pipe: ended before a whole run's seven seconds" no "$(seven_seconds_since "$start")"
    start=$(microseconds)
    "$program" </dev/zero >&-
    expect "closed output: exit code" 0 $?
    expect "closed output: ended before a whole run's seven seconds" no \
        "$(seven_seconds_since "$start")"
    ;;
arithmetic-fault)
    # A SIGFPE sent from outside ends the run by that signal, as any ending
    # signal does; a real arithmetic fault is a failure of the run.
    "$program" </dev/zero >"$work/out" &
    until_a_sample_in "$work/out"
    kill -FPE $!
    wait $!
    status=$?
    expect "a sent SIGFPE: ended by it" $((128 + $(kill -l FPE))) $status
    python3 -c 'import re, sys
sys.exit(not re.fullmatch(rb"( [0-9.E+]+ \r\n)+", open(sys.argv[1], "rb").read()))' "$work/out"
    expect "a sent SIGFPE: the samples so far and nothing more" 0 $?
    python3 "$here/real_fault.py" "$program" || failures=$((failures + 1))
    ;;
interrupted-read)
    # A signal that interrupts a read of redirected input (a SIGCONT while
    # the pipe has no byte yet) is no device error: the read goes on.
    : >"$work/go"
    { until [ ! -e "$work/go" ]; do sleep 0.05; done; cat /dev/zero; } | "$program" >"$work/out" &
    pid=$! # the last command of the pipeline: the program
    deadline=$((SECONDS + 20))
    until grep -q pipe_read "/proc/$pid/wchan" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; do
        sleep 0.05
    done
    kill -CONT "$pid"
    rm "$work/go"
    wait "$pid"
    expect "exit code" 0 $?
    python3 "$here/../transcript.py" "$work/out"
    expect "transcript" 0 $?
    ;;
nohup)
    # Started by nohup, the hangup signal is ignored: the run goes to its end.
    nohup "$program" </dev/zero >"$work/out" 2>/dev/null &
    pid=$!
    until_a_sample_in "$work/out"
    kill -s HUP "$pid"
    wait "$pid"
    expect "exit code" 0 $?
    python3 "$here/../transcript.py" "$work/out"
    expect "transcript" 0 $?
    ;;
file-size-limit)
    # A file size limit reached: with SIGXFSZ ignored the write fails with
    # EFBIG and is let go like a full disk; otherwise that signal ends the run.
    start=$(microseconds)
    (ulimit -f 0 && trap '' XFSZ && exec "$program" </dev/zero >"$work/out")
    expect "SIGXFSZ ignored: exit code" 0 $?
    expect "SIGXFSZ ignored: ran its seven seconds or more" yes "$(seven_seconds_since "$start")"
    { (ulimit -f 0 && exec "$program" </dev/zero >"$work/out"); } 2>/dev/null # no report of it
    status=$?
    expect "SIGXFSZ not ignored: ended by it" $((128 + $(kill -l XFSZ))) $status
    ;;
interrupted-write)
    python3 "$here/interrupted_write.py" "$program" "$here/../transcript.py" ||
        failures=$((failures + 1))
    ;;
short-writes)
    # A write the system completes in part (here at most 3 bytes a call, as
    # a terminal or a socket may cut one) goes on with the rest.
    ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=$SPEEDTEST_CALL_SHIM SHIM_WRITE_AT_MOST=3 \
        "$program" </dev/zero >"$work/out"
    expect "exit code" 0 $?
    python3 "$here/../transcript.py" "$work/out"
    expect "transcript" 0 $?
    ;;
one-write-a-line)
    python3 "$here/write_calls.py" "$program" "$here/../transcript.py" || failures=$((failures + 1))
    ;;
hung-up-terminal)
    # Writes to a terminal that has hung up fail with EIO: a device error.
    for kind in other controlling; do
        for term in screen dumb; do
            python3 "$here/hung_up_terminal.py" "$program" "$term" "$kind" ||
                failures=$((failures + 1))
        done
    done
    ;;
*)
    echo "no such case: $case_name"
    exit 2
    ;;
esac
exit $((failures > 0))
