// A function expression that, given the document, gives
// listenForGood(type, listener): it adds the listener to the document, and
// adds it again after the page's document.open(), which removes every
// listener of the document and would cut the page's world and the shell's
// off from each other. The document's children change with it, which an
// observer (no listener) still sees. Adding the same listener twice adds it
// once.
(function (doc) {
  'use strict';

  var apply = Reflect.apply;
  var listen = EventTarget.prototype.addEventListener;
  var Observer = MutationObserver;
  var observe = Observer.prototype.observe;
  var create = Object.create;

  return function listenForGood(type, listener) {
    apply(listen, doc, [type, listener]);
    var options = create(null);
    options.childList = true;
    apply(observe, new Observer(function () {
      apply(listen, doc, [type, listener]);
    }), [doc, options]);
  };
})
