#!/usr/bin/env bash
# The built program run from an interactive shell with job control (bash in
# a tmux pane): stopped and brought back with fg, and run in the background
# with and without the terminal as one of its handles.
# Usage: shell_test.sh case path/to/speedtst
set -u
case_name=$1
program=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/pane.sh"
. "$here/screen_model.sh"
. "$here/checks.sh"
trap 'pane_stop; rm -rf "$work"' EXIT

shell_start() {
    tm -f /dev/null new-session -d -s run -x 80 -y 25 -c "$work" \
        "env -i PATH=/usr/bin:/bin HOME=$(printf '%q' "$work") TERM=screen PS1='$ ' HISTFILE= \
        bash --norc --noprofile -i"
    tm set -g status off
    wait_for_screen '^\$' "the shell's prompt"
}

# pattern what: waits until a row of the pane matches the pattern.
wait_for_screen() {
    local deadline=$((SECONDS + 20))
    until pane_rows | grep -q -- "$1"; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the pane never showed $2"
        sleep 0.05
    done
}

# Types a command line and waits for the file it ends by writing.
shell_do() { # command done_file
    rm -f "$2"
    tm send-keys -t run -l "$1; : >$(printf '%q' "$2")"
    tm send-keys -t run Enter
    local deadline=$((SECONDS + 30))
    until [ -e "$2" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the shell did not run: $1"
        sleep 0.05
    done
}

shell_type() {
    tm send-keys -t run -l "$1"
    tm send-keys -t run Enter
}

pane_stty_a() { stty -F "$(pane_value '#{pane_tty}')" -a; }

# The program, a child of the shell, once it runs.
wait_program_pid() {
    local shell deadline=$((SECONDS + 10)) child
    shell=$(pane_value '#{pane_pid}')
    until child=$(cat "/proc/$shell/task/$shell/children" 2>/dev/null) && [ -n "$child" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the program did not start"
        sleep 0.05
    done
    echo "${child%% *}" >"$work/pid"
}

wait_program_gone() {
    local deadline=$((SECONDS + 30))
    while [ -e "/proc/$(program_pid)" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the run did not end"
        sleep 0.05
    done
}

# signal: stopped from outside, brought back with fg: the keyboard is the
# program's again, and the run goes on to its end with the terminal as it was.
fg_case() {
    shell_start
    shell_do "stty -g >stty.before" "$work/before.done"
    shell_type "$(printf '%q' "$program")"
    wait_program_pid
    wait_for_screen '^ [1-9]' "a sample"
    kill -s "$1" "$(program_pid)"
    wait_for_screen 'Stopped' "the job stopped"
    check "the run's settings are off while stopped" "" "$(pane_stty_a | grep -ow -- -isig)"
    shell_type fg
    pane_wait_keyboard_taken
    tm send-keys -t run -l zzzz
    tm send-keys -t run Up F2
    wait_program_gone
    shell_do 'echo "exit $?" >status; stty -g >stty.after' "$work/after.done"
    check_status "exit 0"
    check "keys typed after fg were not echoed" "" "$(pane_rows -S - | grep zzzz)"
}

# Stopped, sent on in the background with bg, then brought back with fg:
# in the background it leaves the terminal alone; back in the foreground it
# takes the keyboard and draws its screen anew, with every line so far.
bg_then_fg_case() {
    shell_start
    shell_do "stty -g >stty.before" "$work/before.done"
    shell_type "$(printf '%q' "$program")"
    wait_program_pid
    wait_for_screen '^ [1-9]' "a sample"
    kill -s TSTP "$(program_pid)"
    wait_for_screen 'Stopped' "the job stopped"
    shell_type bg
    wait_for_screen '&$' "the job sent on"
    local until=$((SECONDS + 2)) changed="" state
    while [ "$SECONDS" -lt "$until" ]; do
        pane_stty_a | grep -qw -- -isig && changed=yes
        state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat")
        [ "$state" = T ] && fail_now "stopped in the background"
        sleep 0.05
    done
    check "the terminal's settings left alone in the background" "" "$changed"
    shell_type fg
    pane_wait_keyboard_taken
    wait_program_gone
    shell_do 'echo "exit $?" >status; stty -g >stty.after' "$work/after.done"
    check_status "exit 0"
    local lines
    lines=$(pane_rows | head -n 7 | sed -E 's/^ [1-9][0-9.E+]*$/sample/')
    check "the screen drawn anew: every line of the run from row 1" \
        "$(lines_of sample sample sample sample sample "More than 32" "The Speed is About  100")" \
        "$lines"
}

# stdin stdout: a job started in the background runs to its end, is never
# stopped and leaves the terminal's settings alone; with standard output
# redirected it writes the same transcript as in the foreground.
background_case() {
    shell_start
    shell_do "stty -g >stty.before" "$work/before.done"
    local command
    command=$(printf '%q' "$program")
    [ "$1" != tty ] && command+=" <$1"
    [ "$2" != tty ] && command+=" >$2"
    shell_type "$command &"
    wait_program_pid
    # The shell's line editor has the terminal meanwhile, its signal keys on.
    local deadline=$((SECONDS + 30)) changed=""
    while [ -e "/proc/$(program_pid)" ]; do
        pane_stty_a | grep -qw -- -isig && changed=yes
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the run did not end"
        sleep 0.05
    done
    shell_type ""
    wait_for_screen 'Done' "the job's end"
    check "never stopped" "" "$(pane_rows -S - | grep Stopped)"
    check "the terminal's settings were never changed" "" "$changed"
    if [ "$2" != tty ]; then
        check_plain_bytes 80 "$work/$2"
        check "the screen was not cleared" yes "$(pane_rows | grep -q 'stty -g' && echo yes)"
    else
        check "the lines, plain, among the shell's" 7 \
            "$(pane_rows | grep -cE '(^|\$ )( [1-9][0-9.E+]*|More than 32|The Speed is About +[0-9]+)$')"
    fi
}

case $case_name in
tstp_then_fg) fg_case TSTP ;;
stop_then_fg) fg_case STOP ;;
tstp_bg_then_fg) bg_then_fg_case ;;
background_redirected) background_case /dev/zero out.txt ;;
background_output_to_terminal) background_case /dev/zero tty ;;
background_input_from_terminal) background_case tty out.txt ;;
*) fail_now "no case $case_name" ;;
esac

[ "$failures" -eq 0 ] || show_pane
exit $((failures > 0))
