// The bridge object's core: the pattern record, ipc, convertFileSrc, the
// callback registry, invoke, and the event dispatch function. Every member
// is read-only, so a page can call them but cannot replace them.
(function () {
  'use strict';

  // The engine's form of custom-scheme addresses: 'http-localhost' for
  // http://<scheme>.localhost/, 'scheme-localhost' for <scheme>://localhost/.
  var schemeForm = __TEMPLATE_custom_scheme_form__;
  var bridge = window.__VELMORA_INTERNALS__;
  var random = crypto.getRandomValues.bind(crypto);
  var warn = console.warn.bind(console);

  function define(target, name, value) {
    Object.defineProperty(target, name, { value: value });
  }

  function deepFreeze(value) {
    Object.getOwnPropertyNames(value).forEach(function (name) {
      var member = value[name];
      if (member !== null && typeof member === 'object') deepFreeze(member);
    });
    return Object.freeze(value);
  }

  // Prototype freezing is off in this program: nothing to do here.

  var pattern = deepFreeze({ pattern: 'brownfield' });
  define(bridge, '__VELMORA_PATTERN__', pattern);

  // With the brownfield pattern a message goes to the transport unchanged.
  define(
    bridge,
    'ipc',
    Object.freeze(function ipc(message) {
      bridge.postMessage(message);
    })
  );

  function convertFileSrc(filePath, protocol) {
    if (protocol === undefined) protocol = 'asset';
    var path = encodeURIComponent(filePath);
    return schemeForm === 'http-localhost'
      ? 'http://' + protocol + '.localhost/' + path
      : protocol + '://localhost/' + path;
  }

  var callbacks = new Map();
  var hasId = Function.prototype.call.bind(Map.prototype.has);

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // A random id that no live callback has: with many calls pending, two
  // draws of 32 bits meet often enough to cross two calls' replies.
  function freshId() {
    var id;
    do {
      id = random(new Uint32Array(1))[0];
    } while (hasId(callbacks, id));
    return id;
  }

  function transformCallback(callback, once) {
    var id = freshId();
    callbacks.set(id, function (data) {
      if (once) unregisterCallback(id);
      return callback && callback(data);
    });
    return id;
  }

  function runCallback(id, data) {
    var callback = callbacks.get(id);
    if (callback) callback(data);
    else warn('Velmora: no callback is registered under id ' + id);
  }

  // Messages sent before `ipc` exists wait here and go out once it does.
  var queue = [];
  var POLL_INTERVAL_MS = 50;

  function send(message) {
    if (bridge.ipc) {
      bridge.ipc(message);
      return;
    }
    queue.push(message);
    if (queue.length > 1) return;
    var timer = setInterval(function () {
      if (!bridge.ipc) return;
      clearInterval(timer);
      queue.splice(0).forEach(function (queued) {
        bridge.ipc(queued);
      });
    }, POLL_INTERVAL_MS);
  }

  function invoke(cmd, payload, options) {
    if (payload === undefined) payload = {};
    return new Promise(function (resolve, reject) {
      var callback = transformCallback(function (result) {
        resolve(result);
        unregisterCallback(error);
      }, true);
      var error = transformCallback(function (failure) {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      // A payload the transport cannot encode (a cycle, a BigInt) throws
      // here and rejects the promise; its callbacks must not stay behind.
      try {
        send({ cmd: cmd, callback: callback, error: error, payload: payload, options: options });
      } catch (failure) {
        unregisterCallback(callback);
        unregisterCallback(error);
        throw failure;
      }
    });
  }

  define(bridge, 'convertFileSrc', convertFileSrc);
  define(bridge, 'transformCallback', transformCallback);
  define(bridge, 'unregisterCallback', unregisterCallback);
  define(bridge, 'runCallback', runCallback);
  define(bridge, 'callbacks', callbacks);
  define(bridge, 'invoke', invoke);

  // Called by the host with an event and the ids of the listeners to run.
  define(window, '__internal_unstable_listeners_function_id__', function (eventData, ids) {
    var registry = window.__internal_unstable_listeners_object_id__ || {};
    var listeners = registry[eventData.event] || {};
    for (var i = 0; i < ids.length; i++) {
      var listener = listeners[ids[i]];
      if (!listener) continue;
      eventData.id = ids[i];
      runCallback(listener.handlerId, eventData);
    }
  });
})();
