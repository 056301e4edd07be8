#!/usr/bin/env bash
# The built program run from an interactive shell with job control (bash,
# or the shell named, in a tmux pane): stopped and brought back with fg,
# sent on with bg (to its end there), its keys set anew while stopped, run
# in the background with and without the terminal as one of its handles,
# in a session of its own, and killed.
# The pane runs the shell itself, whatever the login shell ($SHELL) is.
# Usage: shell_test.sh case path/to/speedtst [shell]
set -u
case_name=$1
program=$(realpath "$2")
shell=${3:-bash}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/pane.sh"
. "$here/screen_model.sh"
. "$here/checks.sh"
trap 'pane_stop; rm -rf "$work"' EXIT

# The shell with no start-up files and the prompt "$ ", its files in the
# work folder (fish keeps its own in XDG_RUNTIME_DIR), run by tmux
# directly (a command of several words is not handed to $SHELL -c).
shell_start() {
    local command
    case $shell in
    bash) command=(bash --norc --noprofile -i) ;;
    zsh) command=(zsh -f -i) ;;
    fish) command=(fish -N -i -C "function fish_prompt; echo -n '\$ '; end; set -g fish_greeting ''") ;;
    busybox) command=(busybox sh -i) ;;
    *) command=("$shell" -i) ;; # $ENV sets the prompt, which some give root otherwise
    esac
    printf '%s\n' "PS1='$ '" >"$work/shrc"
    tm -f /dev/null new-session -d -s run -x 80 -y 25 -c "$work" \
        env -i PATH=/usr/bin:/bin HOME="$work" TMPDIR="$work" XDG_RUNTIME_DIR="$work" \
        TERM=screen PS1='$ ' HISTFILE= ENV="$work/shrc" \
        "${command[@]}"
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
    tm send-keys -t run -l "$1; true >$(printf '%q' "$2")"
    tm send-keys -t run Enter
    local deadline=$((SECONDS + 30))
    until [ -e "$2" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the shell did not run: $1"
        sleep 0.05
    done
}

