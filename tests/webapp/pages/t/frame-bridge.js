// A frame calls the bridge and reports the reply with the transport it took.
(async function () {
  "use strict";
  const ipcBase = velmoraTest.schemeBase("ipc");
  const blocked = [];
  document.addEventListener("securitypolicyviolation", (event) => blocked.push(event.blockedURI));
  const reply = await window.__VELMORA_INTERNALS__.invoke("plugin:window|start_dragging").then(
    (value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
  await new Promise((resolve) => setTimeout(resolve, 0));
  velmoraTest.report("frame-bridge", {
    reply,
    href: location.href,
    topLevel: window === window.top,
    schemeBlocked: blocked.filter((uri) => uri.startsWith(ipcBase)).length,
  });
})();
