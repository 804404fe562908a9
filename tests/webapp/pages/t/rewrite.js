// Writes the page its script element names over this document with
// document.open(), which removes every listener of the document and its
// window; the written page's own scripts then run in the rewritten document.
(function () {
  "use strict";

  const source = document.currentScript.dataset.pageSource;
  fetch(source)
    .then((response) => response.text())
    .then((text) => {
      document.open();
      document.write(text);
      document.close();
    });
})();
