// One document for the page-script tests: a fresh script realm (its own
// Object, Array, JSON, Promise, ...) whose window offers what the injected
// scripts use, with the rendered scripts run in injection order.
//
// The stand-in fetch converts its options the way an engine converts a
// RequestInit dictionary: every member is read with an ordinary property
// get (so the prototype chain is consulted), and `headers` is converted as
// HeadersInit, a sequence of pairs when it has an iterator method, else a
// record of its own enumerable members. Page hooks planted in the realm
// therefore see what they would see in a browser.

import { randomFillSync } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';

// The two renderings: WebKitGTK pages and WebView2 pages.
export const VARIANTS = ['linux-scheme-localhost', 'windows-http-localhost'];

// The IPC scheme's address of a command in each rendering.
export const IPC_ADDRESS = {
  'linux-scheme-localhost': 'ipc://localhost/',
  'windows-http-localhost': 'http://ipc.localhost/',
};

export function rendered(variant) {
  const folder = process.env.VELMORA_RENDERED_SCRIPTS;
  if (!folder) throw new Error('VELMORA_RENDERED_SCRIPTS names no folder of rendered scripts');
  return JSON.parse(readFileSync(join(folder, `${variant}.json`), 'utf8'));
}

const REQUEST_INIT_MEMBERS = [
  'body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method',
  'mode', 'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window',
];

function convertHeadersInit(value) {
  const pairs = [];
  const iteratorMethod = value[Symbol.iterator];
  if (iteratorMethod !== undefined && iteratorMethod !== null) {
    const iterator = Reflect.apply(iteratorMethod, value, []);
    for (let step = iterator.next(); !step.done; step = iterator.next()) {
      const [name, headerValue] = step.value;
      pairs.push([String(name), String(headerValue)]);
    }
    return pairs;
  }
  for (const name of Reflect.ownKeys(value)) {
    const descriptor = Reflect.getOwnPropertyDescriptor(value, name);
    if (descriptor && descriptor.enumerable) pairs.push([String(name), String(value[name])]);
  }
  return pairs;
}

function convertBody(body) {
  if (body === undefined || body === null) return { text: '', bytes: [] };
  if (typeof body === 'string') return { text: body, bytes: [...Buffer.from(body)] };
  const view = ArrayBuffer.isView(body)
    ? new Uint8Array(body.buffer, body.byteOffset, body.byteLength)
    : new Uint8Array(body);
  return { text: Buffer.from(view).toString(), bytes: [...view] };
}

// What a test's host answers: {status, contentType, body} (body a string or
// an array of bytes), or a thrown error, which fails the request.
export function reply(status, contentType, body) {
  return { status, contentType, body };
}

