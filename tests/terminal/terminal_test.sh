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
# No padding byte reaches a pseudo-terminal.
screen_case() {
    pane_start "$1" "$2" "$3" "$4" tty $(($2 - 2))
    pane_record
    pane_go
    pane_wait_cleared
    type_keys 4
    pane_wait_ended
    pane_recorded
    check_status "exit 0"
    check_screen_run "$1" "$2"
    check "no padding bytes" 0 "$(tr -cd '\000' <"$work/pane.bytes" | wc -c)"
    check_shell_lines "$2"
}

# condition seconds: waits until the shell condition holds.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "waited in vain for: $1"
        sleep 0.05
    done
}

row() { pane_rows | sed -n "$1p"; } # from 1

# A terminal grown, shrunk below the output to 3 rows, and grown again
# during the run: from the next line on, each size is followed; the last
# lines stand in order above a blank bottom row, none drawn over another.
resized_case() {
    pane_start 80 25 screen-256color tty tty 1
    pane_go
    pane_wait_cleared
    wait_for '[ "$(pane_cursor)" = "0 1" ]' 10
    local first second third rows
    first=$(row 1)
    tm resize-window -t run -x 120 -y 40
    wait_for '[ "$(pane_cursor)" = "0 2" ] && [ "$(row 1)" = "$first" ]' 10
    second=$(row 2)
    rows=("$first" "$second")
    while [ "${#rows[@]}" -lt 40 ]; do rows+=(""); done
    check "120x40: the first and second samples, then blank rows" "$(lines_of "${rows[@]}")" \
        "$(pane_rows)"
    # Two lines and the cursor's row do not fit above the bottom. The third
    # sample may print as the second did (at the ceiling): it is known by the
    # line it scrolls into tmux's history.
    local history
    history=$(pane_value '#{history_size}')
    tm resize-window -t run -x 40 -y 3
    wait_for '[ "$(pane_cursor)" = "0 1" ] && [ "$(pane_value "#{history_size}")" -gt "$history" ]' 10
    third=$(row 1)
    check "40x3: the third sample above a blank row and a blank bottom row" \
        "$(lines_of "$third" "" "")" "$(pane_rows)"
    tm resize-window -t run -x 30 -y 5
    pane_wait_ended
    check_status "exit 0"
    check_end_on_five_rows 30
    for line in "$first" "$second" "$third"; do
        [[ $line =~ ^\ [1-9][0-9.E+]*$ ]] || check "a sample" "a number" "$line"
    done
}

# width: the run ended on a screen of 5 rows: the average in row 1, the
# rating lines in order above a blank bottom row, the cursor below them.
check_end_on_five_rows() {
    local average
    average=$(row 1)
    [[ $average =~ ^\ [1-9][0-9.E+]*$ ]] || check "$1x5: the average in row 1" "a number" "$average"
    check "$1x5: the rating lines in order above a blank bottom row" \
        "$(lines_of "More than 32" "The Speed is About  100" "" "")" "$(pane_rows | sed 1d)"
    check "$1x5: the cursor below the rating line" "0 3" "$(pane_cursor)"
}

# Fewer rows, the same columns: the rows are followed too.
rows_resized_case() {
    pane_start 80 25 screen tty tty 1
    pane_go
    pane_wait_cleared
    wait_for '[ "$(pane_cursor)" = "0 2" ]' 10
    tm resize-window -t run -x 80 -y 5
    pane_wait_ended
    check_status "exit 0"
    check_end_on_five_rows 80
}

# A terminal that tells no size (0x0, as under script with no terminal
# around it) has the size of its terminfo entry, else 80x25: the rows the
# program addresses go down to the entry's last.
no_size_case() {
    mkdir "$work/terminfo"
    printf '%s\n' 'nolines|a terminal whose entry gives no size,' \
        '	cup=\E[%i%p1%d;%p2%dH, csr=\E[%i%p1%d;%p2%dr, el=\E[K, ind=\n, cr=\r,' \
        >"$work/nolines.src"
    tic -o "$work/terminfo" "$work/nolines.src" || fail_now "tic failed"
    local term rows lowest
    for term in screen nolines; do
        rows=$(TERMINFO=$work/terminfo tput -T "$term" lines 2>/dev/null || echo 25)
        [ "$term" = nolines ] && rows=25
        TERMINFO=$work/terminfo TERM=$term script -qec "stty size >'$work/size'; $(printf '%q' "$program")" \
            /dev/null </dev/null >"$work/typescript"
        check "$term: exit code" 0 $?
        check "$term: the terminal tells no size" "0 0" "$(cat "$work/size")"
        lowest=$(grep -ao $'\e\\[[0-9]*;1H' "$work/typescript" | tr -dc '0-9;\n' | cut -d ';' -f 1 |
            sort -n | tail -n 1)
        check "$term: the lowest row drawn" "$rows" "$lowest"
        check "$term: the run went to its rating" yes \
            "$(grep -aq 'The Speed is About' "$work/typescript" && echo yes)"
    done
}

