#!/usr/bin/env python3
"""Each suite's packages, installed on a minimal Debian 12, bring every
program the suite's steps call: apt's simulation, against a status file of
Debian 12's required and important packages (and what they depend on),
installs each suite's list (with that of the suite it needs); each program
below must then come from a package of the minimal system or of that
install. A program's package is the one that holds it on this machine.

The minimal system is worked out from this machine's package lists, with no
download; where there are none, or they are not Debian 12's, the test is
skipped, and says why. With --cost it prints the packages, the download and
the disk that the full test command and the quick path install there.

usage: minimal_system.py path/to/scripts/test.sh [--cost]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

SKIP = 77

# The programs each suite's steps call, beyond the minimal system's own.
BUILD = ["cmake", "ctest", "make"]
NATIVE = BUILD + ["g++", "gcc", "clang", "bcc", "python3", "tmux", "dash", "zsh", "mksh", "fish",
                  "busybox", "strace", "perl", "man", "groff"]
CROSS = ["qemu-s390x-static", "qemu-arm-static", "qemu-aarch64-static", "s390x-linux-gnu-ld",
         "arm-linux-gnueabihf-ld", "aarch64-linux-gnu-ld"]
DOS_BUILD = BUILD + ["g++", "python3", "objcopy", "bcc", "ld86"]
PROGRAMS = {
    "emulators": ["npm", "node"],
    "tests": NATIVE,
    "sanitize": NATIVE,
    "clang": NATIVE + ["clang++"],
    "lto": NATIVE,
    "x87": BUILD + ["g++"],
    "x87-clang": BUILD + ["clang++"],
    "cpus": BUILD + ["clang++"] + CROSS,
    "dos": DOS_BUILD + ["ninja", "dosbox"],
    "windows": BUILD + ["x86_64-w64-mingw32-g++", "x86_64-w64-mingw32-windres", "wine", "tmux", "python3"],
    "release": DOS_BUILD + ["cpack", "x86_64-w64-mingw32-g++", "dpkg-deb", "lintian", "man", "groff", "npm",
                            "node", "localedef", "ninja", "dpkg-buildflags"],
    "web": DOS_BUILD + ["npm", "node", "chromium", "chromedriver", "firefox-esr"],
}


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def suites(script):
    """name: (its packages, the suite it needs or None), from --list."""
    found = {}
    for line in run(script, "--list").stdout.splitlines():
        name, *rest = line.split()
        needed = None
        if rest[-2:-1] == ["(after"]:
            needed = rest[-1].rstrip(")")
            rest = rest[:-2]
        found[name] = (rest, needed)
    return found


class Apt:
    """apt-get's simulation against a status file of its own: no lock, no
    cache written, nothing of the machine's own apt state changed."""

    def __init__(self, folder):
        self.folder = folder
        self.status = folder / "status"
        self.status.write_text("")

    def simulate(self, packages):
        """The packages apt would install, as (name, version, architecture)."""
        said = run("apt-get", "-s", "-q", "--no-install-recommends", f"-o=Dir::State::status={self.status}",
                   f"-o=Dir::State::extended_states={self.folder / 'extended_states'}",
                   "-o=Dir::Cache::pkgcache=", "-o=Dir::Cache::srcpkgcache=", "-o=Debug::NoLocking=1",
                   "-o=APT::Get::Show-Versions=0", "install", *packages)
        if said.returncode != 0:
            raise RuntimeError(f"apt-get -s install {' '.join(packages)}: {said.stdout[-800:]} {said.stderr}")
        return re.findall(r"^Inst (\S+) \((\S+) .*\[(\S+)\]\)", said.stdout, re.MULTILINE)

    def set_installed(self, packages):
        """The status file holds these packages, installed."""
        said = run("apt-cache", "show", *(f"{name}:{arch}={version}" for name, version, arch in packages))
        records = [record for record in said.stdout.split("\n\n") if record.strip()]
        self.status.write_text("".join(f"{record.strip()}\nStatus: install ok installed\n\n"
                                       for record in records))
        return records


def minimal_names():
    """Debian 12's required and important packages, from the lists here."""
    names = set()
    dump = run("apt-cache", "dumpavail").stdout
    arch = run("dpkg", "--print-architecture").stdout.strip()
    for record in dump.split("\n\n"):
        fields = dict(re.findall(r"^([A-Za-z-]+): (.*)$", record, re.MULTILINE))
        if fields.get("Priority") in ("required", "important") and fields.get("Architecture") in (arch, "all"):
            names.add(fields["Package"])
    return sorted(names)


def why_not_runnable():
    if not shutil.which("apt-get") or not shutil.which("apt-cache"):
        return "no apt-get here"
    release = Path("/etc/os-release").read_text() if Path("/etc/os-release").exists() else ""
    if "VERSION_CODENAME=bookworm" not in release:
        return "this machine is not Debian 12, whose lists the minimal system is made of"
    policy = run("apt-cache", "policy").stdout
    if not re.search(r"release .*n=bookworm", policy):
        return "no package lists of Debian 12 here (apt-get update has not been run)"
    return None


DEBIAN_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"


