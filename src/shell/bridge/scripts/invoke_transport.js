// The invoke transport: sends one request message to the host, first over
// the IPC scheme and, once that has failed in this document, over the
// message channel.
//
// It encodes the messages; the invoke key's holder (a template value: the
// holder itself where the key lives in the page's own script world, or its
// stand-in that reaches it in a world of its own) adds the key and sends
// them. Encoding runs page code (toJSON, getters, the serialisation hook),
// which therefore sees the payload and the options, never the envelope or
// the key. Every built-in the transport calls is taken now, before any page
// script can replace it. Strict mode keeps the functions below from being
// reached through a page function's `caller`.
(function () {
  'use strict';

  var channelFetchCommand = __TEMPLATE_channel_fetch_command__;
  // The most bytes a channel message's members may take, so that the whole
  // text, key field included, stays within what the host reads.
  var maxMembersBytes = __TEMPLATE_max_members_bytes__;
  var TOO_LARGE_TEXT = __TEMPLATE_too_large_text__;
  var NOT_SHOWN_TEXT = 'the document that made this call is no longer shown; it was not sent';
  var fits = __TEMPLATE_utf8_fits__;

  var bridge = window.__VELMORA_INTERNALS__;
  var keyHolder = __TEMPLATE_key_holder__;

  // f(thisValue, ...args) for a method f, immune to later changes of
  // Function.prototype.call.
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  function getter(prototype, name) {
    return uncurry(Object.getOwnPropertyDescriptor(prototype, name).get);
  }

  var stringify = JSON.stringify;
  var create = Object.create;
  var ownKeys = Object.keys;
  var assign = Object.assign;
  var fromEntries = Object.fromEntries;
  var arrayFrom = Array.from;
  var isView = ArrayBuffer.isView;
  var apply = Reflect.apply;
  var toText = String;
  var Bytes = Uint8Array;
  var indexOf = uncurry(String.prototype.indexOf);
  var slice = uncurry(String.prototype.slice);
  var replace = uncurry(String.prototype.replace);
  var charCode = uncurry(String.prototype.charCodeAt);
  var mapEntries = uncurry(Map.prototype.entries);
  var mapSize = getter(Map.prototype, 'size');
  var bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  var typedArrayKind = getter(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag);
  var warn = console.warn.bind(console);
  // Whether this script's window still shows a document. The window's
  // `document` can be neither replaced nor deleted; once the frame has gone
  // on to another window (a new document in a new realm), this window's
  // name reaches that one, whose `document` is another one's own, and once
  // the frame is removed, the document has no window. (An engine that
  // reuses a frame's initial window for its first document runs these
  // scripts only once, in the first: the document is read at each call.)
  var ownDescriptor = Object.getOwnPropertyDescriptor;
  var ownDocument = ownDescriptor(window, 'document');
  var viewOf = getter(Document.prototype, 'defaultView');
  function stillShown() {
    var now = ownDescriptor(window, 'document');
    if (now === undefined || now.get !== ownDocument.get) return false;
    var current = now.get ? apply(now.get, window, []) : now.value;
    return current !== null && viewOf(current) !== null;
  }

  var SERIALIZE_HOOK = '__VELMORA_SERIALIZE__';
  // A lone-surrogate escape as JSON.stringify writes one: "\ud800" after an
  // even number of backslashes (an odd one would make it text).
  var LONE_SURROGATE_ESCAPE = /(?<=(?:^|[^\\])(?:\\\\)*)\\ud[89a-f][0-9a-f]{2}/g;

  var ipcFailed = false;

  // Brand checks, which a page cannot fool by changing prototypes: the
  // getter throws for a value of another kind.
  function hasBrand(brandGetter, value) {
    try {
      brandGetter(value);
      return true;
    } catch (otherKind) {
      return false;
    }
  }

  function isArrayBuffer(value) {
    return hasBrand(bufferLength, value);
  }

  var prototypeOf = Object.getPrototypeOf;
  var objectPrototype = Object.prototype;
  var isArray = Array.isArray;

  // Whether the object `value` needs the brand checks for a Map and an
  // ArrayBuffer. They throw for every other object, and a thrown error costs
  // the engine some ten microseconds, so the common objects are told apart
  // without one: an Array or an ArrayBuffer view is neither, nor is an
  // ordinary object whose prototype is this document's Object.prototype or
  // null (a Map or a buffer that a page gave such a prototype is encoded as
  // the ordinary object it then poses as).
  function mayBeMapOrBuffer(value) {
    if (isArray(value) || isView(value)) return false;
    var prototype = prototypeOf(value);
    return prototype !== objectPrototype && prototype !== null;
  }

  // The engine's own test, where it has one, spares the scan below for
  // well-formed text, which is nearly all text.
  var nativeWellFormed = String.prototype.isWellFormed;
  var isWellFormed = nativeWellFormed ? uncurry(nativeWellFormed) : undefined;

  // The text with each lone surrogate replaced by U+FFFD, as the host reads
  // invalid UTF-8: encodeURIComponent throws on a lone surrogate, and the
  // host's JSON reader refuses one written as an escape, so a command or a
  // payload text holding one would otherwise never be answered.
  function wellFormed(text) {
    if (isWellFormed !== undefined && isWellFormed(text)) return text;
    var out = '';
    var start = 0;
    for (var i = 0; i < text.length; i++) {
      var unit = charCode(text, i);
      if (unit < 0xd800 || unit > 0xdfff) continue;
      if (unit <= 0xdbff && i + 1 < text.length) {
        var next = charCode(text, i + 1);
        if (next >= 0xdc00 && next <= 0xdfff) {
          i++;
          continue;
        }
      }
      out += slice(text, start, i) + '\ufffd';
      start = i + 1;
    }
    return start === 0 ? text : out + slice(text, start);
  }

  // Values JSON.stringify would lose or mangle become plain data.
  function replacer(key, value) {
    if (typeof value === 'string') return wellFormed(value);
    if (value === null || typeof value !== 'object') return value;
    if (typedArrayKind(value) === 'Uint8Array') return arrayFrom(value);
    if (mayBeMapOrBuffer(value)) {
      if (hasBrand(mapSize, value)) return fromEntries(mapEntries(value));
      if (isArrayBuffer(value)) return arrayFrom(new Bytes(value));
    }
    var hook = value[SERIALIZE_HOOK];
    return typeof hook === 'function' ? apply(hook, value, []) : value;
  }

  function isBytes(value) {
    if (value === null || typeof value !== 'object') return false;
    return isView(value) || (mayBeMapOrBuffer(value) && isArrayBuffer(value));
  }

  // The JSON text with each lone-surrogate escape replaced by U+FFFD, as
  // the host reads invalid UTF-8: the replacer mends the texts of values, but
  // JSON.stringify still writes a property name or a Map key holding a lone
  // surrogate as an escape, which the host's JSON reader refuses.
  function wellFormedJson(json) {
    if (json === undefined || indexOf(json, '\\ud') === -1) return json;
    return replace(json, LONE_SURROGATE_ESCAPE, '\ufffd');
  }

  // Bytes travel as they are; everything else, Arrays included, as JSON,
  // which carries any value an Array holds.
  function encodePayload(payload) {
    var encoded = create(null);
    if (isBytes(payload)) {
      encoded.contentType = 'application/octet-stream';
      encoded.body = payload;
    } else {
      encoded.contentType = 'application/json';
      encoded.body = wellFormedJson(stringify(payload, replacer));
    }
    return encoded;
  }

  // The caller's extra headers as texts, read here, where page getters and
  // toString may run.
  function extraHeaders(message) {
    var headers = create(null);
    var options = message.options;
    var extra = options ? options.headers : undefined;
    if (extra !== undefined && extra !== null) {
      var names = ownKeys(extra);
      for (var i = 0; i < names.length; i++) headers[names[i]] = toText(extra[names[i]]);
    }
    return headers;
  }

  // One member of the channel text, or nothing for a value JSON leaves out.
  function member(name, json) {
    return json === undefined ? '' : ',' + stringify(name) + ':' + json;
  }

  // Ends a call that cannot be sent: its error callback runs with the
  // reason, which also frees its success callback.
  function refuse(message, reason) {
    bridge.runCallback(message.error, reason);
  }

  function sendOverChannel(message) {
    var options = assign(create(null), message.options);
    options.customProtocolIpcBlocked = ipcFailed;
    var members = slice(
      member('cmd', stringify(typeof message.cmd === 'string' ? wellFormed(message.cmd) : message.cmd)) +
      member('callback', stringify(message.callback)) +
      member('error', stringify(message.error)) +
      member('options', wellFormedJson(stringify(options, replacer))) +
      member('payload', wellFormedJson(stringify(message.payload, replacer))), 1);
    // The host would read no more of a larger text than its key and ids;
    // the call is refused here with the host's own words.
    if (!fits(members, maxMembersBytes)) {
      refuse(message, TOO_LARGE_TEXT);
      return;
    }
    keyHolder.channel(members, function (reason) {
      refuse(message, reason);
    });
  }

  function sendOverScheme(message) {
    var encoded = encodePayload(message.payload);
    var request = create(null);
    request.cmd = wellFormed(toText(message.cmd));
    request.contentType = encoded.contentType;
    request.body = encoded.body;
    request.headers = extraHeaders(message);
    request.callback = toText(message.callback);
    request.error = toText(message.error);
    keyHolder.scheme(
      request,
      function (reply) {
        bridge.runCallback(message[reply.target], reply.value);
      },
      function (failure) {
        warn('Velmora: the IPC scheme failed (' + failure + '); using the message channel instead');
        ipcFailed = true;
        resend(message);
      }
    );
  }

  // Sends the message again over the channel. It was encoded once already,
  // but page code (toJSON, the options) may fail it this time: the call then
  // rejects with that error, which also frees both of its callbacks.
  function resend(message) {
    try {
      sendOverChannel(message);
    } catch (failure) {
      bridge.runCallback(message.error, failure);
    }
  }

  // A window whose frame was removed, or whose frame went on to another
  // window, has a document with no window: nothing it sends would be
  // answered.
  function postMessage(message) {
    if (!stillShown()) refuse(message, NOT_SHOWN_TEXT);
    else if (ipcFailed) sendOverChannel(message);
    else sendOverScheme(message);
  }

  Object.defineProperty(bridge, 'postMessage', { value: postMessage });
})();
