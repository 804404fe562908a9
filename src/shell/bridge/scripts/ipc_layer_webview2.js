// The web-view layer's message channel on Windows: a read-only `ipc` window
// property whose postMessage hands a text to the host.
(function () {
  // Bound now, so that a page cannot swap the method the texts go through.
  var post = window.chrome.webview.postMessage.bind(window.chrome.webview);
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        post(message);
      },
    }),
  });
})();
