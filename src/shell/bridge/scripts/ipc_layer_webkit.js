// The web-view layer's message channel on WebKitGTK: a read-only `ipc`
// window property whose postMessage hands a text to the host. The host's
// message handler exists only in the shell's own script world, which page
// scripts cannot reach: texts go there, and the host's answers come back,
// as events on the document. The host answers the posting document itself:
// a reply for the bridge's callbacks, or an error for this document's
// console (written by the shell's world).
(function () {
  var REQUEST_EVENT = __TEMPLATE_request_event__;
  var ANSWER_EVENT = __TEMPLATE_answer_event__;
  // Taken now, so that a page cannot swap what the texts and answers go
  // through.
  var doc = document;
  var listenForGood = (__TEMPLATE_document_listener__)(doc);
  var apply = Reflect.apply;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  var Custom = CustomEvent;
  var create = Object.create;
  var parse = JSON.parse;
  var Bytes = Uint8Array;
  var ownProperty = Object.getOwnPropertyDescriptor;

  function deliver(text) {
    var answer = parse(text);
    var bytes = ownProperty(answer, 'bytes');
    var value = bytes ? new Bytes(bytes.value).buffer : ownProperty(answer, 'value').value;
    window[__TEMPLATE_bridge_object__].runCallback(ownProperty(answer, 'id').value, value);
  }

  listenForGood(ANSWER_EVENT, function (event) {
    var text = apply(detailOf, event, []);
    if (typeof text === 'string') deliver(text);
  });

  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        var request = create(null);
        request.kind = 'post';
        request.text = '' + message;
        var init = create(null);
        init.detail = request;
        apply(dispatch, doc, [new Custom(REQUEST_EVENT, init)]);
      },
    }),
  });
})();
