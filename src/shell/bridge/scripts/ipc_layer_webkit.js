// The web-view layer's message channel on WebKitGTK: a read-only `ipc`
// window property whose postMessage hands a text to the host.
(function () {
  var handler = window.webkit.messageHandlers[__TEMPLATE_message_handler__];
  // Bound now, so that a page cannot swap the method the texts go through.
  var post = handler.postMessage.bind(handler);
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        post(message);
      },
    }),
  });
})();
