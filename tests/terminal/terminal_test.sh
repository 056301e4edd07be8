#!/usr/bin/env bash
# The built program in a pseudo-terminal (a tmux pane of its own): what the
# screen shows, the keys typed during the run and the terminal's settings
# afterwards.
# Usage: terminal_test.sh case path/to/speedtst
set -u
case_name=$1
program=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/pane.sh"
. "$here/screen_model.sh"
. "$here/checks.sh"
trap 'pane_stop; rm -rf "$work"' EXIT

# --- the cases ----------------------------------------------------------------

# width height term stdin: a whole run drawn on the terminal while keys are typed.
screen_case() {
    pane_start "$1" "$2" "$3" "$4" tty $(($2 - 2))
    pane_go
    pane_wait_cleared
    type_keys 4
    pane_wait_ended
    check_status "exit 0"
    check_screen_run "$1" "$2"
    check_shell_lines "$2"
}

# A terminal made narrower, then wider and taller during the run, before the
# program scrolls its text area: the lines stay laid out for the size the run
# started with, and the scroll region put back is the whole resized screen.
resized_case() {
    pane_start 80 6 screen-256color tty tty 10
    tm clear-history -t run # no earlier lines for tmux to pull back into a taller pane
    pane_go
    pane_wait_cleared
    pane_wait_rows 1 10
    tm resize-window -t run -x 60 -y 6
    pane_wait_rows 3 10
    tm resize-window -t run -x 100 -y 12
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 6
    check_shell_lines 12
}

# Standard output to a file, standard input the terminal: the file holds the
# plain lines, laid out for the terminal's width; the screen is only cleared.
output_redirected_case() {
    pane_start 20 25 screen tty "$work/output" 23
    pane_go
    pane_wait_cleared
    type_keys 4
    pane_wait_ended
    check_status "exit 0"
    check_plain_bytes 20 "$work/output"
    check "the screen is cleared and nothing more" "" "$(pane_rows | grep -v '^$')"
    check "the cursor stands at the top" "0 0" "$(pane_cursor)"
    check_shell_lines 25
}

# width term [terminfo source]: a terminal the program cannot draw on: plain
# lines with CR LF from the cursor, after the earlier content, keys unechoed.
plain_terminal_case() {
    if [ -n "${3-}" ]; then
        mkdir "$work/terminfo"
        printf '%s\n' "$3" >"$work/terminal.src"
        tic -o "$work/terminfo" "$work/terminal.src" || fail_now "tic failed"
        export TERMINFO=$work/terminfo
    fi
    pane_start "$1" 25 "$2" tty tty 23
    pane_record
    pane_go
    pane_wait_keyboard_taken
    type_keys 4
    pane_wait_ended
    pane_recorded
    check_status "exit 0"
    check_plain_bytes "$1" "$work/program.bytes" terminal
    local lines=() i
    for ((i = 1; i <= 20; i++)); do lines+=("before $i"); done
    mapfile -t -O 20 lines < <(printf '%s' "$model_bytes" | tr -d '\r' | sed 's/ *$//')
    lines+=("")
    lines=("${lines[@]: -25}")
    check "the lines follow the earlier content" "$(lines_of "${lines[@]}")" "$(pane_rows)"
    check "the cursor ends at column 1 of the row after the last line" \
        "0 $((${#lines[@]} - 1))" "$(pane_cursor)"
    check_shell_lines 25
}

# stdin expected_rows: runs that end at once, by a failure or at the end of
# redirected input: what the screen shows, the bell, the terminal after.
short_case() {
    pane_start 80 25 screen "$1" tty 23
    pane_go
    pane_wait_ended
    check_status "exit 0"
    local rows
    rows=$(pane_rows | grep -v '^$')
    check "the screen shows" "$2" "$rows"
    check "the cursor stands below" "0 $(grep -c . <<<"$2")" "$(pane_cursor)"
    check "the bell sounded" "$3" "$(pane_value '#{window_bell_flag}')"
    check_shell_lines 25
}

case $case_name in
screen_80x25) screen_case 80 25 screen tty ;;
stdin_zero_40_columns) screen_case 40 25 tmux-256color /dev/zero ;;
narrow_10_columns) screen_case 10 25 vt100 tty ;;
short_5_rows) screen_case 80 5 xterm tty ;;
resized) resized_case ;;
output_redirected) output_redirected_case ;;
term_unset) plain_terminal_case 80 - ;;
term_dumb) plain_terminal_case 20 dumb ;;
term_without_cursor_addressing)
    plain_terminal_case 20 nocup 'nocup|a terminal that cannot place its cursor,
	am, cols#80, lines#24, bel=^G, cr=\r, csr=\E[%i%p1%d;%p2%dr, cud1=\n,
	el=\E[K, ind=\n,' ;;
failure_stdin_directory) short_case "$work" ERROR 1 ;;
end_of_redirected_input) short_case /dev/null "" 0 ;;
*) fail_now "no case $case_name" ;;
esac

[ "$failures" -eq 0 ] || show_pane
exit $((failures > 0))
