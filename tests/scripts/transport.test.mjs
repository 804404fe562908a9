// The invoke transport: the IPC scheme request, payload encodings on both
// transports, how a response is read, and the switch to the message channel.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { IPC_ADDRESS, outcome, Page, rendered, reply, settleTasks, VARIANTS } from './page.mjs';

const REFUSAL = '"Command plugin:window|start_dragging not allowed by ACL"';
const refuse = () => reply('error', 'application/json', REFUSAL);

function header(request, name) {
  const found = request.headers.filter(([key]) => key.toLowerCase() === name.toLowerCase());
  assert.ok(found.length <= 1, `${name} is sent ${found.length} times`);
  return found.length ? found[0][1] : undefined;
}

// A page whose IPC scheme is blocked and which has already switched to the
// message channel.
async function channelPage(variant = VARIANTS[0]) {
  const page = new Page(variant);
  page.bridge.invoke('first');
  await settleTasks();
  assert.equal(page.posted.length, 1);
  return page;
}

describe('IPC scheme request', () => {
  for (const variant of VARIANTS) {
    test(`${variant}: address, method and headers`, async () => {
      const page = new Page(variant, { server: refuse });
      const result = outcome(page.bridge.invoke('plugin:window|start_dragging', { a: 1 },
        { headers: { 'X-Trace': 'abc', 'X-Velmora-Invoke-Key': 'forged', 'Content-TYPE': 'text/html' } }));
      assert.deepEqual(await result, { ok: false, value: JSON.parse(REFUSAL) });
      assert.equal(page.requests.length, 1);
      const [request] = page.requests;
      assert.equal(request.url, `${IPC_ADDRESS[variant]}plugin%3Awindow%7Cstart_dragging`);
      assert.equal(request.method, 'POST');
      assert.equal(header(request, 'X-Trace'), 'abc');
      assert.equal(header(request, 'Content-Type'), 'application/json');
      assert.equal(header(request, 'x-velmora-invoke-key'), page.invokeKey);
      assert.match(page.invokeKey, /^[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20}$/);
      const callback = Number(header(request, 'x-velmora-callback'));
      const error = Number(header(request, 'x-velmora-error'));
      assert.notEqual(callback, error);
      assert.equal(String(callback), header(request, 'x-velmora-callback'));
      assert.equal(page.posted.length, 0);
    });
  }
});