# Each update of the screen goes out in one write, not one a cell: a whole
# run in no more writes than the clearing and its lines.
screen_writes_case() {
    TERM=screen script -qec "strace -qq -e trace=write -e signal=none -o '$work/writes' \
        $(printf '%q' "$program")" /dev/null </dev/null >/dev/null
    check "exit code" 0 $?
    local writes
    writes=$(grep -c '^write(1,' "$work/writes")
    check "no more writes than the clearing and the run's lines" yes \
        "$([ "$writes" -ge 2 ] && [ "$writes" -le 8 ] && echo yes)"
}

# The terminal of another session (the test's, not the pane's) as both
# handles: never changed nor cleared, plain lines (among the keys the
# terminal echoes), no key read.
another_sessions_terminal_case() {
    program=/bin/true pane_start 80 25 screen tty tty 0 # the pane's shell then waits
    pane_go
    pane_wait_title ended 10 || fail_now "the pane's shell did not wait"
    local tty settings changed=""
    tty=$(pane_value '#{pane_tty}')
    settings=$(stty -F "$tty" -g)
    TERM=screen "$program" <"$tty" >"$tty" &
    local pid=$!
    while [ -e "/proc/$pid" ]; do
        [ "$(stty -F "$tty" -g)" = "$settings" ] || changed=yes
        tm send-keys -t run -l k
        sleep 0.1
    done
    wait "$pid"
    check "exit code" 0 $?
    check "the terminal's settings never changed" "" "$changed"
    check "the earlier content stays" "before 20" "$(pane_rows | grep -m1 -x 'before 20')"
    # Each line is written whole: the echo of a key lands only between two lines.
    local after
    after=$(pane_rows -S - | sed '1,/^before 20$/d' | grep .)
    check "the lines, plain, after the earlier content" 7 \
        "$(grep -cE '^k*( [1-9][0-9.E+]*|More than 32|The Speed is About +[0-9]+)$' <<<"$after")"
    check "nothing but echoed keys between the lines" "" \
        "$(grep -vE '^k*( [1-9][0-9.E+]*|More than 32|The Speed is About +[0-9]+)?$' <<<"$after")"
    check "no key was read" yes "$(stty -F "$tty" -icanon min 0 time 0; head -c 1 "$tty" | grep -q k && echo yes)"
}

