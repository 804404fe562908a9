// The page bridge in Chromium, in the form Windows pages see it: invoke over
// http://ipc.localhost and over the message channel, the refusal texts, the
// IPC scheme's answers to raw requests as Chromium's network stack delivers
// them, and the invoke key out of every page's reach.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { Session, appOrigin, contract } from './session.mjs';

// What the bridge pages report in every engine; these pages have the
// Windows form.
const BRIDGE = contract('bridge.json');
const EXPECTED = BRIDGE.report;
const FORM = BRIDGE.forms.windows;
const IPC = 'http://ipc.localhost';

let session;
before(async () => { session = await Session.start(); });
after(async () => { await session?.stop(); });

describe('the bridge page', () => {
  let report;
  let requests;
  before(async () => {
    await session.open(BRIDGE.page);
    report = await session.waitForReport('bridge');
    requests = session.host.requests(session.requestsMark);
  });

  function assertRawMatches(name) {
    for (const [member, value] of Object.entries(BRIDGE.raw[name])) {
      assert.deepEqual(report[name][member] ?? null, value, `${name}: ${JSON.stringify(report[name])}`);
    }
  }

  test('a module command is refused and a bare command is not found', () => {
    assert.deepEqual(report.refused, EXPECTED.refused);
    assert.deepEqual(report.notFound, EXPECTED.notFound);
  });

  test('metadata, the pattern record and the Windows path record', () => {
    assert.deepEqual(report.metadata, EXPECTED.metadata);
    assert.deepEqual(report.pattern, EXPECTED.pattern);
    assert.equal(report.patternFrozen, EXPECTED.patternFrozen);
    assert.deepEqual(report.path, FORM.path);
    assert.equal(report.eventModule, EXPECTED.eventModule);
  });

  test('convertFileSrc gives the http://<protocol>.localhost form', () => {
    assert.equal(report.convertFileSrc, FORM.convertFileSrc);
  });

  test('the bridge members cannot be replaced', () => {
    assert.deepEqual(Object.entries(report.replaced).filter(([, kept]) => !kept), []);
    assert.equal(report.bridgeEnumerable, EXPECTED.bridgeEnumerable);
  });

  test('no string reachable from the shell globals is the invoke key', () => {
    assert.ok(report.keyVisible.scanned > 0);
    assert.deepEqual(report.keyVisible.confirmed, []);
  });

  test('the IPC scheme refuses other methods than POST and OPTIONS', () => {
    assertRawMatches('get');
    // A page cannot send OPTIONS itself here: Chromium preflights it, and
    // the answer allows no methods beyond the CORS-safelisted ones.
    assert.match(report.options.failure, /TypeError/);
  });

  test('malformed requests are answered with plain-text failures', () => {
    assertRawMatches('noKey');
    assertRawMatches('html');
  });

  test('a request with a wrong invoke key gets no answer, and the line names no key', () => {
    assert.deepEqual(report.wrongKey, EXPECTED.wrongKey);
    assert.match(session.host.stderr, /invoke key did not match/);
    assert.doesNotMatch(session.host.stderr, /WRONGWRONGWRONGWRONG/);
    assert.ok(!session.host.stderr.includes(session.invokeKey));
  });

  test('invoke POSTs to http://ipc.localhost/<command> after a CORS preflight', () => {
    const post = requests.find((r) => r.method === 'POST' &&
      r.target === '/plugin%3Awindow%7Cstart_dragging');
    assert.ok(post, JSON.stringify(requests));
    assert.equal(post.host, 'ipc.localhost');
    assert.equal(post.headers.origin, appOrigin());
    assert.equal(post.headers['content-type'], 'application/json');
    assert.match(post.headers['x-velmora-callback'], /^\d+$/);
    assert.match(post.headers['x-velmora-error'], /^\d+$/);
    // The custom headers make Chromium ask first; the preflight names them.
    const preflight = requests.find((r) => r.method === 'OPTIONS' && r.target === post.target);
    assert.ok(preflight, 'Chromium sent no preflight for the POST');
    const asked = preflight.headers['access-control-request-headers'].split(',');
    for (const name of ['content-type', 'x-velmora-callback', 'x-velmora-error', 'x-velmora-invoke-key']) {
      assert.ok(asked.includes(name), `the preflight did not ask for ${name}: ${asked}`);
    }
    assert.equal(preflight.headers.origin, appOrigin());
    const answer = session.host.events.find((event) => event.event === 'response' &&
      event.exchange === preflight.exchange);
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['access-control-allow-headers'], '*');
    assert.equal(answer.headers['access-control-allow-origin'], '*');
    assert.equal(answer.headers['access-control-expose-headers'], 'x-velmora-response-status');
  });
});