export class Page {
  // `variant` picks the rendering. `server(request)` answers IPC scheme
  // requests; by default every request fails, as when the scheme is blocked.
  // The keyless HEAD requests made from the page's world where the key's
  // holder lives in a world of its own are answered unless `probeBlocked`
  // (as a content-security policy blocks the page's requests only).
  // `random` fills the arrays given to crypto.getRandomValues; `world:
  // false` leaves the shell's world out, so that it takes no request;
  // `frame` puts the document in a frame.
  constructor(variant, { server, probeBlocked = false, random = randomFillSync, world = true, frame = false } = {}) {
    this.variant = variant;
    const { invokeKey, scripts, worldScripts = [] } = rendered(variant);
    this.invokeKey = invokeKey;
    this.requests = []; // {url, method, headers: [[name, value]], contentType, body: {text, bytes}}
    this.probes = []; // the addresses of keyless HEAD requests
    this.probeBlocked = probeBlocked;
    this.posted = []; // texts posted on the message channel
    this.topLevelFlags = []; // what each WebKit post said of its frame
    this.warnings = [];
    this.listeners = { window: {}, document: {}, world: {} };
    this.server = server || (() => { throw new TypeError('Load failed'); });

    const page = this;
    const listen = (target) => (type, listener) => {
      (page.listeners[target][type] ||= []).push(listener);
    };
    const post = (text) => {
      page.posted.push(text);
    };
    // WebKit's handler takes the text with the frame's self-report and
    // answers through the promise it returns; these hosts never answer.
    const postToWebKit = (message) => {
      page.posted.push(message.text);
      page.topLevelFlags.push(message.topLevel);
      return new Promise(() => {});
    };
    // The document both script worlds share; its own addEventListener
    // also notes the listener, for tests that send events to it directly.
    // It has a window until the test takes the page away (`removed`).
    this.removed = false;
    class Document extends EventTarget {
      get defaultView() {
        return page.removed ? null : page.context;
      }
    }
    const document = new Document();
    const noteListener = listen('document');
    document.addEventListener = function (type, listener, options) {
      noteListener(type, listener);
      return EventTarget.prototype.addEventListener.call(this, type, listener, options);
    };
    const webkit = { messageHandlers: { velmora: { postMessage: postToWebKit } } };
    // This document never changes its children, so observers never fire
    // (the real client's suite rewrites a document with document.open()).
    class MutationObserver {
      observe() {}
    }
    const sandbox = {
      console: { warn: (...parts) => page.warnings.push(parts.join(' ')), error() {}, log() {} },
      crypto: { getRandomValues: (array) => random(array) },
      setTimeout, clearTimeout, setInterval, clearInterval,
      URL, Headers, Response, Blob, Event, EventTarget, CustomEvent, MutationObserver, Document,
      addEventListener: listen('window'),
      document,
      chrome: { webview: { postMessage: post } },
      fetch: (address, init) => page.fetch(address, init),
    };
    // Where the shell has a script world of its own, only that world
    // reaches the message handler, and the page's world does not see it.
    if (worldScripts.length === 0) sandbox.webkit = webkit;
    this.context = vm.createContext(sandbox);
    this.run('globalThis.window = globalThis;');
    if (worldScripts.length > 0) {
      // The world's listeners are noted too, for events only the engine
      // can make (trusted ones), which tests hand to them directly.
      const noteWorldListener = listen('world');
      class WorldEventTarget extends EventTarget {}
      WorldEventTarget.prototype.addEventListener = function (type, listener, options) {
        noteWorldListener(type, listener);
        return EventTarget.prototype.addEventListener.call(this, type, listener, options);
      };
      this.world = vm.createContext({
        console: sandbox.console, URL, Headers, Response, Event, EventTarget: WorldEventTarget,
        CustomEvent, MutationObserver, document, webkit,
        fetch: sandbox.fetch,
      });
      vm.runInContext('globalThis.window = globalThis; window.top = window;', this.world);
      if (frame) this.world.top = {};
      if (world) for (const script of worldScripts) vm.runInContext(script, this.world);
    }
    for (const script of scripts) this.run(script);
    this.bridge = this.run('window.__VELMORA_INTERNALS__');
  }

  // Runs script text in the page, as a page script would.
  run(source) {
    return vm.runInContext(source, this.context);
  }

  fetch(address, init) {
    if (init && init.method === 'HEAD') {
      this.probes.push(String(address));
      return this.probeBlocked ? Promise.reject(new TypeError('Blocked by policy'))
        : Promise.resolve(new Response(null, { status: 405 }));
    }
    try {
      const options = {};
      if (init !== undefined && init !== null) {
        for (const name of REQUEST_INIT_MEMBERS) {
          const value = init[name];
          if (value !== undefined) options[name] = value;
        }
      }
      const headers = options.headers === undefined ? [] : convertHeadersInit(options.headers);
      const contentType = headers.find(([name]) => name.toLowerCase() === 'content-type');
      const request = {
        url: String(address),
        method: options.method,
        headers,
        contentType: contentType && contentType[1],
        body: convertBody(options.body),
      };
      this.requests.push(request);
      const answer = this.server(request);
      const responseHeaders = new Headers();
      if (answer.contentType !== undefined) responseHeaders.set('Content-Type', answer.contentType);
      if (answer.status !== undefined) responseHeaders.set('x-velmora-response-status', answer.status);
      const body = typeof answer.body === 'string' ? answer.body : new Uint8Array(answer.body);
      return Promise.resolve(new Response(body, { headers: responseHeaders }));
    } catch (failure) {
      return Promise.reject(failure);
    }
  }

  // The posted channel messages, parsed.
  get channelMessages() {
    return this.posted.map((text) => JSON.parse(text));
  }

  // Sends `event` to the listeners the page scripts added for its type.
  dispatch(target, type, event) {
    for (const listener of this.listeners[target][type] || []) listener(event);
  }
}

// Lets pending promise reactions, fetch bodies and timers of zero delay run.
export async function settleTasks() {
  for (let turn = 0; turn < 20; turn++) await new Promise((resolve) => setImmediate(resolve));
}

// {ok, value} of a promise, once it settles.
export function outcome(promise) {
  return promise.then((value) => ({ ok: true, value }), (value) => ({ ok: false, value }));
}
