// Opens qualifying link clicks outside the web view through the opener's
// open_url command instead of navigating or opening a new window.
function onClick(event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
  var path = event.composedPath();
  var anchor = null;
  for (var i = 0; i < path.length; i++) {
    var node = path[i];
    if (node && typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A') {
      anchor = node;
      break;
    }
  }
  if (!anchor || !anchor.href) return;
  if (!(anchor.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
  var url = new URL(anchor.href);
  if (['http:', 'https:', 'mailto:', 'tel:'].indexOf(url.protocol) === -1) return;
  event.preventDefault();
  window.__VELMORA_INTERNALS__.invoke('plugin:opener|open_url', { url: url });
}
function listen() {
  window.addEventListener('click', onClick);
}
listen();
// The page's document.open() removes every listener of the window; the
// document's children change with it, which an observer still sees. Adding
// the same listener again adds nothing.
new MutationObserver(listen).observe(document, { childList: true });
