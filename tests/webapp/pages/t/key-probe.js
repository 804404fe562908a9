// How a page would hunt for the invoke key, used by the bridge tests:
// collect strings, take every 20-character run of Z85 letters in them as a
// candidate, and ask the host which candidates it accepts. The host answers
// a request with the right key and drops one with a wrong key, so a
// candidate that gets an answer is the key. The requests go over the
// message channel, which a page's content-security policy cannot block.
(function () {
  "use strict";

  // Taken before any test hook could replace them.
  const stringify = JSON.stringify;
  const ownKeys = Reflect.ownKeys;
  const describe = Reflect.getOwnPropertyDescriptor;
  const apply = Reflect.apply;
  const functionSource = Function.prototype.toString;
  const matchAll = String.prototype.matchAll;
  const Z85_RUN = /[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20,}/g;
  const KEY_LENGTH = 20;
  const ANSWER_LIMIT_MS = 3000;

  // Every string reachable from `value` through data properties (getters
  // are not run), property names and function sources included.
  function strings(value, found = [], visited = new Set(), depth = 0) {
    if (typeof value === "string") {
      found.push(value);
      return found;
    }
    if (value === null || (typeof value !== "object" && typeof value !== "function")) return found;
    if (depth > 6 || visited.has(value)) return found;
    visited.add(value);
    if (typeof value === "function") found.push(apply(functionSource, value, []));
    for (const name of ownKeys(value)) {
      if (typeof name === "string") found.push(name);
      const descriptor = describe(value, name);
      if (descriptor && "value" in descriptor) strings(descriptor.value, found, visited, depth + 1);
    }
    return found;
  }

  function candidates(texts) {
    const found = new Set();
    for (const text of texts) {
      for (const [run] of apply(matchAll, text, [Z85_RUN])) {
        for (let start = 0; start + KEY_LENGTH <= run.length; start++) {
          found.add(run.slice(start, start + KEY_LENGTH));
        }
      }
    }
    return [...found];
  }

  function accepted(candidate) {
    const bridge = window.__VELMORA_INTERNALS__;
    return new Promise((resolve) => {
      const answered = () => resolve(true);
      const callback = bridge.transformCallback(answered, true);
      const error = bridge.transformCallback(answered, true);
      window.ipc.postMessage(stringify({
        cmd: "greet", callback, error, payload: {}, options: {},
        __VELMORA_INVOKE_KEY__: candidate,
      }));
      setTimeout(() => resolve(false), ANSWER_LIMIT_MS);
    });
  }

  // The candidates in `texts` that the host accepts as the invoke key.
  async function confirmedKeys(texts) {
    const all = candidates(texts);
    const answers = await Promise.all(all.map(accepted));
    return { candidates: all.length, confirmed: all.filter((_, i) => answers[i]) };
  }

  window.velmoraKeyProbe = { strings, candidates, confirmedKeys };
})();