describe('raw requests with the right key, made the way the transport makes them', () => {
  // The test knows the key (the host hands the scripts to the engine); a
  // page does not. Made from the page, so Chromium applies CORS.
  let answers;
  before(async () => {
    await session.open('/t/first');
    await session.waitForReport('loaded');
    answers = await session.page.evaluate(async ({ ipc, key }) => {
      async function post(command, contentType, body) {
        const response = await fetch(`${ipc}/${encodeURIComponent(command)}`, {
          method: 'POST', body,
          headers: { 'Content-Type': contentType, 'x-velmora-invoke-key': key,
                     'x-velmora-callback': '1', 'x-velmora-error': '2' },
        });
        return {
          status: response.status,
          contentType: response.headers.get('Content-Type'),
          responseStatus: response.headers.get('x-velmora-response-status'),
          body: await response.text(),
        };
      }
      return {
        json: await post('plugin:opener|open_url', 'application/json', '{"url":"https://example.com/"}'),
        emptyJson: await post('greet', 'application/json', ''),
        bytes: await post('plugin:opener|open_url', 'application/octet-stream', new Uint8Array([1, 2])),
      };
    }, { ipc: IPC, key: session.invokeKey });
  });

  test('the response-status header is exposed to the page', () => {
    for (const answer of Object.values(answers)) {
      assert.equal(answer.responseStatus, 'error', JSON.stringify(answer));
      assert.equal(answer.contentType, 'application/json');
    }
  });

  test('the refusal and not-found texts arrive as JSON strings', () => {
    assert.equal(answers.json.body, '"Command plugin:opener|open_url not allowed by ACL"');
    assert.equal(answers.bytes.body, '"Command plugin:opener|open_url not allowed by ACL"');
    // An empty JSON body is taken as an empty object, and the command is judged.
    assert.equal(answers.emptyJson.body, '"Command greet not found"');
  });
});

describe('a page whose content-security policy blocks the IPC scheme', () => {
  test('falls back to the message channel, and a new document starts over', async () => {
    await session.open('/t/bridge-csp');
    const first = await session.waitForReport('bridge-csp', { document: 1 });
    assert.deepEqual([first.first, first.second, first.third], BRIDGE.channel.replies);
    // The scheme was tried once; later calls went straight to the channel.
    assert.equal(first.blockedAfterFirst, 1);
    assert.equal(first.blockedInAll, 1);

    const second = await session.waitForReport('bridge-csp', { document: 2 });
    assert.deepEqual(second.first, BRIDGE.channel.replies[0]);
    assert.equal(second.blockedAfterFirst, 1);
    assert.equal(second.blockedInAll, 1);

    // Each document's three calls went over the channel, marked as such,
    // with the key, from the top-level document at its own address.
    const messages = session.posted.map((posted) => ({ ...posted, message: JSON.parse(posted.text) }));
    const calls = ['plugin:window|start_dragging', 'plugin:opener|open_url', 'greet'];
    assert.deepEqual(messages.map(({ message }) => message.cmd), [...calls, ...calls]);
    for (const { message, frame, source } of messages) {
      assert.equal(message.options.customProtocolIpcBlocked, true);
      assert.equal(message.__VELMORA_INVOKE_KEY__, session.invokeKey);
      assert.deepEqual([frame, source], ['top', appOrigin() + '/']);
    }
  });
});

