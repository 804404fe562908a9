// What else a Windows page meets in Chromium: frames of another origin over
// both transports, the link-click script under real pointer input, the
// app-local origin at http://velmora.localhost, and convertFileSrc's
// addresses reaching the host.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Session, appOrigin, contract } from './session.mjs';

// The click cases both engines' suites run.
const CLICKS = contract('clicks.json');
const REFUSAL = contract('bridge.json').refusal;
const APP_LOCAL = 'http://velmora.localhost';

function startPageBytes() {
  return Buffer.from('<!DOCTYPE html>\r\n' +
    '<html><head><title>Velmora</title></head>\r\n' +
    `<body><script>window.location.href='${appOrigin()}'</script></body>\r\n` +
    '</html>\r\n');
}

let session;
before(async () => { session = await Session.start(); });
after(async () => { await session?.stop(); });

describe('frames of another origin', () => {
  const other = () => `https://127.0.0.1:${session.port}`;
  before(async () => {
    await session.open('/t/frames');
  });

  test('get the refusal over the IPC scheme, sent with their own origin', async () => {
    const report = await session.waitForReport('frame-bridge', { page: 'frame-bridge' });
    assert.deepEqual(report.reply, { ok: false, value: REFUSAL });
    assert.equal(report.topLevel, false);
    assert.equal(report.schemeBlocked, 0);
    const posts = session.host.requests(session.requestsMark).filter((r) => r.method === 'POST');
    assert.deepEqual(posts.map((r) => r.headers.origin), [other()]);
  });

  // WebView2 names the posting frame and its address, so the reply goes to
  // that frame (WebKitGTK names neither, and judges a frame's message as a
  // page of an opaque origin's).
  test('get the refusal over the message channel, answered in the posting frame', async () => {
    const report = await session.waitForReport('frame-bridge', { page: 'frame-bridge-csp' });
    assert.deepEqual(report.reply, { ok: false, value: REFUSAL });
    assert.equal(report.topLevel, false);
    assert.equal(report.schemeBlocked, 1);
    const posted = session.posted.map((message) => [message.frame, message.source]);
    assert.deepEqual(posted, [['sub', `${other()}/t/frame-bridge-csp`]]);
  });
});

describe('the link-click script under real pointer input', () => {
  async function click(target, { button = 'left', modifier } = {}) {
    const mark = (await session.reports()).length;
    const [x, y] = CLICKS.cells[target];
    const key = { ctrl: 'Control', shift: 'Shift' }[modifier];
    if (key) await session.page.keyboard.down(key);
    await session.page.mouse.click(x, y, { button });
    if (key) await session.page.keyboard.up(key);
    return session.waitForReport('click', { target }, mark);
  }

  before(async () => {
    await session.open(CLICKS.page);
    await session.waitForReport('loaded');
  });

  test('takes over the clicks of the shared table', async () => {
    for (const { target, ...options } of CLICKS.taken) {
      const report = await click(target, options);
      assert.equal(report.defaultPrevented, true, JSON.stringify({ target, ...options }));
    }
  });

  test('leaves the other clicks of the shared table alone', async () => {
    for (const { target, ...options } of CLICKS.left_alone) {
      const report = await click(target, options);
      assert.equal(report.defaultPrevented, false, JSON.stringify({ target, ...options }));
    }
  });

  test('sends open_url with the link address, and nothing opens', async () => {
    await session.open(CLICKS.page);
    await session.waitForReport('loaded');
    const since = session.host.events.length;
    await click('blank-https');
    const post = await session.host.waitFor((event) => event.event === 'request' &&
      event.method === 'POST' && event.target === '/plugin%3Aopener%7Copen_url',
    'open_url request', { since });
    assert.equal(post.host, 'ipc.localhost');
    // Nothing opened: the tab stays where it was and opened no other.
    assert.equal(session.page.url(), new URL(appOrigin() + '/').href);
    assert.deepEqual(session.opened, []);
  });
});

describe('the app-local origin', () => {
  test('every path yields the start page, fetched across origins', async () => {
    await session.open('/t/app-local-fetch');
    const results = (await session.waitForReport('fetched')).results;
    assert.ok(results.length > 0);
    for (const result of results) {
      assert.equal(result.error, undefined, `fetching ${result.url} failed: ${result.error}`);
      assert.ok(result.url.startsWith(APP_LOCAL), result.url);
      assert.equal(result.status, 200, result.path);
      assert.equal(result.contentType, result.path === '/logo.svg' ? 'image/svg+xml' : 'text/html',
        result.path);
      assert.deepEqual(Buffer.from(result.body), startPageBytes(), result.path);
    }
    const served = session.host.requests(session.requestsMark)
      .filter((r) => r.host === 'velmora.localhost');
    assert.equal(served.length, results.length);
  });

  test('a window sent there comes back to the web application', async () => {
    await session.open('/t/first');
    await session.waitForReport('loaded', { page: 'first' });
    const mark = (await session.reports()).length;
    await session.control({ start: '/t/first' });
    await session.page.evaluate((to) => { location.href = to; }, `${APP_LOCAL}/a/b/c`);
    const back = await session.waitForReport('loaded', { page: 'first' }, mark);
    assert.equal(back.href, appOrigin() + '/');
    const visited = session.host.requests(session.requestsMark)
      .filter((r) => r.host === 'velmora.localhost').map((r) => r.target);
    assert.deepEqual(visited, ['/a/b/c']);
  });
});

describe('convertFileSrc', () => {
  test('gives an address that reaches the host as asset.localhost', async () => {
    await session.open('/t/first');
    await session.waitForReport('loaded');
    const address = await session.page.evaluate(() =>
      window.__VELMORA_INTERNALS__.convertFileSrc('C:\\Users\\a b\\c.png'));
    assert.equal(address, 'http://asset.localhost/C%3A%5CUsers%5Ca%20b%5Cc.png');
    await session.page.evaluate((to) => fetch(to).catch(() => null), address);
    const asked = await session.host.waitFor((event) => event.event === 'request' &&
      event.host === 'asset.localhost', 'asset request', { since: session.requestsMark });
    assert.equal(asked.target, '/C%3A%5CUsers%5Ca%20b%5Cc.png');
  });
});
