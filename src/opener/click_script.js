// Opens qualifying link clicks outside the web view through the opener's
// open_url command instead of navigating or opening a new window.
window.addEventListener('click', function (event) {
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
});
