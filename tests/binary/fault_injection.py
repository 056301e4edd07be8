"""Gives a running program a real arithmetic fault: a SIGFPE whose si_code
says the CPU raised it (FPE_INTDIV), which no other process can send. It is
put in through ptrace: the program is stopped, the signal's information is
set, and the program is let go with that signal."""
import ctypes
import os
import signal

PTRACE_ATTACH, PTRACE_DETACH, PTRACE_SETSIGINFO = 16, 17, 0x4203
FPE_INTDIV = 1
libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]


def ptrace(request, pid, data=0):
    if libc.ptrace(request, pid, None, ctypes.c_void_p(data)) != 0:
        raise OSError(ctypes.get_errno(), f"ptrace {request}")


def real_fault(pid):
    ptrace(PTRACE_ATTACH, pid)
    os.waitpid(pid, 0)  # stopped for the tracer
    info = ctypes.create_string_buffer(128)  # siginfo_t: signo, errno, code
    ctypes.memmove(info, (ctypes.c_int * 3)(signal.SIGFPE, 0, FPE_INTDIV), 12)
    ptrace(PTRACE_SETSIGINFO, pid, ctypes.addressof(info))
    ptrace(PTRACE_DETACH, pid, signal.SIGFPE)