# A storm of resizes, down to one row and one column, through the first
# samples: the run ends as always; at the size the storm ends with, the last
# lines stand in order above the cursor's row and a blank bottom row.
resize_storm_case() {
    pane_start 80 25 screen tty tty 1
    pane_go
    pane_wait_cleared
    local sizes=("1 1" "200 60" "10 2" "3 40" "120 3" "40 10" "1 30" "80 1") i=0 size
    local deadline=$((SECONDS + 5)) # past the second sample, before the last count ends
    while [ "$SECONDS" -lt "$deadline" ]; do
        size=${sizes[i % ${#sizes[@]}]}
        tm resize-window -t run -x "${size% *}" -y "${size#* }"
        i=$((i + 1))
    done
    tm resize-window -t run -x 30 -y 6
    pane_wait_ended
    check_status "exit 0"
    local x y rows
    read -r x y <<<"$(pane_cursor)"
    mapfile -t rows < <(pane_rows)
    check "the cursor at column 1 of the text area's last row" "0 4" "$x $y"
    [[ ${rows[y - 4]} =~ ^\ [1-9][0-9.E+]*$ && ${rows[y - 3]} =~ ^\ [1-9][0-9.E+]*$ ]] ||
        check "the last sample and the average" "two numbers" "${rows[*]:y-4:2}"
    check "the rating lines, then the cursor's row and the bottom row blank" \
        "$(lines_of "More than 32" "The Speed is About  100" "" "")" "$(lines_of "${rows[@]:y-2}")"
}

# width: a screen of two rows has a text area of one, cleared at each line
# end, so both rows end blank; colours left set before the run reach none
# of the program's cells.
two_rows_case() {
    printf '%s\n' "printf '\\033[1;33;44m'" >"$work/before_run"
    pane_start "$1" 2 screen tty tty 0
    pane_go
    pane_wait_cleared
    pane_wait_ended
    check_status "exit 0"
    check "both rows blank" "$(lines_of "" "")" "$(pane_rows)"
    check "no colour or rendition in the cells" "" "$(pane_rows -e | od -An -c | grep -F '033')"
}

# Colours left set before the run reach none of the program's cells.
colours_case() {
    printf '%s\n' "printf '\\033[1;33;44m'" >"$work/before_run"
    pane_start 80 25 xterm-256color tty tty 23
    pane_go
    pane_wait_cleared
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
    check "no colour or rendition in the cells" "" "$(pane_rows -e | od -An -c | grep -F '033')"
}

# A terminal of more than 255 rows and columns is cleared whole; the text
# area is its first 254 rows.
tall_case() {
    printf '%s\n' 'i=21; while [ $i -le 320 ]; do echo "before $i $i $i"; i=$((i + 1)); done' \
        >"$work/before_run"
    pane_start 300 300 screen tty tty 0
    pane_go
    pane_wait_cleared
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 255 255
    check "no earlier text below row 255" "" "$(pane_rows | sed 1,255d | grep .)"
}

# Cursor and function keys, lone Escapes and unknown sequences typed from
# the last wait into the last count: what the program leaves for the shell
# is whole keys.
keys_case() {
    : >"$work/typing" # the shell reads what is left once typing has stopped
    pane_start 80 25 xterm tty tty 23
    pane_go
    pane_wait_cleared
    type_keys 2
    pane_wait_rows 3 10
    # The third count ended at a half second of the clock; the last begins at
    # the next and ends a second later. Typing goes on across its start and
    # stops within it: keys typed in the instant the run ends would land
    # among those it puts back.
    local stop
    stop=$(($(date +%s%N) - 500000000))
    stop=$((stop - stop % 1000000000 + 1900000000))
    while [ -e "/proc/$(program_pid)" ] && [ "$(date +%s%N)" -lt "$stop" ]; do
        tm send-keys -t run Up F1 Home F12 Escape DC
        tm send-keys -t run -H 1b 5b 31 3b 35 43 1b
        tm send-keys -t run -l a
    done
    tm wait-for -S typed
    pane_wait_ended
    check_status "exit 0"
    local left whole='(1b5b41|1b4f50|1b5b317e|1b5b32347e|1b|1b5b337e|1b5b313b3543|61)*'
    left=$(od -An -tx1 "$work/left" | tr -d ' \n')
    [[ $left =~ ^$whole$ ]] || check "the keys left unread are whole" "whole keys" "$left"
    check "some keys typed in the last count were left for the shell" yes \
        "$([ -s "$work/left" ] && echo yes)"
}

# Another job takes the terminal's foreground without stopping the run,
# draws on it, and gives it back: the run draws nothing meanwhile, then its
# whole screen anew, the other job's text gone and no line lost.
other_job_case() {
    printf 'python3 %q %q &\n' "$here/other_job.py" "$work" >"$work/before_run"
    pane_start 80 25 screen tty tty 23
    pane_go
    pane_wait_cleared
    pane_wait_rows 1 10
    tm wait-for -S take
    wait_for '[ -e "$work/taken" ]' 10
    sleep 2.5 # a line of the run ends meanwhile: one every two seconds of the clock
    tm wait-for -S give
    pane_wait_ended
    check_status "exit 0"
    check_screen_run 80 25
    check "the other job's text gone" "" "$(pane_rows | grep 'other job')"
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
rows_resized) rows_resized_case ;;
no_size_given) no_size_case ;;
screen_writes) screen_writes_case ;;
another_sessions_terminal) another_sessions_terminal_case ;;
resize_storm) resize_storm_case ;;
two_rows_40) two_rows_case 40 ;;
two_rows_20) two_rows_case 20 ;;
colours_left_set) colours_case ;;
rows_and_columns_past_255) tall_case ;;
keys_into_the_last_count) keys_case ;;
another_job_in_the_foreground) other_job_case ;;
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
