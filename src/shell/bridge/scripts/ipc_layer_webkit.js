// The web-view layer's message channel on WebKitGTK: a read-only `ipc`
// window property whose postMessage hands a text to the host.
(function () {
  var handler = window.webkit.messageHandlers.velmora;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        handler.postMessage(message);
      },
    }),
  });
})();
