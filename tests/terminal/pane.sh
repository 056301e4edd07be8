# A tmux server of the test's own with one pane, in which in_pane.sh runs
# the program; and the ways to drive that pane and read it back.
# Needs $work (a fresh directory), $program and $here set by the caller.

tm() { tmux -S "$work/tmux.sock" "$@"; }

pane_stop() { tm kill-server 2>/dev/null; }

# width height term stdin stdout shell_lines [ignored] (see in_pane.sh)
pane_start() {
    printf '%s\n' 'set -g remain-on-exit on' 'set -g status off' 'set -g history-limit 5000' \
        >"$work/tmux.conf"
    local command
    command=$(printf '%q ' "$here/in_pane.sh" "$work" "$program" "$3" "$4" "$5" "$6" "${7-}")
    tm -f "$work/tmux.conf" new-session -d -s run -x "$1" -y "$2" "$command"
    pane_wait_title ready 10 || fail_now "the pane did not start"
}

pane_value() { tm display -p -t run "$1"; }

# title seconds: false when the pane's title does not show it in time
pane_wait_title() {
    local deadline=$((SECONDS + $2))
    until [ "$(pane_value '#{pane_title}')" = "$1" ]; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

pane_go() { tm wait-for -S go; }

# Waits for the program's end and the shell's check of the terminal after it.
pane_wait_ended() {
    pane_wait_title ended 30 || fail_now "the run did not end"
}

pane_resume() {
    tm wait-for -S resume
    pane_wait_title done 10 || fail_now "the shell did not print its lines"
}

# Keeps a copy of every byte written to the pane from now on.
pane_record() { tm pipe-pane -O -t run "cat >$(printf '%q' "$work/pane.bytes")"; }

# The bytes recorded up to the title "ended", which the shell wrote itself.
pane_recorded() {
    local ended=$'\e]2;ended\e\\' bytes deadline=$((SECONDS + 5))
    tm pipe-pane -t run
    until bytes=$(cat "$work/pane.bytes" 2>/dev/null) && [[ $bytes == *"$ended" ]]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the pane's bytes were not recorded"
        sleep 0.1
    done
    printf '%s' "${bytes%"$ended"}" >"$work/program.bytes"
}

# The visible rows, blanks at their ends trimmed; -S - puts the history first.
pane_rows() { tm capture-pane -p -t run "$@"; }

pane_cursor() { pane_value '#{cursor_x} #{cursor_y}'; }

program_pid() { cat "$work/pid"; }

# state seconds: waits until the program's state (ps's letter: T stopped) is that.
program_wait_state() {
    local deadline=$((SECONDS + $2)) state
    while :; do
        state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat" 2>/dev/null)
        [ "$state" = "$1" ] && return
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the program's state is ${state:-gone}, not $1"
        sleep 0.05
    done
}

pane_stty() { stty -F "$(pane_value '#{pane_tty}')" -g; }

# Waits until the program has cleared the screen, which it does only after
# taking the keyboard, so keys typed from then on are the program's.
pane_wait_cleared() {
    local deadline=$((SECONDS + 10))
    until [ -e "$work/pid" ] && ! pane_rows | grep -q '^before '; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the screen was not cleared"
        sleep 0.05
    done
}

# Waits until the program has taken the keyboard (the terminal's signal keys
# are off), for a terminal it does not clear.
pane_wait_keyboard_taken() {
    local tty deadline=$((SECONDS + 10))
    tty=$(pane_value '#{pane_tty}')
    until [ -e "$work/pid" ] && stty -F "$tty" -a | grep -qw -- -isig; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the keyboard was not taken"
        sleep 0.05
    done
}

# rows seconds: waits until the screen shows at least that many nonblank rows.
pane_wait_rows() {
    local deadline=$((SECONDS + $2))
    until [ "$(pane_rows | grep -c .)" -ge "$1" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the screen did not show $1 rows"
        sleep 0.05
    done
}
