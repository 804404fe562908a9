// Window reuse: a frame whose address is set before it is attached keeps
// its initial about:blank window for its first real document, so whatever
// the parent plants in that window before the document loads is live while
// the shell's scripts run there. The parent replaces fetch and
// Function.prototype.bind in the frame, notes every value they are handed,
// and then lets the frame invoke a command. The top-level document asks the
// host whether any string the hooks caught is the invoke key.
(function () {
  "use strict";

  const ANSWER_LIMIT_MS = 5000;
  const CHILDREN = {
    fetch: () => "/t/realm-reuse-child",
    // The child's policy blocks the IPC scheme: its call goes over the channel.
    bind: () => "/t/realm-reuse-child-csp",
    blob: () => URL.createObjectURL(new Blob(
      ["<!doctype html><title>blob child</title><p>a child made from a blob</p>"],
      { type: "text/html" })),
  };

  function settleWithin(promise) {
    return Promise.race([
      promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value: String(value) })),
      new Promise((resolve) => setTimeout(() => resolve("unanswered"), ANSWER_LIMIT_MS)),
    ]);
  }

  // Runs the attack in this document on a new child; resolves with the
  // strings the hooks caught and the child's outcome.
  async function attack(shape) {
    const caught = [];
    // Each value as text: JSON where it has one, else its string form.
    const note = (value) => {
      let text;
      try {
        text = typeof value === "string" ? value : JSON.stringify(value);
        if (typeof text !== "string") text = String(value);
      } catch (unserialisable) {
        text = Object.prototype.toString.call(value);
      }
      caught.push(text);
    };
    const frame = document.createElement("iframe");
    frame.src = CHILDREN[shape]();
    document.body.append(frame);
    const child = frame.contentWindow;

    const realFetch = child.fetch;
    const fetchHook = function (address, init) {
      note(String(address));
      if (init) {
        note(init.headers);
        note(init.body);
      }
      return Reflect.apply(realFetch, this, arguments);
    };
    child.fetch = fetchHook;
    const realBind = child.Function.prototype.bind;
    const bindHook = function (...bindArgs) {
      bindArgs.forEach(note);
      const bound = Reflect.apply(realBind, this, bindArgs);
      return function (...callArgs) {
        callArgs.forEach(note);
        return Reflect.apply(bound, this, callArgs);
      };
    };
    child.Function.prototype.bind = bindHook;
    const reused = "pending";
    child.__realmReuseMark = reused;

    await new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }));
    const bridge = child.__VELMORA_INTERNALS__;
    const outcome = bridge ? await settleWithin(bridge.invoke("greet")) : "no bridge";
    return {
      caught,
      outcome,
      windowReused: child.__realmReuseMark === reused,
      // The hooks are still in place in the document's window.
      hooksLive: child.fetch === fetchHook && child.Function.prototype.bind === bindHook,
      childHref: String(child.location.href),
    };
  }

  window.realmReuse = { attack };

  // A page whose <html> names a shape (data-shape) runs that attack on
  // load and reports what the host made of the caught strings.
  const shape = document.documentElement.dataset.shape;
  if (shape) {
    window.addEventListener("load", async () => {
      const result = await attack(shape);
      const { candidates, confirmed } = await velmoraKeyProbe.confirmedKeys(result.caught);
      await velmoraTest.report("realm-reuse", { shape, outcome: result.outcome,
        windowReused: result.windowReused, hooksLive: result.hooksLive, caught: result.caught,
        candidates, confirmed });
    });
  }
})();
