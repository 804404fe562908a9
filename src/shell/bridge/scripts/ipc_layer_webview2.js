// The web-view layer's message channel on Windows: a read-only `ipc` window
// property whose postMessage hands a text to the host.
(function () {
  var webview = window.chrome.webview;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        webview.postMessage(message);
      },
    }),
  });
})();