// Payloads are written as page script text, so that they are values of the
// page's own realm.
const PAYLOADS = [
  { payload: '({ a: 1, b: [true, null, "x"] })', json: { a: 1, b: [true, null, 'x'] } },
  { payload: '({ m: new Map([["k", 1], ["n", { deep: 2 }]]) })', json: { m: { k: 1, n: { deep: 2 } } } },
  { payload: '({ u: new Uint8Array([0, 7, 255]) })', json: { u: [0, 7, 255] } },
  { payload: '({ b: new Uint8Array([1, 2, 3]).buffer })', json: { b: [1, 2, 3] } },
  { payload: '({ o: { __VELMORA_SERIALIZE__() { return { custom: this.v }; }, v: 5 } })',
    json: { o: { custom: 5 } } },
  { payload: '({ when: new Date(0) })', json: { when: '1970-01-01T00:00:00.000Z' } },
  { payload: '"text"', json: 'text' },
  { payload: '42', json: 42 },
  { payload: 'null', json: null },
  // Arrays carry any values, losslessly.
  { payload: '[1, 2, 300]', json: [1, 2, 300] },
  { payload: '[-1, 1.5, "7", { a: 1 }]', json: [-1, 1.5, '7', { a: 1 }] },
  { payload: '[]', json: [] },
  // Bytes travel raw over the IPC scheme.
  { payload: 'new Uint8Array([1, 2, 255])', bytes: [1, 2, 255], json: [1, 2, 255] },
  { payload: 'new Uint8Array([9, 1, 2, 9]).subarray(1, 3)', bytes: [1, 2], json: [1, 2] },
  { payload: 'new Uint8Array([4, 5]).buffer', bytes: [4, 5], json: [4, 5] },
  { payload: 'new DataView(new Uint8Array([6, 7, 8]).buffer, 1)', bytes: [7, 8], json: {} },
  { payload: 'new Uint16Array([258])', bytes: [2, 1], json: { 0: 258 } },
  // Maps and buffers are known by their internal data, whatever their prototype
  // says; an ordinary object's serialisation hook may sit on its prototype.
  { payload: '({ m: new (class extends Map {})([["k", 1]]) })', json: { m: { k: 1 } } },
  { payload: '({ b: new (class extends ArrayBuffer {})(2) })', json: { b: [0, 0] } },
  { payload: 'new (class extends ArrayBuffer {})(2)', bytes: [0, 0], json: [0, 0] },
  { payload: '({ fake: Object.setPrototypeOf({ a: 1 }, Map.prototype) })', json: { fake: { a: 1 } } },
  { payload: '[Object.setPrototypeOf({ a: 1 }, ArrayBuffer.prototype)]', json: [{ a: 1 }] },
  { payload: '({ d: new DataView(new ArrayBuffer(2)), n: Object.assign(Object.create(null), { a: 1 }) })',
    json: { d: {}, n: { a: 1 } } },
  { payload: '({ o: Object.create({ __VELMORA_SERIALIZE__() { return "inherited"; } }) })',
    json: { o: 'inherited' } },
  { payload: '({ c: new (class { constructor() { this.v = 6; } __VELMORA_SERIALIZE__() { return { custom: this.v }; } })() })',
    json: { c: { custom: 6 } } },
  // Only a Map that a page gave an ordinary object's prototype passes for one.
  { payload: '({ m: Object.setPrototypeOf(new Map([["k", 1]]), Object.prototype) })', json: { m: {} } },
  // A lone surrogate becomes U+FFFD, as the host reads invalid UTF-8; a pair stays.
  { payload: '({ s: "a\\uD800b", t: ["\\uDC00"], pair: "\\uD83D\\uDE00" })',
    json: { s: 'a\uFFFDb', t: ['\uFFFD'], pair: '\u{1F600}' } },
  // The last high surrogate still starts a pair, beside a lone one.
  { payload: '({ s: "\\uDBFF\\uDFFF\\uD800" })', json: { s: '\u{10FFFF}\uFFFD' } },
];

describe('payload encoding', () => {
  for (const c of PAYLOADS) {
    test(`IPC scheme: ${c.payload}`, async () => {
      const page = new Page(VARIANTS[0], { server: refuse });
      await outcome(page.bridge.invoke('greet', page.run(c.payload)));
      const [request] = page.requests;
      if (c.bytes) {
        assert.equal(request.contentType, 'application/octet-stream');
        assert.deepEqual(request.body.bytes, c.bytes);
      } else {
        assert.equal(request.contentType, 'application/json');
        assert.deepEqual(JSON.parse(request.body.text), c.json);
      }
    });

    test(`message channel: ${c.payload}`, async () => {
      const page = await channelPage();
      page.bridge.invoke('greet', page.run(c.payload));
      assert.deepEqual(page.channelMessages[1].payload, c.json);
    });
  }
});

// Values made in another document (here the test runner's own realm) are
// known by their internal data as well.
test('payload values of another document', async () => {
  const payload = { m: new Map([['k', new Uint8Array([1, 2])]]), b: new Uint8Array([3]).buffer,
    plain: { a: 'x' }, list: [new Map()] };
  const json = { m: { k: [1, 2] }, b: [3], plain: { a: 'x' }, list: [{}] };
  const page = new Page(VARIANTS[0], { server: refuse });
  await outcome(page.bridge.invoke('greet', payload));
  assert.deepEqual(JSON.parse(page.requests[0].body.text), json);
  const raw = new Page(VARIANTS[0], { server: refuse });
  await outcome(raw.bridge.invoke('greet', new Uint8Array([4, 5]).buffer));
  assert.deepEqual(raw.requests[0].body.bytes, [4, 5]);
  const channel = await channelPage();
  channel.bridge.invoke('greet', payload);
  assert.deepEqual(channel.channelMessages[1].payload, json);
});

