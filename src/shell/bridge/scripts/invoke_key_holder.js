// The invoke key's holder, a function expression that the invoke transport
// calls with the function that hands a text to the message channel. It
// sends the transport's requests with the key and reads the IPC scheme's
// answers; the key exists only in this closure.
//
// Whoever calls it chooses the command, the extra headers, the payload and
// the channel text, never where the key goes: only to the IPC scheme's own
// address and into texts for the message channel. No page code may ever run
// on a value that holds the key: the records that carry it (request
// headers, fetch options) have no prototype, so fetch reads only their own
// members (a Headers object would not do: fetch takes it as a sequence of
// pairs and calls its iterator, which a page can replace), and every
// built-in used here is taken when the holder is made, before any page
// script can replace it. Strict mode keeps the functions below from being
// reached through a page function's `caller`.
(function (postText) {
  'use strict';

  var invokeKey = __TEMPLATE_invoke_key__;
  var schemeForm = __TEMPLATE_custom_scheme_form__;  // as in the core script
  var channelFetchCommand = __TEMPLATE_channel_fetch_command__;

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
  var toText = String;
  var encodeComponent = encodeURIComponent;
  var then = uncurry(Promise.prototype.then);
  var lowerCase = uncurry(String.prototype.toLowerCase);
  var indexOf = uncurry(String.prototype.indexOf);
  var slice = uncurry(String.prototype.slice);
  var responseHeaders = getter(Response.prototype, 'headers');
  var headerValue = uncurry(Headers.prototype.get);
  var readJson = uncurry(Response.prototype.json);
  var readText = uncurry(Response.prototype.text);
  var readBytes = uncurry(Response.prototype.arrayBuffer);

  var CONTENT_TYPE = 'Content-Type';
  var CALLBACK_HEADER = 'x-velmora-callback';
  var ERROR_HEADER = 'x-velmora-error';
  var KEY_HEADER = 'x-velmora-invoke-key';
  var STATUS_HEADER = 'x-velmora-response-status';
  var KEY_FIELD = '__VELMORA_INVOKE_KEY__';

  // The command as the address's path. Engines remove the path segments
  // "." and ".." (percent-encoded or not) from an address, so those two
  // commands travel with a ';' after the dots, which encodeURIComponent
  // never leaves unencoded in a command and the host drops.
  function commandPath(cmd) {
    var path = encodeComponent(cmd);
    return path === '.' || path === '..' ? path + ';' : path;
  }

  function ipcSchemeAddress(cmd) {
    var path = commandPath(cmd);
    return schemeForm === 'http-localhost'
      ? 'http://ipc.localhost/' + path
      : 'ipc://localhost/' + path;
  }

  function isOwnHeader(name) {
    var lower = lowerCase(name);
    return lower === 'content-type' || lower === CALLBACK_HEADER || lower === ERROR_HEADER ||
      lower === KEY_HEADER;
  }

  // The caller's extra headers, then the holder's own, which no caller
  // header may double.
  function requestHeaders(request) {
    var headers = create(null);
    var extra = request.headers;
    if (extra !== undefined && extra !== null) {
      var names = ownKeys(extra);
      for (var i = 0; i < names.length; i++) {
        if (!isOwnHeader(names[i])) headers[names[i]] = toText(extra[names[i]]);
      }
    }
    headers[CONTENT_TYPE] = toText(request.contentType);
    headers[CALLBACK_HEADER] = toText(request.callback);
    headers[ERROR_HEADER] = toText(request.error);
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

  // POSTs one request {cmd, contentType, body, headers, callback, error} to
  // the IPC scheme; onReply gets {target: 'callback' or 'error', value},
  // onFailure the reason the request or the reading of its answer failed.
  function scheme(request, onReply, onFailure) {
    var cmd = toText(request.cmd);
    var init = create(null);
    init.method = 'POST';
    init.body = request.body;
    init.headers = requestHeaders(request);
    var replied = then(fetchResource(ipcSchemeAddress(cmd), init), function (response) {
      return readResponse(cmd, response);
    });
    then(replied, onReply, onFailure);
  }

  // Sends a channel message given as its JSON members without the key
  // ('"cmd":…,"callback":…'), with the key field added as the last member.
  // onUndelivered(reason) is called if the text cannot be posted.
  function channel(members, onUndelivered) {
    try {
      postText('{' + members + ',' + stringify(KEY_FIELD) + ':' + stringify(invokeKey) + '}');
    } catch (failure) {
      onUndelivered('the message channel could not take the request (' + failure + ')');
    }
  }

  return { scheme: scheme, channel: channel };
})
