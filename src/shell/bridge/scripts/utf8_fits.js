// A function expression that gives fits(text, maxBytes): whether the text
// takes at most maxBytes bytes in UTF-8, as the host receives it (a lone
// surrogate as the three bytes of U+FFFD), without encoding it. Most texts
// are decided by their length alone: each UTF-16 unit takes one to three
// bytes.
(function () {
  'use strict';

  var charCode = Function.prototype.bind.bind(Function.prototype.call)(String.prototype.charCodeAt);

  return function fits(text, maxBytes) {
    var length = text.length;
    if (length > maxBytes) return false;
    if (length * 3 <= maxBytes) return true;
    var bytes = 0;
    for (var i = 0; i < length && bytes <= maxBytes; i++) {
      var unit = charCode(text, i);
      if (unit < 0x80) {
        bytes += 1;
      } else if (unit < 0x800) {
        bytes += 2;
      } else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < length &&
                 charCode(text, i + 1) >= 0xdc00 && charCode(text, i + 1) <= 0xdfff) {
        bytes += 4;
        i++;
      } else {
        bytes += 3;
      }
    }
    return bytes <= maxBytes;
  };
})()
