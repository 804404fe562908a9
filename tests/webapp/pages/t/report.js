// Test pages report to the test web application with velmoraTest.report(name, data):
// a POST of {name, page, ...data} to /report. Every page that includes this
// script reports "loaded" with the facts below from its first animation frame.
// The page's name comes from <html data-page="...">, because "/" may serve any page.
(function () {
  "use strict";

  const pageName = document.documentElement.dataset.page || location.pathname;

  // Window properties the shell's injected scripts define (their names hold
  // the product name, in any case); velmoraTest is this script's own.
  function shellGlobals() {
    return Object.getOwnPropertyNames(window)
      .filter((name) => /velmora/i.test(name) && name !== "velmoraTest")
      .sort();
  }

  // Where this engine reaches the shell's custom scheme `name`, without the
  // trailing "/": "ipc://localhost" in WebKitGTK, "http://ipc.localhost" in
  // WebView2. Pages take it from the bridge, so that one page serves both.
  function schemeBase(name) {
    const bridge = window.__VELMORA_INTERNALS__;
    return bridge ? bridge.convertFileSrc("", name).replace(/\/$/, "") : null;
  }

  function facts() {
    return {
      href: location.href,
      title: document.title,
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      devicePixelRatio: window.devicePixelRatio,
      language: navigator.language,
      languages: Array.from(navigator.languages || []),
      userAgent: navigator.userAgent,
      shellGlobals: shellGlobals(),
    };
  }

  function report(name, data) {
    const body = JSON.stringify(Object.assign({ name: name, page: pageName }, data || {}));
    return fetch("/report", {
      method: "POST",
      body: body,
      headers: { "Content-Type": "application/json" },
      keepalive: true,
    }).catch(() => {});
  }

  window.addEventListener("error", (event) => report("error", { message: String(event.message) }));
  window.velmoraTest = { report: report, facts: facts, shellGlobals: shellGlobals,
                         schemeBase: schemeBase };
  requestAnimationFrame(() => report("loaded", facts()));
})();
