#!/usr/bin/python3
"""How much of the page's main thread a run takes: runs SPEEDTST.COM on the
page (laid out in SITE) in headless Chromium, RUNS times at CYCLES, and
prints, for each run, the CPU time of the page's main thread (Chromium's
TaskDuration) from Run to the end, and the counts.

usage: web/main_thread.py SITE CYCLES RUNS [--package-sleep]
  --package-sleep: as the emulators package runs its worker, which asks
                   the main thread to wake it from each sleep (the page
                   without the lines that let the worker wake itself)

A measurement, not a test: its figures depend on the machine.
"""
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from page_runner import PageRunner  # noqa: E402

OWN_SLEEP = "`(${answerSleepsInWorker})();\\n`, "


def main_thread_seconds(browser):
    metrics = browser.cdp("Performance.getMetrics", {})["metrics"]
    return next(metric["value"] for metric in metrics if metric["name"] == "TaskDuration")


def main():
    if len(sys.argv) not in (4, 5):
        raise SystemExit(__doc__)
    site, cycles, runs = Path(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    folder = Path(tempfile.mkdtemp(prefix="main-thread-"))
    try:
        shutil.copytree(site, folder / "site")
        if sys.argv[4:] == ["--package-sleep"]:
            files = folder / "site" / "emulator-files.js"
            text = files.read_text()
            if OWN_SLEEP not in text:
                raise SystemExit(f"{files} no longer starts its worker as this measurement knows")
            files.write_text(text.replace(OWN_SLEEP, ""))
        with PageRunner(folder / "site") as page:
            page.browser.cdp("Performance.enable", {})
            for _ in range(runs):
                before = main_thread_seconds(page.browser)
                _, written = page.run(cycles)
                spent = main_thread_seconds(page.browser) - before
                counts = written.decode("latin-1").split("\r\n")[:5]
                print(f"{cycles} cycles: main thread {spent:.2f} CPU-s; {' '.join(line.strip() for line in counts)}",
                      flush=True)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
