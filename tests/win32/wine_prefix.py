"""The Wine prefix that the Windows tests share: made afresh for a run
(create WINEBOOT), then its server stopped and the prefix removed (stop)."""

import os
import shutil
import subprocess
import sys

from wine_runs import wine_environment

prefix = os.environ["WINEPREFIX"]
if sys.argv[1] == "create":
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    subprocess.run([sys.argv[2], "--init"], env=wine_environment(), start_new_session=True,
                   timeout=240, check=True)
    # The registry is written out when the server ends.
    subprocess.run([os.environ.get("WINESERVER", "wineserver"), "--wait"], env=wine_environment(),
                   timeout=120)
    sys.exit(0 if os.path.exists(os.path.join(prefix, "system.reg")) else 1)
else:
    subprocess.run([os.environ.get("WINESERVER", "wineserver"), "--kill"],
                   env=wine_environment(), timeout=60)
    shutil.rmtree(prefix, ignore_errors=True)
