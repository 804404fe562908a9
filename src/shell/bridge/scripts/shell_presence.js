// Tells the page that it runs inside the shell and creates the bridge object
// with its one writable member, the per-module page data.
(function () {
  Object.defineProperty(window, '__VELMORA_SHELL__', { value: true });
  if (!Object.prototype.hasOwnProperty.call(window, '__VELMORA_INTERNALS__')) {
    Object.defineProperty(window, '__VELMORA_INTERNALS__', { value: { plugins: {} } });
  }
})();