# Waits until the shell shows its prompt, with nothing typed, on the cursor's row.
wait_for_prompt() {
    local deadline=$((SECONDS + 20)) x y rows
    while :; do
        read -r x y <<<"$(pane_cursor)"
        mapfile -t rows < <(pane_rows)
        [ "${rows[y]-}" = '$' ] && [ "$x" = 2 ] && return
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the pane never showed the shell's prompt again"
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

# Gone, or ended and not yet waited for: some shells wait for a background
# job only once they read a command.
wait_program_gone() {
    local deadline=$((SECONDS + 30)) state
    while state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat" 2>/dev/null) && [ "$state" != Z ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the run did not end"
        sleep 0.05
    done
}

# The program's command line: with the call shim's variables named (see
# call_shim.cpp), it runs with the shim loaded.
program_command() {
    local words=()
    [ "$#" -gt 0 ] && words=(ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD="$SPEEDTEST_CALL_SHIM" "$@")
    printf '%q ' "${words[@]}" "$program"
}

# [shim variables...]: the shell started, its settings (with $first_stty
# set, when given) saved in stty.before, and the program run from it on the
# terminal until its first sample is on the screen.
first_stty=""
start_run_from_the_shell() {
    shell_start
    [ -n "$first_stty" ] && shell_do "stty $first_stty" "$work/first_stty.done"
    shell_do "stty -g >stty.before" "$work/before.done"
    shell_type "$(program_command "$@")"
    wait_program_pid
    wait_for_screen '^ [1-9]' "a sample"
}

# signal: stopped from outside, brought back with fg: the keyboard is the
# program's again, and the run goes on to its end with the terminal as it
# was. (With flow control off first, the shell's own settings differ from
# the run's in their local flags alone.)
fg_case() {
    start_run_from_the_shell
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
    start_run_from_the_shell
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

# Stopped by SIGSTOP (which no handler sees) and sent on with bg: the run
# goes on to its end in the background, never stopped by the terminal (it
# reads none of the keys typed meanwhile), and leaves the terminal as the
# shell's line editor has it.
stop_then_bg_case() {
    shell_start
    shell_type "$(printf '%q' "$program")"
    wait_program_pid
    wait_for_screen '^ [1-9]' "a sample"
    kill -s STOP "$(program_pid)"
    program_wait_state T 10
    shell_type bg
    local deadline=$((SECONDS + 5)) state
    until state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat") && [ "$state" != T ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "bg did not continue the run"
        sleep 0.05
    done
    wait_for_prompt
    local editor changed="" stopped=""
    editor=$(pane_stty)
    while [ -e "/proc/$(program_pid)" ]; do
        tm send-keys -t run -l x # for the line editor, which a read from the background would race
        [ "$(pane_stty)" = "$editor" ] || changed=yes
        state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat" 2>/dev/null)
        [ "$state" = T ] && stopped=yes
        [ "$SECONDS" -ge $((deadline + 20)) ] && fail_now "the run did not end"
        sleep 0.05
    done
    check "never stopped in the background" "" "$stopped"
    check "the line editor's settings left alone" "" "$changed"
}

# signal: stopped from outside and sent on with bg: the run goes on to its
# end in the background and writes the rest of its lines there, plain; the
# terminal is as it was before the run, also where the shell put nothing
# back after the stop (dash, busybox sh and fish after a SIGSTOP).
stopped_then_bg_case() {
    start_run_from_the_shell
    kill -s "$1" "$(program_pid)"
    program_wait_state T 10
    shell_type bg
    # Given back at once, while the run goes on in the background. Where the
    # shell reads its lines with no editor of its own (dash), its settings
    # are then those from before the run.
    local state given_back=""
    while [ "$shell" = dash ] && state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat" 2>/dev/null) &&
        [ "$state" != Z ]; do
        [ "$(pane_stty)" = "$(cat "$work/stty.before")" ] && given_back=yes && break
        sleep 0.05
    done
    [ "$shell" = dash ] && check "the settings as before while the run goes on" yes "$given_back"
    wait_program_gone
    shell_do 'stty -g >stty.after' "$work/after.done"
    check "the terminal's settings as before the run" "$(cat "$work/stty.before")" \
        "$(cat "$work/stty.after")"
    check "the rating written in the background" yes \
        "$(pane_rows -S - | grep -qE '(^|\$ )The Speed is About +[0-9]+$' && echo yes)"
    check "no part of a rating line written on its own" "" \
        "$(pane_rows -S - | grep -E '^(\$ )?[MT]' |
            grep -vxE '(\$ )?(More than 32|The Speed is About +[0-9]+)')"
}

# Stopped, its terminal's keys and a flag set anew (stty), brought back with
# fg: the run puts back the settings as the user left them, not those it
# found first.
stty_while_stopped_case() {
    shell_start
    shell_type "$(printf '%q' "$program")"
    wait_program_pid
    wait_for_screen '^ [1-9]' "a sample"
    kill -s "$1" "$(program_pid)"
    program_wait_state T 10
    shell_do "stty intr ^X erase ^H -echoe" "$work/stty.done"
    shell_type fg
    wait_program_gone
    local after
    after=$(pane_stty_a)
    check "the keys set while stopped" "intr = ^X; erase = ^H;" \
        "$(grep -oE '\<(intr|erase) = [^;]*;' <<<"$after" | tr '\n' ' ' | sed 's/ $//')"
    check "the flag set while stopped" yes "$(grep -qw -- -echoe <<<"$after" && echo yes)"
    check "the line editing and signal keys on" "isig icanon echo" \
        "$(grep -ow -e icanon -e isig -e echo <<<"$after" | tr '\n' ' ' | sed 's/ $//')"
}

# how: the run stopped by SIGSTOP and continued, with bg or (while the
# shell's line editor waits at its prompt) with kill -CONT from outside;
# once it has ended in the background, a line edited at the prompt with the
# cursor keys runs as edited: the line editor's own settings were left
# alone, and nothing typed or answered by the terminal shows raw.
editor_after_stop_case() {
    start_run_from_the_shell
    kill -s STOP "$(program_pid)"
    program_wait_state T 10
    wait_for_prompt
    if [ "$1" = bg ]; then shell_type bg; else kill -s CONT "$(program_pid)"; fi
    wait_program_gone
    tm send-keys -t run -l "echo abc"
    tm send-keys -t run Left Left
    tm send-keys -t run -l X
    tm send-keys -t run Enter
    local deadline=$((SECONDS + 10))
    until pane_rows | grep -qx aXbc; do
        [ "$SECONDS" -ge "$deadline" ] && break
        sleep 0.05
    done
    check "the line ran as edited" yes "$(pane_rows | grep -qx aXbc && echo yes)"
    check "nothing shown raw" "" "$(pane_rows -S - | grep -F '^[')"
}

# A key found by the run's look at the terminal, and the run stopped and
# sent on with bg before it reads the key: the read in the background fails
# and the run goes on to its end there, never stopped by the terminal.
key_read_in_the_background_case() {
    start_run_from_the_shell SHIM_HOLD_KEY="$work/key.found"
    tm send-keys -t run -l k
    local deadline=$((SECONDS + 10))
    until [ -e "$work/key.found" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the key was not found"
        sleep 0.05
    done
    kill -s STOP "$(program_pid)"
    program_wait_state T 10
    tm send-keys -t run BSpace # the key, left for the shell
    shell_type bg
    wait_for_screen '&$' "the job sent on"
    local state stopped=""
    deadline=$((SECONDS + 30))
    while state=$(cut -d ' ' -f 3 "/proc/$(program_pid)/stat" 2>/dev/null) && [ "$state" != Z ]; do
        [ "$state" = T ] && stopped=yes && break
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the run did not end"
        sleep 0.05
    done
    check "never stopped in the background" "" "$stopped"
    check "the rating written in the background" yes \
        "$(pane_rows -S - | grep -qE '(^|\$ )The Speed is About +[0-9]+$' && echo yes)"
}

# [shim variables...]: the program run from the shell with standard input
# and output redirected and the terminal around it: it holds the terminal's
# keyboard for its whole run and reads no key there, so every key typed is
# left on the terminal at its end, as those of the last count are.
start_redirected_run_from_the_shell() {
    shell_start
    shell_type "$(program_command "$@") </dev/zero >out.txt"
    wait_program_pid
    pane_wait_keyboard_taken
}

# Waits until the keys typed have reached the pane's terminal.
wait_keys_waiting() {
    python3 -c 'import fcntl, os, struct, sys, termios, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
deadline = time.monotonic() + 10
while struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0] < int(sys.argv[2]):
    if time.monotonic() > deadline:
        sys.exit("the keys typed did not reach the terminal")
    time.sleep(0.02)' "$(pane_value '#{pane_tty}')" "$1" || fail_now "the keys typed did not come"
}

# key kept [shim variables...]: the key (the shell's end of file or a signal
# key) typed while the run holds the keyboard and left unread, then v=1: the
# shell survives, and its next command line gets v=1 where the keys are
# kept (yes), or nothing of them.
keys_left_case() {
    start_redirected_run_from_the_shell "${@:3}"
    tm send-keys -t run "$1"
    tm send-keys -t run -l v=1
    wait_keys_waiting 4
    wait_program_gone
    shell_do '2; echo "[$v]" >kept.txt' "$work/kept.done"
    local expected="[]"
    [ "$2" = yes ] && expected="[12]"
    check "the next command line whole, with the keys left for it" "$expected" \
        "$(cat "$work/kept.txt")"
}

# Ctrl+D typed and left unread, then the run stopped (SIGTSTP): the shell
# that gets the terminal survives and runs its next command line whole.
# (bash and zsh drop the keys waiting when a job stops.)
eof_then_stop_case() {
    start_redirected_run_from_the_shell
    tm send-keys -t run C-d
    wait_keys_waiting 1
    kill -s TSTP "$(program_pid)"
    program_wait_state T 10
    wait_for_prompt
    shell_do 'echo alive >alive.txt' "$work/alive.done"
    check "the shell ran its next command line" alive "$(cat "$work/alive.txt")"
    shell_type fg
    wait_program_gone
}

# Killed by SIGKILL, which leaves the run's settings on the terminal: a
# shell that puts nothing back (dash) still reads its lines, and stty sane
# mends the terminal.
kill_case() {
    shell_start
    shell_type "$(printf '%q' "$program")"
    wait_program_pid
    wait_for_screen '^ [1-9]' "a sample"
    kill -s KILL "$(program_pid)"
    wait_program_gone
    local left
    left=$(pane_stty_a)
    check "the run's settings: a read waits for one byte" yes \
        "$(grep -q 'min = 1; time = 0' <<<"$left" && echo yes)"
    check "the run's settings: Enter is a line end" yes "$(grep -qw icrnl <<<"$left" && echo yes)"
    shell_do "echo alive >alive.txt" "$work/alive.done"
    check "the shell read a line after the kill" alive "$(cat "$work/alive.txt")"
    shell_do "stty sane" "$work/sane.done"
    check "stty sane mends the terminal" "isig icanon echo" \
        "$(pane_stty_a | grep -ow -e icanon -e isig -e echo | tr '\n' ' ' | sed 's/ $//')"
}

# setsid: the terminal is not the run's controlling terminal. The shell
# has it: its settings never change, nothing is cleared, the keys typed
# reach the shell, and the run's lines come plain among the shell's.
setsid_case() {
    shell_start
    shell_do "stty -g >stty.before" "$work/before.done"
    shell_type "setsid sh -c 'echo \$\$ >pid.new; mv pid.new pid; exec $(printf '%q' "$program")'"
    local deadline=$((SECONDS + 10))
    until [ -s "$work/pid" ]; do
        [ "$SECONDS" -ge "$deadline" ] && fail_now "the program did not start"
        sleep 0.05
    done
    wait_for_screen '^ [1-9]' "a sample"
    local editor changed=""
    editor=$(pane_stty)
    shell_type "echo typed"
    while [ -e "/proc/$(program_pid)" ]; do
        [ "$(pane_stty)" = "$editor" ] || changed=yes
        sleep 0.05
    done
    check "the terminal's settings left alone" "" "$changed"
    check "the screen was not cleared" yes "$(pane_rows -S - | grep -q 'stty -g' && echo yes)"
    check "the keys reached the shell" yes "$(pane_rows -S - | grep -qx 'typed' && echo yes)"
    check "the lines, plain" 7 "$(pane_rows -S - |
        grep -cE '(^|\$ )( [1-9][0-9.E+]*|More than 32|The Speed is About +[0-9]+)$')"
}

