#!/usr/bin/env bash
# Signals sent to the built program from outside during a run in a tmux
# pane: those that end it, those that stop it and the continue, and one it
# inherited ignored. Every case ends with the terminal's settings as found.
# Some cases run it with its handles redirected instead, with no terminal.
# Usage: signal_test.sh case path/to/speedtst path/to/signal_numbers
set -u
case_name=$1
program=$(realpath "$2")
signal_table=$("$3") || exit 1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/pane.sh"
. "$here/screen_model.sh"
. "$here/checks.sh"
trap 'pane_stop; rm -rf "$work"' EXIT

# name: the number the program's C library gives the signal (RESERVED:
# the first of those the library keeps for itself, RESERVED_LAST the last).
number_of() {
    local number
    case $1 in
    RESERVED) number=$(awk '$1 == "RESERVED" { print $2; exit }' <<<"$signal_table") ;;
    RESERVED_LAST) number=$(awk '$1 == "RESERVED" { n = $2 } END { print n }' <<<"$signal_table") ;;
    *) number=$(awk -v name="$1" '$1 == name { print $2 }' <<<"$signal_table") ;;
    esac
    [ -n "$number" ] || fail_now "the C library has no signal $1"
    echo "$number"
}

# Starts a run on an 80x25 screen and waits for its first sample: the
# program is then in the wait before the second count.
start_run() {
    pane_start 80 25 screen tty tty 23 "${1-}"
    pane_go
    pane_wait_cleared
    pane_wait_rows 1 10
}

# The second count begins at the second edge after the first sample's.
into_count() { sleep 1.5; }

# ending signals...: sent one right after the other, in the midst of the
# terminal being given back and taken again; the process ends by the one
# named first, with the terminal put back.
ending_case() {
    local ending signal numbers=()
    for signal in "$@"; do numbers+=("$(number_of "$signal")") || exit 1; done
    ending=${numbers[0]}
    start_run
    shift
    for signal in "${numbers[@]:1}"; do kill -"$signal" "$(program_pid)" 2>/dev/null; done
    pane_wait_ended
    check_status "signal $ending"
    check_shell_lines 25
}

# signal phase [times]: the run stopped from outside (times in a row), then
# continued: it takes the keyboard again and goes on to its normal end.
stop_case() {
    start_run
    [ "$2" = count ] && into_count
    local i
    for ((i = 0; i < ${3-1}; i++)); do kill -"$(number_of "$1")" "$(program_pid)"; done
    program_wait_state T 10
    # SIGSTOP cannot be caught: only the others leave the terminal as found.
    [ "$1" != STOP ] && check "settings put back while stopped" "$(cat "$work/stty.before")" \
        "$(pane_stty)"
    kill -s CONT "$(program_pid)"
    pane_wait_keyboard_taken
    tm send-keys -t run -l zzzz
    tm send-keys -t run Up F5 Escape Home
    pane_wait_ended
    check_status "exit 0"
    check "keys typed after the continue were not echoed" "" "$(pane_rows -S - | grep zzzz)"
    check_screen_run 80 25
}

# Stopped, continued, and once it has taken the keyboard again stopped
# again: each stop puts the terminal back first.
stopped_again_case() {
    start_run
    kill -"$(number_of TSTP)" "$(program_pid)"
    program_wait_state T 10
    kill -s CONT "$(program_pid)"
    pane_wait_keyboard_taken
    kill -"$(number_of TSTP)" "$(program_pid)"
    program_wait_state T 10
    check "settings put back at the second stop" "$(cat "$work/stty.before")" "$(pane_stty)"
    kill -s CONT "$(program_pid)"
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
}

# The terminal's keys set anew while the run is stopped: those are the
# settings put back at its end, not those it found first.
stty_while_stopped_case() {
    start_run
    kill -"$(number_of TSTP)" "$(program_pid)"
    program_wait_state T 10
    stty -F "$(pane_value '#{pane_tty}')" intr ^X erase ^H
    local set_while_stopped
    set_while_stopped=$(pane_stty)
    kill -s CONT "$(program_pid)"
    pane_wait_ended
    check "status" "exit 0" "$(cat "$work/status")"
    check "the settings as set while stopped" "$set_while_stopped" "$(cat "$work/stty.after")"
}

