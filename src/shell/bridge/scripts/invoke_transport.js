// The invoke transport: sends one request message to the host, first over
// the IPC scheme and, once that has failed in this document, over the
// message channel.
//
// The invoke key exists only in this closure. No page code may ever run on
// a value that holds it: the records that carry it (request headers, fetch
// options) have no prototype, so fetch reads only their own members (a
// Headers object would not do: fetch takes it as a sequence of pairs and
// calls its iterator, which a page can replace); the
// channel text is put together here from separately encoded members, so
// toJSON and the serialisation hook see the payload and the options, never
// the envelope; and every built-in the transport calls is taken now,
// before any page script can replace it. Strict mode keeps the functions
// below from being reached through a page function's `caller`.
(function () {
  'use strict';

  var invokeKey = __TEMPLATE_invoke_key__;
  var schemeForm = __TEMPLATE_custom_scheme_form__;  // as in the core script
  var channelFetchCommand = __TEMPLATE_channel_fetch_command__;

  var bridge = window.__VELMORA_INTERNALS__;
  var layer = window.ipc;

  // f(thisValue, ...args) for a method f, immune to later changes of
  // Function.prototype.call.
  var uncurry = Function.prototype.bind.bind(Function.prototype.call);
  function getter(prototype, name) {
    return uncurry(Object.getOwnPropertyDescriptor(prototype, name).get);
  }

  var fetchResource = window.fetch.bind(window);
  var stringify = JSON.stringify;
  var create = Object.create;
  var ownKeys = Object.keys;
  var assign = Object.assign;
  var fromEntries = Object.fromEntries;
  var arrayFrom = Array.from;
  var isView = ArrayBuffer.isView;
  var apply = Reflect.apply;
  var toText = String;
  var encodeComponent = encodeURIComponent;
  var Bytes = Uint8Array;
  var then = uncurry(Promise.prototype.then);
  var lowerCase = uncurry(String.prototype.toLowerCase);
  var indexOf = uncurry(String.prototype.indexOf);
  var slice = uncurry(String.prototype.slice);
  var charCode = uncurry(String.prototype.charCodeAt);
  var mapEntries = uncurry(Map.prototype.entries);
  var mapSize = getter(Map.prototype, 'size');
  var bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  var typedArrayKind = getter(Object.getPrototypeOf(Uint8Array.prototype), Symbol.toStringTag);
  var responseHeaders = getter(Response.prototype, 'headers');
  var headerValue = uncurry(Headers.prototype.get);
  var readJson = uncurry(Response.prototype.json);
  var readText = uncurry(Response.prototype.text);
  var readBytes = uncurry(Response.prototype.arrayBuffer);
  var warn = console.warn.bind(console);

  var CONTENT_TYPE = 'Content-Type';
  var CALLBACK_HEADER = 'x-velmora-callback';
  var ERROR_HEADER = 'x-velmora-error';
  var KEY_HEADER = 'x-velmora-invoke-key';
  var STATUS_HEADER = 'x-velmora-response-status';
  var KEY_FIELD = '__VELMORA_INVOKE_KEY__';
  var SERIALIZE_HOOK = '__VELMORA_SERIALIZE__';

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

  // Bytes travel as they are; everything else, Arrays included, as JSON,
  // which carries any value an Array holds.
  function encodePayload(payload) {
    var encoded = create(null);
    if (isBytes(payload)) {
      encoded.contentType = 'application/octet-stream';
      encoded.body = payload;
    } else {
      encoded.contentType = 'application/json';
      encoded.body = stringify(payload, replacer);
    }
    return encoded;
  }

  function ipcSchemeAddress(cmd) {
    var path = encodeComponent(wellFormed(toText(cmd)));
    return schemeForm === 'http-localhost'
      ? 'http://ipc.localhost/' + path
      : 'ipc://localhost/' + path;
  }

  function isOwnHeader(name) {
    var lower = lowerCase(name);
    return lower === 'content-type' || lower === CALLBACK_HEADER || lower === ERROR_HEADER ||
      lower === KEY_HEADER;
  }

  // The caller's extra headers, then the transport's own, which no caller
  // header may double.
  function requestHeaders(message, contentType) {
    var headers = create(null);
    var options = message.options;
    var extra = options ? options.headers : undefined;
    if (extra !== undefined && extra !== null) {
      var names = ownKeys(extra);
      for (var i = 0; i < names.length; i++) {
        if (!isOwnHeader(names[i])) headers[names[i]] = toText(extra[names[i]]);
      }
    }
    headers[CONTENT_TYPE] = contentType;
    headers[CALLBACK_HEADER] = toText(message.callback);
    headers[ERROR_HEADER] = toText(message.error);
    headers[KEY_HEADER] = invokeKey;
    return headers;
  }

  function readResponse(cmd, response) {
    var headers = responseHeaders(response);
    var reply = create(null);
    reply.target = headerValue(headers, STATUS_HEADER) === 'ok' ? 'callback' : 'error';
    var contentType = headerValue(headers, CONTENT_TYPE) || '';
    var comma = indexOf(contentType, ',');
    if (comma !== -1) contentType = slice(contentType, 0, comma);
    var read;
    // Channel data are bytes, whatever type the host labels them with.
    if (cmd === channelFetchCommand) read = readBytes(response);
    else if (contentType === 'application/json') read = readJson(response);
    else if (contentType === 'text/plain') read = readText(response);
    else read = readBytes(response);
    return then(read, function (value) {
      reply.value = value;
      return reply;
    });
  }

  // One member of the channel text, or nothing for a value JSON leaves out.
  function member(name, json) {
    return json === undefined ? '' : ',' + stringify(name) + ':' + json;
  }

  function sendOverChannel(message) {
    var options = assign(create(null), message.options);
    options.customProtocolIpcBlocked = ipcFailed;
    var members =
      member('cmd', stringify(typeof message.cmd === 'string' ? wellFormed(message.cmd) : message.cmd)) +
      member('callback', stringify(message.callback)) +
      member('error', stringify(message.error)) +
      member('options', stringify(options, replacer)) +
      member('payload', stringify(message.payload, replacer)) +
      member(KEY_FIELD, stringify(invokeKey));
    layer.postMessage('{' + slice(members, 1) + '}');
  }

  function sendOverScheme(message) {
    var encoded = encodePayload(message.payload);
    var init = create(null);
    init.method = 'POST';
    init.body = encoded.body;
    init.headers = requestHeaders(message, encoded.contentType);
    var replied = then(fetchResource(ipcSchemeAddress(message.cmd), init), function (response) {
      return readResponse(message.cmd, response);
    });
    then(
      replied,
      function (reply) {
        bridge.runCallback(message[reply.target], reply.value);
      },
      function (failure) {
        warn('Velmora: the IPC scheme failed (' + failure + '); using the message channel instead');
        ipcFailed = true;
        postMessage(message);
      }
    );
  }

  function postMessage(message) {
    if (ipcFailed) sendOverChannel(message);
    else sendOverScheme(message);
  }

  Object.defineProperty(bridge, 'postMessage', { value: postMessage });
})();