describe('response', () => {
  const bytes = (value) => Array.from(new Uint8Array(value));
  const cases = [
    { name: 'JSON success', answer: reply('ok', 'application/json', '{"a":[1]}'),
      expected: { ok: true, value: { a: [1] } } },
    { name: 'JSON failure', answer: reply('error', 'application/json', REFUSAL),
      expected: { ok: false, value: JSON.parse(REFUSAL) } },
    { name: 'plain text without status is a failure (scheme errors)',
      answer: reply(undefined, 'text/plain', 'missing x-velmora-invoke-key header'),
      expected: { ok: false, value: 'missing x-velmora-invoke-key header' } },
    { name: 'plain text success', answer: reply('ok', 'text/plain', 'hi'), expected: { ok: true, value: 'hi' } },
    { name: 'bytes', answer: reply('ok', 'application/octet-stream', [1, 2, 255]),
      expected: { ok: true, value: [1, 2, 255] }, asBytes: true },
    { name: 'any other type is read as bytes', answer: reply('ok', 'image/png', [137, 80]),
      expected: { ok: true, value: [137, 80] }, asBytes: true },
    { name: 'the type ends at the first comma', answer: reply('ok', 'application/json,text/plain', '[2]'),
      expected: { ok: true, value: [2] } },
    { name: 'a status other than "ok" is a failure', answer: reply('OK', 'application/json', '3'),
      expected: { ok: false, value: 3 } },
    { name: 'channel data are bytes whatever their type', command: 'plugin:__velmora_channel|fetch',
      answer: reply('ok', 'application/json', '{"a":1}'),
      expected: { ok: true, value: [...Buffer.from('{"a":1}')] }, asBytes: true },
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = new Page(VARIANTS[0], { server: () => c.answer });
      const result = await outcome(page.bridge.invoke(c.command || 'greet'));
      if (c.asBytes) {
        assert.ok(result.value instanceof ArrayBuffer, 'an ArrayBuffer');
        result.value = bytes(result.value);
      }
      assert.deepEqual(result, c.expected);
      assert.equal(page.posted.length, 0);
    });
  }
});

describe('switch to the message channel', () => {
  const failures = [
    { name: 'the request fails', server: () => { throw new TypeError('Load failed'); } },
    { name: 'the response cannot be read', server: () => reply('ok', 'application/json', '{not json') },
  ];
  for (const f of failures) {
    test(`when ${f.name}, the message goes again over the channel, and so does every later one`, async () => {
      const page = new Page(VARIANTS[0], { server: f.server });
      const first = outcome(page.bridge.invoke('plugin:window|start_dragging', { n: 1 },
        { headers: { 'X-Trace': 'abc' } }));
      await settleTasks();
      assert.equal(page.requests.length, 1);
      assert.equal(page.warnings.length, 1);
      assert.match(page.warnings[0], /IPC scheme failed.*message channel/);
      page.bridge.invoke('greet');
      page.bridge.invoke('greet', [1, 2, 300], { custom: 'kept' });
      assert.equal(page.requests.length, 1, 'no later request tries the scheme');

      const [resent, second, third] = page.channelMessages;
      assert.deepEqual(Object.keys(resent).sort(),
        ['__VELMORA_INVOKE_KEY__', 'callback', 'cmd', 'error', 'options', 'payload']);
      assert.equal(resent.cmd, 'plugin:window|start_dragging');
      assert.deepEqual(resent.payload, { n: 1 });
      assert.deepEqual(resent.options, { headers: { 'X-Trace': 'abc' }, customProtocolIpcBlocked: true });
      assert.equal(resent.__VELMORA_INVOKE_KEY__, page.invokeKey);
      assert.equal(String(resent.callback), header(page.requests[0], 'x-velmora-callback'));
      assert.equal(String(resent.error), header(page.requests[0], 'x-velmora-error'));
      assert.deepEqual(second.options, { customProtocolIpcBlocked: true });
      assert.deepEqual(third.options, { custom: 'kept', customProtocolIpcBlocked: true });
      assert.deepEqual(third.payload, [1, 2, 300]);

      // The host answers on the channel by running the error callback.
      page.bridge.runCallback(resent.error, 'refused');
      assert.deepEqual(await first, { ok: false, value: 'refused' });
    });
  }

  test('a new document starts over with the IPC scheme', async () => {
    const blocked = await channelPage();
    assert.equal(blocked.requests.length, 1);
    const fresh = new Page(VARIANTS[0], { server: refuse });
    await outcome(fresh.bridge.invoke('greet'));
    assert.equal(fresh.requests.length, 1);
    assert.equal(fresh.posted.length, 0);
  });

  test('a message whose members JSON leaves out still makes a valid text', async () => {
    const page = await channelPage();
    page.bridge.postMessage({ cmd: undefined, callback: 1, error: 2, payload: () => {} });
    const text = page.posted[1];
    assert.deepEqual(JSON.parse(text), {
      callback: 1, error: 2, options: { customProtocolIpcBlocked: true },
      __VELMORA_INVOKE_KEY__: page.invokeKey,
    });
  });
});

