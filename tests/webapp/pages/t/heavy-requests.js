// Heavy requests a document can send without the invoke key: payloads a
// million levels deep and 90 MB texts, to the message channel and to the IPC
// scheme. Shared by the top-level page and its cross-origin frame.
var heavy = (function () {
  "use strict";
  const handler = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.velmora;

  function deep(levels, objects) {
    return objects ? '{"a":'.repeat(levels) + "1" + "}".repeat(levels)
                   : "[".repeat(levels) + "]".repeat(levels);
  }

  // A channel text with every field but the invoke key.
  function keyless(payload) {
    return '{"cmd":"greet","callback":1,"error":2,"payload":' + payload + "}";
  }

  // About 90 MB: an array of 45 million small numbers.
  function huge() {
    return keyless("[" + "1,".repeat(45 * 1000 * 1000 - 1) + "1]");
  }

  // What the host answered, or nothing after `limit` ms.
  function within(promise, limit) {
    return Promise.race([promise, new Promise((resolve) =>
      setTimeout(() => resolve({ unanswered: true }), limit))]);
  }

  // Posts a text to the host: straight to the message handler where the
  // page's world has one (claiming to be the top-level document), else
  // through the web-view layer's postMessage, the page's own way to it.
  function post(text) {
    if (!handler) {
      window.ipc.postMessage(text);
      return Promise.resolve({ throughLayer: true });
    }
    return within(handler.postMessage({ text: text, topLevel: true }).then(
      (value) => ({ answered: String(value) }),
      (failure) => ({ refused: String(failure && failure.message || failure) })), 10000);
  }

  return { deep, keyless, huge, post, within };
})();
