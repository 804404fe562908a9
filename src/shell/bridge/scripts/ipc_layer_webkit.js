// The web-view layer's message channel on WebKitGTK: a read-only `ipc`
// window property whose postMessage hands a text to the host.
(function () {
  // Bound now, so that a page cannot swap the method the texts go through.
  var post = window.webkit.messageHandlers.velmora.postMessage.bind(
    window.webkit.messageHandlers.velmora
  );
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        post(message);
      },
    }),
  });
})();