describe('commands holding lone surrogates', () => {
  const cases = [
    { cmd: 'plugin:a\uD800|b', sent: 'plugin:a\uFFFD|b' },
    { cmd: '\uDFFFgreet\uD83D', sent: '\uFFFDgreet\uFFFD' },
    { cmd: 'greet\uD83D\uDE00', sent: 'greet\u{1F600}' },
  ];
  for (const c of cases) {
    test(`IPC scheme: ${JSON.stringify(c.cmd)} is sent as ${JSON.stringify(c.sent)}`, async () => {
      const page = new Page(VARIANTS[0], { server: refuse });
      assert.deepEqual(await outcome(page.bridge.invoke(c.cmd)), { ok: false, value: JSON.parse(REFUSAL) });
      assert.equal(page.requests[0].url, IPC_ADDRESS[VARIANTS[0]] + encodeURIComponent(c.sent));
    });

    test(`message channel: ${JSON.stringify(c.cmd)} is sent as ${JSON.stringify(c.sent)}`, async () => {
      const page = await channelPage();
      page.bridge.invoke(c.cmd);
      assert.equal(page.channelMessages[1].cmd, c.sent);
    });
  }
});

test('a payload the transport cannot encode rejects and leaves no callback behind', async () => {
  const page = new Page(VARIANTS[0], { server: refuse });
  const before = page.bridge.callbacks.size;
  const result = await outcome(page.bridge.invoke('greet', page.run('(() => { const o = {}; o.o = o; return o; })()')));
  assert.equal(result.ok, false);
  assert.match(String(result.value), /TypeError/);
  assert.equal(page.bridge.callbacks.size, before);
});

describe('the commands "." and ".."', () => {
  // Engines remove these path segments from an address, even percent-encoded;
  // the host drops the ';' that keeps them.
  for (const variant of VARIANTS) {
    for (const cmd of ['.', '..']) {
      test(`${variant}: ${JSON.stringify(cmd)} is sent as ${JSON.stringify(cmd + ';')}`, async () => {
        const page = new Page(variant, { server: refuse });
        await outcome(page.bridge.invoke(cmd));
        assert.equal(page.requests[0].url, IPC_ADDRESS[variant] + cmd + ';');
      });
    }
    test(`${variant}: other commands of dots and semicolons keep their encoding`, async () => {
      const page = new Page(variant, { server: refuse });
      for (const cmd of ['...', '.;', 'a.']) await outcome(page.bridge.invoke(cmd));
      assert.deepEqual(page.requests.map((r) => r.url.slice(IPC_ADDRESS[variant].length)),
        ['...', '.%3B', 'a.']);
    });
  }
});

