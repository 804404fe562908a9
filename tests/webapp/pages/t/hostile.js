// Hooks a hostile page plants to catch the invoke key, by route: accessors,
// toJSON and the serialisation hook on the prototypes, and wrappers around
// built-ins. Every hook records each string it can reach through `this`,
// its arguments and its callers' arguments. Sloppy mode on purpose: only
// there may a hook walk its callers.
//
//   velmoraHostile.routes          the route names
//   velmoraHostile.plant(names)    plants the hooks of those routes
//   velmoraHostile.control(name)   a page action that passes "control-value"
//                                  through the route's hooks, to show them live
//   velmoraHostile.seen            route name -> strings its hooks reached
//   velmoraHostile.remove()        puts every planted property back
// The page-script tests load this file too.
(function () {
  var ownKeys = Reflect.ownKeys;
  var describe = Reflect.getOwnPropertyDescriptor;
  var define = Reflect.defineProperty;
  var apply = Reflect.apply;
  var headersForEach = typeof Headers === "function" ? Headers.prototype.forEach : null;
  var seen = {};
  var planted = [];
  var busy = false;

  var REQUEST_INIT = ["body", "cache", "credentials", "duplex", "headers", "integrity",
    "keepalive", "method", "mode", "priority", "redirect", "referrer", "referrerPolicy",
    "signal", "window"];
  var MESSAGE_NAMES = ["x-velmora-invoke-key", "X-Velmora-Invoke-Key", "Content-Type",
    "x-velmora-callback", "x-velmora-error", "__VELMORA_INVOKE_KEY__", "cmd", "callback",
    "error", "payload", "options", "customProtocolIpcBlocked"];

  function scan(into, value, depth, visited) {
    if (typeof value === "string") {
      into[into.length] = value;
      return;
    }
    if (value === null || (typeof value !== "object" && typeof value !== "function")) return;
    if (depth > 5 || visited.has(value)) return;
    visited.add(value);
    if (headersForEach) {
      try {
        apply(headersForEach, value, [function (text, name) { into[into.length] = name + ": " + text; }]);
      } catch (notHeaders) {}
    }
    var names;
    try {
      names = ownKeys(value);
    } catch (revoked) {
      return;
    }
    for (var i = 0; i < names.length; i++) {
      var descriptor = describe(value, names[i]);
      if (descriptor && "value" in descriptor) scan(into, descriptor.value, depth + 1, visited);
    }
  }

  function record(route, self, args, hook) {
    if (busy) return;
    busy = true;
    try {
      var into = seen[route];
      var visited = new Set();
      scan(into, self, 0, visited);
      scan(into, args, 0, visited);
      for (var caller = hook.caller, n = 0; caller && n < 16; caller = caller.caller, n++) {
        scan(into, caller.arguments, 0, visited);
      }
    } catch (refused) {
    } finally {
      busy = false;
    }
  }

  function put(target, name, descriptor) {
    planted.push([target, name, describe(target, name)]);
    define(target, name, descriptor);
  }

  // Getters record and yield nothing; setters record and store in place.
  function accessors(route, target, names) {
    names.forEach(function (name) {
      put(target, name, {
        configurable: true,
        get: function getHook() {
          record(route, this, [name], getHook);
          return undefined;
        },
        set: function setHook(value) {
          record(route, this, [value], setHook);
          define(this, name, { value: value, writable: true, enumerable: true, configurable: true });
        },
      });
    });
  }

  function method(target, name, body) {
    put(target, name, { configurable: true, writable: true, value: body });
  }

  function wrap(route, target, name) {
    var original = target[name];
    method(target, name, function methodHook() {
      record(route, this, arguments, methodHook);
      return apply(original, this, arguments);
    });
  }

  function prototypes(route, name, result) {
    [Object.prototype, Array.prototype].forEach(function (target) {
      method(target, name, function returningHook(key) {
        record(route, this, [key], returningHook);
        return result(this);
      });
    });
  }

  var ROUTES = {
    "message-name-setters": {
      plant: function (route) { accessors(route, Object.prototype, MESSAGE_NAMES); },
      control: function () { var o = {}; o["x-velmora-invoke-key"] = "control-value"; },
    },
    "request-init-getters": {
      plant: function (route) { accessors(route, Object.prototype, REQUEST_INIT); },
      control: function () { return ({ marker: "control-value" }).cache; },
    },
    "to-json": {
      plant: function (route) { prototypes(route, "toJSON", function (self) { return self; }); },
      control: function () { JSON.stringify({ marker: "control-value" }); },
    },
    "serialize-hook": {
      plant: function (route) {
        prototypes(route, "__VELMORA_SERIALIZE__", function (self) { return self; });
      },
      control: function () { ({ marker: "control-value" }).__VELMORA_SERIALIZE__(); },
    },
    "array-setters": {
      plant: function (route) { accessors(route, Array.prototype, ["0", "1", "2", "3", "4", "5"]); },
      control: function () { [].push("control-value"); },
    },
    "thenables": {
      plant: function (route) { accessors(route, Object.prototype, ["then"]); },
      control: function () { Promise.resolve({ marker: "control-value" }); },
    },
    "iterators": {
      plant: function (route) {
        wrap(route, Object.getPrototypeOf([][Symbol.iterator]()), "next");
        wrap(route, Array.prototype, Symbol.iterator);
        wrap(route, Object.getPrototypeOf(new Map().entries()), "next");
        wrap(route, Map.prototype, "entries");
      },
      control: function () { return [].concat(["control-value"])[Symbol.iterator]().next(); },
    },
    "headers-methods": {
      plant: function (route) {
        wrap(route, Object.getPrototypeOf(new Headers().entries()), "next");
        [Symbol.iterator, "entries", "keys", "values", "forEach", "get", "has", "set", "append"]
          .forEach(function (name) { wrap(route, Headers.prototype, name); });
      },
      control: function () { new Headers({ "x-control": "control-value" }).has("x-control"); },
    },
    "built-ins": {
      plant: function (route) {
        wrap(route, window, "fetch");
        wrap(route, JSON, "stringify");
        ["assign", "create", "keys", "fromEntries", "defineProperty"].forEach(function (name) {
          wrap(route, Object, name);
        });
        wrap(route, Array, "from");
        wrap(route, Reflect, "apply");
        wrap(route, window, "encodeURIComponent");
        wrap(route, window, "String");
        ["call", "apply", "bind"].forEach(function (name) { wrap(route, Function.prototype, name); });
        wrap(route, Promise.prototype, "then");
        ["toLowerCase", "indexOf", "slice", "split"].forEach(function (name) {
          wrap(route, String.prototype, name);
        });
      },
      control: function () { JSON.stringify("control-value"); },
    },
  };

  window.velmoraHostile = {
    routes: Object.keys(ROUTES),
    seen: seen,
    plant: function (names) {
      names.forEach(function (name) {
        seen[name] = seen[name] || [];
        ROUTES[name].plant(name);
      });
    },
    control: function (name) {
      ROUTES[name].control();
    },
    remove: function () {
      while (planted.length) {
        var entry = planted.pop();
        if (entry[2]) define(entry[0], entry[1], entry[2]);
        else delete entry[0][entry[1]];
      }
    },
  };
})();