def package_of(program):
    """The package that holds the program here, or None. A package may name
    it under /bin or /usr/bin, whichever the other is a link to."""
    path = shutil.which(program, path=DEBIAN_PATH)
    if path is None:
        return None
    real = os.path.realpath(path)
    for candidate in (path, real, re.sub(r"^/usr/", "/", real), re.sub(r"^/usr/", "/", path)):
        found = run("dpkg-query", "-S", candidate)
        if found.returncode == 0:
            return found.stdout.split(":")[0].split(",")[0].strip()
    return None


def installed_here(packages):
    """Whether dpkg has every one of the packages installed here."""
    said = run("dpkg-query", "-W", "-f=${db:Status-Abbrev}\n", *(name for name, _, _ in packages))
    return said.returncode == 0 and all(state.startswith("ii") for state in said.stdout.split("\n")[:-1])


def size_of(records, field):
    return sum(int(value) for record in records for value in re.findall(rf"^{field}: (\d+)$", record, re.M))


def main(script, cost=False):
    measured, failures = documents_agree(Path(script).resolve().parent.parent)
    for failure in [] if cost else failures:
        print("FAIL", failure)
    why = why_not_runnable()
    if why:
        print(f"the minimal system not checked: {why}")
        return 1 if failures else SKIP
    with tempfile.TemporaryDirectory() as folder:
        apt = Apt(Path(folder))
        minimal = apt.simulate(minimal_names())
        base = {name for name, _, _ in minimal}
        apt.set_installed(minimal)
        listed = suites(script)
        if cost:
            return print_cost(apt, listed)
        unchecked = set()
        try:
            failures += cost_drift(apt, listed, measured)
        except RuntimeError as error:
            failures.append(f"the cost not measured: {error}")
        def install(suite):
            packages, needed = suite
            try:
                return apt.simulate(packages + (listed[needed][0] if needed else []))
            except RuntimeError as error:
                return error

        with ThreadPoolExecutor(4) as pool:
            installs = list(pool.map(install, listed.values()))
        for name, install in zip(listed, installs):
            if isinstance(install, RuntimeError):
                failures.append(f"{name}: apt cannot install its list: {install}")
                continue
            installed = base | {package for package, _, _ in install}
            for program in PROGRAMS[name]:
                package = package_of(program)
                if package is None and installed_here(install):
                    failures.append(f"{name}: {program} is on no PATH here, where its packages are installed")
                elif package is None:
                    unchecked.add(program)
                elif package not in installed:
                    failures.append(f"{name}: {program} (in {package}) would be missing")
            print(f"{name}: {len(installed) - len(base)} packages over the minimal system's {len(base)}")
        if unchecked:
            print(f"not checked, as not installed here: {' '.join(sorted(unchecked))}")
        for failure in failures:
            print("FAIL", failure)
        return 1 if failures else 0


def costs(apt, listed):
    """What the full command and the quick path install on the minimal
    system: name, (packages, download MB, disk MB)."""
    every = sorted({package for packages, _ in listed.values() for package in packages})
    for name, packages in (("every suite", every), ("the tests suite", listed["tests"][0])):
        install = apt.simulate(packages)
        records = [record for record in run(
            "apt-cache", "show", *(f"{n}:{a}={v}" for n, v, a in install)).stdout.split("\n\n") if record.strip()]
        yield name, (len(install), size_of(records, "Size") / 1e6, size_of(records, "Installed-Size") / 1e3)


# Debian's point releases move the sizes a little; more than this, and the
# measured cost is out of date.
DRIFT = 0.1


def cost_drift(apt, listed, measured):
    failures = []
    for name, now in costs(apt, listed):
        then = [int(number) for number in measured.get(name, (0, 0, 0))]
        if any(abs(a - b) > DRIFT * b for a, b in zip(now, then)):
            failures.append(f"{name} installs {cost_text(*now)} now; docs/test_cost.txt says "
                            f"{cost_text(*then)}: measure it again with --cost")
    return failures


def print_cost(apt, listed):
    for name, cost in costs(apt, listed):
        print(f"{name}: {cost_text(*cost)}")
    return 0


def cost_text(packages, download, disk):
    return f"{packages} packages, a download of {download:.0f} MB, {disk:.0f} MB on disk"


COST = re.compile(r"^(every suite|the tests suite): (\d+) packages, a download of (\d+) MB, (\d+) MB on disk$", re.M)
TIME = re.compile(r"^(every suite|the tests suite): about (\d+) minutes$", re.M)
TOLD = re.compile(r"(\d+) packages \(a download of (\d+) MB, (\d+) MB on disk\)")


def documents_agree(root):
    """README.md and CONTRIBUTING.md tell the cost that docs/test_cost.txt
    holds, each figure of it and no other."""
    measured = (root / "docs/test_cost.txt").read_text()
    costs = {name: numbers for name, *numbers in COST.findall(measured)}
    times = dict(TIME.findall(measured))
    failures = []
    for document in ("README.md", "CONTRIBUTING.md"):
        text = re.sub(r"\s+", " ", (root / document).read_text())
        told = sorted(list(numbers) for numbers in TOLD.findall(text))
        if told != sorted(costs.values()):
            failures.append(f"{document} tells the cost {told}, docs/test_cost.txt {sorted(costs.values())}")
        for name, minutes in times.items():
            if f"about {minutes} minutes" not in text:
                failures.append(f"{document} does not tell {name}'s time, about {minutes} minutes")
    return costs, failures


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], "--cost" in sys.argv[2:]))