# On a terminal an answer to the command line is all there is: the version,
# the usage, a wrong option's two lines on standard error; the terminal
# neither cleared nor changed.
options_case() {
    shell_start
    shell_do "stty -g >stty.before" "$work/before.done"
    local program_q
    program_q=$(printf '%q' "$program")
    shell_do "$program_q -V; echo \"exit \$?\" >version.status" "$work/v.done"
    shell_do "$program_q -x 2>&1 >/dev/null | sed 's/^/stderr: /'; echo \"exit \${PIPESTATUS[0]}\" >wrong.status" \
        "$work/x.done"
    shell_do "$program_q --help; echo \"exit \$?\" >status; stty -g >stty.after" "$work/h.done"
    check_status "exit 0"
    check "-V: exit code" "exit 0" "$(cat "$work/version.status")"
    check "-x: exit code" "exit 2" "$(cat "$work/wrong.status")"
    local version
    version=$(sed -n 's/^project(speedtest VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
    local screen
    screen=$(pane_rows -S -)
    check "-V: the version" yes "$(grep -qx "speedtst $version" <<<"$screen" && echo yes)"
    check "-x: told on standard error" yes "$(grep -qxF "stderr: speedtst: invalid option -- 'x'" <<<"$screen" &&
        grep -qxF "stderr: Try 'speedtst --help' for more information." <<<"$screen" && echo yes)"
    check "--help: the usage" yes "$(grep -qx 'Usage: speedtst \[OPTION\]' <<<"$screen" && echo yes)"
    check "nothing cleared" yes "$(grep -q 'stty -g >stty.before' <<<"$screen" && echo yes)"
}

