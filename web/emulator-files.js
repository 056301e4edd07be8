// The emulator's files, fetched by the page itself: so that a request that
// failed is made again at the next Run (the emulators package keeps a
// failed download for good), and so that the download's progress shows.
// What has come is kept for the page's later runs.
//
// The emulator's worker is wdosbox.js behind a few lines of ours (see
// answerSleepsInWorker), started from a blob.

export class RunError extends Error {}

const FOLDER = "emulators/";
const SCRIPT = "emulators.js";
const WORKER = "wdosbox.js";
const WASM = "wdosbox.wasm";
const MISSING = new Set([404, 410]);

// A request the server answered with a missing file, or one that did not
// reach the server at all: each says so, and the next Run asks again.
export async function request(url, signal = null) {
  let response;
  try {
    response = await fetch(url, { cache: "no-store", signal });
  } catch {
    throw new RunError(`${url} could not be reached: check the connection to this page's server, ` +
      "then press Run to try again.");
  }
  if (MISSING.has(response.status)) throw new RunError(`${url} is missing from this folder (${response.status}).`);
  if (!response.ok) throw new RunError(`The server answered ${response.status} for ${url}; press Run to try again.`);
  return response;
}

// The body as bytes, telling progress(received, total) as they come; total
// is null when the server does not say.
async function bytesOf(url, progress, signal) {
  const response = await request(url, signal);
  const total = Number(response.headers.get("Content-Length")) || null;
  const parts = [];
  let received = 0;
  let stopped = false;
  try {
    const reader = response.body.getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      progress(received, total);
    }
  } catch {
    stopped = true;
  }
  // A body cut short ends in an error, or, in Firefox, as if it were whole.
  if (stopped || (total !== null && received < total)) {
    throw new RunError(`${url} stopped coming after ${received} bytes: press Run to try again.`);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

export async function fetchBytes(url) {
  return new Uint8Array(await (await request(url)).arrayBuffer());
}

export async function fetchJson(url) {
  return (await request(url)).json();
}

function loadScript(url) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = url;
    script.onload = resolve;
    // The element does not tell why: the request, made again, does.
    script.onerror = () => {
      script.remove();
      request(url).then(
        () => reject(new RunError(`${url} could not be loaded: press Run to try again.`)),
        reject);
    };
    document.head.append(script);
  });
}

// In the worker: DOSBox sleeps between slices of emulation by asking the
// page's main thread to wake it (a message there and back, thousands a
// second while it waits for the emulated clock). Here the worker wakes
// itself, through a channel of its own, or a timer when DOSBox says how
// long it waits; the page's main thread is left at rest.
function answerSleepsInWorker() {
  const toPage = self.postMessage.bind(self);
  const channel = new MessageChannel();
  channel.port1.onmessage = ({ data }) => self.dispatchEvent(new MessageEvent("message", { data }));
  const wake = (props) => channel.port2.postMessage({ name: "wc-sync-sleep", props });
  self.postMessage = (message, ...rest) => {
    if (!message || message.name !== "ws-sync-sleep") return toPage(message, ...rest);
    const early = ((self.Module && self.Module.wakeUpAt) || 0) - Date.now();
    if (early > 2) setTimeout(() => wake(message.props), early - 1);
    else wake(message.props);
    return undefined;
  };
}

let loaded = null; // { wasm: WebAssembly.Module, worker: a blob: URL }

// The emulators package, ready to start a worker from the files of this
// page. progress(received, total) tells how much of wdosbox.wasm has come.
export async function emulators(progress) {
  if (!loaded) {
    if (typeof window.emulators !== "object") await loadScript(FOLDER + SCRIPT);
    // One that fails stops the other, whose progress would be said after it.
    const stop = new AbortController();
    const [workerScript, wasmBytes] = await Promise.all([
      request(FOLDER + WORKER, stop.signal).then((response) => response.text()),
      bytesOf(FOLDER + WASM, progress, stop.signal),
    ].map((promise) => promise.catch((error) => {
      stop.abort();
      throw error;
    })));
    let wasm;
    try {
      wasm = await WebAssembly.compile(wasmBytes);
    } catch (error) {
      throw new RunError(`${FOLDER + WASM} is not a WebAssembly module this browser takes: ${error.message}`);
    }
    const worker = URL.createObjectURL(new Blob([`(${answerSleepsInWorker})();\n`, workerScript],
      { type: "text/javascript" }));
    loaded = { wasm, worker };
  }
  // The package takes the compiled module it finds under its name, and
  // fetches its worker's script from pathPrefix + wdosboxJs.
  window.compiled = window.compiled || {};
  window.compiled.WDOSBOX = Promise.resolve({ wasmModule: loaded.wasm, instantiate: () => Promise.reject(new Error("the page runs DOSBox in a worker only")) });
  window.emulators.pathPrefix = "";
  window.emulators.wdosboxJs = loaded.worker;
  return window.emulators;
}
