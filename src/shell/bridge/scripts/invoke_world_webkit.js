// The shell's own script world on WebKitGTK: the invoke key's holder and
// the host's message handler live here. Page scripts cannot run in this
// world or replace its built-ins, whatever they did to the page's window
// before this document loaded. Requests come from the page's scripts as
// events on the document; a channel text goes to the host with the posting
// document's place, and answers and IPC scheme replies go back as events.
(function () {
  'use strict';

  var REQUEST_EVENT = __TEMPLATE_request_event__;
  var ANSWER_EVENT = __TEMPLATE_answer_event__;
  var REPLY_EVENT = __TEMPLATE_reply_event__;
  var handler = window.webkit.messageHandlers[__TEMPLATE_message_handler__];
  var post = handler.postMessage.bind(handler);
  var doc = document;
  var listenForGood = (__TEMPLATE_document_listener__)(doc);
  var apply = Reflect.apply;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  var Custom = CustomEvent;
  var parse = JSON.parse;
  var then = Promise.prototype.then;
  var consoleError = console.error.bind(console);
  // The engine does not tell the host which frame posted. No page script
  // can change what this world sees, so this says truly whether the
  // document is the top-level one.
  var topLevel = window === window.top;

  function toPage(type, detail) {
    apply(dispatch, doc, [new Custom(type, { detail: detail })]);
  }

  function postText(text) {
    var answered = post({ text: text, topLevel: topLevel });
    apply(then, answered, [function (answer) {
      toPage(ANSWER_EVENT, answer);
    }, function (failure) {
      consoleError(failure && failure.message !== undefined ? failure.message : failure);
    }]);
  }

  var keyHolder = (__TEMPLATE_key_holder__)(postText);

  // Whether a page's text is the members of a JSON object, so that the key
  // field added after them is a member of that object and nothing else.
  function areMembers(members) {
    if (typeof members !== 'string' || members === '') return false;
    try {
      parse('{' + members + '}');
      return true;
    } catch (notMembers) {
      return false;
    }
  }

  function sendOverScheme(id, request) {
    keyHolder.scheme(request, function (reply) {
      toPage(REPLY_EVENT, { id: id, ok: true, reply: { target: reply.target, value: reply.value } });
    }, function (failure) {
      toPage(REPLY_EVENT, { id: id, ok: false, failure: '' + failure });
    });
  }

  listenForGood(REQUEST_EVENT, function (event) {
    var request = apply(detailOf, event, []);
    if (request === null || typeof request !== 'object') return;
    if (request.kind === 'post' && typeof request.text === 'string') {
      postText(request.text);
    } else if (request.kind === 'channel') {
      if (areMembers(request.members)) keyHolder.channel(request.members);
      else consoleError('Velmora: the message channel was given a malformed message; it was not sent');
    } else if (request.kind === 'scheme' && request.request !== null && typeof request.request === 'object') {
      sendOverScheme(request.id, request.request);
    }
  });
})();
