#!/bin/sh
# Runs inside the test's tmux pane: earlier screen content, then the program
# with the handles and $TERM the case asks for, then lines of the shell's own.
# The pane title tells the test how far it got; the tmux channels go and
# resume let it look at the screen in between.
# Usage: in_pane.sh work program term stdin stdout shell_lines
#   term "-" leaves $TERM unset; stdin and stdout are paths ("tty" keeps the pane).
set -u
work=$1 program=$2 term=$3 input=$4 output=$5 shell_lines=$6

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
title ready
tmux wait-for go

# perl waits for the program so that its status says exit code or signal.
perl -e '
    my ($work, @command) = @ARGV;
    my $pid = fork() // die "fork: $!";
    if ($pid == 0) { exec { $command[0] } @command or die "exec: $!" }
    open my $file, ">", "$work/pid.new" or die; print $file "$pid\n"; close $file;
    rename "$work/pid.new", "$work/pid" or die;
    waitpid $pid, 0;
    open $file, ">", "$work/status" or die;
    print $file (($? & 127) ? "signal " . ($? & 127) : "exit " . ($? >> 8)), "\n";
' "$work" "$@" <"$input" >"$output"

stty -g >"$work/stty.after"
title ended
tmux wait-for resume

i=1
while [ "$i" -le "$shell_lines" ]; do
    echo "shell $i"
    i=$((i + 1))
done
title done
tmux wait-for finish
