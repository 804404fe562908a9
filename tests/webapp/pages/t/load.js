// Request load for the page bridge: `count` invokes with at most `inFlight`
// unsettled at once, a mix of refused module commands, commands that do not
// exist, and raw byte payloads of 0 B to 1 MiB. Every promise must settle
// with its command's text; the page reports the counts and the latencies.
// The page that includes this names its transport with data-transport, its
// counts with data-count and data-in-flight, and the page to go on to with
// data-next, on <html>; ?count= and ?next= in its address override them.
(function () {
  "use strict";
  const bridge = window.__VELMORA_INTERNALS__;
  const settings = document.documentElement.dataset;
  const COUNT = Number(new URLSearchParams(location.search).get("count") || settings.count);
  const IN_FLIGHT = Number(settings.inFlight);
  const STALL_LIMIT_MS = 30000;  // no settle for this long: the rest are lost

  const REFUSED = "plugin:window|start_dragging";
  const SIZES = [0, 16, 1024, 65536];
  const MEBIBYTE = 1024 * 1024;
  const payloads = new Map();
  function bytesOf(size) {
    if (!payloads.has(size)) payloads.set(size, new Uint8Array(size).fill(0x5a));
    return payloads.get(size);
  }

  // Request i: its command, payload and the text its promise must reject with.
  function request(i) {
    switch (i % 3) {
      case 0:
        return [REFUSED, {}, "Command " + REFUSED + " not allowed by ACL"];
      case 1:
        return ["greet", { n: i }, "Command greet not found"];
      default: {
        const size = i % 1000 === 2 ? MEBIBYTE : SIZES[Math.floor(i / 3) % SIZES.length];
        return ["greet", bytesOf(size), "Command greet not found"];
      }
    }
  }

  async function run() {
    const latencies = new Float64Array(COUNT);
    let next = 0;
    let settled = 0;
    let wrong = 0;
    let bytesSent = 0;
    const wrongSamples = [];
    let lastSettle = performance.now();

    async function worker() {
      while (next < COUNT) {
        const i = next++;
        const [cmd, payload, expected] = request(i);
        if (payload instanceof Uint8Array) bytesSent += payload.length;
        const start = performance.now();
        let outcome;
        try {
          outcome = { resolved: await bridge.invoke(cmd, payload) };
        } catch (failure) {
          outcome = { rejected: failure };
        }
        lastSettle = performance.now();
        latencies[i] = lastSettle - start;
        settled++;
        if (outcome.rejected !== expected) {
          wrong++;
          if (wrongSamples.length < 5) wrongSamples.push({ i, cmd, outcome });
        }
      }
    }

    const begin = performance.now();
    const workers = Array.from({ length: IN_FLIGHT }, worker);
    const stalled = new Promise((resolve) => {
      const timer = setInterval(() => {
        if (performance.now() - lastSettle > STALL_LIMIT_MS) {
          clearInterval(timer);
          resolve(true);
        }
      }, 1000);
      Promise.all(workers).then(() => { clearInterval(timer); resolve(false); });
    });
    const stall = await stalled;
    const seconds = (performance.now() - begin - (stall ? STALL_LIMIT_MS : 0)) / 1000;
    const sorted = Array.from(latencies.subarray(0, next)).sort((a, b) => a - b);
    const at = (q) => sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : null;
    await velmoraTest.report("load", {
      transport: settings.transport, count: COUNT, inFlight: IN_FLIGHT, sent: next, settled,
      lost: next - settled, wrong, wrongSamples, seconds, bytesSent,
      perSecond: settled / seconds, p50: at(0.5), p99: at(0.99), max: at(1),
    });
    const nextPage = new URLSearchParams(location.search).get("next") || settings.next;
    if (nextPage) location.href = nextPage;
  }

  // Warm-up first, then a pause in which the bench reads the host's memory.
  async function start() {
    for (let i = 0; i < 300; i++) await bridge.invoke(...request(i).slice(0, 2)).catch(() => {});
    await velmoraTest.report("load-ready", { transport: settings.transport });
    setTimeout(run, 3000);
  }
  requestAnimationFrame(() => setTimeout(start, 300));
})();
