// Rewrites its document with document.open(), which removes every listener
// of the document and its window, and reports how a refused command settles
// before and after, once for a call made right after the rewrite and once
// for one made later.
(function () {
  "use strict";

  const WAIT_MS = 5000;

  function settle(promise) {
    return Promise.race([
      promise.then((value) => ({ settled: "resolved", value }),
                   (error) => ({ settled: "rejected", value: String(error) })),
      new Promise((resolve) => setTimeout(() => resolve({ settled: "never" }), WAIT_MS)),
    ]);
  }

  async function run() {
    const bridge = window.__VELMORA_INTERNALS__;
    const refused = () => settle(bridge.invoke("plugin:window|start_dragging"));
    const before = await refused();
    document.open();
    document.write("<!doctype html><p>Rewritten by the page.</p>");
    document.close();
    const atOnce = await refused();
    await new Promise((resolve) => setTimeout(resolve, 100));
    const later = await refused();
    velmoraTest.report("document-open", { before, atOnce, later });
  }

  requestAnimationFrame(() => setTimeout(run, 100));
})();
