#!/usr/bin/env bash
# The built program in a pseudo-terminal (a tmux pane of its own): what the
# screen shows, the keys typed during the run, the signals that end it, and
# the terminal's settings afterwards.
# Usage: terminal_test.sh case path/to/speedtst
set -u
case_name=$1
program=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/pane.sh"
. "$here/screen_model.sh"
trap 'pane_stop; rm -rf "$work"' EXIT
failures=0

show_pane() {
    echo "--- the pane, history first:"
    pane_rows -S - 2>/dev/null | tail -n 40 | sed 's/^/|/'
}

check() { # name expected actual
    if [ "$2" != "$3" ]; then
        printf 'FAIL %s\n--- expected:\n%s\n--- actual:\n%s\n' "$1" "$2" "$3"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$1"
    fi
}

fail_now() {
    printf 'FAIL %s\n' "$1"
    show_pane
    exit 1
}

lines_of() { printf '%s\n' "$@"; }

# Keys of every kind, held down and mixed with bytes that look like escape
# sequences and terminal replies, for about as many seconds as given: long
# enough to reach the third wait, never as far as the last count.
type_keys() {
    local deadline=$((SECONDS + $1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        tm send-keys -t run speed Enter Up Down Left Right Home F1 BSpace Escape \
            C-c 'C-\' C-z C-s C-d Tab
        tm send-keys -t run -N 300 x
        tm send-keys -t run -H 1b 5b 36 3b 31 52 1b 5b 3f 31 3b 32 63 00 ff
        tm send-keys -t run -l $'\e]11;rgb:0000/0000/0000\e\\\e[200~'
        sleep 0.2
    done
}

check_status() { # expected status
    check "status" "$1" "$(cat "$work/status" 2>/dev/null)"
    check "terminal settings put back" "$(cat "$work/stty.before")" "$(cat "$work/stty.after")"
}

# width rows: the screen holds the run as the console lays it out at the
# width and number of rows it started with: earlier content gone, the lines
# from row 1 at column 1 (those the text area scrolled out are in tmux's
# history), the cursor at column 1 of the row after the last line, the
# bottom row and any rows a larger terminal added below it blank.
check_screen_run() {
    local width=$1 rows=$2 height all shown visible history i started=0 words
    height=$(pane_value '#{pane_height}')
    mapfile -t all < <(pane_rows -S -)
    shown=$((${#all[@]} - height))
    visible=("${all[@]:shown}")
    for ((i = 0; i < shown; i++)); do
        [[ ${all[i]} == "before "* ]] && started=$((i + 1))
    done
    history=("${all[@]:started:shown-started}")
    local text_area=("${history[@]}" "${visible[@]:0:rows-1}")
    mapfile -t words < <(screen_words "$width" "${text_area[@]}")
    if ! model_run "$width" "${words[@]}"; then
        check "the screen shows a whole run" "a run's output" "$model_error"
        return
    fi
    local expected=("${model_rows[@]}")
    while [ "${#expected[@]}" -lt $((rows - 1)) ]; do expected+=(""); done
    check "the screen shows the run's lines from row 1 at column 1" \
        "$(lines_of "${expected[@]}")" "$(lines_of "${text_area[@]}")"
    check "the rows below the text area are blank" "" \
        "$(lines_of "${visible[@]:rows-1}" | grep -v '^$')"
    local last=$((${#model_rows[@]} - 1))
    ((last > rows - 2)) && last=$((rows - 2))
    check "the cursor ends at column 1 of the row after the last line" "0 $last" "$(pane_cursor)"
    check "the cursor is visible" 1 "$(pane_value '#{cursor_flag}')"
}

# width file [terminal]: the file holds exactly the run's lines with CR LF.
# Bytes that reached the pane went through the terminal's output processing,
# which puts a CR before every LF (onlcr).
check_plain_bytes() {
    local words
    read -r -d "" -a words < <(tr -d "\r" <"$2")
    if ! model_run "$1" "${words[@]}"; then
        check "the output is a whole run" "a run's output" "$model_error"
        return
    fi
    local expected=$model_bytes
    [ "${3-}" = terminal ] && expected=${expected//$'\r\n'/$'\r\r\n'}
    printf '%s' "$expected" >"$work/expected.bytes"
    check "the output is plain lines with CR LF and nothing else" \
        "$(od -An -c "$work/expected.bytes")" "$(od -An -c "$2")"
}

# height: lines the shell prints after the run start on the cursor's row,
# at column 1, and scroll the whole screen, the bottom row too.
check_shell_lines() {
    local height=$1 x y rows expected actual i
    read -r x y <<<"$(pane_cursor)"
    mapfile -t rows < <(pane_rows)
    expected=("${rows[@]:0:y}")
    for ((i = 1; i <= height - 2; i++)); do expected+=("shell $i"); done
    expected+=("")
    pane_resume
    mapfile -t actual < <(pane_rows)
    [ "${#expected[@]}" -gt "$height" ] && expected=("${expected[@]: -height}")
    while [ "${#expected[@]}" -lt "$height" ]; do expected+=(""); done
    check "the shell's lines after the run scroll the whole screen" \
        "$(lines_of "${expected[@]}")" "$(lines_of "${actual[@]}")"
}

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

# signal: sent from outside during the run, it ends the process after the
# terminal is put back.
signal_case() {
    pane_start 80 25 screen tty tty 23
    pane_go
    pane_wait_cleared
    pane_wait_rows 1 10
    kill -s "$1" "$(program_pid)"
    pane_wait_ended
    check_status "signal $(kill -l "$1")"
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
sigterm) signal_case TERM ;;
sighup) signal_case HUP ;;
*) fail_now "no case $case_name" ;;
esac

[ "$failures" -eq 0 ] || show_pane
exit $((failures > 0))
