# The checks the terminal tests share: each prints ok or FAIL and counts
# the failures; fail_now ends the test at once.
# Needs $work, the pane (pane.sh) and the screen model (screen_model.sh).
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
