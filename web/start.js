// Starts the page's modules. A module that cannot be loaded leaves the page
// without its controls: the status then names the file, which the browser's
// own error does not.
"use strict";

const PAGE_MODULES = ["page.js", "chart.js", "keys.js", "screen-reader.js", "screen-text.js", "dos-run.js",
  "dos-config.js", "emulator-files.js"];

async function whyNotLoaded(name) {
  try {
    const response = await fetch(name, { method: "HEAD", cache: "no-store" });
    return response.ok ? null : `the server answered ${response.status}`;
  } catch {
    return "the server could not be reached";
  }
}

import("./page.js").catch(async () => {
  let found = null;
  for (const name of PAGE_MODULES) {
    const why = await whyNotLoaded(name);
    if (why) {
      found = `${name} (${why})`;
      break;
    }
  }
  const status = document.getElementById("status");
  status.className = "error";
  status.textContent = `The page could not load ${found || "its scripts"}: reload the page to try again.`;
});