case $case_name in
stop_then_bg) stop_then_bg_case ;;
stop_bg_to_the_end) stopped_then_bg_case STOP ;;
tstp_bg_to_the_end) stopped_then_bg_case TSTP ;;
stty_while_stopped) stty_while_stopped_case TSTP ;;
stty_while_stopped_by_sigstop) stty_while_stopped_case STOP ;;
kill) kill_case ;;
key_read_in_the_background) key_read_in_the_background_case ;;
editor_after_stop_and_bg) editor_after_stop_case bg ;;
editor_after_stop_and_cont) editor_after_stop_case cont ;;
eof_left_for_the_shell) keys_left_case C-d yes ;;
interrupt_left_for_the_shell) keys_left_case C-c yes ;;
eof_left_where_input_cannot_go_back) keys_left_case C-d no SHIM_NO_PUT_BACK=1 ;;
eof_then_stop) eof_then_stop_case ;;
setsid) setsid_case ;;
options) options_case ;;
tstp_then_fg) fg_case TSTP ;;
stop_then_fg) fg_case STOP ;;
stop_then_fg_without_flow_control) first_stty=-ixon fg_case STOP ;;
tstp_bg_then_fg) bg_then_fg_case ;;
background_redirected) background_case /dev/zero out.txt ;;
background_output_to_terminal) background_case /dev/zero tty ;;
background_input_from_terminal) background_case tty out.txt ;;
*) fail_now "no case $case_name" ;;
esac

[ "$failures" -eq 0 ] || show_pane
exit $((failures > 0))