describe('lone surrogates in property names and Map keys', () => {
  // JSON.stringify writes them as escapes, which the host's JSON reader
  // refuses; both transports send U+FFFD instead, as the host reads invalid
  // UTF-8. A text a backslash makes look like an escape stays as it is.
  const payload = '({ "a\\uD800": 1, m: new Map([["\\uDC00k", 2]]), ok: { "\\uD83D\\uDE00": 3 }, ' +
    'text: "\\\\ud800" })';
  const expected = { 'a\uFFFD': 1, m: { '\uFFFDk': 2 }, ok: { '\u{1F600}': 3 }, text: '\\ud800' };
  const escape = /(?<!\\)(?:\\\\)*\\ud[89a-f][0-9a-f]{2}/i;

  test('IPC scheme: the body names U+FFFD', async () => {
    const page = new Page(VARIANTS[0], { server: refuse });
    await outcome(page.bridge.invoke('greet', page.run(payload)));
    const body = page.requests[0].body.text;
    assert.doesNotMatch(body, escape);
    assert.deepEqual(JSON.parse(body), expected);
  });

  for (const variant of VARIANTS) {
    test(`${variant}: message channel: the payload and the options name U+FFFD`, async () => {
      const page = await channelPage(variant);
      page.bridge.invoke('greet', page.run(payload), page.run('({ headers: {}, "x\\uDBFF": true })'));
      const text = page.posted[1];
      assert.doesNotMatch(text, escape);
      const message = JSON.parse(text);
      assert.deepEqual(message.payload, expected);
      assert.equal(message.options['x\uFFFD'], true);
    });
  }
});

describe('a message the channel cannot encode after the IPC scheme failed', () => {
  // The scheme reads only options.headers and encodes the payload once; the
  // channel encodes both again, and page code may fail it this time.
  const cases = [
    { name: 'a BigInt in the options', payload: '({ a: 1 })', options: '({ big: 1n })',
      error: /BigInt/ },
    { name: 'a toJSON that throws the second time',
      payload: '({ calls: 0, toJSON() { if (this.calls++) throw new Error("second time"); return {}; } })',
      options: 'undefined', error: /second time/ },
  ];
  for (const variant of VARIANTS) {
    for (const c of cases) {
      test(`${variant}: ${c.name} rejects the call and frees its callbacks`, async () => {
        const page = new Page(variant);
        const before = page.bridge.callbacks.size;
        let settled = null;
        outcome(page.bridge.invoke('greet', page.run(c.payload), page.run(c.options)))
          .then((result) => { settled = result; });
        await settleTasks();
        assert.equal(page.requests.length, 1);
        assert.equal(page.posted.length, 0);
        assert.ok(settled, 'the call settled');
        assert.equal(settled.ok, false);
        assert.match(String(settled.value), c.error);
        assert.equal(page.bridge.callbacks.size, before);
      });
    }
  }
});

