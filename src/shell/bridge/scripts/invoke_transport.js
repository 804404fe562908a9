// The invoke transport: sends one request message to the host, first over
// the IPC scheme and, once that has failed in this document, over the
// message channel. The invoke key exists only in this closure.
(function () {
  var invokeKey = __TEMPLATE_invoke_key__;
  var schemeForm = __TEMPLATE_custom_scheme_form__;  // as in the core script
  var channelFetchCommand = __TEMPLATE_channel_fetch_command__;

  var bridge = window.__VELMORA_INTERNALS__;
  var layer = window.ipc;
  // Taken now, before any page script could replace them.
  var fetchResource = window.fetch.bind(window);
  var stringify = JSON.stringify;
  var assign = Object.assign;
  var isArray = Array.isArray;
  var warn = console.warn.bind(console);

  var ipcFailed = false;

  // Values JSON.stringify would lose or mangle become plain data.
  function replacer(key, value) {
    if (value instanceof Map) return Object.fromEntries(value.entries());
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value !== null && typeof value === 'object' && typeof value.__VELMORA_SERIALIZE__ === 'function') {
      return value.__VELMORA_SERIALIZE__();
    }
    return value;
  }

  function isRawPayload(payload) {
    return payload instanceof ArrayBuffer || ArrayBuffer.isView(payload) || isArray(payload);
  }

  function encodePayload(payload) {
    if (isRawPayload(payload)) {
      return {
        contentType: 'application/octet-stream',
        body: isArray(payload) ? new Uint8Array(payload) : payload,
      };
    }
    return { contentType: 'application/json', body: stringify(payload, replacer) };
  }

  function ipcSchemeAddress(cmd) {
    var path = encodeURIComponent(cmd);
    return schemeForm === 'http-localhost'
      ? 'http://ipc.localhost/' + path
      : 'ipc://localhost/' + path;
  }

  function readResponse(cmd, response) {
    var target = response.headers.get('x-velmora-response-status') === 'ok' ? 'callback' : 'error';
    var contentType = (response.headers.get('Content-Type') || '').split(',')[0];
    var read;
    // Channel data are bytes, whatever type the host labels them with.
    if (cmd === channelFetchCommand) read = response.arrayBuffer();
    else if (contentType === 'application/json') read = response.json();
    else if (contentType === 'text/plain') read = response.text();
    else read = response.arrayBuffer();
    return read.then(function (value) {
      return { target: target, value: value };
    });
  }

  function sendOverChannel(message) {
    var envelope = {
      cmd: message.cmd,
      callback: message.callback,
      error: message.error,
      options: assign({}, message.options, { customProtocolIpcBlocked: ipcFailed }),
      payload: message.payload,
    };
    envelope.__VELMORA_INVOKE_KEY__ = invokeKey;
    layer.postMessage(stringify(envelope, replacer));
  }

  function sendOverScheme(message) {
    var encoded = encodePayload(message.payload);
    var headers = assign({}, message.options && message.options.headers);
    headers['Content-Type'] = encoded.contentType;
    headers['x-velmora-callback'] = '' + message.callback;
    headers['x-velmora-error'] = '' + message.error;
    headers['x-velmora-invoke-key'] = invokeKey;
    fetchResource(ipcSchemeAddress(message.cmd), {
      method: 'POST',
      body: encoded.body,
      headers: headers,
    })
      .then(function (response) {
        return readResponse(message.cmd, response);
      })
      .then(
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
