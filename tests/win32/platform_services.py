"""The Win32 services, checked case by case by a program of their own: the
standard handles in every kind, a console of its own, and an arithmetic fault."""

import sys

from wine_runs import Checks, run_wine

program = sys.argv[1]
checks = Checks()

code, output = run_wine([program])
print(output.decode(errors="replace"), end="")
checks.equal(0, code, "every case of the services passes")

checks.equal((0, b"fault taken\r\n"), run_wine([program, "divide"]),
             "an integer division by zero goes to the fault step")
checks.finish()
