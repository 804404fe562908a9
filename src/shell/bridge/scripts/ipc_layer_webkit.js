// The web-view layer's message channel on WebKitGTK: a read-only `ipc`
// window property whose postMessage hands a text to the host. The host
// answers the posting document itself: a reply for the bridge's callbacks,
// or an error for this document's console.
(function () {
  var handler = window.webkit.messageHandlers[__TEMPLATE_message_handler__];
  // Taken now, so that a page cannot swap what the texts and answers go
  // through.
  var post = handler.postMessage.bind(handler);
  var parse = JSON.parse;
  var consoleError = console.error.bind(console);
  var Bytes = Uint8Array;
  var ownProperty = Object.getOwnPropertyDescriptor;
  var apply = Reflect.apply;
  var then = Promise.prototype.then;
  // The engine does not tell the host which frame posted; this script runs
  // before any of the page's and says whether it is the top-level document.
  var topLevel = window === window.top;

  function deliver(text) {
    var answer = parse(text);
    var bytes = ownProperty(answer, 'bytes');
    var value = bytes ? new Bytes(bytes.value).buffer : ownProperty(answer, 'value').value;
    window[__TEMPLATE_bridge_object__].runCallback(ownProperty(answer, 'id').value, value);
  }

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        var answered = post({ text: '' + message, topLevel: topLevel });
        apply(then, answered, [deliver, function (failure) {
          consoleError(failure && failure.message !== undefined ? failure.message : failure);
        }]);
      },
    }),
  });
})();
