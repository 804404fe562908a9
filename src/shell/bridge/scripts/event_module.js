// The event module's page global. unregisterListener drops the callback of
// one listener; the listener record itself stays.
Object.defineProperty(window, '__VELMORA_EVENT_MODULE__', {
  value: Object.freeze({
    unregisterListener: function (event, eventId) {
      var registry = window.__internal_unstable_listeners_object_id__;
      var listeners = registry && registry[event];
      var listener = listeners && listeners[eventId];
      if (listener) window.__VELMORA_INTERNALS__.unregisterCallback(listener.handlerId);
    },
  }),
});
