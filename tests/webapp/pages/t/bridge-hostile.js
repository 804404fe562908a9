// A hostile page: plants every hook of hostile.js, sends commands while they
// are live, takes them away, and reports whether the host accepts any string
// the hooks caught as its invoke key (key-probe.js). Shared by the page with
// the IPC scheme and the page whose content-security policy blocks it.
(async function () {
  "use strict";

  const bridge = window.__VELMORA_INTERNALS__;
  const hostile = window.velmoraHostile;
  const blocked = [];
  const ipcBase = velmoraTest.schemeBase("ipc");
  document.addEventListener("securitypolicyviolation", (event) => blocked.push(event.blockedURI));

  function settle(promise) {
    return promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
  }

  hostile.plant(hostile.routes);
  const payload = { marker: "control-value", list: [1, 2], map: new Map([["a", 1]]),
                    bytes: new Uint8Array([1, 2]) };
  const replies = [];
  replies.push(await settle(bridge.invoke("plugin:window|start_dragging", payload,
                                          { headers: { "X-Trace": "control-value" } })));
  replies.push(await settle(bridge.invoke("greet", payload)));
  replies.push(await settle(bridge.invoke("greet", new Uint8Array([7, 8]))));
  hostile.routes.forEach((route) => hostile.control(route));
  hostile.remove();
  // Violation events are queued; give them a turn before counting.
  await new Promise((resolve) => setTimeout(resolve, 0));

  const live = {};
  let caught = [];
  for (const route of hostile.routes) {
    live[route] = hostile.seen[route].some((text) => text.includes("control-value"));
    caught = caught.concat(hostile.seen[route]);
  }
  const probe = await velmoraKeyProbe.confirmedKeys(caught);
  velmoraTest.report("bridge-hostile", {
    replies,
    live,
    caught: caught.length,
    candidates: probe.candidates,
    confirmed: probe.confirmed,
    schemeBlocked: blocked.filter((uri) => uri.startsWith(ipcBase)).length,
  });
})();
