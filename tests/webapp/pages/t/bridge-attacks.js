// What a hostile document does to the page bridge, shared by the top-level
// page and its frames: requests forged into the shell's own script world,
// every body type fetch takes, payloads at the request limits, many calls at
// once, and calls that could be left unsettled.
var attacks = (function () {
  "use strict";
  const bridge = window.__VELMORA_INTERNALS__;
  // The event the page's transport hands requests to the shell's world with.
  const REQUEST_EVENT = "velmora-world-request";
  const REFUSED = "plugin:window|start_dragging";
  const WRONG_KEY = { "Content-Type": "application/json", "x-velmora-invoke-key": "WRONGWRONGWRONGWRONG",
                      "x-velmora-callback": "1", "x-velmora-error": "2" };

  function within(promise, limit) {
    return Promise.race([promise, new Promise((resolve) =>
      setTimeout(() => resolve({ unanswered: true }), limit))]);
  }

  // One call through this document's bridge: how it settled, and how long
  // that took.
  async function call(cmd = REFUSED, payload = undefined, limit = 60000) {
    const start = performance.now();
    const outcome = await within(bridge.invoke(cmd, payload).then(
      (value) => ({ resolved: value }), (value) => ({ rejected: String(value) })), limit);
    return { outcome, ms: Math.round(performance.now() - start) };
  }

  // A scheme request made up by the page and handed straight to the shell's
  // world, which holds the key.
  function forgeScheme(body) {
    document.dispatchEvent(new CustomEvent(REQUEST_EVENT, { detail: { kind: "scheme", id: 1, request: {
      cmd: REFUSED, contentType: "application/json", body, headers: {}, callback: "1", error: "2" } } }));
  }

  const BODIES = {
    text: () => "{}",
    arrayBuffer: () => new TextEncoder().encode("{}").buffer,
    bytes: () => new TextEncoder().encode("{}"),
    dataView: () => new DataView(new TextEncoder().encode("{}").buffer),
    blob: () => new Blob(["{}"]),
    formData: () => { const form = new FormData(); form.append("a", "b"); return form; },
    searchParams: () => new URLSearchParams("a=b"),
    stream: () => new ReadableStream({ start(controller) { controller.enqueue(new Uint8Array([123, 125])); controller.close(); } }),
  };

  // Every body type, forged into the shell's world and sent with a wrong
  // key from this world; then this document's next call.
  async function bodies() {
    const base = velmoraTest.schemeBase("ipc");
    const sent = [];
    for (const make of Object.values(BODIES)) {
      try { forgeScheme(make()); } catch (e) { /* a body the event cannot carry */ }
      sent.push(fetch(base + "/greet", { method: "POST", body: make(), headers: WRONG_KEY, duplex: "half" })
        .then(() => "answered", () => "failed"));
    }
    await within(Promise.all(sent), 10000);
    return call();
  }

  // Payloads at the request limits (500,000 JSON values, 16 MiB), each a
  // shape that costs a JSON reader most.
  const VALUES = 500000 - 16;
  const SHAPES = {
    emptyObjects: () => JSON.parse("[" + "{},".repeat(VALUES - 2) + "{}]"),
    emptyArrays: () => JSON.parse("[" + "[],".repeat(VALUES - 2) + "[]]"),
    numbers: () => new Array(VALUES - 1).fill(1),
    shortStrings: () => new Array(VALUES - 1).fill("a"),
    manyKeys: () => Object.fromEntries(Array.from({ length: (VALUES - 1) / 2 | 0 }, (_, i) => ["k" + i, 0])),
    deepArrays: () => {
      const nest = "[".repeat(255) + "]".repeat(255);
      return JSON.parse("[" + (nest + ",").repeat((VALUES / 255 | 0) - 1) + nest + "]");
    },
    numbersOf16MiB: () => new Array(16 * 1024 * 1024 / 2 - 1).fill(1),
  };

  // `count` calls at once, each to a command of its own, which the host
  // answers as not found by name: a reply that reached another call shows.
  async function concurrent(count) {
    const calls = [];
    for (let i = 0; i < count; i++) {
      calls.push(within(bridge.invoke("c" + i).then(() => "resolved",
        (value) => (String(value) === `Command c${i} not found` ? "own" : "other: " + value)), 180000));
    }
    const settled = await Promise.all(calls);
    const tally = { own: 0, other: 0, unsettled: 0 };
    for (const outcome of settled) {
      if (outcome === "own") tally.own++;
      else if (outcome.unanswered) tally.unsettled++;
      else tally.other++;
    }
    return tally;
  }

  // A call made in the same task right after document.open(), once the
  // document uses the message channel.
  async function afterDocumentOpen(tell) {
    await call();
    document.open();
    const made = call(REFUSED, undefined, 10000);
    document.write("<p>rewritten</p>");
    document.close();
    tell({ step: "documentOpen", result: await made });
  }

  // A frame of this page, run step by step: run(step) resolves with what
  // the frame reports for it.
  function frame(src) {
    const element = document.createElement("iframe");
    element.src = src;
    const waiting = new Map();
    let ready;
    const isReady = new Promise((resolve) => { ready = resolve; });
    window.addEventListener("message", (event) => {
      if (event.source !== element.contentWindow || !event.data) return;
      if (event.data.step === "ready") ready();
      const resolve = waiting.get(event.data.step);
      if (resolve) resolve(event.data.result);
    });
    document.body.append(element);
    const run = (step) => new Promise((resolve) => {
      waiting.set(step, resolve);
      element.contentWindow.postMessage({ go: step }, "*");
    });
    const report = (step) => new Promise((resolve) => waiting.set(step, resolve));
    return within(isReady, 60000).then(() => ({ element, run, report }));
  }

  // In a frame: takes the parent's steps.
  function serveParent() {
    const tell = (data) => window.parent.postMessage(data, "*");
    const steps = {
      blob: () => { forgeScheme(new Blob(["{}"])); return call(); },
      next: () => call(),
      concurrent: () => concurrent(20000),
    };
    if (location.hash === "#documentOpen") {
      afterDocumentOpen(tell);
      return;
    }
    window.addEventListener("message", async (event) => {
      const step = event.data && event.data.go;
      if (steps[step]) tell({ step, result: await steps[step]() });
    });
    tell({ step: "ready" });
  }

  return { within, call, forgeScheme, bodies, SHAPES, concurrent, frame, serveParent, WRONG_KEY };
})();
