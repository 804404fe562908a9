// The shell's own script world on WebKitGTK: the invoke key's holder and
// the host's message handler live here. Page scripts cannot run in this
// world or replace its built-ins, whatever they did to the page's window
// before this document loaded. Requests come from the page's scripts as
// events on the document; a channel text goes to the host with the posting
// document's place, and answers and IPC scheme replies go back as events.
//
// Any page script can send such an event, so each is read as outside input:
// it is sent only when every field is of the kind and within the size the
// page's own transport gives it, with the body copied here as a text or
// bytes, and is otherwise dropped without a reply. A taken request's event
// is cancelled, which tells the page's transport that it arrived.
(function () {
  'use strict';

  var REQUEST_EVENT = __TEMPLATE_request_event__;
  var ANSWER_EVENT = __TEMPLATE_answer_event__;
  var REPLY_EVENT = __TEMPLATE_reply_event__;
  var MAX_REQUEST_BYTES = __TEMPLATE_max_request_bytes__;
  var MAX_MEMBERS_BYTES = __TEMPLATE_max_members_bytes__;
  var SCHEME_ORIGIN = __TEMPLATE_scheme_origin__;
  var handler = window.webkit.messageHandlers[__TEMPLATE_message_handler__];
  var post = handler.postMessage.bind(handler);
  var doc = document;
  var listenForGood = (__TEMPLATE_document_listener__)(doc);
  var fits = __TEMPLATE_utf8_fits__;
  var apply = Reflect.apply;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var cancel = Event.prototype.preventDefault;
  var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  var Custom = CustomEvent;
  var parse = JSON.parse;
  var then = Promise.prototype.then;
  var create = Object.create;
  var ownKeys = Object.keys;
  var isSafeInteger = Number.isSafeInteger;
  var isView = ArrayBuffer.isView;
  var Bytes = Uint8Array;
  var copyOf = Uint8Array.prototype.slice;
  var bufferLength = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get;
  var startsWith = String.prototype.startsWith;
  var consoleError = console.error.bind(console);
  // The engine does not tell the host which frame posted. No page script
  // can change what this world sees, so this says truly whether the
  // document is the top-level one.
  var topLevel = window === window.top;

  function toPage(type, detail) {
    apply(dispatch, doc, [new Custom(type, { detail: detail })]);
  }

  function postText(text) {
    var answered = post({ text: text, topLevel: topLevel, length: text.length });
    apply(then, answered, [function (answer) {
      toPage(ANSWER_EVENT, answer);
    }, function (failure) {
      consoleError(failure && failure.message !== undefined ? failure.message : failure);
    }]);
  }

  var keyHolder = (__TEMPLATE_key_holder__)(postText);

  // The engine does not hold this world's requests to the page's
  // content-security policy, so the page's transport decides whether the
  // IPC scheme may be used. A page script could skip that decision by
  // sending its own events; once the engine reports (with an event no
  // script can make) that the policy blocked the scheme in this document,
  // no request goes over it any more.
  var schemeBlocked = false;
  listenForGood('securitypolicyviolation', function (event) {
    if (event.isTrusted && typeof event.blockedURI === 'string' &&
        (event.blockedURI === 'ipc' || apply(startsWith, event.blockedURI, [SCHEME_ORIGIN]))) {
      schemeBlocked = true;
    }
  });

  function isText(value, maxBytes) {
    return typeof value === 'string' && fits(value, maxBytes);
  }

  // Whether a page's text is the members of a JSON object, so that the key
  // field added after them is a member of that object and nothing else.
  function areMembers(members) {
    if (!isText(members, MAX_MEMBERS_BYTES) || members === '') return false;
    try {
      parse('{' + members + '}');
      return true;
    } catch (notMembers) {
      return false;
    }
  }

  // A copy of the bytes of an ArrayBuffer or of a view on one, or null for
  // any other value (a Blob, a form, a stream, a detached buffer).
  function ownBytes(value) {
    if (value === null || typeof value !== 'object') return null;
    try {
      if (isView(value)) {
        return apply(copyOf, new Bytes(value.buffer, value.byteOffset, value.byteLength), []);
      }
      apply(bufferLength, value, []);  // throws for anything but an ArrayBuffer
      return apply(copyOf, new Bytes(value), []);
    } catch (notBytes) {
      return null;
    }
  }

  // The extra headers as a record of texts, or null if they are not one.
  function headerRecord(headers) {
    var record = create(null);
    if (headers === undefined || headers === null) return record;
    if (typeof headers !== 'object') return null;
    var names = ownKeys(headers);
    for (var i = 0; i < names.length; i++) {
      var value = headers[names[i]];
      if (!isText(value, MAX_REQUEST_BYTES)) return null;
      record[names[i]] = value;
    }
    return record;
  }

  // The request as the page's transport makes it, rebuilt from checked
  // fields, or null.
  function schemeRequest(request) {
    if (request === null || typeof request !== 'object') return null;
    var cmd = request.cmd;
    var contentType = request.contentType;
    var callback = request.callback;
    var error = request.error;
    var body = request.body;
    if (!isText(cmd, MAX_REQUEST_BYTES) || !isText(callback, MAX_REQUEST_BYTES) ||
        !isText(error, MAX_REQUEST_BYTES)) {
      return null;
    }
    if (contentType !== 'application/json' && contentType !== 'application/octet-stream') {
      return null;
    }
    if (typeof body !== 'string' && body !== undefined) {
      body = ownBytes(body);
      if (body === null) return null;
    }
    var headers = headerRecord(request.headers);
    if (headers === null) return null;
    var checked = create(null);
    checked.cmd = cmd;
    checked.contentType = contentType;
    checked.body = body;
    checked.headers = headers;
    checked.callback = callback;
    checked.error = error;
    return checked;
  }

  function sendOverScheme(id, request) {
    keyHolder.scheme(request, function (reply) {
      toPage(REPLY_EVENT, { id: id, ok: true, reply: { target: reply.target, value: reply.value } });
    }, function (failure) {
      toPage(REPLY_EVENT, { id: id, ok: false, failure: '' + failure });
    });
  }

  // Whether the request was sent.
  function take(request) {
    if (request === null || typeof request !== 'object') return false;
    var kind = request.kind;
    if (kind === 'post') {
      var text = request.text;
      if (typeof text !== 'string') return false;
      if (!fits(text, MAX_REQUEST_BYTES)) {
        consoleError('Velmora: a message larger than ' + MAX_REQUEST_BYTES +
          ' bytes was given to the message channel; it was not sent');
        return false;
      }
      postText(text);
      return true;
    }
    if (kind === 'channel') {
      var members = request.members;
      if (!areMembers(members)) {
        consoleError('Velmora: the message channel was given a malformed message; it was not sent');
        return false;
      }
      keyHolder.channel(members, consoleError);
      return true;
    }
    if (kind === 'scheme' && !schemeBlocked) {
      var id = request.id;
      var checked = schemeRequest(request.request);
      if (!isSafeInteger(id) || checked === null) return false;
      sendOverScheme(id, checked);
      return true;
    }
    return false;
  }

  listenForGood(REQUEST_EVENT, function (event) {
    if (take(apply(detailOf, event, []))) apply(cancel, event, []);
  });
})();
