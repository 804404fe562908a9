// The invoke transport's way to the invoke key's holder on WebKitGTK, an
// expression that gives the holder's two calls. The holder lives in the
// shell's own script world, where no page script runs and no built-in can
// have been replaced by a page (not even by a parent document that reached
// this window before its document loaded), so the key never enters this
// world: requests go there as events on the document, and IPC scheme
// replies come back the same way.
//
// The engine does not hold that world's requests to the page's
// content-security policy. So that a policy which blocks the IPC scheme
// still sends this document's calls over the message channel, the first
// call first makes a keyless HEAD request to the scheme from the page's own
// world (the host answers it 405); if that fails, every call fails over.
//
// The shell's world takes a request by cancelling its event. One it did not
// take is sent once more a moment later (the page's document.open() removes
// the shell's listener, which comes back in a microtask); one it still does
// not take (its payload could not be copied to that world) ends the call
// with an error instead of leaving it unanswered.
(function () {
  'use strict';

  var REQUEST_EVENT = __TEMPLATE_request_event__;
  var REPLY_EVENT = __TEMPLATE_reply_event__;
  var schemeForm = __TEMPLATE_custom_scheme_form__;  // as in the core script
  var doc = document;
  var listenForGood = (__TEMPLATE_document_listener__)(doc);
  var apply = Reflect.apply;
  var fetchResource = window.fetch.bind(window);
  var then = Promise.prototype.then;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  var Custom = CustomEvent;
  var create = Object.create;
  var resolved = Promise.resolve();
  var UNDELIVERED_TEXT = 'the request could not be handed to the host: its payload cannot be ' +
    'copied (a detached buffer?), or the document is being replaced';

  var waiting = create(null);  // request id -> {onReply, onFailure}
  var lastId = 0;
  var reachable = null;  // the HEAD request's outcome, once made

  function schemeReachable() {
    if (reachable === null) {
      var init = create(null);
      init.method = 'HEAD';
      reachable = fetchResource(
        schemeForm === 'http-localhost' ? 'http://ipc.localhost/' : 'ipc://localhost/', init);
    }
    return reachable;
  }

  // Whether the shell's world took the request.
  function taken(request) {
    var init = create(null);
    init.detail = request;
    init.cancelable = true;
    return !apply(dispatch, doc, [new Custom(REQUEST_EVENT, init)]);
  }

  function send(request, onUndelivered) {
    if (taken(request)) return;
    apply(then, resolved, [function () {
      if (!taken(request)) onUndelivered(UNDELIVERED_TEXT);
    }]);
  }

  listenForGood(REPLY_EVENT, function (event) {
    var reply = apply(detailOf, event, []);
    if (reply === null || typeof reply !== 'object') return;
    var handlers = waiting[reply.id];
    if (handlers === undefined) return;
    delete waiting[reply.id];
    if (reply.ok) handlers.onReply(reply.reply);
    else handlers.onFailure(reply.failure);
  });

  function scheme(request, onReply, onFailure) {
    apply(then, schemeReachable(), [function () {
      var id = ++lastId;
      var handlers = create(null);
      handlers.onReply = onReply;
      handlers.onFailure = onFailure;
      waiting[id] = handlers;
      var envelope = create(null);
      envelope.kind = 'scheme';
      envelope.id = id;
      envelope.request = request;
      send(envelope, function (reason) {
        delete waiting[id];
        var reply = create(null);
        reply.target = 'error';
        reply.value = reason;
        onReply(reply);
      });
    }, onFailure]);
  }

  function channel(members, onUndelivered) {
    var envelope = create(null);
    envelope.kind = 'channel';
    envelope.members = members;
    send(envelope, onUndelivered);
  }

  return { scheme: scheme, channel: channel };
})()