describe('the shell\'s own script world on WebKitGTK', () => {
  const LINUX = VARIANTS[0];
  // What a page can send the world itself, as the relay does.
  function forge(page, detail) {
    page.run(`document.dispatchEvent(new CustomEvent("velmora-world-request", { detail: ${detail} }))`);
  }

  test('the page\'s world sees neither the message handler nor the key', () => {
    const page = new Page(LINUX);
    assert.equal(page.run('typeof webkit'), 'undefined');
    const { scripts } = rendered(LINUX);
    assert.equal(scripts.filter((script) => script.includes(page.invokeKey)).length, 0);
  });

  test('a request the page makes up sends the key only to the IPC scheme', async () => {
    const page = new Page(LINUX, { server: refuse });
    forge(page, '{ kind: "scheme", id: 1, request: { cmd: "//evil.example/x", contentType: "application/json", ' +
      'body: "b", callback: "1", error: "2", headers: { "x-velmora-invoke-key": "forged", Host: "evil.example" } } }');
    await settleTasks();
    assert.equal(page.requests.length, 1);
    assert.equal(page.requests[0].url, `${IPC_ADDRESS[LINUX]}%2F%2Fevil.example%2Fx`);
    assert.equal(header(page.requests[0], 'x-velmora-invoke-key'), page.invokeKey);
  });

  // Anything the page's own transport would not send is dropped unsent and
  // its event left uncancelled: a body the world cannot copy as a text or
  // bytes (a Blob's read crashed the engine), fields of other kinds.
  const GOOD = '{ cmd: "c", contentType: "application/json", body: "{}", callback: "1", error: "2", headers: {} }';
  const forgedSchemeRequests = [
    ['a Blob body', '{ ...' + GOOD + ', body: new Blob(["{}"]) }'],
    ['an object body', '{ ...' + GOOD + ', body: { toString() { return "{}"; } } }'],
    ['a text/plain body', '{ ...' + GOOD + ', contentType: "text/plain" }'],
    ['a number command', '{ ...' + GOOD + ', cmd: 7 }'],
    ['a number callback id', '{ ...' + GOOD + ', callback: 1 }'],
    ['a header that is no text', '{ ...' + GOOD + ', headers: { a: 1 } }'],
    ['headers that are a text', '{ ...' + GOOD + ', headers: "a" }'],
    ['a command over the size limit', '{ ...' + GOOD + ', cmd: "x".repeat(16 * 1024 * 1024 + 1) }'],
  ];
  for (const [name, request] of forgedSchemeRequests) {
    test(`a made-up scheme request with ${name} is dropped`, async () => {
      const page = new Page(LINUX, { server: refuse });
      const taken = page.run('document.dispatchEvent(new CustomEvent("velmora-world-request", ' +
        `{ cancelable: true, detail: { kind: "scheme", id: 1, request: ${request} } }))`);
      await settleTasks();
      assert.equal(taken, true, 'the event was not cancelled');
      assert.equal(page.requests.length, 0);
    });
  }
  for (const id of ['1.5', '2 ** 53', '"1"', 'null']) {
    test(`a made-up scheme request with the id ${id} is dropped`, async () => {
      const page = new Page(LINUX, { server: refuse });
      forge(page, `{ kind: "scheme", id: ${id}, request: ${GOOD} }`);
      await settleTasks();
      assert.equal(page.requests.length, 0);
    });
  }

  test('bytes a page hands the world are copied before they are sent', async () => {
    const page = new Page(LINUX, { server: refuse });
    page.run('globalThis.bytes = new Uint8Array([1, 2, 3, 4]);');
    forge(page, '{ kind: "scheme", id: 1, request: { ...' + GOOD +
      ', contentType: "application/octet-stream", body: bytes.subarray(1, 3) } }');
    page.run('bytes[1] = 9;');
    await settleTasks();
    assert.deepEqual(page.requests[0].body.bytes, [2, 3]);
  });

  test('once the engine reports the policy blocked the scheme, made-up scheme requests are dropped', async () => {
    const page = new Page(LINUX, { server: refuse });
    // An event a page script makes is not trusted and changes nothing.
    page.run('document.dispatchEvent(Object.assign(new Event("securitypolicyviolation"), { blockedURI: "ipc" }))');
    forge(page, `{ kind: "scheme", id: 1, request: ${GOOD} }`);
    page.dispatch('world', 'securitypolicyviolation', { isTrusted: true, blockedURI: 'ipc' });
    forge(page, `{ kind: "scheme", id: 2, request: ${GOOD} }`);
    await settleTasks();
    assert.equal(page.requests.length, 1);
  });

  // The engine does not say which frame posted; the world's own finding is
  // all the host has to judge a frame's message by.
  test('a frame\'s world says its texts come from a frame', () => {
    for (const frame of [false, true]) {
      const page = new Page(LINUX, { frame });
      page.run('window.ipc.postMessage("a")');
      assert.deepEqual(page.topLevelFlags, [!frame]);
    }
  });

  test('texts over the size limit are not posted', () => {
    const page = new Page(LINUX);
    const limit = 16 * 1024 * 1024;
    // Three bytes a unit: over the limit in bytes, not in units.
    page.run(`window.ipc.postMessage("\u20ac".repeat(${Math.floor(limit / 3) + 1}))`);
    page.run(`window.ipc.postMessage("x".repeat(${limit}))`);
    assert.equal(page.posted.length, 1);
    assert.equal(page.posted[0].length, limit);
  });

  // The world's requests escape the page's content-security policy; a
  // keyless request from the page's world finds out whether it blocks the
  // scheme, once per document.
  test('when the page\'s policy blocks the scheme, calls go over the channel and no keyed request is made', async () => {
    const page = new Page(LINUX, { server: refuse, probeBlocked: true });
    const first = outcome(page.bridge.invoke('greet'));
    await settleTasks();
    page.bridge.invoke('greet');
    assert.deepEqual(page.probes, [IPC_ADDRESS[LINUX]]);
    assert.equal(page.requests.length, 0);
    assert.equal(page.channelMessages.length, 2);
    assert.deepEqual(page.channelMessages.map((m) => m.options.customProtocolIpcBlocked), [true, true]);
    page.bridge.runCallback(page.channelMessages[0].error, 'refused');
    assert.deepEqual(await first, { ok: false, value: 'refused' });
  });

  test('when it does not, one keyless request serves every call of the document', async () => {
    const page = new Page(LINUX, { server: refuse });
    await Promise.all([outcome(page.bridge.invoke('a')), outcome(page.bridge.invoke('b'))]);
    await outcome(page.bridge.invoke('c'));
    assert.deepEqual(page.probes, [IPC_ADDRESS[LINUX]]);
    assert.equal(page.requests.length, 3);
  });

  test('channel members that are no JSON object\'s members are not sent with the key', () => {
    const page = new Page(LINUX);
    for (const members of ['"cmd":"a","payload":"', '"cmd":1}', '', '"a":1},{"b":2']) {
      forge(page, `{ kind: "channel", members: ${JSON.stringify(members)} }`);
    }
    forge(page, '{ kind: "channel", members: "\\"cmd\\":\\"a\\"" }');
    assert.deepEqual(page.channelMessages, [{ cmd: 'a', __VELMORA_INVOKE_KEY__: page.invokeKey }]);
  });
});