# signal expected: a run with its handles redirected (no terminal) gets the
# signal after its first sample; how it ends, as its wait status tells, and
# the whole transcript where it goes on to its end.
redirected_case() {
    local number status
    number=$(number_of "$1")
    status=$(setsid python3 "$here/../binary/signal_status.py" "$program" "$number" "$work/out" \
        </dev/null) || fail_now "the run did not go as far as a sample"
    [ "$2" = ended ] && { check "ended by the signal" "signal $number" "$status"; return; }
    check "exit code" "exit 0" "$status"
    python3 "$here/../transcript.py" "$work/out"
    check "a whole transcript" 0 $?
}

# Stops and continues in a storm, with keys typed in between.
stop_storm_case() {
    start_run
    local deadline=$((SECONDS + 4))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -s TSTP "$(program_pid)"
        tm send-keys -t run Up Escape
        kill -s CONT "$(program_pid)"
        kill -s CONT "$(program_pid)"
        sleep 0.05
    done
    kill -s CONT "$(program_pid)"
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
}

# SIGINT and SIGQUIT are ignored for the run, whoever sends them.
ignored_case() {
    start_run
    kill -"$(number_of INT)" "$(program_pid)"
    kill -"$(number_of QUIT)" "$(program_pid)"
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
}

# Colours set on the terminal while the run is stopped reach none of the
# cells of the screen drawn anew on the continue.
colours_while_stopped_case() {
    start_run
    kill -"$(number_of TSTP)" "$(program_pid)"
    program_wait_state T 10
    printf '\033[1;33;44m' >"$(pane_value '#{pane_tty}')"
    kill -"$(number_of CONT)" "$(program_pid)"
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
    check "no colour or rendition in the cells" "" "$(pane_rows -e | od -An -c | grep -F '033')"
}

# Another job has taken the terminal's foreground from the run, without
# stopping it, when a SIGFPE is sent: the run puts the terminal back from
# the background, never stopped for it, and ends by that signal.
fpe_with_another_job_case() {
    printf 'python3 %q %q &\n' "$here/other_job.py" "$work" >"$work/before_run"
    start_run
    tm wait-for -S take
    local deadline=$((SECONDS + 10))
    until [ -e "$work/taken" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the other job did not take the terminal"
        sleep 0.05
    done
    kill -s FPE "$(program_pid)"
    pane_wait_ended
    check_status "signal $(number_of FPE)"
}

# Under nohup (SIGHUP inherited ignored) a hangup signal ends nothing.
nohup_case() {
    start_run HUP
    kill -s HUP "$(program_pid)"
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
}

case $case_name in
usr1 | usr2 | alrm | vtalrm | prof | xcpu | xfsz | io | pwr | sys | segv | bus | ill | abrt | \
    trap | term | hup | stkflt | fpe | rtmin | rtmax)
    ending_case "${case_name^^}" "${case_name^^}" ;;
reserved_first) ending_case RESERVED RESERVED ;;
reserved_last) ending_case RESERVED_LAST RESERVED_LAST ;;
int_and_quit_ignored) ignored_case ;;
colours_set_while_stopped) colours_while_stopped_case ;;
term_twice) ending_case TERM TERM TERM ;;
usr1_then_term) ending_case USR1 USR1 TERM ;;
term_amid_stops) ending_case TERM TSTP CONT TSTP TERM CONT TSTP CONT ;;
tstp_in_wait) stop_case TSTP wait ;;
tstp_in_count) stop_case TSTP count ;;
tstp_twice) stop_case TSTP wait 2 ;;
stop_in_wait) stop_case STOP wait ;;
stop_in_count) stop_case STOP count ;;
ttin_in_wait) stop_case TTIN wait ;;
stop_storm) stop_storm_case ;;
fpe_with_another_job_in_the_foreground) fpe_with_another_job_case ;;
hup_under_nohup) nohup_case ;;
tstp_again_after_continue) stopped_again_case ;;
stty_set_while_stopped) stty_while_stopped_case ;;
redirected_reserved_first) redirected_case RESERVED ended ;;
redirected_reserved_last) redirected_case RESERVED_LAST ended ;;
redirected_urg) redirected_case URG ignored ;;
redirected_chld) redirected_case CHLD ignored ;;
redirected_winch) redirected_case WINCH ignored ;;
term_amid_failure_line) setsid python3 "$here/../binary/signal_amid_failure.py" "$program" </dev/null ||
    failures=1 ;;
*) fail_now "no case $case_name" ;;
esac

[ "$failures" -eq 0 ] || show_pane
exit $((failures > 0))
