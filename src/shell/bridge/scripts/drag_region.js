// The window module's drag regions: a primary-button press on an element
// that itself carries the drag-region attribute (with any value but "false")
// asks the host to drag the window, or a double press to toggle maximise.
function onPress(event) {
  var target = event.target;
  if (!target || typeof target.hasAttribute !== 'function') return;
  if (!target.hasAttribute('data-velmora-drag-region')) return;
  if (target.getAttribute('data-velmora-drag-region') === 'false') return;
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  var command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
  window.__VELMORA_INTERNALS__.invoke('plugin:window|' + command);
}
function listen() {
  document.addEventListener('mousedown', onPress);
}
listen();
// The page's document.open() removes every listener of the document; its
// children change with it, which an observer still sees. Adding the same
// listener again adds nothing.
new MutationObserver(listen).observe(document, { childList: true });