describe('a hostile page with hooks planted on every prototype and built-in', () => {
  function assertNoHookSawTheKey(report) {
    assert.deepEqual(report.replies, BRIDGE.hostile.replies);
    assert.deepEqual(Object.entries(report.live).filter(([, live]) => !live), []);
    assert.ok(report.candidates > 0);
    assert.deepEqual(report.confirmed, []);
  }

  test('over the IPC scheme', async () => {
    await session.open('/t/bridge-hostile');
    const report = await session.waitForReport('bridge-hostile', { page: 'bridge-hostile' });
    assert.equal(report.schemeBlocked, 0);
    assertNoHookSawTheKey(report);
  });

  test('over the message channel', async () => {
    await session.open('/t/bridge-hostile-csp');
    const report = await session.waitForReport('bridge-hostile', { page: 'bridge-hostile-csp' });
    assert.equal(report.schemeBlocked, 1);
    assertNoHookSawTheKey(report);
  });
});

// A frame whose address is set before it is attached keeps its initial
// about:blank window; its parent replaces fetch and Function.prototype.bind
// there before the document loads (tests/webapp/pages/t/realm-reuse.js).
describe('a frame whose window its parent reached before its document loaded', () => {
  for (const shape of ['fetch', 'bind', 'blob', 'cross']) {
    test(`${shape}: the call is answered and no hook caught the invoke key`, async () => {
      await session.open(`/t/realm-reuse-${shape}`);
      const report = await session.waitForReport('realm-reuse', { shape });
      assert.equal(report.windowReused, true);
      assert.deepEqual(report.outcome, { ok: false, value: 'Command greet not found' });
      assert.equal(report.hooksLive, true);
      assert.deepEqual(report.confirmed, []);
      assert.deepEqual(report.caught.filter((text) => text.includes(session.invokeKey)), []);
    });
  }
});

// The scripts Windows pages get, attacked as in the real client
// (tests/webapp/pages/t/bridge-attacks.html, without the steps that measure
// the client's memory): payloads at the request limits, many calls at once
// over each transport, and calls that could be left unsettled.
describe('a page that attacks the bridge', () => {
  const REFUSED = { rejected: 'Command plugin:window|start_dragging not allowed by ACL' };
  let report;
  before(async () => {
    await session.open('/t/bridge-attacks');
    report = await session.waitForReport('attacks', {}, session.reportsMark, 600000);
  });

  // 16 MiB of numbers breaks the value limit over the IPC scheme and the
  // size limit over the channel, whose text carries the message's other
  // members too; Chromium fails some of 20,000 simultaneous requests, and
  // the document then uses the channel for good.
  const PAST_A_LIMIT = ['request holds more than 500000 JSON values',
    'request is larger than 16777216 bytes'];

  test('payloads at the limits are refused by the gate or by a limit', () => {
    for (const [shape, entry] of Object.entries(report.shapes)) {
      if (shape === 'numbersOf16MiB') {
        assert.ok(PAST_A_LIMIT.includes(entry.sent.outcome.rejected), JSON.stringify(entry));
      } else {
        assert.deepEqual(entry.sent.outcome, REFUSED, shape);
      }
      assert.deepEqual(entry.frameNext.outcome, REFUSED, shape);
    }
  });

  test('20,000 calls at once on each transport each get their own answer', () => {
    const all = { own: 20000, other: 0, unsettled: 0 };
    assert.deepEqual([report.concurrentScheme, report.concurrentChannel], [all, all]);
  });

  test('calls that cannot reach the host settle', () => {
    assert.deepEqual(report.documentOpen.outcome, REFUSED);
    assert.ok(!report.detachedBuffer.outcome.unanswered, JSON.stringify(report.detachedBuffer));
    assert.match(report.removedFrame.rejected, /no longer shown/);
    // A call through a document its frame left is refused as in WebKitGTK,
    // but Chromium runs no promise reactions of that document any more, so
    // the parent never sees it settle: there is nothing to check.
    assert.deepEqual(report.last.outcome, REFUSED);
  });
});
