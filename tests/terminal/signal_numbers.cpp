// The signal numbers of the C library the program is built with, for the
// signal tests (a shell's kill -l may know other numbers): one "NAME number"
// a line, and "RESERVED number" for each number below SIGRTMIN that the
// library keeps for itself (its sigaction refuses it).
#include <csignal>
#include <cstdio>

int main() {
    const struct {
        const char* name;
        int number;
    } named[] = {
        {"HUP", SIGHUP},       {"INT", SIGINT},       {"QUIT", SIGQUIT},   {"ILL", SIGILL},
        {"TRAP", SIGTRAP},     {"ABRT", SIGABRT},     {"BUS", SIGBUS},     {"FPE", SIGFPE},
        {"USR1", SIGUSR1},     {"SEGV", SIGSEGV},     {"USR2", SIGUSR2},   {"PIPE", SIGPIPE},
        {"ALRM", SIGALRM},     {"TERM", SIGTERM},     {"TSTP", SIGTSTP},   {"TTIN", SIGTTIN},
        {"TTOU", SIGTTOU},     {"STOP", SIGSTOP},     {"CONT", SIGCONT},   {"XCPU", SIGXCPU},
        {"XFSZ", SIGXFSZ},     {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF},   {"SYS", SIGSYS},
        {"URG", SIGURG},       {"CHLD", SIGCHLD},     {"WINCH", SIGWINCH},
#ifdef SIGSTKFLT
        {"STKFLT", SIGSTKFLT},
#endif
#ifdef SIGPWR
        {"PWR", SIGPWR},
#endif
#ifdef SIGIO
        {"IO", SIGIO},
#endif
        {"RTMIN", SIGRTMIN},   {"RTMAX", SIGRTMAX},
    };
    for (const auto& signal : named) std::printf("%s %d\n", signal.name, signal.number);
    for (int number = 1; number < SIGRTMIN; ++number) {
        struct sigaction action {};
        if (sigaction(number, nullptr, &action) != 0) std::printf("RESERVED %d\n", number);
    }
}
