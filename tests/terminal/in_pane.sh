#!/bin/sh
# Runs inside the test's tmux pane: earlier screen content, then the program
# with the handles and $TERM the case asks for, then (when the case types
# keys to the end) what it left unread, then lines of the shell's own.
# The pane title tells the test how far it got; the tmux channels go and
# resume let it look at the screen in between.
# Usage: in_pane.sh work program term stdin stdout shell_lines [ignored]
#   term "-" leaves $TERM unset; stdin and stdout are paths ("tty" keeps the pane);
#   ignored names signals the program inherits ignored, as under nohup.
set -u
work=$1 program=$2 term=$3 input=$4 output=$5 shell_lines=$6 ignored=${7-}

title() { printf '\033]2;%s\033\\' "$1"; }

i=1
while [ "$i" -le 20 ]; do
    echo "before $i"
    i=$((i + 1))
done
[ "$input" = tty ] && input=/dev/tty
[ "$output" = tty ] && output=/dev/tty
if [ "$term" = - ]; then
    set -- env -u TERM "$program"
else
    set -- env TERM="$term" "$program"
fi
stty -g >"$work/stty.before"
ulimit -c 0 # a fault signal leaves no core file
[ -n "$ignored" ] && trap '' $ignored
title ready
tmux wait-for go
[ -f "$work/before_run" ] && . "$work/before_run" # earlier content or colours a case asks for

# perl runs the program as a job-control shell runs a foreground job: in a
# process group of its own that is the terminal's foreground; and waits for
# it, so that its status says exit code or signal.
perl -e '
    use POSIX qw(setpgid tcsetpgrp getpgrp);
    my ($work, @command) = @ARGV;
    open my $tty, "+<", "/dev/tty" or die "/dev/tty: $!";
    $SIG{TTOU} = "IGNORE"; # the terminal is handed over from the background
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) {
        setpgid(0, 0);
        tcsetpgrp(fileno($tty), getpgrp()) or die "tcsetpgrp: $!";
        $SIG{$_} = "DEFAULT" for qw(TSTP TTIN TTOU); # as a shell starts a job
        exec { $command[0] } @command or die "exec: $!";
    }
    setpgid($pid, $pid);
    open my $file, ">", "$work/pid.new" or die; print $file "$pid\n"; close $file;
    rename "$work/pid.new", "$work/pid" or die;
    waitpid $pid, 0;
    my $status = $?;
    tcsetpgrp(fileno($tty), getpgrp()) or die "tcsetpgrp: $!";
    open $file, ">", "$work/status" or die;
    print $file (($status & 127) ? "signal " . ($status & 127) : "exit " . ($status >> 8)), "\n";
' "$work" "$@" <"$input" >"$output"

stty -g >"$work/stty.after"
# What the program left unread, as the shell would read it next, once the
# test has stopped typing.
if [ -e "$work/typing" ]; then
    tmux wait-for typed
    stty -icanon -echo min 0 time 0
    cat >"$work/left"
    stty "$(cat "$work/stty.after")"
fi
title ended
tmux wait-for resume

i=1
while [ "$i" -le "$shell_lines" ]; do
    echo "shell $i"
    i=$((i + 1))
done
title done
tmux wait-for finish
