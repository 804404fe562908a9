// The bridge object's core members: the callback registry, invoke's
// promise, convertFileSrc in both address forms, and event dispatch.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { outcome, Page, reply } from './page.mjs';

const LINUX = 'linux-scheme-localhost';

describe('callback registry', () => {
  const cases = [
    { name: 'a once callback unregisters itself before it runs', once: true, runs: 2,
      calls: [['first', false]], registeredAfter: false },
    { name: 'a lasting callback runs every time', once: false, runs: 2,
      calls: [['first', true], ['second', true]], registeredAfter: true },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const page = new Page(LINUX);
      const calls = [];
      const id = page.bridge.transformCallback((data) => {
        calls.push([data, page.bridge.callbacks.has(id)]);
      }, c.once);
      assert.ok(Number.isInteger(id) && id >= 0 && id <= 0xffffffff, `id ${id}`);
      assert.ok(page.bridge.callbacks.has(id));
      ['first', 'second'].slice(0, c.runs).forEach((data) => page.bridge.runCallback(id, data));
      assert.deepEqual(calls, c.calls);
      assert.equal(page.bridge.callbacks.has(id), c.registeredAfter);
      assert.deepEqual(page.warnings.length, c.once ? 1 : 0);
    });
  }

  test('ids are fresh random numbers', () => {
    const page = new Page(LINUX);
    const ids = new Set();
    for (let i = 0; i < 50; i++) ids.add(page.bridge.transformCallback(() => {}, false));
    assert.equal(ids.size, 50);
  });

  // Drawn from the random source, never counted, and never an id a live
  // callback has: with many calls pending, a clash crossed two replies.
  test('an id is random and is never one a live callback has', () => {
    const draws = [4000000000, 4000000000, 4000000000, 7, 4000000000];
    const page = new Page(LINUX, { random: (array) => { array[0] = draws.shift(); return array; } });
    const first = page.bridge.transformCallback(() => {}, false);
    const second = page.bridge.transformCallback(() => {}, false);
    assert.deepEqual([first, second], [4000000000, 7]);
    page.bridge.unregisterCallback(first);
    assert.equal(page.bridge.transformCallback(() => {}, false), 4000000000);
  });

  test('an unregistered id only warns, naming the id', () => {
    const page = new Page(LINUX);
    const calls = [];
    const id = page.bridge.transformCallback(() => calls.push('ran'), false);
    page.bridge.unregisterCallback(id);
    page.bridge.runCallback(id, 'late reply');
    page.bridge.runCallback(7, 'unknown');
    assert.deepEqual(calls, []);
    assert.equal(page.warnings.length, 2);
    assert.match(page.warnings[0], new RegExp(`\\b${id}\\b`));
    assert.match(page.warnings[1], /\b7\b/);
  });
});

describe('invoke', () => {
  const cases = [
    { name: 'success resolves', status: 'ok', body: '{"done":true}', expected: { ok: true, value: { done: true } } },
    { name: 'failure rejects', status: 'error', body: '"Command greet not found"',
      expected: { ok: false, value: 'Command greet not found' } },
  ];
  for (const c of cases) {
    test(`${c.name}, and both callbacks are gone afterwards`, async () => {
      const page = new Page(LINUX, { server: () => reply(c.status, 'application/json', c.body) });
      const before = page.bridge.callbacks.size;
      const result = outcome(page.bridge.invoke('greet'));
      assert.equal(page.bridge.callbacks.size, before + 2);
      assert.deepEqual(await result, c.expected);
      assert.equal(page.bridge.callbacks.size, before);
      assert.deepEqual(page.warnings, []);
    });
  }

  test('the payload defaults to an empty object', async () => {
    const page = new Page(LINUX, { server: () => reply('ok', 'application/json', 'null') });
    await page.bridge.invoke('greet');
    assert.equal(page.requests[0].body.text, '{}');
  });
});

describe('convertFileSrc', () => {
  const cases = [
    [LINUX, ['/a b/c', 'asset'], 'asset://localhost/%2Fa%20b%2Fc'],
    [LINUX, ['/a b/c'], 'asset://localhost/%2Fa%20b%2Fc'],
    [LINUX, ['plugin:x|y?z#w', 'ipc'], 'ipc://localhost/plugin%3Ax%7Cy%3Fz%23w'],
    [LINUX, ['ü/€', 'stream'], 'stream://localhost/%C3%BC%2F%E2%82%AC'],
    ['windows-http-localhost', ['C:\\Users\\a b.png', 'asset'], 'http://asset.localhost/C%3A%5CUsers%5Ca%20b.png'],
    ['windows-http-localhost', ['C:\\x'], 'http://asset.localhost/C%3A%5Cx'],
    ['windows-http-localhost', ['plugin:x|y', 'ipc'], 'http://ipc.localhost/plugin%3Ax%7Cy'],
  ];
  for (const [variant, args, expected] of cases) {
    test(`${variant}: ${JSON.stringify(args)}`, () => {
      assert.equal(new Page(variant).bridge.convertFileSrc(...args), expected);
    });
  }
});

describe('event dispatch', () => {
  function pageWithListeners() {
    const page = new Page(LINUX);
    const seen = [];
    const handler = page.bridge.transformCallback((event) => seen.push({ ...event }), false);
    const other = page.bridge.transformCallback((event) => seen.push({ other: event.id }), false);
    page.run(`window.__internal_unstable_listeners_object_id__ = {
      'capsule-saved': { 7: { target: 'main', handlerId: ${handler} }, 9: { target: 'main', handlerId: ${other} } },
    };`);
    return { page, seen, handler, other };
  }

  const dispatchCases = [
    { name: 'each listed id runs its listener with the id set', ids: [7, 9],
      expected: [{ event: 'capsule-saved', payload: 1, id: 7 }, { other: 9 }] },
    { name: 'ids without a listener are skipped', ids: [8, 7],
      expected: [{ event: 'capsule-saved', payload: 1, id: 7 }] },
    { name: 'an event without listeners runs nothing', event: 'other', ids: [7], expected: [] },
  ];
  for (const c of dispatchCases) {
    test(c.name, () => {
      const { page, seen } = pageWithListeners();
      const dispatch = page.run('window.__internal_unstable_listeners_function_id__');
      dispatch({ event: c.event || 'capsule-saved', payload: 1 }, c.ids);
      assert.deepEqual(seen, c.expected);
    });
  }

  test('dispatch without any listener object runs nothing', () => {
    const page = new Page(LINUX);
    page.run('window.__internal_unstable_listeners_function_id__({ event: "x" }, [1])');
    assert.deepEqual(page.warnings, []);
  });

  const unregisterCases = [
    { name: 'unregisterListener drops the callback and keeps the record', args: ['capsule-saved', 7],
      handlerKept: false },
    { name: 'an unknown listener id changes nothing', args: ['capsule-saved', 8], handlerKept: true },
    { name: 'an unknown event changes nothing', args: ['other', 7], handlerKept: true },
  ];
  for (const c of unregisterCases) {
    test(c.name, () => {
      const { page, seen, handler, other } = pageWithListeners();
      page.run('window.__VELMORA_EVENT_MODULE__').unregisterListener(...c.args);
      assert.equal(page.bridge.callbacks.has(handler), c.handlerKept);
      assert.ok(page.bridge.callbacks.has(other));
      assert.ok(page.run('"7" in window.__internal_unstable_listeners_object_id__["capsule-saved"]'));
      page.run('window.__internal_unstable_listeners_function_id__')({ event: 'capsule-saved' }, [7]);
      assert.equal(seen.length, c.handlerKept ? 1 : 0);
    });
  }
});