describe('calls that cannot be sent end at once', () => {
  const LIMIT = 16 * 1024 * 1024;
  const TOO_LARGE = `request is larger than ${LIMIT} bytes`;
  // Ids of ten digits each, so that texts differ only by their payload.
  const tenDigits = () => {
    let next = 1000000000;
    return (array) => { array[0] = next++; return array; };
  };

  for (const variant of VARIANTS) {
    test(`${variant}: a channel text of exactly ${LIMIT} bytes is sent, one byte more is refused`, async () => {
      const page = new Page(variant, { random: tenDigits() });
      const probe = outcome(page.bridge.invoke('c', 'x'));
      await settleTasks();
      const base = page.posted.at(-1).length - 1;  // the text without its one-byte payload text
      const fitting = outcome(page.bridge.invoke('c', 'x'.repeat(LIMIT - base)));
      const over = outcome(page.bridge.invoke('c', 'x'.repeat(LIMIT - base + 1)));
      await settleTasks();
      assert.equal(page.posted.length, 2);
      assert.equal(Buffer.byteLength(page.posted[1]), LIMIT);
      assert.deepEqual(await over, { ok: false, value: TOO_LARGE });
      page.bridge.runCallback(JSON.parse(page.posted[0]).error, 'answered');
      page.bridge.runCallback(JSON.parse(page.posted[1]).error, 'answered');
      assert.deepEqual(await fitting, { ok: false, value: 'answered' });
      await probe;
      assert.equal(page.bridge.callbacks.size, 0);
    });

    test(`${variant}: a call from a document that is no longer shown is refused unsent`, async () => {
      const page = new Page(variant, { server: refuse });
      page.removed = true;
      const call = await outcome(page.bridge.invoke('c'));
      assert.equal(call.ok, false);
      assert.match(call.value, /no longer shown/);
      assert.equal(page.requests.length + page.posted.length, 0);
      assert.equal(page.bridge.callbacks.size, 0);
    });
  }

  test('a request the shell\'s world does not take, on either transport, rejects its call', async () => {
    const LINUX = VARIANTS[0];
    for (const probeBlocked of [false, true]) {
      const page = new Page(LINUX, { world: false, probeBlocked });
      const call = await outcome(page.bridge.invoke('c'));
      assert.equal(call.ok, false, `probe blocked: ${probeBlocked}`);
      assert.match(call.value, /could not be handed to the host/);
      assert.equal(page.bridge.callbacks.size, 0);
    }
  });
});
